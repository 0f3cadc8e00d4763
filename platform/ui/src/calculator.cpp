/*
 * Runs a pocket calculator that works from left to right, without precedence. Clicks and keys both
 * end in Press, which goes by the button's caption. The number being typed lives in entry_ as
 * text; while that is empty, Entry falls back to shown_, the value ShowValue put up last. An
 * operator parks the running total in total_ and itself in pending_ until Finish applies it.
 * error_ locks Press until C or CE.
 */
#include "ui/calculator.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
enum class Kind { Number, Operator, Memory, Function, Edit };

// The caption is also the command: Press compares it as text and buttons_ is keyed by it, so a
// changed caption needs the same change there. The kind picks only the colour.
struct Key {
    const char *caption;
    Kind kind;
};

// Rows of the key pad.
const Key kPad[5][5] = {
    {{"MC", Kind::Memory},
     {"MR", Kind::Memory},
     {"MS", Kind::Memory},
     {"M+", Kind::Memory},
     {"C", Kind::Edit}},
    {{"7", Kind::Number},
     {"8", Kind::Number},
     {"9", Kind::Number},
     {"/", Kind::Operator},
     {"CE", Kind::Edit}},
    {{"4", Kind::Number},
     {"5", Kind::Number},
     {"6", Kind::Number},
     {"*", Kind::Operator},
     {"<-", Kind::Edit}},
    {{"1", Kind::Number},
     {"2", Kind::Number},
     {"3", Kind::Number},
     {"-", Kind::Operator},
     {"sqrt", Kind::Function}},
    {{"0", Kind::Number},
     {".", Kind::Number},
     {"+/-", Kind::Function},
     {"+", Kind::Operator},
     {"%", Kind::Operator}},
};

QColor ColourOf(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return Qt::blue;
    case Kind::Operator:
    case Kind::Memory:
        return Qt::red;
    case Kind::Function:
        return QColor(0, 0, 128); // navy
    case Kind::Edit:
        return QColor(128, 0, 0); // maroon
    }
    return Qt::black;
}
} // namespace

TCalculator::TCalculator(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Calculator"));
    setFocusPolicy(Qt::StrongFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    tapeView_ = new QListWidget(this);
    tapeView_->setObjectName(QStringLiteral("Tape"));
    QFont tapeFont(QStringLiteral("Courier New"));
    tapeFont.setStyleHint(QFont::Monospace);
    tapeFont.setBold(true);
    tapeView_->setFont(tapeFont);
    tapeView_->setFixedHeight(75);
    tapeView_->setFocusPolicy(Qt::NoFocus);
    tapeView_->hide();
    column->addWidget(tapeView_);
    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("Display"));
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight);
    display_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(display_);
    auto *pad = new QGridLayout;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const Key &key = kPad[r][c];
            auto *button = new QPushButton(QString::fromLatin1(key.caption), this);
            // No button takes the focus, so typed keys keep reaching the calculator's own
            // keyPressEvent.
            button->setFocusPolicy(Qt::NoFocus);
            QPalette colours = button->palette();
            colours.setColor(QPalette::ButtonText, ColourOf(key.kind));
            button->setPalette(colours);
            const QString caption = button->text();
            connect(button, &QPushButton::clicked, this, [this, caption] { Press(caption); });
            buttons_[caption] = button;
            pad->addWidget(button, r, c);
        }
    auto *equals = new QPushButton(QStringLiteral("="), this);
    equals->setFocusPolicy(Qt::NoFocus);
    QPalette colours = equals->palette();
    colours.setColor(QPalette::ButtonText, ColourOf(Kind::Operator));
    equals->setPalette(colours);
    connect(equals, &QPushButton::clicked, this, [this] { Press(QStringLiteral("=")); });
    buttons_[QStringLiteral("=")] = equals;
    auto *inverse = new QPushButton(QStringLiteral("1/x"), this);
    inverse->setFocusPolicy(Qt::NoFocus);
    colours.setColor(QPalette::ButtonText, ColourOf(Kind::Function));
    inverse->setPalette(colours);
    connect(inverse, &QPushButton::clicked, this, [this] { Press(QStringLiteral("1/x")); });
    buttons_[QStringLiteral("1/x")] = inverse;
    pad->addWidget(inverse, 5, 0, 1, 2);
    pad->addWidget(equals, 5, 2, 1, 3);
    column->addLayout(pad);
    for (const char *memoryKey : {"MR", "MC"})
        buttons_[QString::fromLatin1(memoryKey)]->setEnabled(false);
    ShowValue(0);
}

// Reformats what is shown without ending a number being typed; ShowValue would clear entry_ in
// that case.
void TCalculator::SetDecimals(int decimals)
{
    decimals_ = decimals;
    if (entry_.empty())
        ShowValue(shown_);
    else
        display_->setText(QString::fromStdString(Text(Entry())));
}

// Hides only the view: AddTape collects lines either way, so a tape turned on later shows the
// earlier ones.
void TCalculator::SetShowTape(bool on)
{
    showTape_ = on;
    tapeView_->setVisible(on);
}

QString TCalculator::DisplayText() const
{
    return display_->text();
}

QPushButton *TCalculator::Button(const QString &caption) const
{
    auto it = buttons_.find(caption);
    return it == buttons_.end() ? nullptr : it->second;
}

std::string TCalculator::Text(double value) const
{
    if (error_)
        return "Error";
    char text[64];
    // Zero decimals gives as many places as the value needs, within 15 significant digits: 2.5
    // shows as 2.5. With 2 or -2 it shows as 2.50; the sign matters only to Entry.
    if (decimals_ == 0)
        std::snprintf(text, sizeof text, "%.15g", value);
    else
        std::snprintf(text, sizeof text, "%.*f", std::abs(decimals_), value);
    return text;
}

double TCalculator::Entry() const
{
    if (entry_.empty())
        return shown_;
    // Negative decimals place the point by themselves: at -2, typing 1234 gives 12.34. A typed
    // point turns that off, so 12.5 stays 12.5.
    if (decimals_ < 0 && entry_.find('.') == std::string::npos)
        return std::atof(entry_.c_str()) / std::pow(10.0, -decimals_);
    return std::atof(entry_.c_str());
}

// Ends typing: entry_ is cleared, so the next digit starts a new number. An infinite or NaN value
// raises error_, which stays up until C or CE. Callers that raise or clear it themselves must do
// so before the call, as the text shown here depends on it.
void TCalculator::ShowValue(double value)
{
    if (!std::isfinite(value))
        error_ = true;
    shown_ = error_ ? 0 : value;
    entry_.clear();
    display_->setText(QString::fromStdString(Text(shown_)));
}

void TCalculator::AddTape(const std::string &line)
{
    tape_.push_back(line);
    tapeView_->addItem(QString::fromStdString(line));
    tapeView_->scrollToBottom();
}

// The waiting operator applied to the running total and the entry.
void TCalculator::Finish()
{
    // With nothing typed since the operator, this is the shown number, so 5 + = makes 10.
    const double value = Entry();
    double result = value;
    switch (pending_.toLatin1()) {
    case '+':
        result = total_ + value;
        break;
    case '-':
        result = total_ - value;
        break;
    case '*':
        result = total_ * value;
        break;
    case '/':
        if (value == 0)
            error_ = true;
        else
            result = total_ / value;
        break;
    default:
        break;
    }
    total_ = result;
    pending_ = QChar();
    ShowValue(result);
}

void TCalculator::Press(const QString &caption)
{
    // In the error state the other keys change nothing, memory included, but OnButtonPressed still
    // hears of them.
    if (error_ && caption != QLatin1String("C") && caption != QLatin1String("CE")) {
        if (OnButtonPressed)
            OnButtonPressed(caption);
        return;
    }
    const std::string key = caption.toStdString();
    if (key.size() == 1 && (std::isdigit(static_cast<unsigned char>(key[0])) || key == ".")) {
        if (key == "." && entry_.find('.') != std::string::npos) {
            // one point only
        } else if (entry_.size() < 20) {
            entry_ += entry_.empty() && key == "." ? "0." : key;
        }
        // The display is formatted from the entry and is no copy of it: with zero decimals, 1.
        // shows as 1 though entry_ keeps the point.
        display_->setText(QString::fromStdString(Text(Entry())));
    } else if (key == "+" || key == "-" || key == "*" || key == "/") {
        const double value = Entry();
        AddTape(Text(value) + " " + key);
        // A typed operand completes the waiting operation first: 2 + 3 * 4 = makes 5, then 20.
        // With nothing typed since, the new operator replaces the old one: 2 + * leaves total_ at
        // 2.
        if (!pending_.isNull() && !entry_.empty()) {
            Finish();
        } else {
            ShowValue(value);
            total_ = value;
        }
        pending_ = caption.at(0);
    } else if (key == "=") {
        const double value = Entry();
        if (!pending_.isNull()) {
            AddTape(Text(value) + " =");
            Finish();
            AddTape(Text(shown_) + " *");
        } else {
            ShowValue(value);
        }
    } else if (key == "%") {
        double value = Entry();
        const char op = pending_.toLatin1();
        if (separatePercent_ || pending_.isNull()) {
            ShowValue(value / 100);
        } else {
            // After + or - the percentage is taken of the running total: 200 + 10 % adds 20 and
            // gives 220. After * or / it is a plain fraction: 200 * 10 % gives 20.
            value = op == '+' || op == '-' ? total_ * value / 100 : value / 100;
            AddTape(Text(value) + " %");
            ShowValue(value);
            entry_ = Text(value);
            Finish();
            AddTape(Text(shown_) + " *");
        }
    } else if (key == "+/-") {
        const double value = -Entry();
        // A number being typed has to go back into entry_ after ShowValue clears it: in 2 + 3 +/-
        // + the second + then finishes to -1 instead of taking -3 as a new total. With negative
        // decimals the text put back has a point, so Entry does not scale it twice.
        const bool typing = !entry_.empty();
        ShowValue(value);
        if (typing)
            entry_ = Text(value);
    } else if (key == "sqrt") {
        const double value = Entry();
        if (value < 0)
            error_ = true;
        ShowValue(error_ ? 0 : std::sqrt(value));
    } else if (key == "1/x") {
        const double value = Entry();
        if (value == 0)
            error_ = true;
        ShowValue(error_ ? 0 : 1 / value);
    } else if (key == "C") {
        error_ = false;
        total_ = 0;
        pending_ = QChar();
        ShowValue(0);
    } else if (key == "CE") {
        // Unlike C, this leaves total_ and pending_ alone: 8 + 5 CE 3 = gives 11.
        error_ = false;
        ShowValue(0);
    } else if (key == "<-") {
        // Only typed characters can be taken back, not a result. When the last one goes, the
        // display returns to shown_.
        if (!entry_.empty()) {
            entry_.pop_back();
            display_->setText(QString::fromStdString(Text(Entry())));
        }
    } else if (key == "MC") {
        memory_ = 0;
    } else if (key == "MR") {
        ShowValue(memory_);
    } else if (key == "MS") {
        memory_ = Entry();
    } else if (key == "M+") {
        memory_ += Entry();
    }
    // Recall and clear of an empty memory are greyed out.
    for (const char *memoryKey : {"MR", "MC"})
        buttons_[QString::fromLatin1(memoryKey)]->setEnabled(memory_ != 0);
    if (OnButtonPressed)
        OnButtonPressed(caption);
}

void TCalculator::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Press(QStringLiteral("="));
        return;
    case Qt::Key_Backspace:
        Press(QStringLiteral("<-"));
        return;
    case Qt::Key_Delete:
        Press(QStringLiteral("CE"));
        return;
    default:
        break;
    }
    const QString text = e->text();
    // A single character counts when it is a button's caption, so a capital C clears, while longer
    // captions such as MR have no key here.
    if (text.size() == 1 && Button(text)) {
        Press(text);
        return;
    }
    QWidget::keyPressEvent(e);
}
