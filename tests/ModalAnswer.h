#pragma once
// Answering a modal window in a test. The step that opens a modal window waits in that
// window's own event loop, so its answer is queued before the step runs: once a window of
// the expected type is the active modal window, the answer runs on it. When none comes up
// within the deadline, or the answer leaves it open, the test fails at once and every modal
// window still open is closed, so that the step returns instead of hanging until the test
// run's time-out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WaitFor.h"

namespace scrivello {

// Closes the modal windows that are open, the topmost first.
inline void CloseModalWindows() {
    for (int left = 10; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QCoreApplication::processEvents();
    }
}

// What becomes of the modal window once its answer has run.
enum class TAfterAnswer {
    MustBeClosed,  // the answer closes it; still open is a failure
    Close          // the answer only looks at it; it is closed after
};

// Queues answer for the modal window of type TWindow that the next step opens.
template <typename TWindow>
void AnswerModal(std::function<void(TWindow&)> answer,
                 TAfterAnswer after = TAfterAnswer::MustBeClosed) {
    QTimer::singleShot(0, [answer = std::move(answer), after] {
        const char* kind = TWindow::staticMetaObject.className();
        TWindow* window = nullptr;
        const bool shown = QTest::qWaitFor(
            [&window] {
                window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
                return window != nullptr && window->isVisible();
            },
            kWaitTimeoutMs);
        if (!shown) {
            ADD_FAILURE() << "no " << kind << " came up to be answered";
            CloseModalWindows();
            return;
        }
        const QPointer<TWindow> guarded(window);
        answer(*window);
        if (!guarded || !guarded->isVisible()) return;
        if (after == TAfterAnswer::Close) {
            if (auto* dialog = qobject_cast<QDialog*>(guarded.data())) {
                dialog->reject();
            } else {
                guarded->close();
            }
            return;
        }
        if (!QTest::qWaitFor([&guarded] { return !guarded || !guarded->isVisible(); },
                             kWaitTimeoutMs)) {
            ADD_FAILURE() << "the answer left the " << kind << " open";
            CloseModalWindows();
        }
    });
}

// Runs trigger, the step that opens a modal window of type TWindow; check looks at that
// window, which is closed after. A window that never came up fails the test.
template <typename TWindow>
void InspectModal(const std::function<void(TWindow*)>& check,
                  const std::function<void()>& trigger) {
    bool checked = false;
    AnswerModal<TWindow>(
        [&](TWindow& window) {
            check(&window);
            checked = true;
        },
        TAfterAnswer::Close);
    trigger();
    EXPECT_TRUE(checked);
}

}  // namespace scrivello
