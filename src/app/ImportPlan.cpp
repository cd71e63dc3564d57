/*
 * Turns an import file into a plan of folders and rows before anything is written. TPlanner
 * indexes the library's folders by id and by name, then Plan walks the file's folders in order.
 * Target chooses or adds the planned folder for each one, and AddRows cleans each row and checks
 * it against that folder's library texts. Cut names, renamed folders and cut texts are counted
 * along the way. A planned folder with FolderId 0 is one still to be created.
 */
#include "app/ImportPlan.h"

#include <QFileInfo>
#include <QHash>
#include <functional>
#include <numeric>

#include "app/FolderCommands.h"

namespace scrivello {

namespace {

// Cuts text to its first maxChars characters, never inside a character made of two UTF-16
// units; returns whether anything was cut.
bool CutChars(QString& text, int maxChars) {
    if (text.size() <= maxChars) return false;
    qsizetype units = 0;
    for (int chars = 0; units < text.size() && chars < maxChars; ++chars) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    // Surrogate pairs can push the unit count past maxChars while the characters fit: with
    // maxChars 3, an a, one surrogate pair and a b take 4 units but 3 characters, so units reaches
    // 4 and nothing is cut.
    if (units >= text.size()) return false;
    text.truncate(units);
    return true;
}

// The first name of the form "name (2)", "name (3)", ... that taken refuses, name cut so that
// the whole fits a folder's name.
QString NumberedName(const QString& name, const std::function<bool(const QString&)>& taken) {
    for (int number = 2;; ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        QString base = name;
        // The base is cut to leave room for the suffix and trimmed so that no blank precedes it:
        // "Notes " with " (2)" gives "Notes (2)".
        CutChars(base, kFolderNameChars - static_cast<int>(suffix.size()));
        const QString numbered = TrimBlanks(base) + suffix;
        if (!taken(numbered)) return numbered;
    }
}

template <typename TCount>
int Sum(const std::vector<TPlannedFolder>& folders, TCount count) {
    return std::accumulate(
        folders.begin(), folders.end(), 0,
        [&count](int sum, const TPlannedFolder& folder) { return sum + count(folder); });
}

class TPlanner {
  public:
    TPlanner(const TImportFile& file, const TLibraryContents& library,
             const TImportOptions& options)
        : m_file(file), m_library(library) {
        m_plan.Options = options;
        for (const TLibraryFolder& folder : library.Folders) {
            m_byId.insert(folder.Id, &folder);
            // With several library folders of one name, the first one listed is the one matched by
            // name.
            if (!m_byName.contains(folder.Name)) m_byName.insert(folder.Name, &folder);
        }
    }

    TImportPlan Plan() {
        for (const TExportFolder& folder : m_file.Folders) AddRows(Target(folder), folder.Rows);
        // m_plan is moved out, so each planner yields its plan once; PlanImport builds a temporary
        // planner per call.
        return std::move(m_plan);
    }

  private:
    // The name the file's folder takes by the rules of names: trimmed, cut to what a name
    // holds, and never empty.
    QString LibraryName(const TExportFolder& folder) {
        // Without folder names in the file, its base name is used: "notes.backup.txt" gives
        // "notes.backup".
        QString name = TrimBlanks(m_file.NamesFolders ? folder.Name
                                                      : QFileInfo(m_file.Path).completeBaseName());
        if (CutChars(name, kFolderNameChars)) {
            ++m_plan.NamesCut;
            // Trimmed again because the cut can leave a blank at the new end.
            name = TrimBlanks(name);
        }
        if (name.isEmpty()) {
            ++m_plan.NamesRenamed;
            name = kImportedFolderName;
        }
        return name;
    }

    bool NameTaken(const QString& name) const {
        return m_byName.contains(name) || m_planned.contains(name);
    }

    std::size_t AddFolder(const QString& fileName, const QString& name, int folderId,
                          const QDateTime& created) {
        m_planned.insert(name, m_plan.Folders.size());
        m_plan.Folders.push_back({fileName, name, folderId, created, 0, 0, {}});
        return m_plan.Folders.size() - 1;
    }

    // The planned folder that takes the rows of the file's folder.
    std::size_t Target(const TExportFolder& folder) {
        // In this mode every file folder feeds planned folder 0, the library's current folder,
        // added on the first call under its own name and id.
        if (m_plan.Options.Target == TImportTarget::CurrentFolder) {
            if (m_plan.Folders.empty()) {
                const TLibraryFolder* current = m_byId.value(m_library.CurrentFolderId);
                AddFolder({}, current->Name, current->Id, {});
            }
            return 0;
        }
        QString name = LibraryName(folder);
        if (m_plan.Options.Target == TImportTarget::SameNameFolders) {
            // File folders with one library name merge into a single planned folder; it takes the
            // library folder's id when one has that name, else 0 for a new folder.
            if (const auto planned = m_planned.constFind(name); planned != m_planned.cend()) {
                return *planned;
            }
            const TLibraryFolder* existing = m_byName.value(name);
            return AddFolder(folder.Name, name, existing ? existing->Id : 0, folder.Created);
        }
        // For any other target each file folder becomes a new folder, numbered when the library or
        // an earlier planned folder already has the name.
        if (NameTaken(name)) {
            name =
                NumberedName(name, [this](const QString& offered) { return NameTaken(offered); });
            ++m_plan.NamesRenamed;
        }
        return AddFolder(folder.Name, name, 0, folder.Created);
    }

    void AddRows(std::size_t target, const QStringList& rows) {
        TPlannedFolder& folder = m_plan.Folders[target];
        // Only a folder already in the library has texts to match; a new folder counts no existing
        // rows.
        const TLibraryFolder* existing = folder.FolderId ? m_byId.value(folder.FolderId) : nullptr;
        folder.RowsInFile += static_cast<int>(rows.size());
        for (QString text : rows) {
            // A row's text ends at a NUL character and holds kRowTextChars characters.
            bool cut = false;
            if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) {
                text.truncate(nul);
                cut = true;
            }
            // A text cut both at a NUL and at the length limit counts once; the comparison and the
            // stored row use the cleaned text.
            if (CutChars(text, kRowTextChars) || cut) ++m_plan.TextsCut;
            const bool exists = existing != nullptr && existing->Texts.contains(text);
            if (exists) ++folder.RowsExisting;
            // A matching row is always counted as existing but is dropped only when SkipExisting
            // is set.
            if (!exists || !m_plan.Options.SkipExisting) folder.Rows.append(text);
        }
    }

    const TImportFile& m_file;
    const TLibraryContents& m_library;
    TImportPlan m_plan;
    QHash<int, const TLibraryFolder*> m_byId;
    QHash<QString, const TLibraryFolder*> m_byName;
    // The planned folders by their names in the library.
    QHash<QString, std::size_t> m_planned;
};

}  // namespace

int TImportPlan::RowsInFile() const {
    return Sum(Folders, [](const TPlannedFolder& folder) { return folder.RowsInFile; });
}

int TImportPlan::RowsExisting() const {
    return Sum(Folders, [](const TPlannedFolder& folder) { return folder.RowsExisting; });
}

int TImportPlan::RowsToAdd() const {
    return Sum(Folders,
               [](const TPlannedFolder& folder) { return static_cast<int>(folder.Rows.size()); });
}

int TImportPlan::NewFolders() const {
    return Sum(Folders, [](const TPlannedFolder& folder) { return folder.FolderId == 0 ? 1 : 0; });
}

TImportPlan PlanImport(const TImportFile& file, const TLibraryContents& library,
                       const TImportOptions& options) {
    return TPlanner(file, library, options).Plan();
}

}  // namespace scrivello
