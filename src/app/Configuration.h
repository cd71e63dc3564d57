#pragma once
// The configuration file quorvel.config beside the program: the main window's place,
// size and maximised state, the text style of the detail rows and the paths of the
// data files and the help file. Values are read once at start-up and written on every
// close request; ReadConfiguration/WriteConfiguration work on a TConfiguration that the
// main window applies and collects. The summon shortcut and the number of earlier saves to
// keep are set by the user in the file only: they are read, never written.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace scrivello {

struct TWindowBounds {
    int left = 100;
    int top = 100;
    int width = 644;
    int height = 579;
    bool operator==(const TWindowBounds&) const = default;
};

// Text style of the detail rows. The colour keeps red in the low byte, then green,
// then blue (black is 0).
struct TTextStyle {
    QString FontName = QStringLiteral("Courier New");
    std::uint32_t color = 0;
    int size = 10;
    bool operator==(const TTextStyle&) const = default;
};

// What the configuration says about Paste Back (section paste).
struct TPasteSettings {
    // Window classes (instance or class name, letters in either case) that paste with
    // Shift+Insert rather than Ctrl+V.
    QStringList ShiftInsertClasses;
    // Whether the clipboard's previous content comes back after a paste.
    bool RestoreClipboard = true;
    // Whether the window is minimised after a paste.
    bool MinimizeAfter = false;
    bool operator==(const TPasteSettings&) const = default;
};

// The terminal emulators' window classes that paste with Shift+Insert by default.
QStringList DefaultShiftInsertClasses();

struct TConfiguration {
    TWindowBounds Bounds;
    bool maximized = false;
    TTextStyle TextStyle;
    QString DataFile;
    QString DetailFile;
    QString HelpFile;
    // True when the bounds read from the file were brought onto a screen; they are then
    // written also while the window is maximised, so that the file holds what was used.
    bool BoundsFitted = false;
    // The key that calls the window from any program, as written in the file (hotkey,
    // summon); empty means none.
    QString SummonShortcut;
    // The most steps Undo keeps ([undo] steps=); read, never written.
    int UndoSteps = 100;
    // How many earlier saves the history keeps ([history] keep); 0 keeps none.
    int HistoryKeep = 20;
    // Paste Back's settings and whether Copy writes its caption line "Details" first; like
    // the summon shortcut, set by the user in the file only (read, never written).
    TPasteSettings Paste;
    bool CopyCaption = true;
    bool operator==(const TConfiguration&) const = default;
};

// The configuration base path: the program directory followed by "quorvel".
QString ConfigurationBasePath(const QString& programDirectory);

// The configuration file: the base path followed by ".config".
QString ConfigurationPath(const QString& programDirectory);

// Every key at its default; the paths lie in the program directory.
TConfiguration DefaultConfiguration(const QString& programDirectory);

// A profile integer: decimal, or hexadecimal after "0x"/"0X" when longer than two
// characters; empty or unreadable text (also out of the 32-bit range) gives defaultValue.
int ProfileInteger(const QString& text, int defaultValue);

// A colour read as hexadecimal digits (either case); empty for text that is not a
// hexadecimal number of at most 32 bits.
std::optional<std::uint32_t> ProfileColor(const QString& text);

// A colour written as exactly 8 upper-case hexadecimal digits ("000000FF" is red).
QString ColorText(std::uint32_t color);

// Reads the configuration file; a missing file, key or unreadable value gives the
// key's default. Paths and the summon shortcut are taken unchanged; the Shift+Insert
// classes are a list separated by commas.
TConfiguration ReadConfiguration(const QString& configPath, const QString& programDirectory);

// Writes every key but the summon shortcut, Paste Back's and Copy's (the bounds only when not
// maximised or when fitted), keeping all other lines of an existing file. Raises EAppError "Unable
// to write to %s" when the file cannot be written.
void WriteConfiguration(const QString& configPath, const TConfiguration& configuration);

// Writes the configuration into a new place, configPath, starting from the lines of the file
// at fromPath, which all stay (unknown keys, the summon shortcut). Raises as
// WriteConfiguration.
void WriteConfigurationCopy(const QString& fromPath, const QString& configPath,
                            const TConfiguration& configuration);

}  // namespace scrivello
