// Prints the library that a program folder holds, as the desktop tests read it back: both
// data files loaded as the program loads them, every stored folder and row whatever the
// current folder or a search, as one JSON object on standard output:
//   {"folders": [{"id": 1, "name": "Letters"}],
//    "rows": [{"id": 1, "folder": 1, "text": "Dear Sir"}, {"id": 2, "folder": 1, "text": null}]}
// Usage: scrivello_dump_library <data file> <detail file>
// Reads only; exits with 1 and a message on standard error when a file cannot be read.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "app/AppTestSupport.h"
#include "app/Library.h"
#include "db/Fields.h"

namespace {

using namespace scrivello;

// Every stored record of table in its order, whatever the current folder or a search, each
// as one JSON object of the named fields; a null text is JSON null.
QJsonArray StoredRecords(TorbMemTable& table,
                         const std::vector<std::pair<const char*, const char*>>& fields) {
    QJsonArray records;
    table.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        QJsonObject object;
        for (const auto& [fieldName, key] : fields) {
            const TField& field = table.FieldByName(fieldName);
            if (field.IsNull()) {
                object.insert(QLatin1String(key), QJsonValue::Null);
            } else if (field.DataType() == ftString) {
                object.insert(QLatin1String(key), QString::fromStdString(field.AsString()));
            } else {
                object.insert(QLatin1String(key), field.AsInteger());
            }
        }
        records.append(object);
        return true;
    });
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: scrivello_dump_library <data file> <detail file>\n");
        return 2;
    }
    TScriptedDialogs dialogs;
    TLibrary library(dialogs);
    library.DataFiles().SetPaths(arguments.at(1), arguments.at(2));
    if (!library.DataFiles().LoadFoldersFile() || !library.DataFiles().LoadDetailsFile()) {
        std::fprintf(stderr, "cannot read the data files %s and %s\n", qPrintable(arguments.at(1)),
                     qPrintable(arguments.at(2)));
        return 1;
    }
    QJsonObject dump;
    dump.insert(QStringLiteral("folders"),
                StoredRecords(library.orbCards, {{"FOLDER_ID", "id"}, {"NAME", "name"}}));
    dump.insert(
        QStringLiteral("rows"),
        StoredRecords(library.orbMemos, {{"ID", "id"}, {"FOLDER_ID", "folder"}, {"TEXT", "text"}}));
    const QByteArray json = QJsonDocument(dump).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
