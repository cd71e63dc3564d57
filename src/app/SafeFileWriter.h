#pragma once
// TSafeFileWriter: replaces a file whole, so that a crash, a full disk or a failing write
// never leaves it half-written. The content goes to a temporary file beside the target;
// Commit syncs it to the disk and renames it over the target. Without Commit (an error
// left the writer) the temporary file is removed and the target stays as it was.

#include <QString>
#include <memory>

#include "store/orbStream.h"

namespace scrivello {

class TSafeFileWriter {
  public:
    // Creates the temporary file beside path. Raises EFCreateError
    // "Cannot create file "%s". %s" (with path) when that is not possible.
    explicit TSafeFileWriter(const QString& path);
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // The stream that receives the new content.
    Stream& Out();

    // Syncs the new content to the disk and puts it in place of the target. Raises
    // EWriteError "Stream write error" when the sync fails and EFCreateError when the
    // rename fails; the target is then unchanged.
    void Commit();

    // The temporary file's path (for tests).
    const QString& TemporaryPath() const { return m_temporaryPath; }

  private:
    class TDescriptorStream;

    QString m_path;
    QString m_temporaryPath;
    std::unique_ptr<TDescriptorStream> m_stream;
    bool m_committed = false;
};

}  // namespace scrivello
