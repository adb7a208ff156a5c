// The encrypted file: the writer's exact layout, and the reader meeting files the tool wrote and files it did not,
// read whole and in pieces.
#include "CutShort.h"
#include "EncryptedFile.h"
#include "EncryptedFileReader.h"
#include "Failure.h"
#include "FixtureFolder.h"
#include "OneShot.h"
#include "PastTheEnd.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

namespace {

// The first two values stand for a normal return, with or without a list, and the other three for
// an exception. Fails is also the starting value in Read, and no row of read_data expects it, so a
// Failure of any other kind shows up there as a mismatch.
enum class Outcome { List, NotEncrypted, EndsEarly, CutShort, Fails };

// Piece sizes the streaming reader is run at: a byte, a few, and just over the usual step.
const QList<qint64> PieceSizes = {1, 3, 64 * 1024 + 1};

struct Read {
    Outcome outcome = Outcome::Fails;
    Text list;
    // Compares the outcome and the list together, so a row that expects anything but List must
    // carry an empty list to match.
    bool operator==(const Read&) const = default;
};

// Runs `read` and tells its outcome by the failure it throws.
template <typename F> Read readAs(F read) {
    Read result;
    try {
        // The list is stored only after `read` has returned. When it throws halfway, the pieces
        // gathered so far are dropped and result.list stays empty.
        const std::optional<Text> list = read();
        result.outcome = list ? Outcome::List : Outcome::NotEncrypted;
        result.list = list.value_or(Text());
    } catch (const PastTheEnd&) {
        // Handlers are tried in order, so the two specific types must stand before Failure. If one
        // of them derives from Failure, a Failure handler placed first would take it and report
        // Fails.
        result.outcome = Outcome::EndsEarly;
    } catch (const CutShort&) {
        result.outcome = Outcome::CutShort;
    } catch (const Failure&) {
        result.outcome = Outcome::Fails;
    }
    return result;
}

// The streaming reader over `device`, `pieceSize` bytes of list at a time.
std::optional<Text> readInPieces(QIODevice& device, qint64 pieceSize) {
    // The reader works straight on the device from its current position, so the caller passes a
    // freshly opened one for each run.
    EncryptedFileReader reader(device);
    if (!reader.readSignature())
        return NotEncrypted;
    Text list;
    // An empty piece means the end of the list. An empty list therefore skips the loop and returns
    // an optional that holds an empty Text, which readAs tells apart from NotEncrypted.
    for (Text piece = readListPiece(reader, pieceSize); !piece.isEmpty(); piece = readListPiece(reader, pieceSize)) {
        if (piece.size() > pieceSize)
            throw Failure("a piece larger than asked for");
        list += piece;
    }
    return list;
}

// Holds the quotes but no line end, so each row can add CRLF, LF, a lone CR, a comma or nothing
// after it. It is 21 bytes long.
const QByteArray Signature = QByteArray("\" www.krelvo.example\"");

// A cipher list as the encoder writes it: `count` three-digit numbers, each closed by a comma.
Text numbers(int count) {
    Text list;
    // Four bytes for each number: three digits and the comma.
    list.reserve(4 * count);
    // The remainder runs from 0 to 510, so the numbers stay within 300 to 810 and always have
    // three digits: i = 0 gives 300, i = 1 gives 337, i = 14 gives 300 + 518 % 511 = 307. For a
    // million numbers i * 37 stays below 37,000,000, which fits an int.
    for (int i = 0; i < count; ++i)
        list += QByteArray::number(300 + (i * 37) % 511) + ',';
    return list;
}

// A file too large to keep in a test, made as it is read: `head`, then `count` blanks (a space and a tab in
// turn), then `tail`.
class GeneratedFile : public QIODevice {
public:
    GeneratedFile(QByteArray head, qint64 count, QByteArray tail, bool sequential)
        : m_head(std::move(head)), m_count(count), m_tail(std::move(tail)), m_sequential(sequential) {
        // The device opens itself, so it is ready to read once constructed. Unbuffered keeps
        // QIODevice from reading ahead into a buffer of its own.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return m_sequential; }
    // The full length is given in sequential mode too, because readData takes the end of the data
    // from it.
    qint64 size() const override { return m_head.size() + m_count + m_tail.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // QIODevice keeps pos() at 0 for a sequential device, so that mode needs its own count of
        // the bytes handed out. In random access pos() follows seek().
        const qint64 at = m_sequential ? m_read : pos();
        // Cuts the request to what is left, and to 0 at or beyond the end, so the loop never
        // indexes past m_tail.
        const qint64 length = std::max<qint64>(0, std::min(maxSize, size() - at));
        for (qint64 i = 0; i < length; ++i) {
            const qint64 p = at + i;
            const qint64 inTail = p - m_head.size() - m_count;
            // The blank is chosen by its place in the whole file, not in the run: even places give
            // a space, odd ones a tab. Two devices with the same head, count and tail thus agree
            // byte for byte wherever reading starts. inTail is negative until the run is over and
            // 0 at the first byte of the tail.
            data[i] = p < m_head.size() ? m_head[p] : inTail < 0 ? " \t"[p % 2] : m_tail[inTail];
        }
        m_read += length;
        return length;
    }
    // QIODevice requires this override. The device is opened for reading only, so it just reports
    // an error.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
    qint64 m_count;
    QByteArray m_tail;
    bool m_sequential;
    qint64 m_read = 0;
};

} // namespace

// Lets an Outcome be stored in a test data column and fetched again. It has to stand outside the
// unnamed namespace, at global scope.
Q_DECLARE_METATYPE(Outcome)

class TestEncryptedFile : public QObject {
    Q_OBJECT

private:
    // One folder serves all the tests in the class, so tests that use the same file name would
    // meet each other's files.
    FixtureFolder m_dir{QStringLiteral(".kr5")};

private slots:
    // Qt Test runs this first and skips all the tests if it fails, so they can rely on the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The leading space matters because the reader skips blanks before a field: only inside quotes
    // does the space survive, which is why the unquoted signature in read_data is not recognised.
    void signatureIsASpaceThenAHostName() {
        const QByteArray signature(SignatureLine);
        QVERIFY(signature.startsWith(' '));
        QVERIFY(signature.endsWith(".example"));
        QVERIFY(!signature.contains('"'));
        QCOMPARE(signature.count(' '), 1);
    }

    void writesTwoQuotedLines() {
        const QString path = m_dir.filePath(QStringLiteral("layout.kr5"));
        WriteEncryptedFile(path, "301,810,");
        // Spelled out in full rather than built from Signature. Both lines are quoted and both end
        // in CRLF, the last one included.
        QCOMPARE(bytesOf(path), QByteArray("\" www.krelvo.example\"\r\n\"301,810,\"\r\n"));
    }

    void writingReplacesTheWholeOldFile() {
        // The new file is only 31 bytes long, so writing over the old one without cutting it off
        // would leave 4969 of the x bytes behind.
        const QString path = m_dir.fixture(QByteArray(5000, 'x'));
        WriteEncryptedFile(path, "300,");
        QCOMPARE(bytesOf(path), Signature + "\r\n\"300,\"\r\n");
    }

    void roundTrip_data() {
        QTest::addColumn<Text>("list");
        QTest::newRow("one number") << Text("300,");
        QTest::newRow("smallest and largest") << Text("300,810,");
        // Must come back as a list that is empty, not as no list at all.
        QTest::newRow("empty list") << Text();
        QTest::newRow("a million numbers") << numbers(1000000);
    }
    void roundTrip() {
        QFETCH(Text, list);
        const QString path = m_dir.filePath(QStringLiteral("roundtrip.kr5"));
        WriteEncryptedFile(path, list);
        const std::optional<Text> read = ReadEncryptedFile(path);
        // QVERIFY leaves the function when it fails, so `read` is dereferenced below only when it
        // holds a list.
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), list.size());
        QVERIFY(*read == list);
    }

    // Files the tool wrote, files it did not, and hostile ones: each gives a list, NotEncrypted or a failure.
    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Text>("list");
        const QByteArray sig = Signature;
        // Longer than the largest entry of PieceSizes, so no single piece can hold it.
        const QByteArray longNumber = QByteArray(100000, '9');

        QTest::newRow("as written") << sig + "\r\n\"300,301,\"\r\n" << Outcome::List << Text("300,301,");
        QTest::newRow("two words and a comma") << QByteArray("hello,world\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature in other case")
            << QByteArray("\" WWW.Krelvo.Example\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature without its space")
            << QByteArray("\"www.krelvo.example\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        // The signature has to match byte for byte: a change of case, a missing byte or an extra
        // one makes the file NotEncrypted, even when a well-formed list follows.
        QTest::newRow("signature cut short")
            << QByteArray("\" www.krelvo.exampl\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature running on")
            << QByteArray("\" www.krelvo.examples\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature unquoted")
            << QByteArray(" www.krelvo.example\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("byte-order mark first") << QByteArray("\xEF\xBB\xBF") + sig + "\r\n\"300,\"\r\n"
                                               << Outcome::NotEncrypted << Text();
        QTest::newRow("empty list") << sig + "\r\n\"\"\r\n" << Outcome::List << Text();
        // EndsEarly is for data that stops before the wanted field has begun; CutShort is for a
        // field whose opening quote is never closed.
        QTest::newRow("no second line") << sig + "\r\n" << Outcome::EndsEarly << Text();
        QTest::newRow("signature alone, no line end") << sig << Outcome::EndsEarly << Text();
        QTest::newRow("only blanks after the signature") << sig + "\r\n  \t " << Outcome::EndsEarly << Text();
        // The first field never begins here, so this counts as ending early rather than as a file
        // that is not encrypted.
        QTest::newRow("empty file") << QByteArray() << Outcome::EndsEarly << Text();
        QTest::newRow("only blanks") << QByteArray(" \t ") << Outcome::EndsEarly << Text();
        QTest::newRow("extra lines ignored") << sig + "\r\n\"300,\"\r\nmore text\r\n\"400,\"\r\n"
                                             << Outcome::List << Text("300,");
        QTest::newRow("LF line ends") << sig + "\n\"300,\"\n" << Outcome::List << Text("300,");
        QTest::newRow("lone CR line ends") << sig + "\r\"300,\"\r" << Outcome::List << Text("300,");
        QTest::newRow("mixed line ends") << sig + "\n\"300,\"\r\nx\r" << Outcome::List << Text("300,");
        QTest::newRow("no final line end") << sig + "\r\n\"300,\"" << Outcome::List << Text("300,");
        // The comma closes the signature's field, so the list is simply the next field and need
        // not start a new line.
        QTest::newRow("both fields on one line") << sig + ",\"300,\"\r\n" << Outcome::List << Text("300,");
        QTest::newRow("blanks before the fields") << " \t" + sig + "\r\n \t \"300,\"\r\n"
                                                  << Outcome::List << Text("300,");
        QTest::newRow("bytes after a closing quote skipped") << sig + " junk\r\n\"300,\"junk\r\n"
                                                             << Outcome::List << Text("300,");
        // An empty line is an empty field and so an empty list; the reader does not go on to the
        // quoted text below it. Blanks that run to the end of the data, as in an earlier row, are
        // EndsEarly instead.
        QTest::newRow("empty line where the list should be") << sig + "\r\n\r\n\"300,\"\r\n" << Outcome::List << Text();
        // Without quotes the comma is a separator, so neither it nor the second number belongs to
        // the list.
        QTest::newRow("unquoted list ends at its first comma") << sig + "\r\n300,301,\r\n"
                                                               << Outcome::List << Text("300");
        QTest::newRow("unquoted list loses its trailing blanks") << sig + "\r\n 300 \t\r\n"
                                                                 << Outcome::List << Text("300");
        // Inside quotes commas and line ends are plain content, so the field runs on to the end of
        // the data. Pieces may have been delivered by then, but the expected list is empty because
        // readAs drops them.
        QTest::newRow("list without its closing quote is cut short")
            << sig + "\r\n\"300,\r\n301," << Outcome::CutShort << Text();
        QTest::newRow("cut short right after the opening quote") << sig + "\r\n\"" << Outcome::CutShort << Text();
        // A quote opens a quoted field only as its first byte. Later in an unquoted field it is
        // ordinary content.
        QTest::newRow("unquoted list holding a quote") << sig + "\r\n5\"00\r\n" << Outcome::List << Text("5\"00");
        QTest::newRow("unquoted list with inner blanks") << sig + "\r\n 3 \t 0,1" << Outcome::List << Text("3 \t 0");
        // The open quote runs across the line end to the quote before 300, so the first field is
        // the signature plus CRLF, which does not match.
        QTest::newRow("unclosed signature swallows the file")
            << QByteArray("\" www.krelvo.example\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        // All of the signature has matched and only the closing quote is missing, hence CutShort.
        // In the next row the data ends while the field is still too short to match, hence
        // NotEncrypted.
        QTest::newRow("unclosed signature that is the whole file")
            << QByteArray("\" www.krelvo.example") << Outcome::CutShort << Text();
        QTest::newRow("unclosed field shorter than the signature")
            << QByteArray("\" www.krelvo.exam") << Outcome::NotEncrypted << Text();
        QTest::newRow("a lone quote") << QByteArray("\"") << Outcome::NotEncrypted << Text();
        QTest::newRow("quotes only") << QByteArray("\"\"\"\"\"") << Outcome::NotEncrypted << Text();
        QTest::newRow("NUL bytes in the list")
            << sig + raw("\r\n\"300,\0,301,\"\r\n") << Outcome::List << raw("300,\0,301,");
        // The length is given because a QByteArray made from a plain C string stops at the first
        // NUL and would be empty.
        QTest::newRow("NUL byte before the signature") << QByteArray("\0", 1) + sig + "\r\n\"300,\"\r\n"
                                                       << Outcome::NotEncrypted << Text();
        QTest::newRow("commas only") << QByteArray(",,,,\r\n") << Outcome::NotEncrypted << Text();
        // The first comma after the line end closes an empty field, which is the list.
        QTest::newRow("commas only after the signature") << sig + "\r\n,,,," << Outcome::List << Text();
        QTest::newRow("digits without commas") << QByteArray("300301302") << Outcome::NotEncrypted << Text();
        QTest::newRow("list of digits without commas") << sig + "\r\n\"300301302\"\r\n"
                                                       << Outcome::List << Text("300301302");
        QTest::newRow("very long number") << sig + "\r\n\"" + longNumber + ",\"\r\n"
                                          << Outcome::List << Text(longNumber + ",");
        QTest::newRow("very long first field") << QByteArray(3000000, '7') << Outcome::NotEncrypted << Text();
        QTest::newRow("very long quoted first field")
            << "\"" + QByteArray(3000000, ' ') + "\"\r\n\"300,\"" << Outcome::NotEncrypted << Text();
        QTest::newRow("bytes 128 to 255 in the list") << sig + "\r\n\"\x80\xff\xa0\"\r\n"
                                                      << Outcome::List << Text("\x80\xff\xa0");
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(Outcome, outcome);
        QFETCH(Text, list);
        const Read expected{outcome, list};
        const QString path = m_dir.fixture(bytes);
        QCOMPARE(readAs([&] { return ReadEncryptedFile(path); }), expected);
        for (const qint64 pieceSize : PieceSizes) {
            // A new buffer for each size, so every run starts at the first byte. The expected
            // result is the same for all sizes: where a piece ends, even between the two bytes of
            // a CRLF, must not change it.
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            // The message names the piece size, which the row's name does not tell.
            QVERIFY2(readAs([&] { return readInPieces(buffer, pieceSize); }) == expected,
                     qPrintable(QStringLiteral("in pieces of %1").arg(pieceSize)));
        }
    }

    // What the reader learns of the list's frame: whether it is quoted, holds a quote, whether its closing
    // quote ends its line, and how many bytes follow that line (-1: not asked, the list is not quoted).
    void frame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("holdsQuote");
        QTest::addColumn<bool>("closingQuoteEndsLine");
        QTest::addColumn<qint64>("afterLine");
        const QByteArray sig = Signature;
        const QByteArray file = sig + "\r\n\"300,\"\r\n";
        QTest::newRow("as written") << file << true << false << true << qint64(0);
        QTest::newRow("closing quote ends the data") << sig + "\r\n\"300,\"" << true << false << true << qint64(0);
        QTest::newRow("LF after the closing quote") << sig + "\r\n\"300,\"\nmore" << true << false << true << qint64(4);
        // A lone CR counts as the line end. The quote after it is not an LF, so it is the one byte
        // that follows the line.
        QTest::newRow("a CR alone, then more") << sig + "\r\n\"300,\"\r\"" << true << false << true << qint64(1);
        QTest::newRow("an empty line after") << file + "\r\n" << true << false << true << qint64(2);
        // The second copy is not read as part of the list; it is counted as the 31 bytes after the
        // first one's list line.
        QTest::newRow("two files joined") << file + file << true << false << true << qint64(file.size());
        QTest::newRow("a long tail") << file + QByteArray(200'000, 'x') << true << false << true << qint64(200'000);
        // The quote after the 3 closes the list, so it does not count as held by it. As it does
        // not end the line, counting starts right behind it: 0, 1, comma, quote, CR and LF make 6.
        QTest::newRow("a stray quote inside") << sig + "\r\n\"300,3\"01,\"\r\n" << true << false << false << qint64(6);
        QTest::newRow("more after the closing quote") << sig + "\r\n\"300,\" \r\n"
                                                      << true << false << false << qint64(3);
        QTest::newRow("unquoted") << sig + "\r\n300,\r\n" << false << false << false << qint64(-1);
        QTest::newRow("unquoted holding a quote") << sig + "\r\n3\"00\r\n" << false << true << false << qint64(-1);
    }
    void frame() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, quoted);
        QFETCH(bool, holdsQuote);
        QFETCH(bool, closingQuoteEndsLine);
        QFETCH(qint64, afterLine);
        for (const qint64 pieceSize : PieceSizes) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            EncryptedFileReader reader(buffer);
            QVERIFY(reader.readSignature());
            qint64 size = 0;
            // Reads the list to its end before the questions below, since what stands behind the
            // closing quote is not known earlier.
            while (const qint64 got = readListPiece(reader, pieceSize).size())
                size += got;
            QCOMPARE(reader.listSize(), size);
            QCOMPARE(reader.listIsQuoted(), quoted);
            QCOMPARE(reader.listHoldsQuote(), holdsQuote);
            QCOMPARE(reader.closingQuoteEndsLine(), closingQuoteEndsLine);
            if (afterLine >= 0)
                QCOMPARE(reader.bytesAfterListLine(), afterLine);
        }
    }

    // However long a run of blanks or a list is, the reader holds no more than a few of its own buffers: blanks
    // that may be trailing ones are counted, and read again when they are not.
    void holdsBoundedBytes_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("sequential");
        QTest::addColumn<qint64>("listSize");  // -1: the reader fails
        QTest::addColumn<qint64>("listStart"); // where the list's first byte stands in the file
        // 33,554,432 bytes. The test body passes the same figure to GeneratedFile, so the two must
        // be changed together.
        const qint64 blanks = qint64(32) << 20;
        const QByteArray sig = Signature + "\r\n";
        const qint64 at = sig.size();
        // The x shows that the blanks were inside the list after all, so they count: the 5, the
        // blanks and the x make blanks + 2. The comma ends the field and is left out.
        QTest::newRow("blanks inside an unquoted list")
            << sig + "5" << QByteArray("x,\r\n") << false << blanks + 2 << at;
        QTest::newRow("blanks ending an unquoted list") << sig + "5" << QByteArray("\r\n") << false << qint64(1) << at;
        QTest::newRow("blanks ending the data") << sig + "5" << QByteArray() << false << qint64(1) << at;
        // A sequential device cannot go back to read the counted blanks again, so the reader
        // throws and the size becomes -1.
        QTest::newRow("sequential: fails instead of holding them")
            << sig + "5" << QByteArray("\r\n") << true << qint64(-1) << at;
        // Blanks before a field are dropped at once and never needed again, so a sequential device
        // will do. The list starts behind them and the opening quote, hence at + blanks + 1.
        QTest::newRow("blanks before the list")
            << sig << QByteArray("\"300,\"\r\n") << true << qint64(4) << at + blanks + 1;
        // Blanks between quotes belong to the list as soon as they are read, so nothing has to be
        // read twice and a sequential device works.
        QTest::newRow("blanks in a quoted list") << sig + "\"3" << QByteArray("\"\r\n") << true << blanks + 1 << at + 1;
    }
    void holdsBoundedBytes() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(bool, sequential);
        QFETCH(qint64, listSize);
        QFETCH(qint64, listStart);
        const qint64 pieceSize = 64 * 1024;
        // 256 KiB, 1/128 of the run of blanks, so a reader that kept the run in memory would go
        // far over it.
        const qint64 bound = 4 * pieceSize;
        GeneratedFile file(head, qint64(32) << 20, tail, sequential);
        // The same bytes on a second device that can always seek. It gives the expected bytes even
        // when `file` is sequential, and does not move the reader's position.
        GeneratedFile original(head, qint64(32) << 20, tail, false);
        EncryptedFileReader reader(file);
        QVERIFY(reader.readSignature());
        qint64 size = 0;
        qint64 mostHeld = 0;
        try {
            for (Text piece = readListPiece(reader, pieceSize); !piece.isEmpty();
                 piece = readListPiece(reader, pieceSize)) {
                // `size` is still the count before this piece, so the piece is checked against its
                // own place in the file and the whole list is never gathered here.
                QVERIFY(original.seek(listStart + size));
                QVERIFY(piece == original.read(piece.size()));
                size += piece.size();
                mostHeld = std::max(mostHeld, reader.heldBytes());
            }
        } catch (const Failure&) {
            size = -1;
        }
        // Sampled once more after the last call, as the loop takes no sample when a piece is empty
        // or the reader throws.
        mostHeld = std::max(mostHeld, reader.heldBytes());
        QCOMPARE(size, listSize);
        QVERIFY2(mostHeld <= bound, qPrintable(QString::number(mostHeld)));
    }

    void unreadablePathFails_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder") << m_dir.path();
        // The name must stay unused by the other tests, which share the folder.
        QTest::newRow("no such file") << m_dir.filePath(QStringLiteral("missing.kr5"));
        QTest::newRow("in no such folder") << m_dir.filePath(QStringLiteral("missing/file.kr5"));
        QTest::newRow("empty path") << QString();
    }
    void unreadablePathFails() {
        QFETCH(QString, path);
        // An exception type derived from Failure passes too, since the macro catches by reference
        // to the base.
        QVERIFY_THROWS_EXCEPTION(Failure, ReadEncryptedFile(path));
    }

    void fileWithoutReadPermissionFails() {
        // Root is not held back by permission bits, so the read would succeed and the test would
        // fail for no fault of the reader.
        if (geteuid() == 0)
            QSKIP("running as root, a file without read permission can still be read");
        // The content is a well-formed file, so only the missing permission can make the read
        // fail.
        const QString path = m_dir.fixture(Signature + "\r\n\"300,\"\r\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY_THROWS_EXCEPTION(Failure, ReadEncryptedFile(path));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEncryptedFile)
#include "tst_encryptedfile.moc"
