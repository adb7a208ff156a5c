#include "BusyPointer.h"
#include "Cipher.h"
#include "DecryptFileCommand.h"
#include "EncryptTextFileCommand.h"
#include "OneShot.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
const QString noKeyword = QStringLiteral("Attention|OK|You must enter a keyword before encryption can begin");
const QString weakKeyword = QStringLiteral("Attention|OK|You must remove any characters other than Western European "
                                           "letters, digits and signs from your keyword string!");
const QString shownAbove = QStringLiteral("Alert!|OK|Your text file is shown above (up to 30,000 characters)");

// Lines of the given lengths, each ended by CR LF, every character telling its line and column apart.
QByteArray linesOf(const QList<int>& lengths) {
    QByteArray text;
    for (qsizetype line = 0; line < lengths.size(); ++line) {
        for (int column = 0; column < lengths[line]; ++column)
            text.append(char('A' + (line * 7 + column) % 58));
        text.append("\r\n");
    }
    return text;
}

constexpr MousePointer Hourglass = BusyPointer::Hourglass;
constexpr MousePointer Default = BusyPointer::Default;

// One run of the command: what the folder, the boxes and the user give it, and what it leaves behind.
struct EncryptRun {
    QByteArray file{}; // in.txt
    QString keyword = QStringLiteral("k");
    QStringList messageAnswers{"ok"};
    QStringList dialogAnswers{"in.txt", "out.kr5"};
    QStringList messages{};                 // every message box, in order
    QList<MousePointer> pointerAtMessage{}; // the main window's pointer while each was shown
    int dialogsShown = 1;                   // the open dialog, then the save dialog
    QByteArray text1After = "old";          // the text box afterwards, "old" before
    QString keywordAfter = QStringLiteral("k");
    QByteArray cipherList{}; // between the quotes of out.kr5; empty: no file written
};

// A run to the end: the file is shown and encrypted, and the keyword box emptied.
EncryptRun encrypted(const QByteArray& file, const QByteArray& shown, const QByteArray& cipherList) {
    return {.file = file,
            .messages = {Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved},
            .pointerAtMessage = {Hourglass, Hourglass, Hourglass},
            .dialogsShown = 2,
            .text1After = shown,
            .keywordAfter = "",
            .cipherList = cipherList};
}

void row(const char* name, const EncryptRun& run) {
    QTest::newRow(name) << run;
}

// A file encrypted, then decrypted again with the same keyword.
struct RoundTrip {
    QByteArray file{};
    QByteArray loaded{}; // the text shown after each command, before the display limit cuts it
    // The bar while "shown above" tells that the display was cut; NotAnnounced: no such message.
    int barAtAnnouncement = NotAnnounced;

    static constexpr int NotAnnounced = -1;
};
} // namespace

Q_DECLARE_METATYPE(EncryptRun)
Q_DECLARE_METATYPE(RoundTrip)

class TestEncryptFile : public QObject {
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
    void roundTrip_data();
    void roundTrip();
    void sourceChangedBetweenReadings_data();
    void sourceChangedBetweenReadings();
};

void TestEncryptFile::paths_data() {
    QTest::addColumn<EncryptRun>("run");

    const QByteArray hi("Hi\r\n");
    const QString cyrillic = QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c");
    // H 72, i 105, CR 13, LF 10, each plus k (107) plus 300.
    row("success", encrypted(hi, hi, "479,512,420,417,"));
    row("last line without line end", encrypted("Hi", hi, "479,512,420,417,"));
    row("only a line end", encrypted("\r\n", "\r\n", "420,417,"));
    row("empty keyword", {.file = hi,
                          .keyword = "",
                          .messages = {noKeyword},
                          .pointerAtMessage = {Default},
                          .dialogsShown = 0,
                          .keywordAfter = ""});
    row("keyword outside the code page, refused before the open dialog", {.file = hi,
                                                                          .keyword = cyrillic,
                                                                          .messages = {weakKeyword},
                                                                          .pointerAtMessage = {Default},
                                                                          .dialogsShown = 0,
                                                                          .keywordAfter = cyrillic});
    row("cancel in the open dialog", {.file = hi, .dialogAnswers = {"cancel"}});
    row("empty file", {.file = QByteArray()});
    row("file missing", {.file = hi, .dialogAnswers = {"absent.txt", "out.kr5"}});
    row("cancel at the question", {.file = hi,
                                   .messageAnswers = {"cancel"},
                                   .messages = {Prompt::encryptQuestion},
                                   .pointerAtMessage = {Hourglass},
                                   .text1After = hi});
    row("quote in keyword, after loading and the question",
        {.file = hi,
         .keyword = "k\"",
         .messages = {Prompt::encryptQuestion, Prompt::quoteInKeyword},
         .pointerAtMessage = {Hourglass, Hourglass},
         .text1After = hi,
         .keywordAfter = "k\""});
    row("cancel in the save dialog", {.file = hi,
                                      .dialogAnswers = {"in.txt", "cancel"},
                                      .messages = {Prompt::encryptQuestion, Prompt::finishedEncrypting},
                                      .pointerAtMessage = {Hourglass, Hourglass},
                                      .dialogsShown = 2,
                                      .text1After = hi,
                                      .keywordAfter = ""});
    row("folder missing", {.file = hi,
                           .dialogAnswers = {"in.txt", "missing/out.kr5"},
                           .messages = {Prompt::encryptQuestion, Prompt::finishedEncrypting},
                           .pointerAtMessage = {Hourglass, Hourglass},
                           .dialogsShown = 2,
                           .text1After = hi,
                           .keywordAfter = ""});
}

void TestEncryptFile::paths() {
    QFETCH(EncryptRun, run);

    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.prepareFileRun("in.txt", run.file, run.keyword, run.messageAnswers, run.dialogAnswers);

    EncryptTextFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog(), run.messages);
    QCOMPARE(rig.pointerAtMessage, run.pointerAtMessage);
    rig.verifyOpenThenSave(run.dialogsShown, Filters::text, Filters::encrypted);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rig.form.context().text(), run.text1After);
    QCOMPARE(rig.form.Text2()->text(), run.keywordAfter);
    QCOMPARE(rig.bar(), 0);
    QCOMPARE(rig.form.context().mousePointer(), Default);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rig.read("in.txt"), run.file);
    if (run.cipherList.isEmpty()) {
        QVERIFY(!rig.exists("out.kr5"));
        QVERIFY(!rig.exists("missing"));
    } else {
        QCOMPARE(rig.read("out.kr5"), encryptedFile(run.cipherList));
    }
}

void TestEncryptFile::roundTrip_data() {
    QTest::addColumn<RoundTrip>("trip");

    const auto row = [](const char* name, const RoundTrip& trip) { QTest::newRow(name) << trip; };
    row("LF lines", {"one\ntwo\n", "one\r\ntwo\r\n"});
    row("CR LF lines", {"one\r\ntwo\r\n", "one\r\ntwo\r\n"});
    row("no final line end", {"one\r\ntwo", "one\r\ntwo\r\n"});
    row("an empty line inside", {"one\n\ntwo", "one\r\n\r\ntwo\r\n"});
    QByteArray high;
    for (int code = 128; code < 256; ++code)
        high.append(char(code));
    row("bytes 128 to 255", {high, high + "\r\n"});
    const QByteArray utf8 = QString::fromUtf8("Gr\u00fc\u00dfe \u20ac \u2192 \U0001F600").toUtf8();
    row("UTF-8 bytes", {utf8 + "\n", utf8 + "\r\n"});
    QByteArray control;
    for (int code = 0; code < 32; ++code) {
        if (code != '\r' && code != '\n')
            control.append(char(code));
    }
    row("control codes", {control, control + "\r\n"});

    // Longer than the display: the whole file is encrypted and decrypted, only the display is cut.
    const QByteArray atTheLimit = linesOf({19998, 9998});
    row("exactly the display limit", {atTheLimit, atTheLimit});
    const QByteArray overTheLimit = linesOf({19998, 9998, 1});
    row("three characters more", {overTheLimit, overTheLimit, 30});
    // 400 line ticks: three rounds of 1 to 100 and back to 0, then 97 more.
    const QByteArray manyLines = linesOf(QList<int>(400, 99));
    row("400 lines", {manyLines, manyLines, 970});
}

// File bytes come back as they were, lines ended by CR LF, and the saved file gains one CR LF more. A file too
// long to show whole is announced before the display changes.
void TestEncryptFile::roundTrip() {
    QFETCH(RoundTrip, trip);
    const QString keyword = QStringLiteral("Long keyword");

    WindowFixture rig;
    rig.write("in.txt", trip.file);
    rig.context.setText("old");
    rig.form.Text2()->setText(keyword);
    rig.answerDialogs({"in.txt", "in.kr5", "in.kr5", "back.txt"});

    EncryptTextFileCommand(rig.context).run();

    QStringList expected{Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved};
    if (trip.barAtAnnouncement != RoundTrip::NotAnnounced) {
        expected.prepend(shownAbove);
        QCOMPARE(rig.text1AtMessage.first(), QStringLiteral("old"));
        QCOMPARE(rig.barAtMessage.first(), trip.barAtAnnouncement);
    }
    QCOMPARE(rig.messageLog(), expected);
    QCOMPARE(rig.context.text(), trip.loaded.first(std::min(DisplayLimit, trip.loaded.size())));
    // Every character is one number of three digits and a comma.
    const QByteArray file = rig.read("in.kr5");
    QCOMPARE(file.count(','), trip.loaded.size());
    QCOMPARE(file.size(), encryptedFile(QByteArray(4 * trip.loaded.size(), '0')).size());

    rig.context.setText("something else");
    rig.form.Text2()->setText(keyword);
    DecryptFileCommand(rig.context).run();

    expected << Prompt::decryptQuestion << Prompt::finishedDecryption << Prompt::saved;
    QCOMPARE(rig.messageLog(), expected);
    QCOMPARE(rig.context.text(), trip.loaded.first(std::min(DisplayLimit, trip.loaded.size())));
    QCOMPARE(rig.read("back.txt"), trip.loaded + "\r\n");
}

void TestEncryptFile::sourceChangedBetweenReadings_data() {
    QTest::addColumn<QString>("moment"); // the message box that is open while the file changes
    QTest::addColumn<QString>("change");

    for (const QString& moment : {Prompt::encryptQuestion, Prompt::finishedEncrypting}) {
        for (const char* change : {"untouched", "truncated", "appended to", "edited in place", "replaced by rename"})
            QTest::addRow("%s at %s", change,
                          moment == Prompt::encryptQuestion ? "the question" : "finished encrypting")
                << moment << QString::fromLatin1(change);
    }
}

// The file is read again for the encoding after the question and once more into the encrypted file after the
// save dialog: a file changed after its first reading saves nothing, silently, whenever the change came.
void TestEncryptFile::sourceChangedBetweenReadings() {
    QFETCH(QString, moment);
    QFETCH(QString, change);

    const QByteArray text = linesOf(QList<int>(50, 30));
    WindowFixture rig;
    rig.prepareFileRun("in.txt", text, "k", {"ok"}, {"in.txt", "out.kr5"});
    const QString source = rig.path("in.txt");
    rig.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        if (call.prompt != moment.section('|', 2))
            return;
        // File times have a coarse grain: a change must show however soon it follows the first reading.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (change == "truncated") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(text.size() / 2));
        } else if (change == "appended to") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("x"), 1); // fewer characters than the keyword is stretched beyond the text
        } else if (change == "edited in place") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, the same size
            QVERIFY(file.seek(100));
            QCOMPARE(file.write("#"), 1);
        } else if (change == "replaced by rename") {
            rig.write("other.txt", QByteArray(text.size(), '#'));
            QCOMPARE(std::rename(QFile::encodeName(rig.path("other.txt")).constData(),
                                 QFile::encodeName(source).constData()),
                     0);
        }
    });

    EncryptTextFileCommand(rig.context).run();

    const bool saved = change == "untouched";
    QStringList messages{Prompt::encryptQuestion};
    if (saved || moment == Prompt::finishedEncrypting)
        messages << Prompt::finishedEncrypting;
    if (saved)
        messages << Prompt::saved;
    QCOMPARE(rig.messageLog(), messages);
    QCOMPARE(rig.dialogs.requests().size(), messages.size() == 1 ? 1 : 2);
    QCOMPARE(rig.form.context().text(), text);
    QCOMPARE(rig.form.Text2()->text(), QString());
    QCOMPARE(rig.bar(), 0);
    QCOMPARE(rig.form.context().mousePointer(), Default);
    if (saved) {
        QVERIFY(rig.read("out.kr5") == encryptedFile(EncodeText(text, StretchKeyword("k", text.size(), {}), {})));
    } else {
        // Nothing saved, and no temporary file left beside the target.
        const QStringList left = QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{"in.txt"});
    }
}

QTEST_MAIN(TestEncryptFile)
#include "tst_encryptfile.moc"
