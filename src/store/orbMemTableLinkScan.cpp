// Scans for the records the filter accepts, passing over the rows of other masters of a
// detail table by its index's tracked link keys (TLinkKeyShadow) instead of testing each
// record.
// A row passed over is one whose master/detail stage would fail: nothing before that stage
// runs for it (no calculation on index), and the stage's comparison of a single small
// integer field is equality of the stored bytes, which the tracked keys hold. For the same
// reason a row whose tracked key is the master key passes that stage, and is accepted without
// a test when no filter stage follows. So every outcome, record number and count is that of
// testing each record in turn.

#include <algorithm>

#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// Records tested one by one before stale link keys are taken afresh, as a share of the
// index: taking them reads every record once, cheaply, so it pays only once scans would
// otherwise have tested a good part of the index.
constexpr int kSlowScanShare = 8;
constexpr std::int64_t kSlowScanMinimum = 64;

}  // namespace

bool TorbCustomMemTable::LinkShadowKey(TorbIndex& index, bool rebuild, std::int64_t& key) {
    if (m_recalcOnIndex || m_masterKeyRecord == nullptr || !MasterLinkInForce()) return false;
    const TorbFieldList& keys = LinkKeyList();
    const int masterCount = static_cast<int>(m_masterLink->GetFields().size());
    const int compared = masterCount > 0 && masterCount < keys.Count() ? masterCount : keys.Count();
    if (compared != 1) return false;
    const TFieldListEntry& entry = keys[0];
    if (entry.Offset < 0 || entry.VarLength || entry.Compressed || entry.Field == nullptr ||
        entry.Field->FieldKind() != fkData || !TLinkKeyShadow::IsShadowableType(entry.Type) ||
        (entry.Options & (mtifoPartial | mtifoIgnoreNull)) != 0)
        return false;
    // A comparison handler decides equality itself.
    const TorbOnCompareFields* handler = keys.Hooks().OnCompareFields;
    if (handler != nullptr && *handler) return false;
    if (!m_linkKeyShadow.IsCurrentFor(index, *m_store, entry.Offset, entry.ValueSize)) {
        if (!rebuild) return false;
        m_linkKeyShadow.Rebuild(index, *m_store, entry.Offset, entry.ValueSize);
        m_linkScanSlowRows = 0;
    }
    key = TRecordList::KeyOf(m_masterKeyRecord, entry.Offset, entry.ValueSize);
    return true;
}

int TorbCustomMemTable::SeekAcceptedRecord(TorbIndex& index, int position, int step, bool force,
                                           bool wholeIndex) {
    const int count = index.Count();
    // Stale keys are taken afresh once scans have tested a share of the index one by one
    // (counted over successive scans, as reading a folder row by row makes many short ones).
    const std::int64_t slowLimit =
        wholeIndex ? 0 : std::max<std::int64_t>(kSlowScanMinimum, count / kSlowScanShare);
    bool first = true;
    bool skipping = false;
    std::int64_t key = 0;
    while (position >= 0 && position < count) {
        // Checked again after every record tested, which may have changed anything.
        if (first || skipping || m_linkScanSlowRows >= slowLimit)
            skipping = (force || IsFiltered()) &&
                       LinkShadowKey(index, m_linkScanSlowRows >= slowLimit, key);
        first = false;
        if (skipping) {
            const int candidate = index.SeekKey(position, step, key);
            // Testing a record ends with the modified flag cleared; so does passing it over.
            if (candidate != position) SetModified(false);
            position = candidate;
            if (position < 0 || position >= count) break;
            // The record's tracked key is the master key, so its master/detail stage passes;
            // with no stage after it, testing it would accept it (and clear the modified flag).
            if (!force && !Filtered()) {
                SetModified(false);
                return position;
            }
        } else {
            ++m_linkScanSlowRows;
        }
        if (AcceptRecord(index.Record(position), force)) return position;
        position += step;
    }
    return position < 0 ? -1 : count;
}

}  // namespace scrivello
