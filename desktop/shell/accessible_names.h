// The names screen readers say for controls that carry no caption of their own (a field
// captioned by the box that switches it, a tree under a pane's title, a tool bar's overflow
// button). Controls with a label name themselves through the label's buddy.
#pragma once

class QString;
class QToolBar;
class QWidget;

namespace vq {

// A caption as it is spoken: without its "&" marks ("&&" stays one "&") and the blanks that
// pad it before a colon.
QString SpokenCaption(const QString& caption);
// The control named by caption as it is spoken.
void NameControl(QWidget* control, const QString& caption);
// The button that shows the commands a narrow tool bar has no room for.
void NameOverflowButton(QToolBar* bar);
// A pane's tool bar whose buttons Tab reaches, so that its commands need no mouse (a tool bar
// keeps its buttons out of the focus chain otherwise): in their order, just before below, the
// view under the bar, as a reader meets them.
void ReachByTab(QToolBar* bar, QWidget* below);

} // namespace vq
