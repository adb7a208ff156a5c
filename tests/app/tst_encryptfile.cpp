#include "DecryptFileCommand.h"
#include "EncryptTextFileCommand.h"
#include "EncryptedFile.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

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
} // namespace

class TestEncryptFile : public QObject {
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
    void longFile_data();
    void longFile();
    void roundTrip_data();
    void roundTrip();
};

void TestEncryptFile::paths_data() {
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("messageAnswers");
    QTest::addColumn<QStringList>("dialogAnswers");
    QTest::addColumn<QStringList>("expectedMessages");
    QTest::addColumn<QList<int>>("pointerAtMessage");
    QTest::addColumn<int>("dialogsShown"); // the open dialog, then the save dialog
    QTest::addColumn<QByteArray>("text1After");
    QTest::addColumn<QString>("keywordAfter");
    QTest::addColumn<QByteArray>("cipherList"); // empty: no file written

    const QByteArray hi("Hi\r\n");
    const QStringList ok{"ok"};
    const QStringList inOut{"in.txt", "out.kr5"};
    const QStringList fullRun{Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved};
    const QByteArray old("old");
    // H 72, i 105, CR 13, LF 10, each plus k (107) plus 300.
    QTest::newRow("success") << hi << "k" << ok << inOut << fullRun << QList<int>{11, 11, 11} << 2 << hi << ""
                             << QByteArray("479,512,420,417,");
    QTest::newRow("last line without line end")
        << QByteArray("Hi") << "k" << ok << inOut << fullRun << QList<int>{11, 11, 11} << 2 << hi << ""
        << QByteArray("479,512,420,417,");
    QTest::newRow("only a line end") << QByteArray("\r\n") << "k" << ok << inOut << fullRun << QList<int>{11, 11, 11}
                                     << 2 << QByteArray("\r\n") << "" << QByteArray("420,417,");
    QTest::newRow("empty keyword") << hi << "" << ok << inOut << QStringList{noKeyword} << QList<int>{0} << 0 << old
                                   << "" << QByteArray();
    QTest::newRow("keyword outside the code page, refused before the open dialog")
        << hi << QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c") << ok << inOut << QStringList{weakKeyword}
        << QList<int>{0} << 0 << old << QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c") << QByteArray();
    QTest::newRow("cancel in the open dialog")
        << hi << "k" << ok << QStringList{"cancel"} << QStringList() << QList<int>() << 1 << old << "k" << QByteArray();
    QTest::newRow("empty file") << QByteArray() << "k" << ok << inOut << QStringList() << QList<int>() << 1 << old
                                << "k" << QByteArray();
    QTest::newRow("file missing") << hi << "k" << ok << QStringList{"absent.txt", "out.kr5"} << QStringList()
                                  << QList<int>() << 1 << old << "k" << QByteArray();
    QTest::newRow("cancel at the question")
        << hi << "k" << QStringList{"cancel"} << inOut << QStringList{Prompt::encryptQuestion} << QList<int>{11} << 1
        << hi << "k" << QByteArray();
    QTest::newRow("quote in keyword, after loading and the question")
        << hi << "k\"" << ok << inOut << QStringList{Prompt::encryptQuestion, Prompt::quoteInKeyword}
        << QList<int>{11, 11} << 1 << hi << "k\"" << QByteArray();
    QTest::newRow("cancel in the save dialog") << hi << "k" << ok << QStringList{"in.txt", "cancel"}
                                               << QStringList{Prompt::encryptQuestion, Prompt::finishedEncrypting}
                                               << QList<int>{11, 11} << 2 << hi << "" << QByteArray();
    QTest::newRow("folder missing") << hi << "k" << ok << QStringList{"in.txt", "missing/out.kr5"}
                                    << QStringList{Prompt::encryptQuestion, Prompt::finishedEncrypting}
                                    << QList<int>{11, 11} << 2 << hi << "" << QByteArray();
}

void TestEncryptFile::paths() {
    QFETCH(QByteArray, fileContent);
    QFETCH(QString, keyword);
    QFETCH(QStringList, messageAnswers);
    QFETCH(QStringList, dialogAnswers);
    QFETCH(QStringList, expectedMessages);
    QFETCH(QList<int>, pointerAtMessage);
    QFETCH(int, dialogsShown);
    QFETCH(QByteArray, text1After);
    QFETCH(QString, keywordAfter);
    QFETCH(QByteArray, cipherList);

    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.prepareFileRun("in.txt", fileContent, keyword, messageAnswers, dialogAnswers);

    EncryptTextFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog(), expectedMessages);
    QCOMPARE(rig.pointerAtMessage, pointerAtMessage);
    rig.verifyOpenThenSave(dialogsShown, Filters::text, Filters::encrypted);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rig.form.context().text(), text1After);
    QCOMPARE(rig.form.Text2()->text(), keywordAfter);
    QCOMPARE(rig.bar(), 0);
    QCOMPARE(rig.form.context().mousePointer(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rig.read("in.txt"), fileContent);
    if (cipherList.isEmpty()) {
        QVERIFY(!rig.exists("out.kr5"));
        QVERIFY(!rig.exists("missing"));
    } else {
        QCOMPARE(rig.read("out.kr5"), encryptedFile(cipherList));
    }
}

void TestEncryptFile::longFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("barAtAnnouncement");

    QTest::newRow("exactly the display limit") << linesOf({19998, 9998}) << false << -1;
    QTest::newRow("three characters more") << linesOf({19998, 9998, 1}) << true << 30;
    // 400 line ticks: three rounds of 1 to 100 and back to 0, then 97 more.
    QTest::newRow("400 lines") << linesOf(QList<int>(400, 99)) << true << 970;
}

// The whole file is encrypted and decrypted, only the display is cut; the message comes before the display.
void TestEncryptFile::longFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, announced);
    QFETCH(int, barAtAnnouncement);

    WindowFixture rig;
    rig.write("long.txt", content);
    rig.form.context().setText("old");
    rig.form.Text2()->setText(QStringLiteral("Long keyword"));
    rig.answerDialogs({"long.txt", "long.kr5", "long.kr5", "back.txt"});

    EncryptTextFileCommand(rig.context).run();

    QStringList expected{Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved};
    if (announced) {
        expected.prepend(shownAbove);
        QCOMPARE(rig.text1AtMessage.first(), QStringLiteral("old"));
        QCOMPARE(rig.barAtMessage.first(), barAtAnnouncement);
    }
    QCOMPARE(rig.messageLog(), expected);
    QCOMPARE(rig.form.context().text(), content.first(DisplayLimit));
    const QByteArray file = rig.read("long.kr5");
    QCOMPARE(file.count(','), content.size());
    QCOMPARE(file.size(), encryptedFile(QByteArray(4 * content.size(), '0')).size());

    rig.form.Text2()->setText(QStringLiteral("Long keyword"));
    DecryptFileCommand(rig.context).run();

    QCOMPARE(rig.form.context().text(), content.first(DisplayLimit));
    QCOMPARE(rig.read("back.txt"), content + "\r\n");
}

void TestEncryptFile::roundTrip_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("loaded"); // the text shown and saved after decryption

    QTest::newRow("LF lines") << QByteArray("one\ntwo\n") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("CR LF lines") << QByteArray("one\r\ntwo\r\n") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("no final line end") << QByteArray("one\r\ntwo") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("an empty line inside") << QByteArray("one\n\ntwo") << QByteArray("one\r\n\r\ntwo\r\n");
    QByteArray high;
    for (int code = 128; code < 256; ++code)
        high.append(char(code));
    QTest::newRow("bytes 128 to 255") << high << high + "\r\n";
    const QByteArray utf8 = QString::fromUtf8("Gr\u00fc\u00dfe \u20ac \u2192 \U0001F600").toUtf8();
    QTest::newRow("UTF-8 bytes") << utf8 + "\n" << utf8 + "\r\n";
    QByteArray control;
    for (int code = 0; code < 32; ++code) {
        if (code != '\r' && code != '\n')
            control.append(char(code));
    }
    QTest::newRow("control codes") << control << control + "\r\n";
}

// File bytes come back as they were, lines ended by CR LF, and the saved file gains one CR LF more.
void TestEncryptFile::roundTrip() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, loaded);

    WindowFixture rig;
    rig.write("in.txt", content);
    rig.form.Text2()->setText(QStringLiteral("sesame"));
    rig.answerDialogs({"in.txt", "in.kr5", "in.kr5", "back.txt"});

    EncryptTextFileCommand(rig.context).run();
    QCOMPARE(rig.form.context().text(), loaded);
    QCOMPARE(rig.read("in.kr5").count(','), loaded.size());

    rig.form.context().setText("something else");
    rig.form.Text2()->setText(QStringLiteral("sesame"));
    DecryptFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog().last(), Prompt::saved);
    QCOMPARE(rig.form.context().text(), loaded);
    QCOMPARE(rig.read("back.txt"), loaded + "\r\n");
}

QTEST_MAIN(TestEncryptFile)
#include "tst_encryptfile.moc"
