/*
 * A blob field of the current record is turned into an in-memory byte copy that can be read,
 * written, sought and resized. The constructor checks write permission under the store lock and
 * finds the field's slot. Write mode empties the field at once; the other modes copy the resolved
 * block through the table's decompress hook. Commit, or the destructor, compresses the copy,
 * stores it as the record's own block, and then sends the field-change event.
 */
#include "store/orbBlobStream.h"

#include <algorithm>
#include <cstring>

#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// A function-local static exists on first use, whatever order statics are initialised in.
TApplicationErrorHandler& ApplicationErrorHandler() {
    static TApplicationErrorHandler handler;
    return handler;
}

TorbCustomMemTable& TableOf(TField& field) {
    auto* table = dynamic_cast<TorbCustomMemTable*>(field.GetDataSet());
    // Fields of any other kind of dataset are rejected here, before anything touches the store.
    if (table == nullptr) throw EMemTableError("Field does not belong to a memory table.");
    return *table;
}

}  // namespace

void SetApplicationErrorHandler(TApplicationErrorHandler handler) {
    ApplicationErrorHandler() = std::move(handler);
}

TorbBlobStream::TorbBlobStream(TField& field, TBlobStreamMode mode)
    : m_table(TableOf(field)), m_field(field), m_mode(mode) {
    TorbCommon& store = m_table.Common();
    TStoreLock lock(store);
    if (mode != bmRead) {
        // The read-only check is skipped while the table is loading.
        if (!m_table.Loading() && field.ReadOnly())
            DatabaseErrorFmt(kSFieldReadOnly, {field.DisplayName()});
        if (m_table.State() != dsEdit && m_table.State() != dsInsert) DatabaseError(kSNotEditMode);
    }
    m_record = m_table.CurrentRecordForState();
    std::uint8_t* slot = store.FieldSlot(m_record, field.FieldNo(), field.Offset());
    // Without a slot the stream stays empty, and Commit later returns without storing.
    if (slot == nullptr) return;
    // Write mode drops the old block and sets modified, so releasing the stream without writing
    // anything still leaves the field null.
    if (mode == bmWrite) {
        FreeVarBlock(TRecordLayout::SlotBlock(slot));
        TRecordLayout::SetSlotBlock(slot, nullptr);
        slot[0] = 0;
        m_modified = true;
        return;
    }
    const TVarBlock* block = store.ResolveVarBlock(m_record, field.FieldNo());
    if (block != nullptr)
        m_data.assign(reinterpret_cast<const char*>(block->Data()),
                      static_cast<std::size_t>(block->Size));
    // m_data always holds uncompressed bytes; the hook's output replaces the raw block.
    if (m_table.OnDecompressBlobStream) {
        std::string plain;
        m_table.OnDecompressBlobStream(m_table, field, m_data, plain);
        m_data.swap(plain);
    }
}

TorbBlobStream::~TorbBlobStream() {
    if (!m_modified) return;
    try {
        Commit();
    } catch (const std::exception& error) {
        // A destructor must not throw, so the error goes to the handler, or is dropped when no
        // handler is set.
        if (ApplicationErrorHandler()) ApplicationErrorHandler()(error);
    }
}

std::size_t TorbBlobStream::Read(void* buffer, std::size_t count) {
    const auto size = static_cast<std::int64_t>(m_data.size());
    // Seek may place the position past the end; reading there returns 0.
    if (m_position >= size) return 0;
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - m_position));
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += static_cast<std::int64_t>(n);
    return n;
}

std::size_t TorbBlobStream::Write(const void* buffer, std::size_t count) {
    // Returning 0 makes WriteBuffer raise EWriteError on a read-only stream.
    if (m_mode == bmRead) return 0;
    const auto end = static_cast<std::size_t>(m_position) + count;
    // Writing past the end zero-fills the gap: with 4 bytes held, writing 2 bytes at position 10
    // gives 12 bytes, and bytes 4 to 9 are zero.
    if (end > m_data.size()) m_data.resize(end);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = static_cast<std::int64_t>(end);
    m_modified = true;
    return count;
}

std::int64_t TorbBlobStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = m_position;
    if (origin == TSeekOrigin::soEnd) base = static_cast<std::int64_t>(m_data.size());
    // Negative results are clamped to 0.
    m_position = std::max<std::int64_t>(0, base + offset);
    return m_position;
}

void TorbBlobStream::SetSize(std::int64_t size) {
    if (m_mode == bmRead) return;
    m_data.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    m_position = std::min<std::int64_t>(m_position, static_cast<std::int64_t>(m_data.size()));
    m_modified = true;
}

void TorbBlobStream::Commit() {
    if (!m_modified) return;
    // Cleared first, so the destructor does not store a second time after a Commit that threw.
    m_modified = false;
    TorbCommon& store = m_table.Common();
    {
        TStoreLock lock(store);
        std::uint8_t* slot = store.FieldSlot(m_record, m_field.FieldNo(), m_field.Offset());
        if (slot == nullptr) return;
        std::string stored = m_data;
        if (m_table.OnCompressBlobStream) {
            std::string packed;
            m_table.OnCompressBlobStream(m_table, m_field, m_data, packed);
            stored.swap(packed);
        }
        FreeVarBlock(TRecordLayout::SlotBlock(slot));
        // Empty content stores a null block with marker 0, which is a null value; the empty check
        // uses the uncompressed bytes.
        TRecordLayout::SetSlotBlock(
            slot, m_data.empty()
                      ? nullptr
                      : NewVarBlockFrom(stored.data(), static_cast<std::int32_t>(stored.size())));
        slot[0] = m_data.empty() ? 0 : kMarkerPresent;
    }
    // Sent after the lock scope has closed.
    m_table.DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&m_field));
}

// Whole blob values of the current record, for the field classes.
bool TorbCustomMemTable::ReadBlobData(const TField& field, std::string& bytes) {
    bytes.clear();
    if (!IsOpen() || CurrentRecordForState() == nullptr) return false;
    TorbBlobStream stream(const_cast<TField&>(field), bmRead);
    bytes = stream.Content();
    const std::uint8_t* slot =
        m_store->FieldSlot(CurrentRecordForState(), field.FieldNo(), field.Offset());
    // The return value reports whether the field is non-null, independent of how many bytes were
    // read.
    return slot != nullptr && slot[0] != 0;
}

void TorbCustomMemTable::WriteBlobData(TField& field, std::string_view bytes) {
    TorbBlobStream stream(field, bmWrite);
    stream.WriteBuffer(bytes.data(), bytes.size());
    // An explicit Commit lets storage errors reach the caller instead of the application handler.
    stream.Commit();
}

}  // namespace scrivello
