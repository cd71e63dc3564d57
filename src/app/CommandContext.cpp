#include "app/CommandContext.h"

namespace scrivello {

namespace {
// Window messages run, and the progress bar moves, once every this many passes.
constexpr int kPassesPerStep = 100;
}  // namespace

TLongLoop::TLongLoop(TCommandContext& context, const QString& label) : m_context(context) {
    m_context.Dialogs.ShowProgress(label);
    m_context.Memos.DisableControls();
}

TLongLoop::~TLongLoop() {
    m_context.Memos.EnableControls();
    m_context.Dialogs.CloseProgress();
}

void TLongLoop::Pass(int pass, int count) {
    if (pass % kPassesPerStep != 0) return;
    m_context.Dialogs.SetProgress(static_cast<int>(static_cast<long long>(pass) * 100 / count));
}

}  // namespace scrivello
