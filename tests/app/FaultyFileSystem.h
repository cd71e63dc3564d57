#pragma once
// TFaultyFileSystem: the system's file system with faults on demand, for tests of saving.
// Every operation that touches a file or a directory (open, create, read, write, truncate,
// flush, close, rename, link, remove, directory flush) is a numbered step, listed in steps as
// "<operation> <file name>". One step can be made to fail with a chosen error, every step
// from one on can fail without touching anything (the process as good as dead), writes
// can stop once the disk is full, and a callback can run before each step.

#include <QFile>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>

#include "app/FileSystem.h"

namespace scrivello {

class TFaultyFileSystem : public TFileSystem {
  public:
    explicit TFaultyFileSystem(TFileSystem& inner = SystemFileSystem()) : m_inner(inner) {}

    // Step number step (counted from 1) fails with error and changes nothing; several
    // steps may be chosen.
    void FailAt(int step, int error) { m_failures[step] = error; }
    // Step number step and every later one fail with EIO and change nothing.
    void FreezeFrom(int step) { m_freezeStep = step; }
    // Writes beyond this many bytes in all fail with ENOSPC, after writing what still fits.
    void FillDiskAfter(std::size_t bytes) { m_diskLeft = bytes; }
    void FreeDisk() { m_diskLeft.reset(); }

    // The steps taken so far, failed ones included.
    QStringList Steps;
    // The byte count of every write so far, in step order (0 for other steps).
    std::vector<std::size_t> WriteSizes;
    // Runs before each step with its number and description.
    std::function<void(int, const QString&)> BeforeStep;

    int OpenForReading(const QString& path, std::unique_ptr<TFile>& file) override {
        if (const int error = Step(QStringLiteral("open"), path)) return error;
        std::unique_ptr<TFile> inner;
        const int error = m_inner.OpenForReading(path, inner);
        if (error == 0) file = std::make_unique<TFaultyFile>(*this, path, std::move(inner));
        return error;
    }
    int CreateNew(const QString& path, int mode, std::unique_ptr<TFile>& file) override {
        if (const int error = Step(QStringLiteral("create"), path)) return error;
        std::unique_ptr<TFile> inner;
        const int error = m_inner.CreateNew(path, mode, inner);
        if (error == 0) file = std::make_unique<TFaultyFile>(*this, path, std::move(inner));
        return error;
    }
    int Rename(const QString& from, const QString& to) override {
        if (const int error = Step(QStringLiteral("rename"), from, to)) return error;
        return m_inner.Rename(from, to);
    }
    int Link(const QString& from, const QString& to) override {
        if (const int error = Step(QStringLiteral("link"), from, to)) return error;
        return m_inner.Link(from, to);
    }
    int Remove(const QString& path) override {
        if (const int error = Step(QStringLiteral("remove"), path)) return error;
        return m_inner.Remove(path);
    }
    int SyncDirectory(const QString& directory) override {
        if (const int error = Step(QStringLiteral("flush folder"), directory + "/")) return error;
        return m_inner.SyncDirectory(directory);
    }
    TFileStatus Status(const QString& path) override { return m_inner.Status(path); }
    QString LinkText(const QString& path) override { return m_inner.LinkText(path); }
    QStringList EntryNames(const QString& directory) override {
        return m_inner.EntryNames(directory);
    }

    // A file name with the random part of a temporary name left out, so that the steps of
    // two saves read the same.
    static QString Shown(const QString& path) {
        QString name = path.mid(path.lastIndexOf('/', path.size() - 2) + 1);
        const qsizetype tag = name.indexOf(QStringLiteral(".scrivello-tmp."));
        if (tag >= 0) name = name.left(tag) + QStringLiteral(".scrivello-tmp.*");
        return name;
    }

  private:
    class TFaultyFile : public TFile {
      public:
        TFaultyFile(TFaultyFileSystem& owner, const QString& path, std::unique_ptr<TFile> inner)
            : m_owner(owner), m_path(path), m_inner(std::move(inner)) {}
        int Read(void* buffer, std::size_t count, std::size_t& got) override {
            if (const int error = m_owner.Step(QStringLiteral("read"), m_path)) return error;
            return m_inner->Read(buffer, count, got);
        }
        int Write(const void* buffer, std::size_t count) override {
            if (const int error = m_owner.Step(QStringLiteral("write"), m_path, {}, count)) {
                return error;
            }
            if (m_owner.m_diskLeft && count > *m_owner.m_diskLeft) {
                const std::size_t fits = *m_owner.m_diskLeft;
                m_owner.m_diskLeft = 0;
                if (fits > 0) m_inner->Write(buffer, fits);
                return ENOSPC;
            }
            if (m_owner.m_diskLeft) *m_owner.m_diskLeft -= count;
            return m_inner->Write(buffer, count);
        }
        int Seek(std::int64_t offset, int whence, std::int64_t& position) override {
            return m_inner->Seek(offset, whence, position);
        }
        int Truncate(std::int64_t size) override {
            if (const int error = m_owner.Step(QStringLiteral("truncate"), m_path)) return error;
            return m_inner->Truncate(size);
        }
        int Sync() override {
            if (const int error = m_owner.Step(QStringLiteral("flush"), m_path)) return error;
            return m_inner->Sync();
        }
        int Close() override {
            if (const int error = m_owner.Step(QStringLiteral("close"), m_path)) return error;
            return m_inner->Close();
        }

      private:
        TFaultyFileSystem& m_owner;
        QString m_path;
        std::unique_ptr<TFile> m_inner;
    };

    // Counts and describes a step; returns the error it is to fail with, or 0.
    int Step(const QString& operation, const QString& path, const QString& to = {},
             std::size_t bytes = 0) {
        QString description = operation + ' ' + Shown(path);
        if (!to.isEmpty()) description += " -> " + Shown(to);
        if (bytes > 0) description += QStringLiteral(" (%1 bytes)").arg(bytes);
        Steps.append(description);
        WriteSizes.push_back(bytes);
        const int number = static_cast<int>(Steps.size());
        if (BeforeStep) BeforeStep(number, description);
        if (m_freezeStep && number >= *m_freezeStep) return EIO;
        if (const auto failure = m_failures.find(number); failure != m_failures.end()) {
            return failure->second;
        }
        return 0;
    }

    TFileSystem& m_inner;
    std::map<int, int> m_failures;
    std::optional<int> m_freezeStep;
    std::optional<std::size_t> m_diskLeft;
};

}  // namespace scrivello
