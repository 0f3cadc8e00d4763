/*
 * Wraps toolkit actions and tool buttons in items with a replaceable OnClick handler, and builds
 * whole menus from tables of text lines. MenuTable::Lay reads the lines, creates the actions and
 * submenus, and files a TMenuItem for each under its name, where Find and Item look it up. The
 * wrappers keep their own checked, down and enabled state, because the toolkit changes its copy on
 * a click or when an action is hidden.
 */
#include "ui/menu.h"

#include "core/error.h"
#include "core/text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <sstream>
#include <vector>

TMenuItem::TMenuItem(QAction *action, QMenu *submenu, QObject *parent)
    : QObject(parent), action_(action), submenu_(submenu)
{
    if (!submenu_) {
        // OnClick is read at the time of the click, so a handler can be assigned or changed after
        // the item is built.
        connect(action_, &QAction::triggered, this, [this] {
            // Qt flips a checkable action on a click; the check belongs to the command.
            action_->setChecked(checked_);
            if (OnClick)
                OnClick();
        });
    } else {
        // An item that opens a submenu is clicked when the submenu opens.
        connect(submenu_, &QMenu::aboutToShow, this, [this] {
            if (OnClick)
                OnClick();
        });
    }
}

void TMenuItem::SetChecked(bool on)
{
    checked_ = on;
    // An item becomes checkable when first checked, so one that is only ever unchecked stays a
    // plain command. This must come before setChecked, which needs a checkable action to show the
    // mark.
    if (on && !action_->isCheckable())
        action_->setCheckable(true);
    action_->setChecked(on);
}

// Qt disables a hidden action; the item's own enabled state is kept apart from that.
bool TMenuItem::Enabled() const { return enabled_; }
void TMenuItem::SetEnabled(bool on)
{
    enabled_ = on;
    action_->setEnabled(on);
    UpdateTwin();
}
bool TMenuItem::Visible() const { return action_->isVisible(); }
void TMenuItem::SetVisible(bool on)
{
    action_->setVisible(on);
    UpdateTwin();
}

// A hidden action no longer answers its shortcut, so a second action on the window takes the key
// over. The shortcut is copied here once: call this after it has been set. Submenus, items without
// a shortcut and repeated calls are passed over.
void TMenuItem::KeepShortcutWhenHidden(QWidget *window)
{
    if (twin_ || submenu_ || action_->shortcut().isEmpty() || !window)
        return;
    // Owned by the action, so the two go together.
    twin_ = new QAction(action_);
    twin_->setShortcut(action_->shortcut());
    window->addAction(twin_);
    connect(twin_, &QAction::triggered, this, [this] {
        if (enabled_ && OnClick)
            OnClick();
    });
    UpdateTwin();
}

void TMenuItem::UpdateTwin()
{
    // Only one of the two holds the shortcut at a time, so that a key is never ambiguous.
    if (twin_)
        twin_->setEnabled(enabled_ && !action_->isVisible());
}
std::string TMenuItem::Caption() const { return FromQString(action_->text()); }
void TMenuItem::SetCaption(const std::string &caption) { action_->setText(ToQString(caption)); }

// Runs the handler directly, whether or not the item is enabled or visible.
void TMenuItem::Click()
{
    if (OnClick)
        OnClick();
}

TSpeedButton::TSpeedButton(QToolButton *button, QObject *parent) : QObject(parent), button_(button)
{
    connect(button_, &QToolButton::clicked, this, [this] {
        // The click has already flipped a checkable button; it is set back to the last SetDown,
        // and the handler decides on any change.
        if (button_->isCheckable())
            button_->setChecked(down_);
        if (OnClick)
            OnClick();
    });
}

void TSpeedButton::SetBold(bool on)
{
    bold_ = on;
    QFont f = button_->font();
    f.setBold(on);
    button_->setFont(f);
}

bool TSpeedButton::Enabled() const { return button_->isEnabled(); }
void TSpeedButton::SetEnabled(bool on) { button_->setEnabled(on); }
// Asks for the button's own hidden flag: isVisible would also be false while a parent window is
// not shown yet.
bool TSpeedButton::Visible() const { return !button_->isHidden(); }
void TSpeedButton::SetVisible(bool on) { button_->setVisible(on); }
bool TSpeedButton::Down() const { return button_->isChecked(); }
void TSpeedButton::SetDown(bool on)
{
    down_ = on;
    button_->setCheckable(true);
    button_->setChecked(on);
}
std::string TSpeedButton::Caption() const { return FromQString(button_->text()); }

void TSpeedButton::Click()
{
    if (OnClick)
        OnClick();
}

void MenuTable::Build(QMenuBar *bar, const char *const *lines, QObject *owner)
{
    Lay(bar, nullptr, lines, owner, bar->parentWidget());
}

void MenuTable::BuildPopup(QMenu *popup, const char *const *lines, QObject *owner, QWidget *window)
{
    Lay(nullptr, popup, lines, owner, window);
}

// Lays out a table that ends with a null pointer. A line is "-" for a separator, "<" to end a
// submenu, or name|caption|shortcut|flags, with a leading ">" when it opens a submenu. The stack
// holds the open menus, innermost last; when it is empty, items go onto the bar.
void MenuTable::Lay(QMenuBar *bar, QMenu *popup, const char *const *lines, QObject *owner,
                    QWidget *window)
{
    std::vector<QMenu *> stack;
    if (popup)
        stack.push_back(popup);
    // 1 for a popup and 0 for a bar, so that a surplus "<" cannot remove the popup itself.
    const size_t base = stack.size();
    for (const char *const *l = lines; *l; ++l) {
        std::string line = *l;
        if (line == "-") {
            if (!stack.empty())
                stack.back()->addSeparator();
            continue;
        }
        if (line == "<") {
            if (stack.size() > base)
                stack.pop_back();
            continue;
        }
        bool opens = line.front() == '>';
        if (opens)
            line.erase(0, 1);
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '|'))
            f.push_back(part);
        // Fields left out at the end become empty strings: "a|Open" has no shortcut and no flags.
        f.resize(4);
        const std::string &name = f[0], &caption = f[1], &shortcut = f[2], &flags = f[3];
        QAction *action = nullptr;
        QMenu *submenu = nullptr;
        if (opens) {
            submenu = stack.empty() ? bar->addMenu(ToQString(caption))
                                    : stack.back()->addMenu(ToQString(caption));
            submenu->setObjectName(QString::fromStdString(name));
            action = submenu->menuAction();
        } else if (stack.empty()) {
            action = bar->addAction(ToQString(caption)); // a top-level command item
        } else {
            action = stack.back()->addAction(ToQString(caption));
        }
        action->setObjectName(QString::fromStdString(name));
        if (!shortcut.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(shortcut)));
        if (flags.find('h') != std::string::npos)
            action->setVisible(false);
        // The owner deletes the items, the table only points to them. When a name is repeated, the
        // later item is the one found.
        items_[name] = new TMenuItem(action, submenu, owner);
        // After the shortcut and the 'h' flag, since both decide whether there is a twin and
        // whether it starts enabled.
        items_[name]->KeepShortcutWhenHidden(window);
        // Through the item rather than the action, so that its own enabled state and the twin
        // follow.
        if (flags.find('d') != std::string::npos)
            items_[name]->SetEnabled(false);
        if (opens)
            stack.push_back(submenu);
    }
}

TMenuItem *MenuTable::Find(const std::string &name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

// For names that must exist: an unknown one throws, where Find returns null.
TMenuItem *MenuTable::Item(const std::string &name) const
{
    TMenuItem *item = Find(name);
    if (!item)
        throw Exception("No menu item " + name);
    return item;
}
