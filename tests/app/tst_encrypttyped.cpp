/*
 * Runs the typed-text encryption command in a main window whose message boxes and file dialogs are
 * answered from scripts, then compares the window, the logs and the written file with what is
 * expected. Each test builds its own WindowFixture, fills Text1 and Text2 and queues its answers
 * before it runs the command or clicks the button, because the answers are used up while the
 * command runs. The table tests make one run per row through refusals, cancels and successes. Two
 * further tests decrypt the written file again, for which the keyword must be set anew, since a
 * finished encryption empties its box.
 */
#include "BusyPointer.h"
#include "CommandButton.h"
#include "DecryptFileCommand.h"
#include "EncryptTypedTextCommand.h"
#include "EncryptedFile.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Expected log entries hold title, buttons and text joined by bars. They are compared as whole
// strings, so spacing and punctuation count.
const QString noKeyword = QStringLiteral("Attention|OK|You must enter a keyword before you perform encryption.");
const QString weakKeyword = QStringLiteral("Attention|OK|You must remove any characters other than Western European "
                                           "letters, digits and signs from your keyword string!");
const QString noText = QStringLiteral("Attention|OK|Please enter some text to encrypt!.");

// The count comes with its noun, as in "1 character" or "3 characters", so each row states
// singular or plural itself.
QString lossWarning(const QString& count) {
    return QStringLiteral("Attention!|OKCancel|") + count +
           QStringLiteral(" of your text cannot be stored and would become \"?\".  Click OK to encrypt anyway or "
                          "click Cancel");
}
} // namespace

class TestEncryptTyped : public QObject {
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
    void oneCharacterFileBytes_data();
    void oneCharacterFileBytes();
    void typedTextRoundTrip();
    void progressIsShownWhileFinishing();
    void buttonsRunTheCommands();
};

// Each row is one whole run. Answers and expected messages are listed in the order in which the
// boxes appear, so a row also fixes which check comes first.
void TestEncryptTyped::paths_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("messageAnswers");
    QTest::addColumn<QStringList>("dialogAnswers");
    QTest::addColumn<QStringList>("expectedMessages");
    QTest::addColumn<bool>("saveDialogShown");
    // The keyword box is emptied once encryption is finished, even if nothing is then saved; a run
    // that stops earlier leaves the keyword as typed.
    QTest::addColumn<QString>("keywordAfter");
    QTest::addColumn<QByteArray>("cipherList"); // empty: no file written

    const QStringList ok{"ok"};
    const QStringList out{"out.kr5"};
    const QStringList fullRun{Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved};
    // H 72, i 105, a 97, k 107, quote 34, "?" 63: each plus the keyword code plus 300.
    QTest::newRow("success") << "Hi"
                             << "k" << ok << out << fullRun << true << "" << QByteArray("479,512,");
    QTest::newRow("quote in keyword is accepted")
        << "Hi"
        << "\"" << ok << out << fullRun << true << "" << QByteArray("406,439,");
    QTest::newRow("empty keyword") << "Hi"
                                   << "" << ok << out << QStringList{noKeyword} << false << "" << QByteArray();
    QTest::newRow("empty text") << ""
                                << "k" << ok << out << QStringList{noText} << false << "k" << QByteArray();
    QTest::newRow("empty text and keyword: keyword first")
        << ""
        << "" << ok << out << QStringList{noKeyword} << false << "" << QByteArray();
    QTest::newRow("keyword outside the code page is refused")
        << "Hi" << QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c") << ok << out << QStringList{weakKeyword}
        << false << QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c") << QByteArray();
    // One character without a code is enough to refuse a keyword, whereas the same arrow in the
    // text only brings a warning.
    QTest::newRow("one keyword character outside the code page is refused")
        << "Hi" << QString::fromUtf8("key\u2192") << ok << out << QStringList{weakKeyword} << false
        << QString::fromUtf8("key\u2192") << QByteArray();
    // The arrow in the text would bring the loss warning if the text were checked first; the log
    // must hold only the keyword refusal.
    QTest::newRow("keyword refused before the text is looked at")
        << QString::fromUtf8("\u2192") << QString::fromUtf8("\U0001F511") << ok << out << QStringList{weakKeyword}
        << false << QString::fromUtf8("\U0001F511") << QByteArray();
    QTest::newRow("cancel at the question")
        << "Hi"
        << "k" << QStringList{"cancel"} << out << QStringList{Prompt::encryptQuestion} << false << "k" << QByteArray();
    QTest::newRow("cancel in the save dialog")
        << "Hi"
        << "k" << ok << QStringList{"cancel"} << QStringList{Prompt::encryptQuestion, Prompt::finishedEncrypting}
        << true << "" << QByteArray();
    // The run has to end without the saved message and without creating the folder.
    QTest::newRow("folder missing") << "Hi"
                                    << "k" << ok << QStringList{"missing/out.kr5"}
                                    << QStringList{Prompt::encryptQuestion, Prompt::finishedEncrypting} << true << ""
                                    << QByteArray();
    QTest::newRow("characters outside the code page, cancel")
        << QString::fromUtf8("a\u2192b\u2192c\u2192") << "k" << QStringList{"cancel"} << out
        << QStringList{lossWarning("3 characters")} << false << "k" << QByteArray();
    // The warning comes first, so two answers are needed: one accepts the loss, the next the
    // encryption question. The a gives 97 + 107 + 300 = 504, and the arrow is encrypted as "?", 63
    // + 107 + 300 = 470.
    QTest::newRow("one character outside the code page, go on")
        << QString::fromUtf8("a\u2192") << "k" << QStringList{"ok", "ok"} << out
        << QStringList{lossWarning("1 character"), Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved}
        << true << "" << QByteArray("504,470,");
    // U+1F600 takes two QChar units. Counting units would announce "2 characters" and put a second
    // 470 in the file.
    QTest::newRow("a character beyond the first 65,536 is one character")
        << QString::fromUtf8("a\U0001F600") << "k" << QStringList{"ok", "ok"} << out
        << QStringList{lossWarning("1 character"), Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved}
        << true << "" << QByteArray("504,470,");
    QTest::newRow("outside the code page, cancel at the question")
        << QString::fromUtf8("\u2192\u2192") << "k" << QStringList{"ok", "cancel"} << out
        << QStringList{lossWarning("2 characters"), Prompt::encryptQuestion} << false << "k" << QByteArray();
}

void TestEncryptTyped::paths() {
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(QStringList, messageAnswers);
    QFETCH(QStringList, dialogAnswers);
    QFETCH(QStringList, expectedMessages);
    QFETCH(bool, saveDialogShown);
    QFETCH(QString, keywordAfter);
    QFETCH(QByteArray, cipherList);

    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.form.Text1()->setPlainText(text);
    rig.form.Text2()->setText(keyword);
    // A leftover value: without it the final check for 0 would also pass if an early refusal never
    // reset the bar.
    rig.presetBar(37);
    rig.answerMessages(messageAnswers);
    rig.answerDialogs(dialogAnswers);

    EncryptTypedTextCommand(rig.context).run();

    QCOMPARE(rig.messageLog(), expectedMessages);
    QCOMPARE(rig.pointerAtMessage, QList<MousePointer>(expectedMessages.size(), BusyPointer::Hourglass));
    QCOMPARE(rig.dialogLog(),
             saveDialogShown ? QStringList{WindowFixture::expectedDialog("save", Filters::encrypted)} : QStringList());
    // CancelError is switched on only on the way to the save dialog, so a run that stops earlier
    // must leave it false.
    QCOMPARE(rig.commonDialog.CancelError, saveDialogShown);
    if (saveDialogShown) {
        QCOMPARE(rig.commonDialog.Filter, Filters::encrypted);
        QCOMPARE(rig.commonDialog.FilterIndex, 2);
    }
    QCOMPARE(rig.form.Text1()->toPlainText(), text);
    QCOMPARE(rig.form.Text2()->text(), keywordAfter);
    QCOMPARE(rig.bar(), 0);
    QCOMPARE(rig.form.context().mousePointer(), BusyPointer::Default);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (cipherList.isEmpty()) {
        QVERIFY(!rig.exists("out.kr5"));
        QVERIFY(!rig.exists("missing"));
    } else {
        QCOMPARE(rig.read("out.kr5"), encryptedFile(cipherList));
    }
}

void TestEncryptTyped::oneCharacterFileBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QByteArray>("cipherList");
    QTest::newRow("b with a") << "b"
                              << "a" << QByteArray("495,");
    // é is 233 and ÿ is 255 in the code page: the file holds codes, not UTF-8.
    QTest::newRow("e acute with y diaeresis")
        << QString::fromUtf8("\u00e9") << QString::fromUtf8("\u00ff") << QByteArray("788,");
    // The euro sign is 128 in the code page, not its Unicode number 8364: 128 + 128 + 300 = 556.
    QTest::newRow("euro sign with euro sign")
        << QString::fromUtf8("\u20ac") << QString::fromUtf8("\u20ac") << QByteArray("556,");
}

void TestEncryptTyped::oneCharacterFileBytes() {
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(QByteArray, cipherList);

    WindowFixture rig;
    rig.form.Text1()->setPlainText(text);
    rig.form.Text2()->setText(keyword);
    // No message answers are queued, so the test relies on the fixture letting the encryption
    // question pass.
    rig.answerDialogs({"one.kr5"});
    EncryptTypedTextCommand(rig.context).run();

    QCOMPARE(rig.read("one.kr5"), encryptedFile(cipherList));
}

void TestEncryptTyped::typedTextRoundTrip() {
    WindowFixture rig;
    // Lines as typed (the box holds LF), code page letters above 127, the no-break space, an empty line, a tab.
    const QString typed = QString::fromUtf8("Caf\u00e9 5 \u20ac\nsecond\u00a0line\n\n\tend");
    // The bytes that get encrypted: each LF of the box has become CR LF and each accented letter
    // is a single byte, 29 bytes in all.
    const QByteArray expected("Caf\xe9 5 \x80\r\nsecond\xa0line\r\n\r\n\tend");
    const QString keyword = QString::fromUtf8("K\u00e9y w\u00f6rd");
    rig.form.Text1()->setPlainText(typed);
    rig.form.Text2()->setText(keyword);
    // Taken in order: save the encrypted file, open it for decryption, save the decrypted text.
    rig.answerDialogs({"typed.kr5", "typed.kr5", "typed.txt"});

    EncryptTypedTextCommand(rig.context).run();
    // Each byte becomes one number with a comma after it, so 29 commas show that the CRs were
    // encrypted too.
    QCOMPARE(rig.read("typed.kr5").count(','), expected.size());

    rig.form.Text1()->setPlainText(QStringLiteral("something else"));
    rig.form.Text2()->setText(keyword);
    DecryptFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog().last(), Prompt::saved);
    QCOMPARE(rig.form.context().text(), expected);
    QCOMPARE(rig.read("typed.txt"), expected + "\r\n");
}

void TestEncryptTyped::progressIsShownWhileFinishing() {
    WindowFixture rig;
    // The counter is reset after stretching: 150 encoding ticks of a tenth leave it at 15.
    rig.form.Text1()->setPlainText(QString(150, 'x'));
    rig.form.Text2()->setText(QStringLiteral("k"));
    rig.answerDialogs({"x.kr5"});
    EncryptTypedTextCommand(rig.context).run();

    // The bar at the question, the finished message and the saved message: nothing has moved
    // before the user agrees, and the 150 stays up until the last box.
    QCOMPARE(rig.barAtMessage, (QList<int>{0, 150, 150}));
    QCOMPARE(rig.bar(), 0);
}

// The buttons reach the commands, and while a message box is open the main window shows the hourglass (or,
// after decryption, the normal pointer again) without forcing it on the message box.
void TestEncryptTyped::buttonsRunTheCommands() {
    WindowFixture rig;
    rig.form.show();
    rig.form.Text1()->setPlainText(QStringLiteral("two\nlines"));
    rig.form.Text2()->setText(QStringLiteral("key"));
    QList<Qt::CursorShape> cursors;
    bool overridden = false;
    // Samples the pointer at the moment each box is shown, because the click returns only after
    // the whole run. Once a box has seen an application-wide cursor, overridden stays true.
    rig.messages.onShow([&](const FakeMessageBoxService::Call&) {
        cursors.append(rig.form.cursor().shape());
        overridden = overridden || QApplication::overrideCursor() != nullptr;
    });
    rig.answerDialogs({"b.kr5", "b.kr5", "b.txt"});

    QTest::mouseClick(rig.form.command(CommandButton::EncryptTypedText), Qt::LeftButton);
    // The letters make 8 characters and the break counts as CR LF, so 10 numbers are written.
    QCOMPARE(rig.read("b.kr5").count(','), 10);
    rig.form.Text2()->setText(QStringLiteral("key"));
    QTest::mouseClick(rig.form.command(CommandButton::DecryptFile), Qt::LeftButton);

    QCOMPARE(rig.messageLog(), (QStringList{Prompt::encryptQuestion, Prompt::finishedEncrypting, Prompt::saved,
                                            Prompt::decryptQuestion, Prompt::finishedDecryption, Prompt::saved}));
    QCOMPARE(cursors, (QList<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor,
                                              Qt::ArrowCursor, Qt::ArrowCursor}));
    QVERIFY(!overridden);
    QCOMPARE(rig.read("b.txt"), QByteArray("two\r\nlines\r\n"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestEncryptTyped)
#include "tst_encrypttyped.moc"
