/*
 * These tests pin down how a file handed to the main window, at start or by a drop, waits for the
 * command that fits it. The file goes in through openWithFile or a simulated drag, and then the
 * window's waiting file, the button descriptions and the logged dialogs show what became of it.
 * The file is used up when its command's open dialog appears, so a test that clicks that button
 * twice sees the name only the first time. The commands ask for a keyword first, so a test that
 * wants a dialog must fill Text2 before it clicks.
 */
#include "CommandButton.h"
#include "FileDropFilter.h"
#include "WaitingFile.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

namespace {
// "Hi" and a line end with the keyword k.
const QByteArray hiWithK = encryptedFile("479,512,420,417,");
// Holds no signature, so only a .kr5 name can make commandFor choose decryption for it.
const QByteArray plainText = "Dear diary,\r\n";
} // namespace

class TestWaitingFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandFor_data();
    void commandFor();
    void startedWithFile_data();
    void startedWithFile();
    void otherOpenDialogsStartEmpty();
    void fileWaitsUntilItsDialogIsShown();
    void decryptsTheWaitingFileAsAlways();
    void droppedFile_data();
    void droppedFile();
    void otherDropsAreNotTaken_data();
    void otherDropsAreNotTaken();
    void noDropWhileACommandRuns();

private:
    // Exists only between init() and cleanup(); fx() dereferences it unchecked, so nothing outside
    // a running test may call the helpers below.
    std::unique_ptr<WindowFixture> m_fixture;
    WindowFixture& fx() { return *m_fixture; }
    // The accessible description is where the window announces a waiting file; comparing it with
    // ownDescription() tells whether the button still announces one.
    QString description(CommandButton command) { return fx().form.command(command)->accessibleDescription(); }
    // A button's own description: its tool tip.
    QString ownDescription(CommandButton command) { return fx().form.command(command)->toolTip(); }
    // The button's own text stays in front and the file's part follows after two spaces; the tool
    // tip itself must not change, or this expectation would shift with it.
    QString waitingDescription(CommandButton command, const QString& name) {
        return ownDescription(command) + "  " + WaitingFile::descriptionFor(fx().path(name));
    }
    // Sends a drag over `target` and, when it was accepted, the drop; returns whether the drop was taken.
    bool drop(QWidget* target, const QMimeData& data);
};

// Qt Test calls this before each data row as well as each plain test, so no waiting file, log
// entry or text carries over from one row to the next.
void TestWaitingFile::init() {
    m_fixture = std::make_unique<WindowFixture>();
}

void TestWaitingFile::cleanup() {
    m_fixture.reset();
}

// Sends both events synchronously to the target, so the window's handlers have run when this
// returns. Qt creates drag and drop events unaccepted, which means that a true result needs a
// handler that accepted both.
bool TestWaitingFile::drop(QWidget* target, const QMimeData& data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused drag never gets a drop, as in a real drag; sending one anyway would test a case
    // that the desktop does not produce.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropEvent);
    return dropEvent.isAccepted();
}

// The rows fix the order of the decision: a .kr5 extension in any letter case wins whatever the
// content is, then a complete signature at the start of the content means decryption, and
// everything else is taken for text to encrypt.
void TestWaitingFile::commandFor_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "<none>": no such file
    QTest::addColumn<CommandButton>("command");

    QTest::newRow("encrypted file") << "secret.kr5" << hiWithK << CommandButton::DecryptFile;
    QTest::newRow("upper-case extension, any content") << "SECRET.KR5" << plainText << CommandButton::DecryptFile;
    QTest::newRow("encrypted file renamed .txt") << "secret.txt" << hiWithK << CommandButton::DecryptFile;
    QTest::newRow("encrypted file without extension") << "secret" << hiWithK << CommandButton::DecryptFile;
    QTest::newRow("text file") << "diary.txt" << plainText << CommandButton::EncryptTextFile;
    // The comparison with the signature is case-sensitive, unlike the one with the extension.
    QTest::newRow("signature in other letter case")
        << "odd.txt" << QByteArray("\" WWW.KRELVO.EXAMPLE\"\r\n\"\"") << CommandButton::EncryptTextFile;
    // The opening quote and the full signature are there, but without the closing quote the file
    // still counts as text.
    QTest::newRow("signature without its closing quote")
        << "cut.txt" << ('"' + QByteArray(SignatureLine)) << CommandButton::EncryptTextFile;
    // A space and a tab before the quote and a bare LF after it do not hide the signature.
    QTest::newRow("signature after blanks, LF line end")
        << "spaced.txt" << (" \t\"" + QByteArray(SignatureLine) + "\"\n\"479,\"\n") << CommandButton::DecryptFile;
    QTest::newRow("empty file") << "empty" << QByteArray() << CommandButton::EncryptTextFile;
    // A path that cannot be read still gets an answer, the same one as for an empty file.
    QTest::newRow("no such file") << "missing.txt" << QByteArray("<none>") << CommandButton::EncryptTextFile;
}

void TestWaitingFile::commandFor() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(CommandButton, command);
    // The marker keeps the missing file apart from the empty one, which is written with zero
    // bytes.
    if (content != "<none>")
        fx().write(name, content);
    QCOMPARE(WaitingFile::commandFor(fx().path(name)), command);
}

void TestWaitingFile::startedWithFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<CommandButton>("command");
    QTest::addColumn<QString>("filter");

    QTest::newRow("encrypted file") << "in.kr5" << hiWithK << CommandButton::DecryptFile << Filters::anyEncrypted;
    QTest::newRow("text file") << "in.txt" << plainText << CommandButton::EncryptTextFile << Filters::text;
}

// Follows one file through its whole wait: announced on its own button only, offered in the first
// open dialog, and forgotten after that even though the dialog was cancelled.
void TestWaitingFile::startedWithFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(CommandButton, command);
    QFETCH(QString, filter);
    fx().write(name, content);
    // Taken before the file arrives, to show later that opening with a file puts neither its name
    // nor its content into the boxes.
    const QString texts = fx().form.Text1()->toPlainText() + fx().form.Text2()->text();
    fx().form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fx().form));

    fx().form.openWithFile(fx().path(name));

    QCOMPARE(fx().form.waitingFile().path(), fx().path(name));
    QCOMPARE(description(command), waitingDescription(command, name));
    QVERIFY(description(command).contains(QDir::toNativeSeparators(fx().path(name))));
    const CommandButton otherOpenButton =
        command == CommandButton::DecryptFile ? CommandButton::EncryptTextFile : CommandButton::DecryptFile;
    QCOMPARE(description(otherOpenButton), ownDescription(otherOpenButton));
    QCOMPARE(fx().form.focusWidget(), fx().form.Text2());
    QCOMPARE(fx().form.Text1()->toPlainText() + fx().form.Text2()->text(), texts);
    QCOMPARE(fx().form.command(command)->toolTip(),
             command == CommandButton::DecryptFile
                 ? QString("Select a file previously created by Krelvo5 to decrypt.  ")
                 : QString("Select a text file to encrypt"));

    fx().form.Text2()->setText("k");
    fx().click(command); // the open dialog answers Cancel
    QCOMPARE(fx().dialogLog(),
             QStringList{"open|" + fx().path(name) + "|1|" + CommonDialog::nameFiltersOf(filter).join(';')});
    QCOMPARE(fx().messageLog(), QStringList());
    QCOMPARE(fx().form.waitingFile().command(), CommandButton::None);
    QCOMPARE(description(command), ownDescription(command));
    QCOMPARE(fx().commonDialog.FileName, QString()); // the command's own property is untouched

    // The second click on the same button must open the dialog as if no file had ever waited.
    fx().click(command);
    QCOMPARE(fx().dialogLog().last(), WindowFixture::expectedDialog("open", filter));
}

// A waiting file belongs to one command: the dialogs of other commands neither show its name nor
// use it up.
void TestWaitingFile::otherOpenDialogsStartEmpty() {
    fx().write("in.kr5", hiWithK);
    fx().form.openWithFile(fx().path("in.kr5"));
    fx().form.Text2()->setText("k");

    fx().click(CommandButton::EncryptTextFile); // encrypt a text file: its own dialog, with an empty name
    fx().click(CommandButton::SaveText);        // save the text: cancelled in its save dialog
    QCOMPARE(fx().dialogLog(), (QStringList{WindowFixture::expectedDialog("open", Filters::text),
                                            WindowFixture::expectedDialog("save", Filters::text)}));
    QCOMPARE(fx().form.waitingFile().command(), CommandButton::DecryptFile);
    // All commands share this dialog object, so a name left in it would turn up in whichever open
    // dialog came next.
    QCOMPARE(fx().commonDialog.nextOpenSelection(), QString());

    fx().click(CommandButton::DecryptFile);
    QCOMPARE(fx().dialogLog().last().section('|', 0, 1), "open|" + fx().path("in.kr5"));
}

// A click that is refused before its dialog opens must not cost the user the waiting file.
void TestWaitingFile::fileWaitsUntilItsDialogIsShown() {
    fx().write("in.kr5", hiWithK);
    fx().form.openWithFile(fx().path("in.kr5"));

    fx().click(CommandButton::DecryptFile); // no keyword: refused before any dialog
    QCOMPARE(fx().messageLog(), QStringList{"Attention|OK|A keyword must be entered first!"});
    QCOMPARE(fx().dialogLog(), QStringList());
    QCOMPARE(fx().form.waitingFile().command(), CommandButton::DecryptFile);
    QCOMPARE(fx().commonDialog.nextOpenSelection(), QString()); // not left for another command's dialog

    fx().form.Text2()->setText("k");
    fx().click(CommandButton::DecryptFile);
    QCOMPARE(fx().dialogLog().size(), 1);
    QCOMPARE(fx().dialogLog().first().section('|', 0, 1), "open|" + fx().path("in.kr5"));
}

void TestWaitingFile::decryptsTheWaitingFileAsAlways() {
    fx().prepareFileRun("in.kr5", hiWithK, "k", {"ok"}, {"in.kr5", "out.txt"});
    fx().form.openWithFile(fx().path("in.kr5"));

    fx().click(CommandButton::DecryptFile);

    QCOMPARE(fx().messageLog(), (QStringList{Prompt::decryptQuestion, Prompt::finishedDecryption, Prompt::saved}));
    // The four codes decode to "Hi" and CR LF: 479 is 72 (H) + 107 (k) + 300, and 417 is 10 (LF) +
    // 107 + 300. Saving adds one more CR LF, hence two line ends here.
    QCOMPARE(fx().read("out.txt"), QByteArray("Hi\r\n\r\n"));
    QCOMPARE(fx().form.Text1()->toPlainText(), QString("Hi\n"));
    QCOMPARE(fx().form.Text2()->text(), QString("k"));
    // The waiting name was for the open dialog alone; the save dialog that follows starts as
    // usual.
    QCOMPARE(fx().dialogLog().last(), WindowFixture::expectedDialog("save", Filters::text));
}

void TestWaitingFile::droppedFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<CommandButton>("command");

    for (const char* target : {"Form1", "Text1", "Text2"}) {
        QTest::addRow("encrypted file on %s", target) << target << "in.kr5" << hiWithK << CommandButton::DecryptFile;
        QTest::addRow("text file on %s", target)
            << target << "notes.txt" << plainText << CommandButton::EncryptTextFile;
    }
}

// A drop replaces the file that already waits, whether the new one goes to the same command
// (notes.txt) or to the other (in.kr5).
void TestWaitingFile::droppedFile() {
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(CommandButton, command);
    fx().write(name, content);
    fx().write("earlier.txt", plainText);
    fx().form.openWithFile(fx().path("earlier.txt"));
    fx().form.Text1()->setPlainText("old");
    fx().form.Text2()->setText("k");
    // Labels and buttons take no drop: the window under them does.
    QWidget* widget = target == "Text1"   ? fx().form.Text1()->viewport()
                      : target == "Text2" ? static_cast<QWidget*>(fx().form.Text2())
                                          : static_cast<QWidget*>(&fx().form);
    // With both formats on offer, a text box could insert the name as text; the check for "old"
    // below shows that the file is taken instead.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fx().path(name))});
    data.setText(fx().path(name)); // file managers offer the name as text too

    QVERIFY(drop(widget, data));

    QCOMPARE(fx().form.waitingFile().path(), fx().path(name));
    QCOMPARE(fx().form.waitingFile().command(), command);
    QCOMPARE(description(command), waitingDescription(command, name));
    if (command == CommandButton::DecryptFile) // the earlier file no longer waits
        QCOMPARE(description(CommandButton::EncryptTextFile), ownDescription(CommandButton::EncryptTextFile));
    QCOMPARE(fx().form.Text1()->toPlainText(), QString("old"));
    QCOMPARE(fx().form.Text2()->text(), QString("k"));

    fx().click(command);
    QCOMPARE(fx().dialogLog().first().section('|', 0, 1), "open|" + fx().path(name));
}

void TestWaitingFile::otherDropsAreNotTaken_data() {
    QTest::addColumn<QStringList>("files"); // names in the temporary folder
    QTest::addColumn<QString>("url");       // another URL, or empty
    QTest::addColumn<QString>("text");

    QTest::newRow("text") << QStringList() << QString() << "some words";
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << QString() << QString();
    QTest::newRow("a web address") << QStringList() << "https://www.krelvo.example/a.kr5" << QString();
}

void TestWaitingFile::otherDropsAreNotTaken() {
    QFETCH(QStringList, files);
    QFETCH(QString, url);
    QFETCH(QString, text);
    QList<QUrl> urls;
    for (const QString& name : files) {
        fx().write(name, plainText);
        urls.append(QUrl::fromLocalFile(fx().path(name)));
    }
    if (!url.isEmpty())
        urls.append(QUrl(url));
    QMimeData data;
    // A format is set only when the row has something for it, so the text row offers no URL list
    // at all, not even an empty one.
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);

    QVERIFY(!drop(&fx().form, data));
    QCOMPARE(fx().form.waitingFile().command(), CommandButton::None);
    // The filter's own answer for such data is an empty name, which agrees with the refused drop.
    QCOMPARE(FileDropFilter::droppedFile(&data), QString());
}

void TestWaitingFile::noDropWhileACommandRuns() {
    fx().write("in.kr5", hiWithK);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fx().path("in.kr5"))});
    // Both start with values that fail the checks below, so the test cannot pass if the message
    // box never appears and the callback never runs.
    bool taken = true;
    QString text1 = "<not asked>";
    // Runs inside the click, while the command is waiting for its message box to be answered.
    fx().messages.onShow([&](const FakeMessageBoxService::Call&) {
        taken = drop(fx().form.Text1()->viewport(), data);
        text1 = fx().form.Text1()->toPlainText();
    });
    fx().form.Text1()->setPlainText("old");

    // No keyword: the message box is open while the file arrives (user input is held back).
    fx().click(CommandButton::EncryptTextFile);

    QVERIFY(!taken);
    QCOMPARE(text1, QString("old")); // and its name is not pasted into the text box either
    QCOMPARE(fx().form.waitingFile().command(), CommandButton::None);
    // The same drop succeeds once the command has ended, which proves that the running command was
    // the reason for the refusal and not the data or the target.
    QVERIFY(drop(fx().form.Text1()->viewport(), data));
    QCOMPARE(fx().form.waitingFile().command(), CommandButton::DecryptFile);
}

QTEST_MAIN(TestWaitingFile)
#include "tst_waitingfile.moc"
