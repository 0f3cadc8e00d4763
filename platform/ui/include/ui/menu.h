#pragma once
// Menu items and speed buttons with the behaviour the program's commands expect: a command
// sets check marks itself (a click never toggles one on its own), and a speed button shows
// that its option is on by a bold caption.
#include <QObject>
#include <functional>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;
class QWidget;

class TMenuItem : public QObject {
    Q_OBJECT
public:
    TMenuItem(QAction *action, QMenu *submenu, QObject *parent);
    QAction *Action() const { return action_; }
    QMenu *Submenu() const { return submenu_; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    bool Enabled() const;
    void SetEnabled(bool on);
    bool Visible() const;
    void SetVisible(bool on);
    std::string Caption() const;
    void SetCaption(const std::string &caption);
    std::function<void()> OnClick;
    // Runs the command as a click does.
    void Click();
    // A hidden item's shortcut still runs its command: Qt switches off the shortcut of a
    // hidden action, so a twin action on `window` carries it while the item is hidden.
    void KeepShortcutWhenHidden(QWidget *window);

private:
    void UpdateTwin();
    QAction *action_;
    QMenu *submenu_;
    QAction *twin_ = nullptr;
    bool checked_ = false;
    bool enabled_ = true;
};

class TSpeedButton : public QObject {
    Q_OBJECT
public:
    TSpeedButton(QToolButton *button, QObject *parent);
    QToolButton *Button() const { return button_; }
    bool Bold() const { return bold_; }
    void SetBold(bool on);
    bool Enabled() const;
    void SetEnabled(bool on);
    bool Visible() const;
    void SetVisible(bool on);
    bool Down() const;
    void SetDown(bool on);
    std::string Caption() const;
    std::function<void()> OnClick;
    void Click();

private:
    QToolButton *button_;
    bool bold_ = false;
    // The down state belongs to the command, as a menu item's check does: a click never
    // flips it on its own.
    bool down_ = false;
};

// A menu laid out from a table of lines, each item found again by its component name.
//   "Name|Caption|Shortcut|flags"  flags: h hidden, d disabled
//   "-" separator, ">Name|Caption" opens a submenu, "<" closes it.
class MenuTable {
public:
    void Build(QMenuBar *bar, const char *const *lines, QObject *owner);
    // Lays out the lines into a pop-up menu; `window` carries the shortcuts of hidden items.
    // Items join the same table, so a pop-up's items are found by name as the bar's are.
    void BuildPopup(QMenu *popup, const char *const *lines, QObject *owner, QWidget *window);
    TMenuItem *Find(const std::string &name) const;
    TMenuItem *Item(const std::string &name) const; // throws Exception for an unknown name
    const std::map<std::string, TMenuItem *> &Items() const { return items_; }

private:
    void Lay(QMenuBar *bar, QMenu *popup, const char *const *lines, QObject *owner,
             QWidget *window);
    std::map<std::string, TMenuItem *> items_;
};
