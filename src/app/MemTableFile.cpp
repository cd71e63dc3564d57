#include "app/MemTableFile.h"

#include <QFile>

#include "db/DbError.h"
#include "store/orbMemTable.h"

namespace scrivello {

TMemTableFile::TMemTableFile(TorbMemTable& table, TStreamFormatBase& format)
    : m_table(table), m_format(format) {}

void TMemTableFile::ReadFromFile(const QString& path) {
    m_table.Close();
    m_table.ReadFromFile(QFile::encodeName(path).toStdString(), &m_format);
}

void TMemTableFile::WriteToStream(TStream& stream) {
    // A closed table is refused, as a save to a file refuses it.
    if (!m_table.Active()) DatabaseError(kSDataSetClosed, m_table.Name());
    m_table.RunSave(stream, &m_format);
}

bool TMemTableFile::IsEditing() const {
    return m_table.State() == dsEdit || m_table.State() == dsInsert;
}

bool TMemTableFile::IsModified() const {
    return m_table.Modified();
}

void TMemTableFile::Post() {
    m_table.Post();
}

}  // namespace scrivello
