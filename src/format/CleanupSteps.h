#pragma once
// TCleanupSteps: runs the steps of a cleanup one after another, where a failing step must not
// stop the ones after it (giving a table back, closing a stream). The first failure is kept
// and raised by RaiseFirst once every step has run. Single-threaded, one per cleanup.
//
//   TCleanupSteps steps;
//   steps.Run([&] { Save(table); });
//   steps.Run([&] { EndSave(table); });  // runs even when the save failed
//   steps.RaiseFirst();                  // the save's failure, else the end's

#include <exception>
#include <utility>

namespace scrivello {

class TCleanupSteps {
  public:
    // Runs the step; its failure is kept when it is the first.
    template <typename TStep>
    void Run(TStep&& step) {
        try {
            std::forward<TStep>(step)();
        } catch (...) {
            if (!m_failure) m_failure = std::current_exception();
        }
    }
    // Raises the first failure, if any step failed.
    void RaiseFirst() {
        if (m_failure) std::rethrow_exception(m_failure);
    }

  private:
    std::exception_ptr m_failure;
};

}  // namespace scrivello
