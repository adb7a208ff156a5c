#include "BusyPointer.h"
#include "DecryptFileCommand.h"
#include "DecryptFilePasses.h"
#include "EncryptedFile.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {
const QString keywordFirst = QStringLiteral("Attention|OK|A keyword must be entered first!");
const QString notEncrypted =
    QStringLiteral("Attention!|OK|This file is not a KRELVO5 encrypted file or it has been modified!");
const QString quoteInList =
    QStringLiteral("Attention|OK|You must remove any quotation marks from text you want to decrypt!");
const QString emptyList = QStringLiteral("Attention|OK|Please load a .KR5 file to decrypt first!.");

// "Hi" and a line end with the keyword k (107): H 72, i 105, CR 13, LF 10, each plus 107 plus 300.
const QByteArray hiWithK = encryptedFile("479,512,420,417,");
// Ninety-nine x (120) with the keyword a (97), then the code 0: with the keyword b the last comes out as -1.
const QByteArray xsThenNulWithA = encryptedFile(QByteArray("517,").repeated(99) + "397,");

constexpr MousePointer Hourglass = BusyPointer::Hourglass;
constexpr MousePointer Default = BusyPointer::Default;

// One run of the command: what the folder, the boxes and the user give it, and what it leaves behind.
struct DecryptRun {
    QByteArray file{}; // in.kr5
    QString keyword = QStringLiteral("k");
    QStringList messageAnswers{"ok"};
    QStringList dialogAnswers{"in.kr5", "out.txt"};
    QStringList messages{};                 // every message box, in order
    QList<MousePointer> pointerAtMessage{}; // the main window's pointer while each was shown
    int dialogsShown = 1;                   // the open dialog, then the save dialog
    QByteArray text1After = "old";          // the text box afterwards, "old" before
    int barAfter = 370;                     // tenths; 370 is the value shown before the click
    QByteArray saved{};                     // out.txt; empty: no file written
};

// A run to the end: the text is shown, and saved with one CR LF more.
DecryptRun decrypted(const QByteArray& file, const QString& keyword, const QByteArray& text) {
    return {.file = file,
            .keyword = keyword,
            .messages = {Prompt::decryptQuestion, Prompt::finishedDecryption, Prompt::saved},
            .pointerAtMessage = {Hourglass, Default, Default},
            .dialogsShown = 2,
            .text1After = text,
            .barAfter = 0,
            .saved = text + "\r\n"};
}

void row(const char* name, const DecryptRun& run) {
    QTest::newRow(name) << run;
}
} // namespace

Q_DECLARE_METATYPE(DecryptRun)

class TestDecryptFile : public QObject {
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
    void sourceChangedBetweenPasses_data();
    void sourceChangedBetweenPasses();
    void keepsNoMoreThanTheShownText();
    void hourglassWhileSaving();
};

void TestDecryptFile::paths_data() {
    QTest::addColumn<DecryptRun>("run");

    row("success", decrypted(hiWithK, "k", "Hi\r\n"));
    row("keyword one code higher: each code one lower", decrypted(hiWithK, "l", "Gh\x0c\t"));
    row("digits after the last comma are dropped", decrypted(encryptedFile("479,512,420,417,99"), "k", "Hi\r\n"));
    // Files made before encryption refused such keywords were made with "?" for each character: they still open.
    row("keyword outside the code page opens a file made with it",
        decrypted(encryptedFile("435,468,376,373,"), QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c"),
                  "Hi\r\n"));
    row("empty keyword",
        {.file = hiWithK, .keyword = "", .messages = {keywordFirst}, .pointerAtMessage = {Default}, .dialogsShown = 0});
    row("cancel in the open dialog", {.file = hiWithK, .dialogAnswers = {"cancel"}});
    row("file missing", {.file = hiWithK, .dialogAnswers = {"absent.kr5", "out.txt"}});
    row("not encrypted", {.file = "hello, world\r\n", .messages = {notEncrypted}, .pointerAtMessage = {Default}});
    row("signature in other letter case", {.file = '"' + QByteArray(SignatureLine).toUpper() + "\"\r\n\"479,\"\r\n",
                                           .messages = {notEncrypted},
                                           .pointerAtMessage = {Default}});
    row("signature only", {.file = signatureLine()});
    row("empty file", {.file = QByteArray()});
    row("list cut short: a truncated file", {.file = signatureLine() + "\"479,512,420,41"});
    row("cancel at the question", {.file = hiWithK,
                                   .messageAnswers = {"cancel"},
                                   .messages = {Prompt::decryptQuestion},
                                   .pointerAtMessage = {Hourglass},
                                   .text1After = ""});
    // Only a hand-made file can carry a quote in its list: an unquoted second line.
    row("quote in the list", {.file = signatureLine() + "4\"79,512,\r\n",
                              .messages = {Prompt::decryptQuestion, quoteInList},
                              .pointerAtMessage = {Hourglass, Hourglass},
                              .text1After = ""});
    row("quote in list and keyword: the list first", {.file = signatureLine() + "4\"79,512,\r\n",
                                                      .keyword = "k\"",
                                                      .messages = {Prompt::decryptQuestion, quoteInList},
                                                      .pointerAtMessage = {Hourglass, Hourglass},
                                                      .text1After = ""});
    row("quote in keyword", {.file = hiWithK,
                             .keyword = "k\"",
                             .messages = {Prompt::decryptQuestion, Prompt::quoteInKeyword},
                             .pointerAtMessage = {Hourglass, Hourglass},
                             .text1After = ""});
    row("empty list", {.file = encryptedFile(""),
                       .messages = {Prompt::decryptQuestion, emptyList},
                       .pointerAtMessage = {Hourglass, Hourglass},
                       .text1After = ""});
    // Stretching a one-character keyword over a list of L characters ticks L + 4 times; decoding then ticks once
    // per character up to the failing comma. The bar keeps the value reached.
    row("wrong keyword gives a code below 0", {.file = xsThenNulWithA,
                                               .keyword = "b",
                                               .messages = {Prompt::decryptQuestion},
                                               .pointerAtMessage = {Hourglass},
                                               .text1After = "",
                                               .barAfter = 804});
    row("not a number", {.file = encryptedFile(QByteArray("517,").repeated(100) + "5a,"),
                         .keyword = "a",
                         .messages = {Prompt::decryptQuestion},
                         .pointerAtMessage = {Hourglass},
                         .text1After = "",
                         .barAfter = 810});
    row("two commas in a row", {.file = encryptedFile(QByteArray("517,").repeated(100) + ","),
                                .keyword = "a",
                                .messages = {Prompt::decryptQuestion},
                                .pointerAtMessage = {Hourglass},
                                .text1After = "",
                                .barAfter = 806});
    row("cancel in the save dialog", {.file = hiWithK,
                                      .dialogAnswers = {"in.kr5", "cancel"},
                                      .messages = {Prompt::decryptQuestion, Prompt::finishedDecryption},
                                      .pointerAtMessage = {Hourglass, Default},
                                      .dialogsShown = 2,
                                      .text1After = "Hi\r\n",
                                      .barAfter = 0});
    row("folder missing", {.file = hiWithK,
                           .dialogAnswers = {"in.kr5", "missing/out.txt"},
                           .messages = {Prompt::decryptQuestion, Prompt::finishedDecryption},
                           .pointerAtMessage = {Hourglass, Default},
                           .dialogsShown = 2,
                           .text1After = "Hi\r\n",
                           .barAfter = 0});
}

void TestDecryptFile::paths() {
    QFETCH(DecryptRun, run);

    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.prepareFileRun("in.kr5", run.file, run.keyword, run.messageAnswers, run.dialogAnswers);

    DecryptFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog(), run.messages);
    QCOMPARE(rig.pointerAtMessage, run.pointerAtMessage);
    rig.verifyOpenThenSave(run.dialogsShown, Filters::anyEncrypted, Filters::text);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rig.form.context().text(), run.text1After);
    QCOMPARE(rig.form.Text2()->text(), run.keyword);
    QCOMPARE(rig.bar(), run.barAfter);
    QCOMPARE(rig.form.context().mousePointer(), Default);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rig.read("in.kr5"), run.file);
    if (run.saved.isEmpty()) {
        QVERIFY(!rig.exists("out.txt"));
        QVERIFY(!rig.exists("missing"));
    } else {
        QCOMPARE(rig.read("out.txt"), run.saved);
    }
}

void TestDecryptFile::sourceChangedBetweenPasses_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("moment");

    const QList<std::pair<const char*, const char*>> moments = {{"question", "between the question and OK"},
                                                                {"finished", "while Finished decryption! is shown"},
                                                                {"save dialog", "in the save dialog"}};
    for (const auto& [moment, when] : moments) {
        for (const char* change : {"truncated", "appended to", "edited in place", "replaced by rename",
                                   "copied over, same size", "copied over, shorter"})
            QTest::addRow("%s %s", change, when) << QString::fromLatin1(change) << QString::fromLatin1(moment);
    }
}

// The chosen file changes after it was measured: between the question and OK, while "Finished decryption!" is
// shown, or while the save dialog is open. Whatever the change, even one that leaves a list no longer than the
// first (cp of another file over it), nothing is saved and the command ends silently.
void TestDecryptFile::sourceChangedBetweenPasses() {
    QFETCH(QString, change);
    QFETCH(QString, moment);

    // Over a megabyte of list, so that it is read in several pieces; b's list decodes to other characters.
    const QByteArray a = encryptedFile(QByteArray("517,").repeated(300000));
    const QByteArray b = encryptedFile(QByteArray("518,").repeated(change.endsWith("shorter") ? 1000 : 300000));
    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.prepareFileRun("a.kr5", a, "a", {"ok"}, {"a.kr5", "out.txt"});
    rig.write("b.kr5", b);

    bool changed = false;
    const auto changeFile = [&] {
        changed = true;
        QThread::msleep(20); // times have a coarse grain on some file systems; a change must show all the same
        const QByteArray path = QFile::encodeName(rig.path("a.kr5"));
        if (change == "replaced by rename") {
            QCOMPARE(std::rename(QFile::encodeName(rig.path("b.kr5")).constData(), path.constData()), 0);
        } else if (change.startsWith("copied over")) {
            rig.write("a.kr5", b); // truncated and written in place, as cp does
        } else {
            QFile file(rig.path("a.kr5"));
            QVERIFY(file.open(change == "appended to" ? QIODevice::Append : QIODevice::ReadWrite));
            if (change == "truncated")
                QVERIFY(file.resize(a.size() / 2));
            else if (change == "appended to")
                QCOMPARE(file.write("\r\n"), 2);
            else
                QVERIFY(file.seek(a.size() / 2) && file.write("9") == 1);
        }
    };
    rig.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        if ((moment == "question" && call.prompt.startsWith("Click OK to begin decryption")) ||
            (moment == "finished" && call.prompt == QLatin1String("Finished decryption!")))
            changeFile();
    });
    rig.dialogs.onShow([&](const DialogRequest& request) {
        if (moment == "save dialog" && request.kind == DialogRequest::Save)
            changeFile();
    });

    DecryptFileCommand(rig.context).run();

    QVERIFY(changed);
    QVERIFY(!rig.exists("out.txt"));
    QCOMPARE(rig.form.context().mousePointer(), Default);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (moment == "question") {
        QCOMPARE(rig.messageLog(), QStringList{Prompt::decryptQuestion});
        QCOMPARE(rig.form.context().text(), QByteArray());
    } else {
        QCOMPARE(rig.messageLog(), (QStringList{Prompt::decryptQuestion, Prompt::finishedDecryption}));
        QVERIFY(rig.form.context().text() == QByteArray(DisplayLimit, 'x'));
        QCOMPARE(rig.bar(), 0);
    }
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), change == "replaced by rename" ? 1 : 2);
}

// Neither the list nor the text is held: what the decryption keeps, sampled at every tick of both passes, stays
// within the characters shown and a few pieces, for a text hundreds of times longer than that.
void TestDecryptFile::keepsNoMoreThanTheShownText() {
    constexpr qint64 characters = qint64(16) << 20;
    constexpr qint64 bound = DisplayLimit + (qint64(8) << 20);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.kr5");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray list = QByteArray("517,").repeated(characters);
        QCOMPARE(file.write(encryptedFile(list)), list.size() + encryptedFile("").size());
    }

    DecryptFilePasses decryption(path);
    QVERIFY(decryption.scan());
    qint64 mostHeld = 0;
    qint64 samples = 0;
    const TickOperation sample = [&](qint64) {
        mostHeld = std::max(mostHeld, decryption.heldBytes());
        ++samples;
    };
    const Text shown = decryption.decodeForDisplay("a", {.tick = sample, .restart = {}}, DisplayLimit);
    QVERIFY(shown == QByteArray(DisplayLimit, 'x'));
    decryption.save(dir.filePath("big.txt"), sample);

    QVERIFY(samples > 2 * characters * 4 / (64 * 1024) - 10);
    QVERIFY2(mostHeld <= bound, QByteArray::number(mostHeld).constData());
    QVERIFY(mostHeld > DisplayLimit);
    QFile saved(dir.filePath("big.txt"));
    QCOMPARE(saved.size(), characters + 2);
}

// After the save dialog the list is read and decoded once more into the file, which takes a while: the hourglass
// shows until the file is saved, the normal pointer with the message. The file is a named pipe whose reader comes
// late, so that the save waits for it and the window is painted (and the pointer looked at) meanwhile.
void TestDecryptFile::hourglassWhileSaving() {
    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.prepareFileRun("in.kr5", hiWithK, "k", {"ok"}, {"in.kr5", "out.pipe"});
    const QByteArray pipe = QFile::encodeName(rig.path("out.pipe"));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);

    QList<MousePointer> pointersWhileSaving;
    std::optional<MousePointer> pointerAtSaved;
    QTimer sampler;
    sampler.setInterval(5);
    QObject::connect(&sampler, &QTimer::timeout, [&] { pointersWhileSaving.append(rig.context.mousePointer()); });
    rig.dialogs.onShow([&](const DialogRequest& request) {
        if (request.kind == DialogRequest::Save)
            sampler.start(); // fires once the dialog has closed, while the command waits for the pipe's reader
    });
    rig.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        if (call.prompt == Prompts::saved) {
            sampler.stop();
            pointerAtSaved = rig.context.mousePointer();
        }
    });
    std::atomic<bool> received = false;
    QByteArray saved;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QFile file(QFile::decodeName(pipe));
        if (file.open(QIODevice::ReadOnly))
            saved = file.readAll();
        received = true;
    });

    DecryptFileCommand(rig.context).run();
    if (!received) {
        // The command never wrote to the pipe: give the reader its end instead of waiting for it forever.
        QFile writer(QFile::decodeName(pipe));
        if (writer.open(QIODevice::WriteOnly))
            writer.close();
    }
    reader.join();

    QCOMPARE(rig.messageLog(), (QStringList{Prompt::decryptQuestion, Prompt::finishedDecryption, Prompt::saved}));
    QCOMPARE(saved, QByteArray("Hi\r\n\r\n"));
    QVERIFY(!pointersWhileSaving.isEmpty());
    QCOMPARE(pointersWhileSaving, QList<MousePointer>(pointersWhileSaving.size(), Hourglass));
    QCOMPARE(pointerAtSaved, std::optional<MousePointer>(Default));
    QCOMPARE(rig.form.context().mousePointer(), Default);
}

QTEST_MAIN(TestDecryptFile)
#include "tst_decryptfile.moc"
