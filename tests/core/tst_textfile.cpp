// Plain text files: every line comes back ended by CR LF, whatever ended it in the file; saving adds one CR LF.
#include "Cipher.h"
#include "Failure.h"
#include "FixtureFolder.h"
#include "LineEndConverter.h"
#include "OneShot.h"
#include "PastTheEnd.h"
#include "TickLog.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

namespace {

// Piece sizes the converter is run at: a byte, a few, and just over the usual step.
const QList<qint64> PieceSizes = {1, 3, 64 * 1024 + 1};

// What one run of the converter yields: the converted text and the number of lines it counted.
struct Converted {
    Text text;
    qint64 lines = 0;
};

// Feeds one converter piece by piece, so a CR at the end of a piece must be remembered until the
// next shows whether an LF follows. The count is read after finish(), which ends a last line that
// has no line end: "a\r\nb" gives two lines.
Converted convertInPieces(const QByteArray& bytes, qint64 pieceSize) {
    LineEndConverter converter;
    Converted result;
    for (qint64 at = 0; at < bytes.size(); at += pieceSize)
        converter.convert(bytes.constData() + at, std::min(pieceSize, bytes.size() - at), result.text);
    converter.finish(result.text);
    result.lines = converter.lines();
    return result;
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class; fixture() puts the given bytes in a file and returns its
    // path.
    FixtureFolder m_dir{QStringLiteral(".txt")};

private slots:
    // Qt Test runs this before the other tests and skips them if it fails.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void load_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Text>("expected");
        QTest::addColumn<qint64>("lines");
        QTest::newRow("two letters, no final line end") << raw("a\r\nb") << Text("a\r\nb\r\n") << qint64(2);
        QTest::newRow("only CR LF") << raw("\r\n") << Text("\r\n") << qint64(1);
        QTest::newRow("CR LF after every line") << raw("ab\r\ncd\r\n") << Text("ab\r\ncd\r\n") << qint64(2);
        QTest::newRow("LF line ends") << raw("ab\ncd\n") << Text("ab\r\ncd\r\n") << qint64(2);
        QTest::newRow("lone CR line ends") << raw("ab\rcd\r") << Text("ab\r\ncd\r\n") << qint64(2);
        QTest::newRow("mixed line ends") << raw("a\r\nb\nc\rd") << Text("a\r\nb\r\nc\r\nd\r\n") << qint64(4);
        // Read as LF, LF, CR, CR LF, CR LF: a CR pairs with an LF right after it, so six
        // characters make five line ends.
        QTest::newRow("empty lines") << raw("\n\n\r\r\n\r\n") << Text("\r\n\r\n\r\n\r\n\r\n") << qint64(5);
        QTest::newRow("LF then CR is two line ends") << raw("\n\r") << Text("\r\n\r\n") << qint64(2);
        QTest::newRow("one letter") << raw("x") << Text("x\r\n") << qint64(1);
        QTest::newRow("only blanks") << raw(" \t") << Text(" \t\r\n") << qint64(1);
        // Both sides are built with raw() because a Text made from a plain literal would end at
        // its first NUL.
        QTest::newRow("NUL and bytes 128 to 255 pass")
            << raw("\0\x80\x9d\xa0\xff\r\n\0") << raw("\0\x80\x9d\xa0\xff\r\n\0\r\n") << qint64(2);
        QTest::newRow("250 lines") << QByteArray("line\r\n").repeated(250) << Text("line\r\n").repeated(250)
                                   << qint64(250);
    }
    void load() {
        QFETCH(QByteArray, bytes);
        QFETCH(Text, expected);
        QFETCH(qint64, lines);
        TickLog ticks;
        QCOMPARE(LoadTextFile(m_dir.fixture(bytes), ticks.operation()), expected);
        // Loading reports its progress in lines, not in bytes.
        QCOMPARE(ticks.total, lines);
        for (const qint64 pieceSize : PieceSizes) {
            const Converted converted = convertInPieces(bytes, pieceSize);
            QVERIFY2(converted.text == expected, qPrintable(QStringLiteral("in pieces of %1").arg(pieceSize)));
            QCOMPARE(converted.lines, lines);
        }
    }

    // With no bytes at all there is no line to end, so finish() throws and adds no CR LF.
    // LoadTextFile reports the same case as a Failure, in the empty file row further down.
    void convertingNothingIsReadingPastTheEnd() {
        Text out;
        LineEndConverter converter;
        converter.convert("", 0, out);
        QVERIFY_THROWS_EXCEPTION(PastTheEnd, converter.finish(out));
        QCOMPARE(out, Text());
    }

    // Lines whose ends straddle the boundaries of the blocks the file is read in, for any block size that is a
    // power of two from 1 MiB to 8 MiB: a CR LF split in two, a lone CR or LF as the last byte of a block.
    void linesAcrossBlockBoundaries_data() {
        QTest::addColumn<QByteArrayList>("lineEnds"); // used in turn, one per boundary
        QTest::addColumn<QByteArray>("lastLineEnd");
        QTest::newRow("CR LF split") << QByteArrayList{"\r\n"} << QByteArray("\r\n");
        QTest::newRow("lone CR last, file ends in CR") << QByteArrayList{"\r"} << QByteArray("\r");
        QTest::newRow("lone LF last") << QByteArrayList{"\n"} << QByteArray("\n");
        QTest::newRow("mixed, no final line end") << QByteArrayList{"\r\n", "\r", "\n"} << QByteArray();
    }
    // Builds a file of 17 lines: 15 that end at the boundaries from 1 to 15 MiB, a short one
    // inside the last mebibyte, and a final one. The expected text grows alongside it with CR LF
    // after every line.
    void linesAcrossBlockBoundaries() {
        QFETCH(QByteArrayList, lineEnds);
        QFETCH(QByteArray, lastLineEnd);
        const qint64 mebibyte = 1 << 20;
        const qint64 fileSize = 16 * mebibyte;
        QByteArray file;
        Text expected;
        file.reserve(fileSize);
        expected.reserve(fileSize + mebibyte);
        qint64 lines = 0;
        const auto addLine = [&](qint64 length, const QByteArray& lineEnd) {
            // With 17 lines no letter comes twice, so a lost, doubled or misplaced line shows up
            // in the comparison.
            const char letter = char('a' + lines % 26);
            file.append(length, letter).append(lineEnd);
            expected.append(length, letter).append("\r\n");
            ++lines;
        };
        // Each line's first terminator byte is the last byte before a boundary.
        for (qint64 boundary = mebibyte; boundary < fileSize; boundary += mebibyte)
            addLine(boundary - 1 - file.size(), lineEnds[lines % lineEnds.size()]);
        addLine(4, lineEnds[0]);
        // The file's last line end, if it has one, is its last byte, at a boundary as well.
        if (lastLineEnd.isEmpty())
            addLine(4, {});
        else
            addLine(fileSize - lastLineEnd.size() - file.size(), lastLineEnd);

        TickLog ticks;
        const Text loaded = LoadTextFile(m_dir.fixture(file), ticks.operation());
        // Sizes are compared first, so a lost or added byte is reported as two numbers.
        QCOMPARE(loaded.size(), expected.size());
        QVERIFY(loaded == expected);
        QCOMPARE(ticks.total, lines);
    }

    void ticksComeInBatches() {
        TickLog ticks;
        LoadTextFile(m_dir.fixture(QByteArray("x\n").repeated(100000)), ticks.operation());
        QCOMPARE(ticks.total, qint64(100000));
        // Fewer than 100 calls for 100,000 lines means more than 1,000 lines a call on average.
        QVERIFY2(ticks.calls < 100, qPrintable(QString::number(ticks.calls)));
    }

    // Every lone LF grows the text by a byte; the result must not keep room for a growth it did not need,
    // nor the room it grew into.
    void loadedTextHoldsNoSpareRoom_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Grows from 3 to 4 MiB. The CR LF row does not grow at all, and the row of empty lines
        // doubles from 1 to 2 MiB.
        QTest::newRow("short LF lines") << QByteArray("ab\n").repeated(1 << 20);
        QTest::newRow("CR LF lines") << QByteArray("abcdefgh\r\n").repeated(1 << 20);
        QTest::newRow("empty LF lines") << QByteArray("\n").repeated(1 << 20);
    }
    void loadedTextHoldsNoSpareRoom() {
        QFETCH(QByteArray, bytes);
        const Text loaded = LoadTextFile(m_dir.fixture(bytes), {});
        // A few bytes of rounding by the allocation are allowed, but no room in proportion to the
        // text.
        QVERIFY2(
            loaded.capacity() - loaded.size() < 64,
            qPrintable(QStringLiteral("%1 spare for %2").arg(loaded.capacity() - loaded.size()).arg(loaded.size())));
    }

    void unreadablePathFails_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty file") << m_dir.fixture({});
        QTest::newRow("a folder") << m_dir.path();
        QTest::newRow("no such file") << m_dir.filePath(QStringLiteral("missing.txt"));
        QTest::newRow("in no such folder") << m_dir.filePath(QStringLiteral("missing/file.txt"));
        QTest::newRow("empty path") << QString();
    }
    void unreadablePathFails() {
        QFETCH(QString, path);
        TickLog ticks;
        QVERIFY_THROWS_EXCEPTION(Failure, LoadTextFile(path, ticks.operation()));
        // Failing must come before any progress is reported.
        QCOMPARE(ticks.total, qint64(0));
    }

    void fileWithoutReadPermissionFails() {
        // Root is not bound by file modes, so the load would succeed and the test would fail for
        // no fault of the code.
        if (geteuid() == 0)
            QSKIP("running as root, a file without read permission can still be read");
        const QString path = m_dir.fixture("text\r\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY_THROWS_EXCEPTION(Failure, LoadTextFile(path, {}));
    }

    // Saving appends CR LF without looking at how the text ends and converts nothing: a text that
    // ends in CR LF gains an empty line, and a lone LF stays as it is.
    void save_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty text") << Text() << raw("\r\n");
        QTest::newRow("one line") << Text("abc") << raw("abc\r\n");
        QTest::newRow("ending in CR LF already") << Text("abc\r\n") << raw("abc\r\n\r\n");
        QTest::newRow("lone LF kept") << Text("a\nb") << raw("a\nb\r\n");
        QTest::newRow("NUL and bytes 128 to 255") << raw("\0\x80\xff") << raw("\0\x80\xff\r\n");
    }
    void save() {
        QFETCH(Text, text);
        QFETCH(QByteArray, bytes);
        // The rows share this path, so later ones also write over the file of the row before.
        const QString path = m_dir.filePath(QStringLiteral("saved.txt"));
        SaveTextFile(path, text);
        QCOMPARE(bytesOf(path), bytes);
    }

    // Five bytes replace 5,000; anything left of the old file would show as a tail of x.
    void savingReplacesTheWholeOldFile() {
        const QString path = m_dir.fixture(QByteArray(5000, 'x'));
        SaveTextFile(path, "new");
        QCOMPARE(bytesOf(path), QByteArray("new\r\n"));
    }

    void savedTextLoadsWithItsLines() {
        Text text;
        for (int code = 0; code < 256; ++code) {
            // CR and LF are left out because loading would rewrite them as CR LF; the other 254
            // byte values must come back unchanged.
            if (code != '\r' && code != '\n')
                text += char(code);
        }
        text += "\r\nsecond line";
        const QString path = m_dir.filePath(QStringLiteral("again.txt"));
        SaveTextFile(path, text);
        QCOMPARE(LoadTextFile(path, {}), text + "\r\n");
    }

    // The whole road of a text file: every line comes back ended by CR LF, and saving adds one more.
    void loadEncryptDecryptSave() {
        const Text keyword = "Key\"word";
        const TickOperation none = [](qint64) {};
        const Text text = LoadTextFile(m_dir.fixture(raw("first\nsecond\r\n\xe9\0\rlast")), none);
        // The keyword is stretched to the length of the text it is combined with, so the size
        // passed here must be that of the loaded text, line ends included.
        const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), none), none);
        const QString encrypted = m_dir.filePath(QStringLiteral("road.kr5"));
        WriteEncryptedFile(encrypted, list);
        const std::optional<Text> read = ReadEncryptedFile(encrypted);
        QVERIFY(read.has_value());
        // The text's length is not known before decoding. The list spends several bytes on each
        // character, so a keyword stretched to the list's size is long enough.
        const Text decoded = DecodeText(*read, StretchKeyword(keyword, read->size(), none), none);
        const QString saved = m_dir.filePath(QStringLiteral("road.txt"));
        SaveTextFile(saved, decoded);
        // The last line gets one CR LF from loading and a second from saving, hence the two at the
        // end.
        QCOMPARE(bytesOf(saved), raw("first\r\nsecond\r\n\xe9\0\r\nlast\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
