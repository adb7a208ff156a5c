// The file commands on files larger than the pieces they read, encode and write at a time: what they show, save
// and write, and where the bar stands, must be what the whole-text engine gives for the same file.
#include "ActivityCounter.h"
#include "Cipher.h"
#include "DecryptFileCommand.h"
#include "EncryptCommandSteps.h"
#include "EncryptTextFileCommand.h"
#include "EncryptedFile.h"
#include "Failure.h"
#include "OneShot.h"
#include "PipeFeeder.h"
#include "TextFile.h"
#include "TextFileEncryption.h"
#include "WindowFixture.h"

#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

// Every list here spans several of the pieces the commands read (a megabyte) and encode (a quarter of one).
constexpr int ManyNumbers = 600000;

// x (120) with the keyword a (97): 517; the code 0 with a: 397, which the keyword b turns into -1.
const QByteArray xsWithA = QByteArray("517,").repeated(ManyNumbers);
const QByteArray xsThenNulWithA =
    QByteArray("517,").repeated(ManyNumbers / 2) + "397," + QByteArray("517,").repeated(ManyNumbers / 2);

// The bar, in tenths, after the question's reset, stretching over `list` and decoding it with the whole-list
// engine; the decoded text, or nothing when decoding fails. A failure ends the reading where it is found, so the
// bar then shows the stretching over the length the file's layout gave (`measured`), which a quote inside a
// hand-made list makes longer than the list.
std::optional<Text> decodeAsAWhole(const QByteArray& list, const QString& keyword, int& bar, qint64 measured) {
    ActivityCounter counter(nullptr, 0);
    std::optional<Text> text;
    const StretchedKeyword stretched = StretchKeyword(keyword.toLatin1(), list.size(), counter.tenthTicks());
    try {
        text = DecodeText(list, stretched, counter.tenthTicks());
    } catch (const Failure&) {
        counter.reset();
        StretchKeyword(keyword.toLatin1(), measured, counter.tenthTicks());
        try {
            DecodeText(list, stretched, counter.tenthTicks());
        } catch (const Failure&) {
        }
    }
    bar = qRound(counter.value() * 10);
    return text;
}

// Lines of varied length, some ended by a lone LF, every character telling its place apart.
QByteArray linesOfAbout(qsizetype size) {
    QByteArray text;
    for (int line = 0; text.size() < size; ++line) {
        for (int column = 0; column < line % 97; ++column)
            text.append(char(' ' + (line * 7 + column) % 95));
        text.append(line % 3 == 0 ? "\n" : "\r\n");
    }
    return text;
}

} // namespace

class TestStreamedFiles : public QObject {
    Q_OBJECT
private slots:
    void writerWritesWhatTheWholeListGives_data();
    void writerWritesWhatTheWholeListGives();
    void encryptFileAsAWhole();
    void encryptedTextFileIsNotHeld_data();
    void encryptedTextFileIsNotHeld();
    void namedPipeIsEncrypted();
    void decryptAsAWhole_data();
    void decryptAsAWhole();
    void fileChangedWhileTheQuestionIsOpen_data();
    void fileChangedWhileTheQuestionIsOpen();
    void namedPipeIsDecrypted();
};

void TestStreamedFiles::writerWritesWhatTheWholeListGives_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("keyword");

    const int piece = 256 * 1024;
    for (const int size : {1, piece - 1, piece, piece + 1, 2 * piece + 3}) {
        QTest::addRow("%d characters, one-character keyword", size) << size << QByteArray("k");
        QTest::addRow("%d characters, keyword of 7", size) << size << QByteArray("Lantern");
    }
}

// Byte for byte the file WriteEncryptedFile makes of the whole list, and one tick per character for the bar.
void TestStreamedFiles::writerWritesWhatTheWholeListGives() {
    QFETCH(int, size);
    QFETCH(QByteArray, keyword);

    QTemporaryDir dir;
    QByteArray text(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        text[i] = char(i * 31 % 256);
    const StretchedKeyword stretched = StretchKeyword(keyword, text.size(), {});

    qint64 ticks = 0;
    encodeForProgress(TextPasses::held(text), stretched, [&](qint64 count) { ticks += count; });
    QCOMPARE(ticks, qint64(size));

    writeEncryptedText(dir.filePath("streamed.kr5"), TextPasses::held(text), stretched);
    WriteEncryptedFile(dir.filePath("whole.kr5"), EncodeText(text, stretched, {}));
    QFile streamed(dir.filePath("streamed.kr5"));
    QFile whole(dir.filePath("whole.kr5"));
    QVERIFY(streamed.open(QIODevice::ReadOnly));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(streamed.readAll() == whole.readAll());
}

// The window's encryption of a text file of many pieces: the file and the bar at the end of encoding.
void TestStreamedFiles::encryptFileAsAWhole() {
    WindowFixture rig;
    const QByteArray content = linesOfAbout(700000);
    rig.write("in.txt", content);
    rig.form.Text2()->setText(QStringLiteral("sesame"));
    rig.answerDialogs({"in.txt", "out.kr5"});

    EncryptTextFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog().last(), Prompt::saved);
    const Text loaded = LoadTextFile(rig.path("in.txt"), {});
    ActivityCounter counter(nullptr, 0);
    const StretchedKeyword stretched = StretchKeyword("sesame", loaded.size(), {});
    const QByteArray expected = encryptedFile(EncodeText(loaded, stretched, counter.tenthTicks()));
    QVERIFY(rig.read("out.kr5") == expected);
    QCOMPARE(rig.barAtMessage.at(rig.messageLog().indexOf(Prompt::finishedEncrypting)), qRound(counter.value() * 10));
}

void TestStreamedFiles::encryptedTextFileIsNotHeld_data() {
    QTest::addColumn<int>("mebibytes");
    QTest::newRow("6 MiB") << 6;
    QTest::newRow("12 MiB") << 12;
}

// What the encrypt command keeps of a text file: the start that Text1 shows and a few megabytes of buffers,
// whatever the file's size; each reading hands over the whole loaded text.
void TestStreamedFiles::encryptedTextFileIsNotHeld() {
    QFETCH(int, mebibytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(linesOfAbout(qsizetype(mebibytes) << 20));
    }
    const Text loaded = LoadTextFile(path, {});

    TextFileEncryption source(path);
    source.load({});
    QVERIFY(source.shown() == loaded.first(DisplayLimit));
    QCOMPARE(source.length(), loaded.size());
    qint64 mostHeld = source.heldBytes();
    for (int pass = 0; pass < 2; ++pass) {
        qint64 length = 0;
        source.passes().read([&](QByteArrayView piece) {
            QVERIFY(piece == QByteArrayView(loaded).sliced(length, piece.size()));
            length += piece.size();
            mostHeld = std::max(mostHeld, source.heldBytes());
        });
        QCOMPARE(length, loaded.size());
    }
    const qint64 bound = DisplayLimit + (qint64(4) << 20);
    QVERIFY2(mostHeld <= bound, qPrintable(QStringLiteral("%1 bytes held").arg(mostHeld)));
}

// A named pipe can be read only once: its text is held from the first reading and encrypted from there.
void TestStreamedFiles::namedPipeIsEncrypted() {
    WindowFixture rig;
    const QByteArray content = linesOfAbout(700000);
    rig.write("copy.txt", content);
    const QString pipe = rig.path("pipe.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN); // a command that stops reading early must fail this test, not end it
    PipeFeeder feeder(pipe, content);
    rig.form.Text2()->setText(QStringLiteral("sesame"));
    rig.answerDialogs({"pipe.txt", "out.kr5"});

    EncryptTextFileCommand(rig.context).run();
    feeder.finish();

    QCOMPARE(rig.messageLog().last(), Prompt::saved);
    const Text loaded = LoadTextFile(rig.path("copy.txt"), {});
    QVERIFY(rig.read("out.kr5") == encryptedFile(EncodeText(loaded, StretchKeyword("sesame", loaded.size(), {}), {})));
    QVERIFY(rig.form.context().text() == loaded.first(DisplayLimit));
}

void TestStreamedFiles::decryptAsAWhole_data() {
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QByteArray>("list"); // what the reader takes for the list
    QTest::addColumn<qint64>("measured"); // the list's length as the file's layout gives it

    const QByteArray signature = '"' + QByteArray(SignatureLine) + '"';
    QTest::newRow("as the tool writes it") << encryptedFile(xsWithA) << "a" << xsWithA << xsWithA.size();
    QTest::newRow("blanks and LF line ends: read through first")
        << (signature + "\n \t\"" + xsWithA + "\"\n") << "a" << xsWithA << xsWithA.size();
    // Only a hand-made file has these; the list ends at the quote.
    QTest::newRow("a quote inside a list laid out as the tool writes it")
        << encryptedFile(xsWithA + '"' + xsWithA.first(4000)) << "a" << xsWithA << xsWithA.size() + 4001;
    QTest::newRow("a wrong keyword fails in a later piece")
        << encryptedFile(xsThenNulWithA) << "b" << xsThenNulWithA << xsThenNulWithA.size();
    QTest::newRow("a wrong keyword fails before a quote inside the list")
        << encryptedFile(xsThenNulWithA + "\"517,") << "b" << xsThenNulWithA << xsThenNulWithA.size() + 5;
}

// What the whole-list engine makes of the list is shown and saved, and the bar stands where the engine's ticks
// leave it: at the last message after a success, after a failure when the command ends.
void TestStreamedFiles::decryptAsAWhole() {
    QFETCH(QByteArray, fileContent);
    QFETCH(QString, keyword);
    QFETCH(QByteArray, list);
    QFETCH(qint64, measured);

    int bar = -1;
    const std::optional<Text> decoded = decodeAsAWhole(list, keyword, bar, measured);
    WindowFixture rig;
    rig.prepareFileRun("in.kr5", fileContent, keyword, {"ok"}, {"in.kr5", "out.txt"});

    DecryptFileCommand(rig.context).run();

    if (decoded) {
        QCOMPARE(rig.messageLog(), (QStringList{Prompt::decryptQuestion, Prompt::finishedDecryption, Prompt::saved}));
        QCOMPARE(rig.barAtMessage.at(1), bar);
        QVERIFY(rig.form.context().text() == decoded->first(DisplayLimit));
        QVERIFY(rig.read("out.txt") == *decoded + "\r\n");
    } else {
        QCOMPARE(rig.messageLog(), QStringList{Prompt::decryptQuestion});
        QCOMPARE(rig.bar(), bar);
        QCOMPARE(rig.form.context().text(), QByteArray());
        QVERIFY(!rig.exists("out.txt"));
    }
    QCOMPARE(rig.form.context().mousePointer(), BusyPointer::Default);
}

void TestStreamedFiles::fileChangedWhileTheQuestionIsOpen_data() {
    QTest::addColumn<QByteArray>("replacement"); // empty: the file is removed
    QTest::addColumn<bool>("decrypted");

    QTest::newRow("removed: what was opened is decrypted") << QByteArray() << true;
    QTest::newRow("written over with a longer list") << encryptedFile(xsWithA + "517,") << false;
    QTest::newRow("written over without a signature") << QByteArray(encryptedFile(xsWithA).size(), 'x') << false;
}

// The file stays open from its first reading: removing it changes nothing, writing over it in place stops the
// command silently instead of decrypting a mixture.
void TestStreamedFiles::fileChangedWhileTheQuestionIsOpen() {
    QFETCH(QByteArray, replacement);
    QFETCH(bool, decrypted);

    WindowFixture rig;
    rig.prepareFileRun("in.kr5", encryptedFile(xsWithA), "a", {"ok"}, {"in.kr5", "out.txt"});
    rig.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        if (call.prompt != QLatin1String("Click OK to begin decryption (takes a while) or click Cancel"))
            return;
        if (replacement.isEmpty()) {
            QVERIFY(QFile::remove(rig.path("in.kr5")));
            return;
        }
        QFile file(rig.path("in.kr5"));
        QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, not a new one under its name
        QCOMPARE(file.write(replacement), replacement.size());
    });

    DecryptFileCommand(rig.context).run();

    if (decrypted) {
        QCOMPARE(rig.messageLog().last(), Prompt::saved);
        QVERIFY(rig.read("out.txt") == QByteArray(ManyNumbers, 'x') + "\r\n");
    } else {
        QCOMPARE(rig.messageLog(), QStringList{Prompt::decryptQuestion});
        QCOMPARE(rig.form.context().text(), QByteArray());
        QVERIFY(!rig.exists("out.txt"));
    }
}

// A named pipe can be read only once: its list is held from the first reading and decoded from there.
void TestStreamedFiles::namedPipeIsDecrypted() {
    WindowFixture rig;
    const QString pipe = rig.path("pipe.kr5");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray content = encryptedFile(xsWithA);
    std::signal(SIGPIPE, SIG_IGN); // a command that stops reading early must fail this test, not end it
    PipeFeeder feeder(pipe, content);
    rig.form.Text2()->setText(QStringLiteral("a"));
    rig.answerDialogs({"pipe.kr5", "out.txt"});

    DecryptFileCommand(rig.context).run();
    feeder.finish();

    QCOMPARE(rig.messageLog().last(), Prompt::saved);
    QVERIFY(rig.read("out.txt") == QByteArray(ManyNumbers, 'x') + "\r\n");
}

QTEST_MAIN(TestStreamedFiles)
#include "tst_streamedfiles.moc"
