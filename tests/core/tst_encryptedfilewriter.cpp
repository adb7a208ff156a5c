// The encrypted file written as its text arrives: whatever the pieces, the bytes are those of the whole text's
// list between the signature line and the closing quote.
#include "Cipher.h"
#include "EncryptedFileBytes.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "OneShot.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr qint64 Piece = EncryptedFileWriter::EncodePieceSize;

Text randomBytes(qint64 size) {
    QRandomGenerator random(21);
    Text text(size, Qt::Uninitialized);
    for (char& c : text)
        c = char(random.bounded(256));
    return text;
}

} // namespace

class TestEncryptedFileWriter : public QObject {
    Q_OBJECT
private slots:
    void writesTheWholeTextsList_data();
    void writesTheWholeTextsList();
    void nothingBeforeTheText();
    void holdsOnePieceOfList();
};

void TestEncryptedFileWriter::writesTheWholeTextsList_data() {
    QTest::addColumn<Text>("text");
    QTest::addColumn<Text>("keyword");
    QTest::addColumn<qint64>("pieceSize"); // what each write() is handed

    const Text lines("First line\r\nsecond, with a \"quote\"\r\n\r\n");
    QTest::newRow("empty text: the file of an empty list") << Text() << Text("k") << qint64(1);
    QTest::newRow("one character") << Text("x") << Text("k") << qint64(1);
    QTest::newRow("pieces of 1, keyword of 7") << lines << Text("Lantern") << qint64(1);
    QTest::newRow("odd pieces, keyword of 3") << randomBytes(5000) << Text("abc") << qint64(333);
    QTest::newRow("a piece larger than the text") << lines << Text("Lantern") << (qint64(1) << 20);
    // The writer cuts what it is handed into its own pieces, the keyword running on across them.
    QTest::newRow("one write of several encoding pieces") << randomBytes(2 * Piece + 3) << Text("Lantern") << 3 * Piece;
    QTest::newRow("odd pieces straddling the encoding pieces")
        << randomBytes(3 * Piece) << Text("twelve chars") << Piece + 1;
}

void TestEncryptedFileWriter::writesTheWholeTextsList() {
    QFETCH(Text, text);
    QFETCH(Text, keyword);
    QFETCH(qint64, pieceSize);

    QByteArray file;
    EncryptedFileWriter writer(keyword, [&](QByteArrayView bytes) { file.append(bytes); });
    for (qint64 at = 0; at < text.size(); at += pieceSize)
        writer.write(QByteArrayView(text).sliced(at, std::min(pieceSize, text.size() - at)));
    writer.finish();

    const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
    QCOMPARE(writer.characters(), text.size());
    QCOMPARE(file.size(), encryptedFile(list).size());
    QVERIFY(file == encryptedFile(list));
}

// An input found unusable before its first piece (an empty text file, say) leaves nothing in the sink.
void TestEncryptedFileWriter::nothingBeforeTheText() {
    int calls = 0;
    {
        EncryptedFileWriter writer("k", [&](QByteArrayView) { ++calls; });
    }
    QCOMPARE(calls, 0);

    // What the sink throws reaches the writer's caller.
    EncryptedFileWriter failing("k", [](QByteArrayView) { throw Failure("disk full"); });
    QVERIFY_THROWS_EXCEPTION(Failure, failing.write("text"));
}

// However much text one write() is handed, the writer holds the list of one encoding piece.
void TestEncryptedFileWriter::holdsOnePieceOfList() {
    const Text text(8 * Piece + 5, 'x');
    qint64 written = 0;
    qint64 mostHeld = 0;
    EncryptedFileWriter* watched = nullptr;
    EncryptedFileWriter writer("key", [&](QByteArrayView bytes) {
        written += bytes.size();
        mostHeld = std::max(mostHeld, watched->heldBytes());
    });
    watched = &writer;
    writer.write(text);
    writer.finish();
    QCOMPARE(written, encryptedFile(Text(4 * text.size(), '0')).size());
    QVERIFY2(mostHeld <= 4 * Piece + 64, qPrintable(QString::number(mostHeld)));
}

QTEST_GUILESS_MAIN(TestEncryptedFileWriter)
#include "tst_encryptedfilewriter.moc"
