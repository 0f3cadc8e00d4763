#pragma once
// The MDI client area's services for the program's child windows (the chart windows).
class QMdiArea;
class QMdiSubWindow;
class QWidget;

#include <QMetaObject>
#include <QPointer>

// Adds `form` to the area as a child window. The child's frame keeps Ctrl+F4 to close it but
// leaves Ctrl+W to the program's own commands, so that no key is taken twice. Its placement
// while maximised or minimised is followed for the form state (FollowNormalPlacement).
QMdiSubWindow *AddMdiChild(QMdiArea &area, QWidget &form);

// Cascades the area's child windows: each a title bar's height below and right of the one
// behind it, the active one last and on top. All take one size that keeps the whole stack in
// the area, but never less than two thirds of the area: a stack too long for that starts again
// at the top left.
void CascadeMdiChildren(QMdiArea &area);

// Gives a new child window of the area its size and a place wholly inside the area. The area
// places a child as it is added, for the size it had then: a place that no longer holds the
// whole window is replaced by the next step of a cascade from the top left (the window cut to
// the area when it is larger).
void PlaceNewMdiChild(QMdiArea &area, QMdiSubWindow &child, int width, int height);

// Closes a child window the way a document window closes in a frame whose other windows keep
// their order: the active child hands the front to the child just behind it (left to itself,
// the area brings up the child it made first, above all the others). False when the child
// refused to close; it is in front again then.
bool CloseMdiChild(QMdiArea &area, QMdiSubWindow &child);

// The child in front closed for a window that takes its place at once (its item opened again
// in another bar period, or from a template). While the replacement lasts the area shows none
// of the windows behind, and none of them is activated or deactivated: the one just behind
// takes the front unseen and untold, so that the stack keeps its order and the closing child
// ends as a child closed alone. When it ends, a child left in front that was never announced
// (the new window did not open) is activated as usual.
class MdiFrontReplacement
{
  public:
    explicit MdiFrontReplacement(QMdiArea &area);
    ~MdiFrontReplacement();
    MdiFrontReplacement(const MdiFrontReplacement &) = delete;
    MdiFrontReplacement &operator=(const MdiFrontReplacement &) = delete;

    // As CloseMdiChild, without a word to the other children.
    bool Close(QMdiSubWindow &child);

  private:
    QPointer<QMdiArea> area_;
    QPointer<QMdiSubWindow> announced_;
    QMetaObject::Connection follow_;
    bool updates_ = true;
};
// A replacement of the front child is under way in the area (its hold on painting is its own).
bool MdiFrontBeingReplaced(const QMdiArea &area);
