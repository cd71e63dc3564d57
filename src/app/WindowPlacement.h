#pragma once
// Brings the main window's bounds from the configuration onto a screen: a window placed
// where no screen is any more (a monitor unplugged, a hand-edited file) comes back onto
// the nearest screen, and a size that is zero, negative or larger than the screen becomes
// the window's minimum or the screen's size. Pure: works on rectangles, no widgets.

#include <QList>
#include <QRect>
#include <QSize>

#include "app/Configuration.h"

namespace scrivello {

// The bounds to use for a window that asks for `bounds` on the given screens' available
// areas (the primary screen first), with the window's minimum size. A window that shows
// a usable piece of itself on a screen keeps its place unless its size had to change;
// otherwise it is moved wholly onto the nearest screen. Any integers are accepted. With no screen
// the bounds are kept.
TWindowBounds FitWindowBounds(const TWindowBounds& bounds, const QList<QRect>& screens,
                              const QSize& minimum);

}  // namespace scrivello
