#pragma once
// A stand-in for a data table that keeps its image as bytes: the file is a signature
// followed by the payload; an image without the signature fails the format's checks. Writes can be
// made to fail after a number of bytes (a full disk), and the pending edit's post can be refused.

#include <QString>
#include <new>
#include <optional>

#include "app/TableFile.h"

namespace scrivello {

inline const QByteArray kFakeSignature = QByteArrayLiteral("FAKE");

// A stream that takes at most a fixed number of bytes, then reports short writes.
class TFullDiskStream : public TStream {
  public:
    TFullDiskStream(TStream& inner, std::size_t capacity) : m_inner(inner), m_left(capacity) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        return m_inner.Read(buffer, count);
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, m_left);
        m_left -= n;
        return m_inner.Write(buffer, n);
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        return m_inner.Seek(offset, origin);
    }
    void SetSize(std::int64_t size) override { m_inner.SetSize(size); }

  private:
    TStream& m_inner;
    std::size_t m_left;
};

class TFakeTableFile : public TTableFile {
  public:
    void ReadFromStream(TStream& stream) override {
        ++Reads;
        Payload.clear();
        if (OutOfMemory) throw std::bad_alloc();
        QByteArray bytes(static_cast<qsizetype>(stream.Size()), '\0');
        stream.ReadBuffer(bytes.data(), static_cast<std::size_t>(bytes.size()));
        if (!bytes.startsWith(kFakeSignature)) throw EReadError(kInvalidStreamFormat);
        Payload = bytes.mid(kFakeSignature.size());
    }
    void StartEmpty() override {
        ++StartsEmpty;
        Payload.clear();
    }
    void WriteToStream(TStream& stream) override {
        std::optional<TFullDiskStream> fullDisk;
        if (FailAfterBytes) fullDisk.emplace(stream, *FailAfterBytes);
        TStream& out = fullDisk ? static_cast<TStream&>(*fullDisk) : stream;
        const QByteArray bytes = kFakeSignature + Payload;
        for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
            out.WriteBuffer(bytes.constData() + at,
                            static_cast<std::size_t>(std::min(kChunk, bytes.size() - at)));
        }
    }
    bool IsEditing() const override { return Editing; }
    bool IsModified() const override { return false; }
    void Post() override {
        if (!PostError.isEmpty()) throw std::runtime_error(PostError.toStdString());
        Editing = false;
        Payload += PendingEdit;
        PendingEdit.clear();
    }

    QByteArray Payload;
    QByteArray PendingEdit;
    bool Editing = false;
    QString PostError;
    std::optional<std::size_t> FailAfterBytes;
    int Reads = 0;
    int StartsEmpty = 0;
    // Loading runs out of memory.
    bool OutOfMemory = false;

  private:
    static constexpr qsizetype kChunk = 64 * 1024;
};

// The bytes of a file that the fake table would write for a payload.
inline QByteArray FakeImage(const QByteArray& payload) {
    return kFakeSignature + payload;
}

}  // namespace scrivello
