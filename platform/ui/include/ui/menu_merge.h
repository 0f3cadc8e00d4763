#pragma once
// A form's own menu bar shown in the frame window's menu bar while the form is the active MDI
// child. Every top-level menu has a group index (0 unless set): a child menu of group g takes
// the place of the frame's menus of group g while it is merged, and one of a group the frame
// does not have goes after the frame's menus of lower groups and before the first of a higher
// one. Only the child's visible menus are shown: a child menu shown or hidden while merged
// joins or leaves the frame's bar at once, one the child adds or drops once the events being
// handled now are done (so that its group index can be set first). The frame's bar is as it was as
// soon as the child is no longer active, is closed or is destroyed.
#include <QAction>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <vector>

class QMdiArea;
class QWidget;

void SetMenuGroupIndex(QAction *topLevel, int group);
int MenuGroupIndex(const QAction *topLevel);

// The menu bar a form brings to the frame (its own bar is normally kept hidden).
void SetFormMenu(QWidget *form, QMenuBar *menu);
QMenuBar *FormMenu(const QWidget *form);

class TMenuMerge : public QObject
{
    Q_OBJECT
  public:
    explicit TMenuMerge(QMenuBar *frame, QObject *parent = nullptr);
    ~TMenuMerge() override;

    // Shows `child`'s menus in the frame's bar, in place of the child merged before.
    void Merge(QMenuBar *child);
    // Gives the frame's bar its own menus back.
    void Unmerge();
    QMenuBar *Merged() const { return child_.data(); }

    // Merges the form menu of whichever child of `area` is active (none when no child is, or
    // the active child's form has no menu).
    void FollowActiveChild(QMdiArea *area);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Lay();
    void LayLater();
    void Disconnect();
    void ChildDestroyed();

    QPointer<QMenuBar> frame_;
    QPointer<QMenuBar> child_;
    // The frame's own top-level entries in their order, kept while a child is merged.
    std::vector<QPointer<QAction>> own_;
    // The child's entries shown in the frame's bar now.
    std::vector<QPointer<QAction>> placed_;
    std::vector<QMetaObject::Connection> childConnections_;
    bool layPosted_ = false;
};
