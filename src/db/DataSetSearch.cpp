// The data set's generic key searches: a scan of the records in cursor order that compares
// field values. A table with indexes replaces both with its own searches.

#include <cctype>

#include "db/DataSet.h"

namespace scrivello {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char keeps negative char values valid for tolower.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool ValueMatches(const TField& field, const TVariant& key, TLocateOptions options) {
    const bool fieldNull = field.IsNull();
    // A null or empty key matches only a null field, and a null field matches only such a key.
    if (key.IsNullOrEmpty() || fieldNull) {
        return key.IsNullOrEmpty() && fieldNull;
    }
    // With either option, text keys are compared as strings; for example, with loPartialKey, "Smi"
    // matches "Smith" as a prefix. Other keys are compared with VarCompare.
    if (key.IsText() && (options.Contains(loCaseInsensitive) || options.Contains(loPartialKey))) {
        std::string value = field.AsString();
        std::string wanted = key.AsString();
        if (options.Contains(loCaseInsensitive)) {
            value = Lower(std::move(value));
            wanted = Lower(std::move(wanted));
        }
        return options.Contains(loPartialKey) ? value.compare(0, wanted.size(), wanted) == 0
                                              : value == wanted;
    }
    return VarCompare(field.AsVariant(), key) == 0;
}

// Scans the records from the first for one whose key fields match, reading each candidate
// through the calculation buffer. Leaves the cursor on the match; the caller repositions.
bool ScanForKey(TDataSet& dataSet, const std::vector<TField*>& keys, const TVariant& keyValues,
                TLocateOptions options, const std::function<void()>& internalFirst,
                const std::function<bool()>& fetchNext) {
    const std::size_t count = keys.size();
    // Several key fields need an array with at least that many values; a single key accepts either
    // a plain value or an array, whose first element is used.
    if (count > 1 && keyValues.ArrayLength() < count) {
        DatabaseError("More fields than values", dataSet.Name());
    }
    internalFirst();
    while (fetchNext()) {
        bool match = true;
        for (std::size_t i = 0; i < count && match; ++i) {
            match = ValueMatches(
                *keys[i], count == 1 && !keyValues.IsArray() ? keyValues : keyValues[i], options);
        }
        if (match) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct TDataSet::TWalkRestore {
    TDataSet& DataSet;
    bool Modified;
    ~TWalkRestore() {
        DataSet.m_modified = Modified;
        DataSet.CursorPosChanged();
        DataSet.UpdateCursorPos();
    }
};

// Visits every record from the first in cursor order, with a bookmark buffer sized to
// m_bookmarkSize and reused for each record. The walk stops when visit returns false. The active
// window is left as it was.
void TDataSet::ForEachRecord(const TRecordVisitor& visit) {
    CheckActive();
    if (m_buffers.empty()) {
        return;
    }
    // Puts back the cursor and the modified flag after the state and the calculation buffer.
    TWalkRestore restore{*this, m_modified};
    TCalcFieldsScope calc(*this, m_calcBuffer);
    TRecordBuffer buffer = TempBuffer();
    CursorPosChanged();
    TBookmark bookmark;
    bookmark.Resize(static_cast<std::size_t>(m_bookmarkSize));
    InternalFirst();
    while (GetRecord(buffer, gmNext, true) == grOK) {
        m_calcBuffer = buffer;
        GetBookmarkData(buffer, bookmark);
        if (!visit(bookmark)) {
            break;
        }
    }
}

bool TDataSet::ForEachRecordText(const TField& field, const TRecordTextVisitor& visit) {
    CheckActive();
    // Returns false when the field cannot be read this way, and true without visiting anything
    // when there are no buffers.
    if (!CanReadRecordTexts(field)) {
        return false;
    }
    if (m_buffers.empty()) {
        return true;
    }
    ReadRecordTexts(field, visit);
    return true;
}

bool TDataSet::Locate(std::string_view keyFields, const TVariant& keyValues,
                      TLocateOptions options) {
    CheckBrowseMode();
    DoBeforeScroll();
    std::vector<TField*> keys;
    GetFieldList(keys, keyFields);
    CursorPosChanged();
    TRecordBuffer buffer = TempBuffer();
    bool found = false;
    try {
        // Candidates are read into the temporary buffer in calculated-field state, so the key
        // fields are read from each fetched record.
        TCalcFieldsScope calc(*this, buffer);
        found = ScanForKey(
            *this, keys, keyValues, options, [this] { InternalFirst(); },
            [this, buffer] {
                const bool ok = GetRecord(buffer, gmNext, true) == grOK;
                m_calcBuffer = buffer;
                return ok;
            });
    } catch (...) {
        UpdateCursorPos();
        throw;
    }
    SetFound(found);
    // When nothing matches, the cursor goes back to the active record and DoAfterScroll is not
    // fired.
    if (!found) {
        UpdateCursorPos();
        return false;
    }
    // The match is where the scan left the cursor; rmExact requires it and rmCenter places it in
    // the middle of the window.
    Resync({rmExact, rmCenter});
    DoAfterScroll();
    return true;
}

// Unlike Locate, this never moves the active record and fires no scroll events. It returns Null
// when nothing matches, the field's value for one result field, and an array in list order for
// several.
TVariant TDataSet::Lookup(std::string_view keyFields, const TVariant& keyValues,
                          std::string_view resultFields) {
    CheckBrowseMode();
    std::vector<TField*> keys;
    GetFieldList(keys, keyFields);
    std::vector<TField*> results;
    GetFieldList(results, resultFields);
    CursorPosChanged();
    TRecordBuffer buffer = TempBuffer();
    TVariant result = TVariant::Null();
    bool found = false;
    try {
        TCalcFieldsScope calc(*this, buffer);
        found = ScanForKey(
            *this, keys, keyValues, {}, [this] { InternalFirst(); },
            [this, buffer] {
                const bool ok = GetRecord(buffer, gmNext, true) == grOK;
                m_calcBuffer = buffer;
                return ok;
            });
        if (found && results.size() == 1) {
            result = results[0]->AsVariant();
        } else if (found) {
            std::vector<TVariant> values;
            for (TField* field : results) {
                values.push_back(field->AsVariant());
            }
            result = TVariant::Array(std::move(values));
        }
    } catch (...) {
        CursorPosChanged();
        UpdateCursorPos();
        throw;
    }
    SetFound(found);
    CursorPosChanged();
    UpdateCursorPos();
    return result;
}

}  // namespace scrivello
