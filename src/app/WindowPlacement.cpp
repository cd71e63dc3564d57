#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace scrivello {

namespace {

// A window is reachable when at least this much of it (or all of it, when it is smaller)
// lies on its screen: enough to grab and move it.
constexpr std::int64_t kReachableWidth = 64;
constexpr std::int64_t kReachableHeight = 48;

// A rectangle in 64 bits, so that no sum of configured integers overflows; right and
// bottom are exclusive.
struct TSpan {
    std::int64_t Left, Top, Right, Bottom;
};

TSpan SpanOf(const QRect& rect) {
    return {rect.left(), rect.top(), std::int64_t{rect.left()} + rect.width(),
            std::int64_t{rect.top()} + rect.height()};
}

std::int64_t Overlap(std::int64_t low1, std::int64_t high1, std::int64_t low2, std::int64_t high2) {
    return std::max<std::int64_t>(0, std::min(high1, high2) - std::max(low1, low2));
}

std::int64_t Gap(std::int64_t low1, std::int64_t high1, std::int64_t low2, std::int64_t high2) {
    return std::max<std::int64_t>({0, low2 - high1, low1 - high2});
}

// The screen sharing the largest area with the window, else the one nearest to it.
const QRect& NearestScreen(const TSpan& window, const QList<QRect>& screens) {
    const QRect* best = &screens.front();
    std::int64_t bestArea = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QRect& screen : screens) {
        const TSpan s = SpanOf(screen);
        const std::int64_t area = Overlap(window.Left, window.Right, s.Left, s.Right) *
                                  Overlap(window.Top, window.Bottom, s.Top, s.Bottom);
        const double dx = static_cast<double>(Gap(window.Left, window.Right, s.Left, s.Right));
        const double dy = static_cast<double>(Gap(window.Top, window.Bottom, s.Top, s.Bottom));
        const double distance = dx * dx + dy * dy;
        if (area > bestArea || (bestArea == 0 && area == 0 && distance < bestDistance)) {
            best = &screen;
            bestArea = area;
            bestDistance = distance;
        }
    }
    return *best;
}

// A configured length: the minimum when zero or negative, at most the screen's.
std::int64_t FitLength(int length, int minimum, int screenLength) {
    const std::int64_t wanted = length > 0 ? length : minimum;
    return std::min<std::int64_t>(wanted, screenLength);
}

}  // namespace

TWindowBounds FitWindowBounds(const TWindowBounds& bounds, const QList<QRect>& screens,
                              const QSize& minimum) {
    if (screens.isEmpty()) return bounds;
    const int minimumWidth = std::max(minimum.width(), 1);
    const int minimumHeight = std::max(minimum.height(), 1);
    const TSpan wanted{
        bounds.left, bounds.top,
        std::int64_t{bounds.left} + (bounds.width > 0 ? bounds.width : minimumWidth),
        std::int64_t{bounds.top} + (bounds.height > 0 ? bounds.height : minimumHeight)};
    const QRect& screen = NearestScreen(wanted, screens);
    const TSpan s = SpanOf(screen);
    const std::int64_t width = FitLength(bounds.width, minimumWidth, screen.width());
    const std::int64_t height = FitLength(bounds.height, minimumHeight, screen.height());

    std::int64_t left = bounds.left;
    std::int64_t top = bounds.top;
    const bool reachable =
        Overlap(left, left + width, s.Left, s.Right) >= std::min(width, kReachableWidth) &&
        Overlap(top, top + height, s.Top, s.Bottom) >= std::min(height, kReachableHeight);
    // A window that had to change its size is put wholly onto the screen, so that its
    // edges can be reached.
    const bool resized = width != bounds.width || height != bounds.height;
    if (!reachable || resized) {
        left = std::clamp(left, s.Left, s.Right - width);
        top = std::clamp(top, s.Top, s.Bottom - height);
    }
    return TWindowBounds{static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                         static_cast<int>(height)};
}

}  // namespace scrivello
