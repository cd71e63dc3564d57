#pragma once
// One engine under measurement. The benchmark drives our record store and
// SQLite through this same set of operations, each shaped as the window uses it.
// Set-up steps (Fill, RestoreFolder) are not timed; the others are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Workload.h"

namespace scrivello::bench {

class TBenchSide {
  public:
    virtual ~TBenchSide() = default;

    // Replaces the in-memory library with the workload's folders and rows.
    virtual void Fill(const TWorkload& workload) = 0;
    // Appends one row per text to the folder, as Paste does.
    virtual void Paste(int folderId, const std::vector<std::string>& texts) = 0;
    // Makes the folder current with no search in force (untimed set-up for Search).
    virtual void SelectFolder(int folderId) = 0;
    // Narrows the current folder to the rows that contain `fragment` (letters a-z without
    // regard to case) and collects each one's key and text; returns how many were collected.
    virtual std::size_t Search(std::string_view fragment) = 0;
    // Collects the rows of every folder that contain `fragment` (letters a-z without regard to
    // case), each with its key, text and folder name, in text order and then by folder name;
    // returns how many were collected.
    virtual std::size_t SearchAllFolders(std::string_view fragment) = 0;
    // Makes the folder current and collects every one of its rows; returns the count.
    virtual std::size_t ShowFolder(int folderId) = 0;
    // Deletes the folder with all its rows, as Delete Folder does.
    virtual void DeleteFolder(int folderId) = 0;
    // Puts a deleted folder and its rows back (untimed set-up for the next repetition).
    virtual void RestoreFolder(const TWorkload& workload, int folderId) = 0;
    // Writes both tables to files in `directory`.
    virtual void Save(const std::string& directory) = 0;
    // Reads both tables back from the files in `directory` into a fresh library.
    virtual void Load(const std::string& directory) = 0;
    // Bytes of heap the in-memory library takes now.
    virtual double MemoryBytes() = 0;
};

}  // namespace scrivello::bench
