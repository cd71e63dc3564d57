/*
 * Adapts one memory table to the TTableFile calls by forwarding each one to the table. A read
 * closes the table and reloads it through the stream format. Starting empty closes it, runs the
 * define callback, then reopens it.
 */
#include "app/MemTableFile.h"

#include "db/DbError.h"
#include "store/orbMemTable.h"

namespace scrivello {

TMemTableFile::TMemTableFile(TorbMemTable& table, TStreamFormatBase& format,
                             std::function<void(TorbMemTable&)> define)
    : m_table(table), m_format(format), m_define(std::move(define)) {}

void TMemTableFile::ReadFromStream(TStream& stream) {
    m_table.Close();
    m_table.ReadFromStream(stream, &m_format);
}

void TMemTableFile::StartEmpty() {
    m_table.Close();
    // The define callback runs while the table is closed, as the table-defining functions require.
    m_define(m_table);
    m_table.Open();
}

void TMemTableFile::WriteToStream(TStream& stream) {
    // A closed table is refused, as a save to a file refuses it.
    if (!m_table.Active()) DatabaseError(kSDataSetClosed, m_table.Name());
    m_table.RunSave(stream, &m_format);
}

bool TMemTableFile::IsEditing() const {
    // A record counts as being edited both in edit state and in insert state.
    return m_table.State() == dsEdit || m_table.State() == dsInsert;
}

bool TMemTableFile::IsModified() const {
    return m_table.Modified();
}

void TMemTableFile::Post() {
    m_table.Post();
}

}  // namespace scrivello
