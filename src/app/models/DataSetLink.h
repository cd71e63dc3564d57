#pragma once
// TDataSetLink: the observer through which a table model follows its data set. It passes
// the data set's notifications on to the functions its owner sets; the owner keeps it
// private and attaches it to the data set's TDataSource.

#include <functional>

#include "db/DataSource.h"

namespace scrivello {

class TDataSetLink : public TDataLink {
  public:
    // The records shown may have changed (also: the link became active or inactive).
    std::function<void()> OnDataSetChanged;
    // The cursor moved by `distance` records; the records shown are the same.
    std::function<void()> OnScrolled;
    // A field of the current record changed (null: the whole record), or it entered edit mode.
    std::function<void(TField*)> OnRecordChanged;
    // The data set's state changed (browse, edit, insert ...).
    std::function<void()> OnStateChanged;

  protected:
    void ActiveChanged() override { Call(OnDataSetChanged); }
    void DataSetChanged() override { Call(OnDataSetChanged); }
    void DataSetScrolled(int) override { Call(OnScrolled); }
    void RecordChanged(TField* field) override {
        if (OnRecordChanged) OnRecordChanged(field);
    }
    void StateChanged() override { Call(OnStateChanged); }

  private:
    static void Call(const std::function<void()>& handler) {
        if (handler) handler();
    }
};

}  // namespace scrivello
