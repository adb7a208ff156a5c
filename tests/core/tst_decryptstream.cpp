// The decrypting stream: an encrypted file's list read in pieces of any size and decoded as it comes, over
// several passes of a file kept open. What it shows, how the bar ticks (also when the list's length from the
// file's layout was wrong), what it reports of the list's end, and what it does when the file changes.
#include "Cipher.h"
#include "CutShort.h"
#include "EncryptedDeviceSource.h"
#include "EncryptedFile.h"
#include "EncryptedFileBytes.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedFileSource.h"
#include "Failure.h"
#include "OneShot.h"
#include "PastTheEnd.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

enum class Outcome { Decoded, NotEncrypted, EndsEarly, CutShort, DecodingFails };

// "Hi" and a line end with the keyword k (107): H 72, i 105, CR 13, LF 10, each plus 107 plus 300.
const QByteArray hiWithK = "479,512,420,417,";
// Ninety-nine x (120) with the keyword a (97), then the code 0: with the keyword b the last comes out as -1.
const QByteArray xsThenNulWithA = QByteArray("517,").repeated(99) + "397,";

Text everyCode(qsizetype size) {
    Text text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        text[i] = char(i * 31 % 256);
    return text;
}

// One file, and what a pass over it gives.
struct StreamCase {
    QByteArray file;
    Text keyword = "k";
    Outcome outcome = Outcome::Decoded;
    qint64 measured = 0; // listSize() after measure()
    bool measuredExactly = true;
    qint64 listSize = 0;    // the true length, after a pass
    Text text{};            // decoded
    qint64 decodeTicks = 0; // the list's bytes, or up to and including the failing comma
    EncryptedListEnd end{};
};

StreamCase decoded(const QByteArray& file, const Text& keyword, const Text& text, EncryptedListEnd end,
                   qint64 measured = -1) {
    return {.file = file,
            .keyword = keyword,
            .measured = measured < 0 ? end.listSize : measured,
            .measuredExactly = measured < 0 || measured == end.listSize,
            .listSize = end.listSize,
            .text = text,
            .decodeTicks = end.listSize,
            .end = end};
}

StreamCase failing(const QByteArray& file, Outcome outcome) {
    return {.file = file, .outcome = outcome};
}

// The bar as the decryptor drives it: ticks since the last restart, and how often it was restarted.
struct Bar {
    qint64 ticks = 0;
    int restarts = 0;
    EncryptedFileDecryptor::Progress progress() {
        return {.tick = [this](qint64 count) { ticks += count; },
                .restart =
                    [this] {
                        ticks = 0;
                        ++restarts;
                    }};
    }
};

qint64 stretchTicks(const Text& keyword, qint64 length) {
    qint64 ticks = 0;
    StretchKeyword(keyword, length, [&](qint64 count) { ticks += count; });
    return ticks;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void compareEnds(const EncryptedListEnd& actual, const EncryptedListEnd& expected) {
    QCOMPARE(actual.listSize, expected.listSize);
    QCOMPARE(actual.quoted, expected.quoted);
    QCOMPARE(actual.holdsQuote, expected.holdsQuote);
    QCOMPARE(actual.closingQuoteEndsLine, expected.closingQuoteEndsLine);
    QCOMPARE(actual.numbers, expected.numbers);
    QCOMPARE(actual.openNumberBytes, expected.openNumberBytes);
}

// A file made by the tool's own writer from a text of many pieces.
QByteArray writtenByTheTool(const QString& path, const Text& text, const Text& keyword) {
    WriteEncryptedFile(path, EncodeText(text, StretchKeyword(keyword, text.size(), {}), {}));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(StreamCase)

class TestDecryptStream : public QObject {
    Q_OBJECT

private slots:
    void passes_data();
    void passes();
    void deviceIsReadOnce();
    void whatFollowsTheList_data();
    void whatFollowsTheList();
    void initTestCase();
    void sourceThatCannotBeReadAgainIsCopied();
    void changedBetweenPasses_data();
    void changedBetweenPasses();
    void failureSticks_data();
    void failureSticks();

private:
    QTemporaryDir m_dir;
};

void TestDecryptStream::passes_data() {
    QTest::addColumn<StreamCase>("run");
    QTest::addColumn<qint64>("pieceSize");

    const QString toolFile = m_dir.filePath("tool.kr5");
    const Text longText = everyCode(70001);
    const QByteArray signature = '"' + QByteArray(SignatureLine) + '"';
    const QList<std::pair<const char*, StreamCase>> cases = {
        {"as the tool writes it, many pieces",
         decoded(writtenByTheTool(toolFile, longText, "Lantern"), "Lantern", longText,
                 {.listSize = 4 * 70001, .quoted = true, .closingQuoteEndsLine = true, .numbers = 70001})},
        {"one line", decoded(encryptedFile(hiWithK), "k", "Hi\r\n",
                             {.listSize = 16, .quoted = true, .closingQuoteEndsLine = true, .numbers = 4})},
        {"blanks and LF line ends: measured by reading it through",
         decoded(signature + "\n \t\"" + hiWithK + "\"\n", "k", "Hi\r\n",
                 {.listSize = 16, .quoted = true, .closingQuoteEndsLine = true, .numbers = 4})},
        // A hand-made list without quotes is its first field, up to the comma.
        {"unquoted list: up to its first comma",
         decoded(signatureLine() + hiWithK + "\r\n", "k", "", {.listSize = 3, .openNumberBytes = 3})},
        {"digits after the last comma",
         decoded(encryptedFile(hiWithK + "99"), "k", "Hi\r\n",
                 {.listSize = 18, .quoted = true, .closingQuoteEndsLine = true, .numbers = 4, .openNumberBytes = 2})},
        // Hand-made layouts in which the size says more than the list holds: the list ends at the quote.
        {"a quote inside a list laid out as the tool writes it",
         decoded(encryptedFile(hiWithK + "\"517,"), "k", "Hi\r\n",
                 {.listSize = 16, .quoted = true, .closingQuoteEndsLine = false, .numbers = 4}, 21)},
        {"a quote first in a list laid out as the tool writes it: empty",
         decoded(encryptedFile("\"479,"), "k", "", {.listSize = 0, .quoted = true, .closingQuoteEndsLine = false})},
        {"empty list",
         decoded(encryptedFile(""), "k", "", {.listSize = 0, .quoted = true, .closingQuoteEndsLine = true})},
        {"a quote inside an unquoted list", decoded(signatureLine() + "4\"79,512,\r\n", "k", "",
                                                    {.listSize = 4, .holdsQuote = true, .openNumberBytes = 4})},
        {"wrong keyword: a code below 0",
         {.file = encryptedFile(xsThenNulWithA),
          .keyword = "b",
          .outcome = Outcome::DecodingFails,
          .measured = 400,
          .measuredExactly = false,
          .listSize = 400,
          .decodeTicks = 400}},
        {"wrong keyword at the first number of a long list",
         {.file = encryptedFile("397," + QByteArray("517,").repeated(99)),
          .keyword = "b",
          .outcome = Outcome::DecodingFails,
          .measured = 400,
          .measuredExactly = false,
          .listSize = 400,
          .decodeTicks = 4}},
        {"wrong keyword before a quote inside a list laid out as the tool writes it",
         {.file = encryptedFile(xsThenNulWithA + "\"517,"),
          .keyword = "b",
          .outcome = Outcome::DecodingFails,
          .measured = 405,
          .measuredExactly = false,
          .listSize = 400,
          .decodeTicks = 400}},
        {"not a number",
         {.file = encryptedFile("479,5x2,"),
          .outcome = Outcome::DecodingFails,
          .measured = 8,
          .measuredExactly = false,
          .listSize = 8,
          .decodeTicks = 8}},
        {"cut short inside its list", failing(signatureLine() + "\"479,512,420,41", Outcome::CutShort)},
        {"ends before its list", failing(signatureLine(), Outcome::EndsEarly)},
        {"not encrypted", failing("hello, world\r\n", Outcome::NotEncrypted)},
    };
    for (const auto& [name, run] : cases) {
        StreamCase row = run;
        // Files the tool writes are measured from their layout; exact only when empty.
        if (row.file.startsWith(EncryptedFileOpening()) && row.file.endsWith(EncryptedFileClosing))
            row.measuredExactly = row.measured == 0;
        for (const qint64 pieceSize :
             {qint64(1), qint64(3), qint64(7), qint64(64 * 1024 + 1), EncryptedFileSource::ListPieceSize})
            QTest::addRow("%s, pieces of %lld", name, pieceSize) << row << pieceSize;
    }
}

// Two passes over one open file, the first as the window's bar shows it, the second as the file is saved: the
// same text and the same end whatever the piece size.
void TestDecryptStream::passes() {
    QFETCH(StreamCase, run);
    QFETCH(qint64, pieceSize);
    const QString path = m_dir.filePath("in.kr5");
    writeFile(path, run.file);

    EncryptedFileSource source(path);
    Outcome outcome = Outcome::Decoded;
    try {
        if (!source.measure())
            outcome = Outcome::NotEncrypted;
    } catch (const CutShort&) {
        outcome = Outcome::CutShort;
    } catch (const PastTheEnd&) {
        outcome = Outcome::EndsEarly;
    }
    if (outcome != Outcome::Decoded) {
        QCOMPARE(outcome, run.outcome);
        return;
    }
    QCOMPARE(source.listSize(), run.measured);
    QCOMPARE(source.listSizeExact(), run.measuredExactly);
    QCOMPARE(source.listHoldsQuote(), run.end.holdsQuote);

    qint64 handedOut = 0;
    const auto pieces = [&] {
        const Text piece = source.nextPiece(pieceSize);
        if (piece.size() > pieceSize)
            throw Failure("a piece larger than asked for");
        handedOut += piece.size();
        return piece;
    };
    EncryptedFileDecryptor decryptor(run.keyword);
    for (int pass = 1; pass <= 2; ++pass) {
        source.startPass();
        handedOut = 0;
        Bar bar;
        Text text;
        EncryptedListEnd end;
        const auto sink = [&](QByteArrayView piece) { text.append(piece); };
        try {
            end = pass == 1 ? decryptor.stretchAndDecode(source, sink, bar.progress(), pieces)
                            : decryptor.decode(source, sink, bar.progress().tick, pieces);
        } catch (const Failure&) {
            outcome = Outcome::DecodingFails;
            QCOMPARE(decryptor.decoder().failedAt() + 1, run.decodeTicks);
        }
        QCOMPARE(outcome, run.outcome);
        if (outcome == Outcome::DecodingFails) {
            // A failure ends the pass at once: nothing read past the piece of the failing number, the length as
            // measured, and the bar where stretching over that length and decoding up to the failure left it.
            QVERIFY2(handedOut < run.decodeTicks + pieceSize, qPrintable(QString::number(handedOut)));
            QCOMPARE(source.listSize(), run.measured);
            QCOMPARE(source.listSizeExact(), run.measuredExactly);
            QCOMPARE(bar.ticks, (pass == 1 ? stretchTicks(run.keyword, run.measured) : 0) + run.decodeTicks);
            QCOMPARE(bar.restarts, 0);
            continue;
        }
        QCOMPARE(source.listSize(), run.listSize);
        QVERIFY(source.listSizeExact());
        // What stretching over the true list and decoding it tick, from a bar restarted only when the length
        // from the layout was wrong.
        const qint64 stretched = pass == 1 ? stretchTicks(run.keyword, run.listSize) : 0;
        QCOMPARE(bar.ticks, stretched + run.decodeTicks);
        QCOMPARE(bar.restarts, pass == 1 && run.measured != run.listSize ? 1 : 0);
        if (outcome == Outcome::Decoded) {
            QVERIFY(text == run.text);
            compareEnds(end, run.end);
        }
    }
}

// kr5 reads standard input so: once, as it comes; a second pass cannot be had.
void TestDecryptStream::deviceIsReadOnce() {
    const Text text = everyCode(100000);
    QByteArray bytes = writtenByTheTool(m_dir.filePath("stream.kr5"), text, "sesame");
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    EncryptedDeviceSource source(buffer);
    QVERIFY(source.readSignature());
    EncryptedFileDecryptor decryptor("sesame");
    Text decodedText;
    const EncryptedListEnd end = decryptor.decode(source, [&](QByteArrayView piece) { decodedText.append(piece); });
    QVERIFY(decodedText == text);
    compareEnds(end, {.listSize = 400000, .quoted = true, .closingQuoteEndsLine = true, .numbers = 100000});
    QVERIFY(source.nextPiece().isEmpty());
}

void TestDecryptStream::whatFollowsTheList_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("endsLine");
    QTest::addColumn<int>("byteAfterQuote");
    QTest::addColumn<qint64>("afterLine");
    QTest::addColumn<qint64>("characters");

    const QByteArray opened = signatureLine() + '"';
    QTest::newRow("as the tool writes it") << encryptedFile(hiWithK) << true << int('\r') << 0LL << 4LL;
    QTest::newRow("the data ends at the closing quote") << opened + hiWithK + '"' << true << -1 << 0LL << 4LL;
    QTest::newRow("LF, then another file") << opened + hiWithK + "\"\n" + encryptedFile(hiWithK) << true << int('\n')
                                           << qint64(encryptedFile(hiWithK).size()) << 4LL;
    QTest::newRow("more on the closing quote's line") << opened + hiWithK + "\"x\r\n"
                                                      << false << int('x') << 3LL << 4LL;
    // 900 is above 255 with the keyword k before any character: it makes none.
    QTest::newRow("a number that makes no character")
        << encryptedFile("900," + hiWithK) << true << int('\r') << 0LL << 4LL;
}

// What kr5 judges a list's end by: the byte after the closing quote, the characters, and the bytes after the
// list's line, counted only when asked, reading the data to its end.
void TestDecryptStream::whatFollowsTheList() {
    QFETCH(QByteArray, file);
    QFETCH(bool, endsLine);
    QFETCH(int, byteAfterQuote);
    QFETCH(qint64, afterLine);
    QFETCH(qint64, characters);

    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    EncryptedDeviceSource source(buffer);
    QVERIFY(source.readSignature());
    EncryptedFileDecryptor decryptor("k");
    const EncryptedListEnd end = decryptor.decode(source, {}, {}, [&] { return source.nextPiece(5); });
    QCOMPARE(end.closingQuoteEndsLine, endsLine);
    QCOMPARE(end.byteAfterClosingQuote, byteAfterQuote);
    QCOMPARE(end.characters, characters);
    QCOMPARE(end.bytesAfterListLine, qint64(-1));
    QCOMPARE(source.countBytesAfterListLine().bytesAfterListLine, afterLine);
    QVERIFY(buffer.atEnd());
}

void TestDecryptStream::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Copies of what cannot be read again go to the cache folder: one of this test's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
}

// A pipe chosen by name is read once, into an unnamed copy, when it is opened; every pass decodes the list from
// the copy, holding a few buffers, and the copy leaves nothing in the cache folder.
void TestDecryptStream::sourceThatCannotBeReadAgainIsCopied() {
    const QByteArray bytes = encryptedFile(hiWithK.repeated(100000));
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    std::thread writer([&] {
        for (qint64 at = 0; at < bytes.size();) {
            const ssize_t written = ::write(ends[1], bytes.constData() + at, size_t(bytes.size() - at));
            if (written <= 0)
                break;
            at += written;
        }
        ::close(ends[1]);
    });
    EncryptedFileSource source(QStringLiteral("/dev/fd/%1").arg(ends[0]));
    writer.join();
    ::close(ends[0]); // the source has its own descriptor
    QVERIFY(source.measure());
    QCOMPARE(source.listSize(), 1600000);
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("cache"))).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
    EncryptedFileDecryptor decryptor("k");
    for (int pass = 1; pass <= 2; ++pass) {
        source.startPass();
        Text text;
        Bar bar;
        decryptor.stretchAndDecode(
            source, [&](QByteArrayView piece) { text.append(piece); }, bar.progress(),
            [&] { return source.nextPiece(4093); });
        QVERIFY(text == QByteArray("Hi\r\n").repeated(100000));
        QCOMPARE(bar.restarts, 0);
        QVERIFY2(source.heldBytes() < 1600000, qPrintable(QString::number(source.heldBytes())));
    }
}

void TestDecryptStream::changedBetweenPasses_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("unchanged") << "none" << true;
    QTest::newRow("truncated") << "truncate" << false;
    QTest::newRow("appended to") << "append" << false;
    QTest::newRow("edited in place, same size") << "edit" << false;
    QTest::newRow("replaced by rename") << "rename" << false;
    QTest::newRow("another file copied over it, same size") << "copy" << false;
    // The file stays open: its name taken away, what is read is still what was chosen.
    QTest::newRow("removed") << "remove" << true;
}

// After a first pass, the file is changed: the second pass finds it out by its end at the latest, before its
// result could be committed.
void TestDecryptStream::changedBetweenPasses() {
    QFETCH(QString, change);
    QFETCH(bool, accepted);
    const QString path = m_dir.filePath("changing.kr5");
    const QString other = m_dir.filePath("other.kr5");
    const QByteArray list = QByteArray("517,").repeated(100000);
    writeFile(path, encryptedFile(list));
    writeFile(other, encryptedFile(QByteArray("518,").repeated(100000)));

    EncryptedFileSource source(path);
    QVERIFY(source.measure());
    EncryptedFileDecryptor decryptor("a");
    Text first;
    decryptor.decode(source, [&](QByteArrayView piece) { first.append(piece); });
    QCOMPARE(first, Text(100000, 'x'));

    QTest::qWait(20); // times have a coarse grain on some file systems
    if (change == "rename") {
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == "remove") {
        QVERIFY(QFile::remove(path));
    } else if (change == "copy") {
        writeFile(path, encryptedFile(QByteArray("518,").repeated(100000))); // as cp does: truncated, written
    } else if (change != "none") {
        QFile file(path);
        QVERIFY(file.open(change == "append" ? QIODevice::Append : QIODevice::ReadWrite));
        if (change == "truncate")
            QVERIFY(file.resize(1000));
        else if (change == "append")
            file.write("\r\n");
        else if (change == "edit")
            QVERIFY(file.seek(500) && file.write("9") == 1);
    }

    source.startPass();
    Text second;
    bool threw = false;
    try {
        decryptor.decode(source, [&](QByteArrayView piece) { second.append(piece); });
    } catch (const Failure& failure) {
        threw = true;
        QVERIFY2(QByteArray(failure.what()).endsWith(": changed while it was read"), failure.what());
    }
    QCOMPARE(!threw, accepted);
    if (accepted)
        QVERIFY(second == first);
}

void TestDecryptStream::failureSticks_data() {
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("appendedAfterAPass");
    QTest::addColumn<QByteArray>("failure"); // how its message ends
    const QByteArray cutShort = signatureLine() + "\"479,512,420,41";
    QTest::newRow("a device cut short inside its list") << false << cutShort << false << QByteArray("cut short");
    QTest::newRow("a file cut short inside its list") << true << cutShort << false << QByteArray("cut short");
    QTest::newRow("a file appended to after a pass")
        << true << encryptedFile(hiWithK) << true << QByteArray(": changed while it was read");
}

// Once a piece could not be read, every later call fails the same way, also in a pass started afterwards: nothing
// reads on from wherever the failure left the file.
void TestDecryptStream::failureSticks() {
    QFETCH(bool, byName);
    QFETCH(QByteArray, file);
    QFETCH(bool, appendedAfterAPass);
    QFETCH(QByteArray, failure);
    const QString path = m_dir.filePath("failing.kr5");
    writeFile(path, file);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));

    std::unique_ptr<EncryptedListSource> source;
    std::function<void()> startPass = [] {};
    if (byName) {
        auto named = std::make_unique<EncryptedFileSource>(path);
        startPass = [passes = named.get()] { passes->startPass(); };
        try {
            QVERIFY(named->measure());
        } catch (const Failure&) {
            // Reading the list through to measure it fails as reading its pieces does.
        }
        source = std::move(named);
    } else {
        auto once = std::make_unique<EncryptedDeviceSource>(buffer);
        QVERIFY(once->readSignature());
        source = std::move(once);
    }
    if (appendedAfterAPass) {
        while (!source->nextPiece(3).isEmpty()) {
        }
        QTest::qWait(20); // times have a coarse grain on some file systems
        QFile appended(path);
        QVERIFY(appended.open(QIODevice::Append));
        QCOMPARE(appended.write("\r\n"), 2);
        appended.close();
        startPass();
    }
    const auto failureOfThePass = [&]() -> QByteArray {
        try {
            while (!source->nextPiece(3).isEmpty()) {
            }
        } catch (const Failure& failed) {
            return failed.what();
        }
        return "no failure";
    };
    const QByteArray first = failureOfThePass();
    QVERIFY2(first.endsWith(failure), first.constData());
    QCOMPARE(failureOfThePass(), first);
    startPass();
    QCOMPARE(failureOfThePass(), first);
}

QTEST_GUILESS_MAIN(TestDecryptStream)
#include "tst_decryptstream.moc"
