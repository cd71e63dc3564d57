/*
 * Writes window bounds into a configuration in a temporary folder, opens a main window that reads
 * it, and compares the geometry the window takes with the offscreen screen's available area. Cases
 * marked as kept must be used exactly. Every case must end with a positive size no larger than the
 * screen, and with at least 64 by 48 pixels on screen, or the whole side if it is smaller. Closing
 * then writes the configuration, and the bounds read back must equal the geometry used, so bad
 * input is not carried to the next start.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <climits>

#include "app/AppTestSupport.h"
#include "app/Configuration.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

// Window bounds from the configuration on the offscreen platform's screen: what the window
// uses, and what the next close writes.
TEST(WindowBoundsTest, WindowOpensOnTheScreenAndTheCloseWritesWhatWasUsed) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect right and bottom are inclusive, so adding 1 gives the first coordinate past the
    // screen. For example, the partly-off case starts 200 pixels before that edge with width 400,
    // leaving 200 pixels visible.
    const int right = screen.right() + 1;
    const int bottom = screen.bottom() + 1;
    const struct {
        const char* Name;
        TWindowBounds Bounds;
        bool maximized;
        bool KeptAsGiven;
    } cases[] = {
        {"on the screen", {screen.left() + 30, screen.top() + 40, 400, 300}, false, true},
        {"partly off the screen", {right - 200, screen.top() + 10, 400, 300}, false, true},
        {"wholly off the screen", {right + 5000, bottom + 5000, 400, 300}, false, false},
        {"wholly above and left", {-100000, -100000, 400, 300}, false, false},
        {"zero size", {screen.left() + 10, screen.top() + 10, 0, 0}, false, false},
        {"negative size", {screen.left() + 10, screen.top() + 10, -5, -99999}, false, false},
        {"huge width", {screen.left(), screen.top(), 99999999, 300}, false, false},
        {"largest left, negative width", {INT_MAX, 100, -99999, 300}, false, false},
        {"maximised off the screen", {INT_MIN, INT_MAX, 99999999, 99999999}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folder, so no configuration written by one case is read by the
        // next.
        QTemporaryDir dir;
        const QString config = ConfigurationPath(dir.path() + "/");
        TConfiguration configuration = DefaultConfiguration(dir.path() + "/");
        configuration.Bounds = c.Bounds;
        configuration.maximized = c.maximized;
        // Without this flag a maximised window might not write its bounds, and the comparison at
        // the end would have nothing to check.
        configuration.BoundsFitted = true;  // writes the bounds also for the maximised case
        WriteConfiguration(config, configuration);

        TScriptedDialogs dialogs;
        TfrmMain window(dialogs, dir.path() + "/");
        window.ReadConfiguration();
        EXPECT_EQ(window.isMaximized(), c.maximized);
        const QRect used(window.pos(), window.size());
        if (c.KeptAsGiven) {
            EXPECT_EQ(used, QRect(c.Bounds.left, c.Bounds.top, c.Bounds.width, c.Bounds.height));
        }
        EXPECT_GT(used.width(), 0);
        EXPECT_GT(used.height(), 0);
        EXPECT_LE(used.width(), screen.width());
        EXPECT_LE(used.height(), screen.height());
        const QRect visible = used.intersected(screen);
        // A 400 by 300 window needs at least 64 by 48 pixels inside the screen. A window 30 pixels
        // wide must be wholly visible across.
        EXPECT_GE(visible.width(), std::min(used.width(), 64));
        EXPECT_GE(visible.height(), std::min(used.height(), 48));

        window.WriteConfiguration();
        const TConfiguration written = ReadConfiguration(config, dir.path() + "/");
        EXPECT_EQ(written.maximized, c.maximized);
        // The written bounds come from the geometry the window used, not from the case's input.
        EXPECT_EQ(written.Bounds,
                  (TWindowBounds{used.left(), used.top(), used.width(), used.height()}));
    }
}

}  // namespace
}  // namespace scrivello
