#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/FaultyFileSystem.h"
#include "app/FileSystem.h"

namespace scrivello {
namespace {

QByteArray Pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

// The whole file is read, as it is when the reading ends, also when it grows or shrinks
// after its size was asked; a file that keeps its size is read in one read and one more that
// finds the end.
TEST(ReadWholeFileTest, ReadsTheFileAsItIsWhenTheReadingEnds) {
    const struct {
        const char* Name;
        qsizetype Size;
        qsizetype Appended;  // bytes added before the first read
        qsizetype CutTo;     // the size the file is cut to before the first read, or -1
    } cases[] = {
        {"empty", 0, 0, -1},
        {"one byte", 1, 0, -1},
        {"several read chunks", 3 * 65536 + 5, 0, -1},
        {"grown by one byte", 1000, 1, -1},
        {"grown beyond the spare room", 100000, 250001, -1},
        {"empty, then grown", 0, 70000, -1},
        {"shrunk", 100000, 0, 10},
        {"emptied", 5000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mydata.data"));
        WriteBytes(path, Pattern(c.Size, 'a'));
        QByteArray expected = Pattern(c.Size, 'a') + Pattern(c.Appended, 'z');
        if (c.CutTo >= 0) expected.truncate(c.CutTo);

        TFaultyFileSystem fileSystem;
        bool changed = false;
        fileSystem.BeforeStep = [&](int, const QString& step) {
            if (changed || !step.startsWith(QStringLiteral("read"))) return;
            changed = true;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            if (c.Appended > 0) {
                file.seek(file.size());
                file.write(Pattern(c.Appended, 'z'));
            }
            if (c.CutTo >= 0) file.resize(c.CutTo);
        };
        QByteArray bytes("left over");
        ASSERT_EQ(ReadWholeFile(fileSystem, path, bytes), 0);
        EXPECT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(bytes == expected);
        if (c.Size > 0 && c.Appended == 0 && c.CutTo < 0) {
            const QStringList steps{"open mydata.data", "read mydata.data", "read mydata.data",
                                    "close mydata.data"};
            EXPECT_EQ(fileSystem.Steps, steps);
        }
    }
}

// A failed read or close hands back the error and no bytes; a missing file is the open's
// error.
TEST(ReadWholeFileTest, FailuresGiveTheSystemsErrorAndNoBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mydata.data"));
    WriteBytes(path, Pattern(5000, 'a'));
    const struct {
        const char* Name;
        int Step;  // 2 the first read, 3 the read at the end, 4 the close
        int Error;
    } cases[] = {{"first read", 2, EIO},
                 {"read at the end", 3, EIO},
                 {"out of memory", 2, ENOMEM},
                 {"delayed error at the close", 4, EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFaultyFileSystem fileSystem;
        fileSystem.FailAt(c.Step, c.Error);
        QByteArray bytes("left over");
        EXPECT_EQ(ReadWholeFile(fileSystem, path, bytes), c.Error);
        EXPECT_TRUE(bytes.isEmpty());
    }
    QByteArray bytes("left over");
    EXPECT_EQ(ReadWholeFile(SystemFileSystem(), dir.filePath(QStringLiteral("missing")), bytes),
              ENOENT);
    EXPECT_TRUE(bytes.isEmpty());
}

}  // namespace
}  // namespace scrivello
