/*
 * Reads and writes the configuration file through TProfileFile, turning its text values into a
 * TConfiguration and back. ReadConfiguration starts from DefaultConfiguration and replaces a key's
 * default only when its text parses. ProfileInteger and ProfileColor share one digit parser that
 * refuses anything beyond 32 bits. WriteConfiguration writes only the window, font and path keys
 * and then flushes. WriteConfigurationCopy first copies an existing file's bytes to the new path,
 * so the keys that are never written survive there.
 */
#include "app/Configuration.h"

#include <QFile>
#include <QSaveFile>
#include <limits>

#include "app/AppError.h"
#include "app/ProfileFile.h"

namespace scrivello {

namespace {

const QString kForm = QStringLiteral("form");
const QString kFont = QStringLiteral("font");
const QString kData = QStringLiteral("data");
const QString kHelp = QStringLiteral("help");
const QString kHotkey = QStringLiteral("hotkey");
const QString kUndo = QStringLiteral("undo");
// More steps than this would keep a great many deleted rows in memory for little use.
constexpr int kMostUndoSteps = 10000;
const QString kPaste = QStringLiteral("paste");
const QString kClipboard = QStringLiteral("clipboard");

// Accumulates decimal or hexadecimal digits; empty text or any other character gives nothing. Only
// ASCII digits count, so digits of other scripts are refused. For "1F" in base 16 the steps are 1,
// then 1*16+15 = 31.
std::optional<std::uint64_t> ParseDigits(QStringView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const int digit =
            c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
            : base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')
                ? c.toLower().unicode() - 'a' + 10
                : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // The loop stops once the value passes 2^32, so the next multiply by 16 cannot overflow 64
        // bits however long the text is. 2^32 itself still passes, and the callers apply the exact
        // 32-bit limit.
        if (value > std::numeric_limits<std::uint32_t>::max() + std::uint64_t{1}) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

// The names are kept as one comma-separated text and split into a list. ReadConfiguration joins
// them again as the default text of shift_insert_classes.
QStringList DefaultShiftInsertClasses() {
    return QStringLiteral(
               "XTerm,UXTerm,URxvt,Rxvt,Gnome-terminal,gnome-terminal-server,Konsole,"
               "Xfce4-terminal,Mate-terminal,Lxterminal,Terminator,Tilix,kitty,"
               "Alacritty,St,Sakura,qterminal,Terminology,Eterm,Guake,Tilda,Yakuake,"
               "Roxterm,foot,org.wezfurlong.wezterm")
        .split(QLatin1Char(','));
}

QString ConfigurationBasePath(const QString& programDirectory) {
    return programDirectory + QStringLiteral("quorvel");
}

QString ConfigurationPath(const QString& programDirectory) {
    return ConfigurationBasePath(programDirectory) + QStringLiteral(".config");
}

TConfiguration DefaultConfiguration(const QString& programDirectory) {
    TConfiguration configuration;
    configuration.DataFile = programDirectory + QStringLiteral("mydata.data");
    configuration.DetailFile = programDirectory + QStringLiteral("mydetails.data");
    configuration.HelpFile = programDirectory + QStringLiteral("quorvel.chm");
    configuration.Paste.ShiftInsertClasses = DefaultShiftInsertClasses();
    return configuration;
}

int ProfileInteger(const QString& text, int defaultValue) {
    // "0x" alone is only two characters long, so it takes the decimal path and fails there, giving
    // the default. "0x10" gives 16.
    if (text.size() > 2 && text.at(0) == QLatin1Char('0') &&
        (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        // Hexadecimal takes the full 32 bits, so FFFFFFFF reads as -1.
        const auto value = ParseDigits(QStringView(text).mid(2), 16);
        if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return defaultValue;
        return static_cast<int>(static_cast<std::uint32_t>(*value));
    }
    // Decimal text is an optional sign, then digits. "-2147483648" fits in int, while "2147483648"
    // lies beyond it and gives the default.
    QStringView digits(text);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+'))) digits = digits.mid(1);
    const auto value = ParseDigits(digits, 10);
    if (!value) return defaultValue;
    const std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value);
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(signedValue);
}

// There is no "0x" prefix here: "FF" reads as 255, while "0xFF" fails at the x.
std::optional<std::uint32_t> ProfileColor(const QString& text) {
    const auto value = ParseDigits(text, 16);
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

QString ColorText(std::uint32_t color) {
    // The number is padded with zeros to 8 hexadecimal digits and then upper-cased: 255 gives
    // "000000FF".
    return QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

TConfiguration ReadConfiguration(const QString& configPath, const QString& programDirectory) {
    const TProfileFile file(configPath);
    // Defaults come first, so a key missing from the file keeps its default.
    TConfiguration c = DefaultConfiguration(programDirectory);
    // The raw text is read with an empty default, so a missing key reaches ProfileInteger as empty
    // text and yields the default passed in.
    auto readInteger = [&file](const QString& section, const QString& key, int defaultValue) {
        return ProfileInteger(file.ReadString(section, key, QString()), defaultValue);
    };
    c.Bounds.top = readInteger(kForm, QStringLiteral("top"), c.Bounds.top);
    c.Bounds.left = readInteger(kForm, QStringLiteral("left"), c.Bounds.left);
    c.Bounds.width = readInteger(kForm, QStringLiteral("width"), c.Bounds.width);
    c.Bounds.height = readInteger(kForm, QStringLiteral("height"), c.Bounds.height);
    // Any readable non-zero number means maximised; a missing or unreadable value means not
    // maximised.
    c.maximized = readInteger(kForm, QStringLiteral("maximized"), 0) != 0;
    c.TextStyle.FontName = file.ReadString(kFont, QStringLiteral("name"), c.TextStyle.FontName);
    // A colour that is not hexadecimal keeps the default; the other keys still count.
    c.TextStyle.color =
        ProfileColor(file.ReadString(kFont, QStringLiteral("color"), ColorText(c.TextStyle.color)))
            .value_or(c.TextStyle.color);
    c.TextStyle.size = readInteger(kFont, QStringLiteral("size"), c.TextStyle.size);
    c.DataFile = file.ReadString(kData, QStringLiteral("data_file"), c.DataFile);
    c.DetailFile = file.ReadString(kData, QStringLiteral("detail_file"), c.DetailFile);
    c.HelpFile = file.ReadString(kHelp, QStringLiteral("help_file"), c.HelpFile);
    c.SummonShortcut = file.ReadString(kHotkey, QStringLiteral("summon"), QString());
    // Step counts outside 1 to kMostUndoSteps keep the default: steps=0 and steps=20000 both leave
    // 100.
    const int undoSteps = readInteger(kUndo, QStringLiteral("steps"), c.UndoSteps);
    if (undoSteps >= 1 && undoSteps <= kMostUndoSteps) c.UndoSteps = undoSteps;
    // A negative number is as unreadable as text.
    const int keep = readInteger(QStringLiteral("history"), QStringLiteral("keep"), c.HistoryKeep);
    if (keep >= 0) c.HistoryKeep = keep;
    // A key that is missing keeps the terminals' list; an empty one names no terminal.
    const QString classes = file.ReadString(kPaste, QStringLiteral("shift_insert_classes"),
                                            c.Paste.ShiftInsertClasses.join(QLatin1Char(',')));
    // The list is rebuilt from the text, dropping blank entries and surrounding spaces: "kitty,
    // ,foot" gives kitty and foot.
    c.Paste.ShiftInsertClasses.clear();
    for (const QString& name : classes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty()) c.Paste.ShiftInsertClasses.append(name.trimmed());
    }
    // Restoring the clipboard and the caption are on unless set to 0; minimize_after is off unless
    // set to a non-zero number.
    c.Paste.RestoreClipboard = readInteger(kPaste, QStringLiteral("restore_clipboard"), 1) != 0;
    c.Paste.MinimizeAfter = readInteger(kPaste, QStringLiteral("minimize_after"), 0) != 0;
    c.CopyCaption = readInteger(kClipboard, QStringLiteral("caption"), 1) != 0;
    return c;
}

void WriteConfiguration(const QString& configPath, const TConfiguration& c) {
    TProfileFile file(configPath);
    // While maximised, the bounds are written only when BoundsFitted is set; otherwise the file
    // keeps the bounds it already holds.
    if (!c.maximized || c.BoundsFitted) {
        file.WriteString(kForm, QStringLiteral("top"), QString::number(c.Bounds.top));
        file.WriteString(kForm, QStringLiteral("left"), QString::number(c.Bounds.left));
        file.WriteString(kForm, QStringLiteral("width"), QString::number(c.Bounds.width));
        file.WriteString(kForm, QStringLiteral("height"), QString::number(c.Bounds.height));
    }
    file.WriteString(kForm, QStringLiteral("maximized"),
                     c.maximized ? QStringLiteral("1") : QStringLiteral("0"));
    file.WriteString(kFont, QStringLiteral("name"), c.TextStyle.FontName);
    file.WriteString(kFont, QStringLiteral("color"), ColorText(c.TextStyle.color));
    file.WriteString(kFont, QStringLiteral("size"), QString::number(c.TextStyle.size));
    file.WriteString(kData, QStringLiteral("data_file"), c.DataFile);
    file.WriteString(kData, QStringLiteral("detail_file"), c.DetailFile);
    file.WriteString(kHelp, QStringLiteral("help_file"), c.HelpFile);
    // The writes are flushed once, after all keys are set.
    file.Flush();
}

void WriteConfigurationCopy(const QString& fromPath, const QString& configPath,
                            const TConfiguration& configuration) {
    QFile from(fromPath);
    // A missing or unreadable source gives an empty copy, so the new file then holds only what
    // WriteConfiguration writes.
    const QByteArray lines = from.open(QIODevice::ReadOnly) ? from.readAll() : QByteArray();
    // QSaveFile writes to a temporary file and replaces configPath only on commit, so a failed
    // write leaves any file already at configPath unchanged.
    QSaveFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit()) {
        throw EAppError(QStringLiteral("Unable to write to %1").arg(configPath));
    }
    WriteConfiguration(configPath, configuration);
}

}  // namespace scrivello
