// Copying the structure and records of another data set into the table.

#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// Counts definitions at every nesting level, e.g. three top-level definitions, one of which has
// two children, give 5.
int CountFieldDefs(const TFieldDefs& defs) {
    int count = defs.Count();
    for (int i = 0; i < defs.Count(); ++i) {
        if (defs[i].HasChildDefs()) count += CountFieldDefs(defs[i].ChildDefs());
    }
    return count;
}

// The source's field definitions, or definitions rebuilt from its data fields.
void CopyStructure(TDataSet& source, TFieldDefs& target) {
    const TFieldDefs& defs = source.GetFieldDefs();
    if (!defs.Empty()) {
        // The limit is checked against the nested total, not just the top-level count.
        if (CountFieldDefs(defs) > ORB_MAX_FIELDS)
            throw EMemTableError("Too many fielddefs. Please raise ORB_MAX_FIELDS value.");
        target.Assign(defs);
        return;
    }
    // This check counts every source field, including non-data fields that the loop below skips.
    if (source.FieldCount() > ORB_MAX_FIELDS)
        throw EMemTableError("Too many fielddefs. Please raise ORB_MAX_FIELDS value.");
    target.Clear();
    for (const auto& field : source.GetFields()) {
        if (field->FieldKind() != fkData) continue;
        TFieldDef& def =
            target.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
        def.SetPrecision(field->Precision());
    }
}

}  // namespace

// Returns the number of records appended, or 0 without touching anything when the source is this
// table itself. Copying the structure closes and reopens the table, which rebuilds it empty;
// without it, a closed table is opened and an open one is emptied unless append is set.
int TorbCustomMemTable::LoadFromDataSet(TDataSet& source, bool copyStructure, bool append) {
    if (copyStructure && append) throw EMemTableError("Cannot both append and copy structure.");
    if (&source == this) return 0;
    if (copyStructure) {
        Close();
        GetFields().Clear();
        CopyStructure(source, GetFieldDefs());
        Open();
    } else if (!Active()) {
        Open();
    } else if (!append) {
        EmptyTable();
    }

    // Pairs each data field of this table with the source field of the same name.
    std::vector<std::pair<TField*, TField*>> pairs;
    // Fields are matched by name, so source fields without a namesake here are ignored and
    // unmatched fields here stay as Append initialised them.
    for (TField* field : FieldList()) {
        if (field->FieldKind() != fkData) continue;
        if (TField* from = source.FindField(field->FieldName())) pairs.emplace_back(field, from);
    }

    Progress(0, mtpcCopy);
    // The previous loading flag is kept so that both the normal exit and the error path restore it
    // rather than forcing it off.
    const bool wasLoading = m_loading;
    m_loading = true;
    source.DisableControls();
    DisableControls();
    int copied = 0;
    try {
        // The source's position is remembered and restored after the copy, if the bookmark is
        // still valid.
        const TBookmark place = source.GetBookmark();
        const int total = source.RecordCount();
        source.First();
        while (!source.Eof()) {
            Append();
            for (auto& [to, from] : pairs) {
                // Null values clear the target; blob pairs copy raw bytes; everything else goes
                // through a variant conversion.
                if (from->IsNull()) {
                    to->Clear();
                } else if (to->IsBlob() && from->IsBlob()) {
                    static_cast<TBlobField*>(to)->SetBytes(static_cast<TBlobField*>(from)->Bytes());
                } else {
                    to->SetAsVariant(from->AsVariant());
                }
            }
            Post();
            ++copied;
            // Reports progress every 100 records, e.g. with 250 records it reports 40 at 100 and
            // 80 at 200.
            if (total > 0 && copied % 100 == 0) Progress(copied * 100 / total, mtpcCopy);
            source.Next();
        }
        if (!place.IsEmpty() && source.BookmarkValid(place)) source.GotoBookmark(place);
    } catch (...) {
        // A record still being appended is cancelled so that a failed copy leaves no half-filled
        // record behind.
        if (State() == dsInsert) Cancel();
        m_loading = wasLoading;
        EnableControls();
        source.EnableControls();
        throw;
    }
    m_loading = wasLoading;
    // The indexes are marked unsorted because the bulk append went into them without ordering
    // them.
    m_indexes->MarkIndexesUnsorted();
    SyncIndexesWithDefs();
    EnableControls();
    source.EnableControls();
    First();
    Progress(100, mtpcCopy);
    return copied;
}

}  // namespace scrivello
