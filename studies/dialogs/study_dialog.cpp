/*
 * Supplies the shared behaviour of the study setup dialogs: colour panels, checked number fields,
 * spinners, and a frame that loads and stores INI values. FormShow does the loading, and a change
 * of the global box runs it again with Global taken from the box. On OK, a field that cannot be
 * read throws EFieldError, RunOk reports it and sets okRefused_, and accept uses that flag to keep
 * the dialog open. The front chart is looked up anew for each read or write, and without one the
 * chart steps are skipped.
 */
#include "study_dialog.h"

#include "chart/TMDIChild.h"
#include "core/error.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "studies/study_common.h"
#include "ui/application.h"
#include "ui/custom_colors.h"
#include "ui/field_error.h"
#include "ui/messagebox.h"

#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <exception>

namespace studies
{

TColorPanel::TColorPanel(QWidget *parent, int width, int height) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFixedSize(width, height);
    setAutoFillBackground(true);
    SetColor(0);
}

// Red is the lowest byte, then green, then blue: 65280 gives red 0, green 255, blue 0. The Window
// colour is painted because the constructor turned on autoFillBackground.
void TColorPanel::SetColor(int colour)
{
    color_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window,
               QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    setPalette(p);
    update();
}

void TColorPanel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && OnClick)
        OnClick();
}

bool ColourPanelClick(TColorPanel &panel, int &held)
{
    try {
        // The chooser works on a copy, so a cancelled choice leaves `held` as it was.
        int colour = held;
        if (!ChooseColor(colour))
            return false;
        panel.SetColor(colour);
        held = panel.Color();
        return true;
    } catch (const std::exception &) {
        // The click ends quietly; what was set before the error stays set.
        return false;
    }
}

// The label is a child of the parent, not of the field, so moving the field does not move it;
// callers place it through AttachedLabel.
TNumberEdit::TNumberEdit(QWidget *parent, const std::string &label)
    : QLineEdit(parent), label_(new QLabel(ToQString(label), parent))
{
    label_->setBuddy(this);
}

std::string TNumberEdit::Text() const
{
    return FromQString(text());
}

void TNumberEdit::SetText(const std::string &t)
{
    setText(ToQString(t));
}

// Refuse throws, so CheckRange sees only a converted number. In a field ranged from 1, "abc" is
// refused by the conversion and "0" by the range.
int TNumberEdit::AsInteger() const
{
    int v = 0;
    try {
        v = StrToInt(Text());
    } catch (const EConvertError &e) {
        Refuse(e.what());
    }
    CheckRange(v);
    return v;
}

double TNumberEdit::AsFloat() const
{
    double v = 0;
    try {
        v = StrToFloat(Text());
    } catch (const EConvertError &e) {
        Refuse(e.what());
    }
    CheckRange(v);
    return v;
}

std::string TNumberEdit::Name() const
{
    if (!name_.empty() || !label_)
        return name_;
    return FieldName(FromQString(label_->text()));
}

// The cast is needed because the reading methods are const, while the error carries a widget that
// must be able to take the focus.
void TNumberEdit::Refuse(const std::string &reason) const
{
    throw EFieldError(const_cast<TNumberEdit *>(this), Name(), reason);
}

namespace
{
// A min of -HUGE_VAL is the mark that SetMaximum leaves, and it selects the wording with only a
// top.
std::string RangeText(double min, double max)
{
    if (min == -HUGE_VAL)
        return Format("Value must be at most %s", Format("%.15g", max).c_str());
    return Format("Value must be between %s and %s", Format("%.15g", min).c_str(),
                  Format("%.15g", max).c_str());
}
} // namespace

double FloatField(const QLineEdit &field, const std::string &name)
{
    try {
        return StrToFloat(FromQString(field.text()));
    } catch (const EConvertError &e) {
        throw EFieldError(const_cast<QLineEdit *>(&field), name, e.what());
    }
}

double FloatField(const QLineEdit &field, const std::string &name, double min, double max)
{
    const double v = FloatField(field, name);
    if (v < min || v > max)
        throw EFieldError(const_cast<QLineEdit *>(&field), name, RangeText(min, max));
    return v;
}

void TNumberEdit::SetRange(double min, double max)
{
    ranged_ = true;
    min_ = min;
    max_ = max;
}

void TNumberEdit::SetMaximum(double max)
{
    SetRange(-HUGE_VAL, max);
}

// std::clamp requires min_ not to be above max_, so SetRange must be given its limits in that
// order.
double TNumberEdit::Clamped(double v) const
{
    return ranged_ ? std::clamp(v, min_, max_) : v;
}

void TNumberEdit::CheckRange(double v) const
{
    if (ranged_ && (v < min_ || v > max_))
        Refuse(RangeText(min_, max_));
}

// The spinner keeps a plain pointer to the edit, which must therefore exist for as long as the
// buttons can be clicked.
TFlatSpinner::TFlatSpinner(QWidget *parent, TNumberEdit *edit, double step)
    : QWidget(parent), edit_(edit), step_(step), up_(new QToolButton(this)),
      down_(new QToolButton(this))
{
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAutoRaise(true);
    down_->setAutoRaise(true);
    up_->setGeometry(0, 0, 16, 11);
    down_->setGeometry(0, 11, 16, 11);
    setFixedSize(16, 22);
    QObject::connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// A fractional step is worked in floating point and rounded to six decimals: 0.2 with a step of
// 0.1 becomes 0.3, not 0.30000000000000004. Clamping comes after the rounding, so a step past a
// limit lands on the limit itself.
void TFlatSpinner::Step(int by)
{
    if (step_ != std::floor(step_)) {
        double d = 0;
        if (!TryStrToFloat(edit_->Text(), d))
            d = 0;
        // Rounded to the step's tenths, so repeated steps do not gather binary noise.
        edit_->SetText(Format("%.15g", edit_->Clamped(std::round((d + by * step_) * 1e6) / 1e6)));
        return;
    }
    int v = 0;
    // A field that holds no number starts again from 0.
    if (!TryStrToInt(edit_->Text(), v))
        v = 0;
    // The sum is made in double, so stepping up from 2147483647 does not overflow int.
    const double next = edit_->Clamped(static_cast<double>(v) + by);
    edit_->SetText(IntToStr(static_cast<long long>(next)));
}

StudySetupDialog::StudySetupDialog(QWidget *owner, const std::string &caption, int width,
                                   int height)
    : QDialog(owner)
{
    setWindowTitle(ToQString(caption));
    setFixedSize(width, height);
}

QCheckBox *StudySetupDialog::MakeGlobalBox(int x, int y)
{
    CheckBox3 = new QCheckBox(QStringLiteral("Set As Global Values"), this);
    CheckBox3->move(x, y);
    // Ticked before the signal is connected; otherwise this would run FormShow while the derived
    // constructor is still making its controls.
    CheckBox3->setChecked(true);
    QObject::connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    return CheckBox3;
}

QLabel *StudySetupDialog::MakeLabel(const std::string &text, int x, int y)
{
    auto *l = new QLabel(ToQString(text), this);
    l->move(x, y);
    return l;
}

QPushButton *StudySetupDialog::MakeButton(const std::string &text, int x, int y,
                                          std::function<void()> onClick)
{
    auto *b = new QPushButton(ToQString(text), this);
    b->move(x, y);
    QObject::connect(b, &QPushButton::clicked, this, [f = std::move(onClick)] { f(); });
    return b;
}

void StudySetupDialog::SetGlobalBox(bool checked)
{
    if (CheckBox3 && CheckBox3->isChecked() != checked)
        CheckBox3->setChecked(checked); // runs CheckBox3Click through the box's signal
}

// FirstShow must be cleared and Global set before the reload, or FormShow would take the chart's
// stored flag and put the box back. The recursion ends there, because a FormShow that passes
// Global to SetGlobalBox finds the box already in that state. Entries not yet saved are replaced
// by the stored ones.
void StudySetupDialog::CheckBox3Click()
{
    if (FirstShow)
        FirstShow = false;
    Global = CheckBox3->isChecked();
    FormShow();
}

TMDIChild *StudySetupDialog::Chart() const
{
    return FrontChart();
}

void StudySetupDialog::ReadSettings(const std::function<void(TCustomIniFile &)> &read) const
{
    ReadIniQuietly(SettingsIniPath(), read);
}

void StudySetupDialog::WriteSettings(const std::function<void(TCustomIniFile &)> &write) const
{
    WriteIniQuietly(SettingsIniPath(), write);
}

void StudySetupDialog::ReadChart(
    const std::function<void(TCustomIniFile &, const std::string &)> &read) const
{
    if (TMDIChild *c = Chart())
        ReadIniQuietly(ChartIniPath(*c), [&](TCustomIniFile &ini) { read(ini, c->IniSection); });
}

void StudySetupDialog::WriteChart(
    const std::function<void(TCustomIniFile &, const std::string &)> &write) const
{
    if (TMDIChild *c = Chart())
        WriteIniQuietly(ChartIniPath(*c), [&](TCustomIniFile &ini) { write(ini, c->IniSection); });
}

bool StudySetupDialog::RunOk(const std::function<void()> &step)
{
    // Cleared at the start, so a refusal from an earlier attempt does not block this one.
    okRefused_ = false;
    try {
        step();
        return true;
    } catch (const EFieldError &e) {
        okRefused_ = true;
        RefuseField(e);
        return false;
    } catch (const EConvertError &e) {
        // Catches a failed conversion that was not tied to a field and keeps the dialog open in
        // the same way. Exceptions of other types pass on to the caller.
        okRefused_ = true;
        HandleApplicationException(e);
        return false;
    }
}

void StudySetupDialog::accept()
{
    if (okRefused_) {
        // Cleared on use, so a later accept that does not follow a refusal closes the dialog.
        okRefused_ = false;
        return;
    }
    QDialog::accept();
}

// FirstShow is not reset here, so a dialog object shown again after its box has changed keeps its
// Global instead of rereading the chart's flag.
int ShowSetupDialog(StudySetupDialog &dialog)
{
    dialog.FormShow();
    return ExecModal(dialog);
}

// Rounding matters because the division can fall just short: 0.3 / 0.1 gives 2.9999999999999996,
// which a plain cast would store as 2 and lround stores as 3. The scale must not be 0.
int ScaledToStored(double shown, double scale)
{
    return static_cast<int>(std::lround(shown / scale));
}

} // namespace studies
