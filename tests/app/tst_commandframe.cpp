/*
 * Drives the main window through its commands and checks what surrounds them: the message texts,
 * the progress bar, the busy pointer, the handling of failures and the refusal of input while a
 * command runs. Most tests share one WindowFixture, whose fake dialogs and message boxes call back
 * into the test, so a callback set with onShow() runs in the middle of a command. From there a
 * test posts input, closes the window or throws, and checks the outcome once click() has returned.
 * The pointer test with real dialogs builds a window of its own and answers the dialogs from a
 * timer.
 */
#include "BusyPointer.h"
#include "CommandButton.h"
#include "CommandRunner.h"
#include "CommonDialog.h"
#include "Failure.h"
#include "FailureTrap.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "Form1.h"
#include "MainWindowContext.h"
#include "MessagePrompt.h"
#include "Prompts.h"
#include "QtDialogService.h"
#include "QtMessageBoxService.h"
#include "WindowFixture.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <new>
#include <system_error>

namespace {

// A click as the window system would deliver it, queued rather than sent.
void postClick(QWidget* widget) {
    // Events carry both widget and screen positions. The screen position is computed now, so the
    // widget should already be where it will be clicked.
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    // postEvent() takes ownership of the event, which is why it is created with new and never
    // deleted here. Nothing happens until an event loop or processEvents() delivers it.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    // The buttons argument is the state after the event: the press still holds the left button,
    // the release holds none.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Queues a key press and release. The text is what an editor would insert, so a key that got
// through would change the control's content.
void postKey(QWidget* widget, Qt::Key key, const QString& text) {
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

} // namespace

// Qt Test calls the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. init() and cleanup() run around every row, not just around every
// function.
class TestCommandFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void promptsHaveTheirExactTexts_data();
    void promptsHaveTheirExactTexts();

    void barCountsInTenths();
    void tenthTicksOnTheBar_data();
    void tenthTicksOnTheBar();
    void lineTicksOnTheBar_data();
    void lineTicksOnTheBar();
    void clearShowsZeroAtOnce();
    void resetLeavesTheBarAlone();

    void busyPointer();
    void busyPointerLeavesTheApplicationCursorAlone();
    void dialogsShowTheArrowOverTheBusyWindow();

    void trap_data();
    void trap();
    void armingSetsCancelError();
    void failureBeforeArmingPropagates();
    void failureAfterAFileWasWrittenLeavesTheFile();

    void clickWorksWhenNoCommandRuns();
    void inputDuringACommandIsDropped();
    void reentrantClickIsIgnored();
    void closeDuringACommandEndsTheProgramAfterIt();
    void dialogsOfTheCommandStillTakeInput();
    void unexpectedErrorLeavesTheWindowUsable();
    void exceptionsOtherThanFailure_data();
    void exceptionsOtherThanFailure();

private:
    // Valid between init() and cleanup(). Every row gets a new window, so no text, pointer or bar
    // value carries over from the one before.
    std::unique_ptr<WindowFixture> m_fixture;
    Form1& form() { return m_fixture->form; }
};

void TestCommandFrame::initTestCase() {
    // Where Courier New is not installed, Qt uses Liberation Mono in its place, which keeps the
    // window's text in one known font. It is done once, before the first window exists.
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

void TestCommandFrame::init() {
    m_fixture = std::make_unique<WindowFixture>();
}

void TestCommandFrame::cleanup() {
    m_fixture.reset();
    // Checked after the window is gone, so a test that leaves an application-wide cursor behind
    // fails itself instead of disturbing a later one.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Every prompt and title of the commands' message boxes, letter for letter: the window tests compare the boxes with
// the catalogue, so the catalogue itself is held to the texts here.
void TestCommandFrame::promptsHaveTheirExactTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The expected text stays a const char* because it serves twice: as the row's name, which
    // newRow() takes in that form, and as the value to compare.
    const std::pair<QString, const char*> texts[] = {
        {Prompts::keywordFirst, "A keyword must be entered first!"},
        {Prompts::keywordBeforeEncryption, "You must enter a keyword before encryption can begin"},
        {Prompts::keywordBeforeTypedEncryption, "You must enter a keyword before you perform encryption."},
        {Prompts::textToEncrypt, "Please enter some text to encrypt!."},
        {Prompts::fileToDecrypt, "Please load a .KR5 file to decrypt first!."},
        {Prompts::notEncryptedFile, "This file is not a KRELVO5 encrypted file or it has been modified!"},
        {Prompts::quoteInKeyword, "You must remove any quotation marks from your keyword string!"},
        {Prompts::quoteInEncryptedText, "You must remove any quotation marks from text you want to decrypt!"},
        {Prompts::textFileShown, "Your text file is shown above (up to 30,000 characters)"},
        {Prompts::beginEncryption, "Click OK to begin encryption (takes a while) or click Cancel"},
        {Prompts::beginDecryption, "Click OK to begin decryption (takes a while) or click Cancel"},
        {Prompts::finishedEncrypting, "Finished encrypting.  Now choose a file name to save the encrypted text in!"},
        {Prompts::finishedDecryption, "Finished decryption!"},
        {Prompts::saved, "The file has been saved!"},
        {Prompts::printingComplete, "Printing complete!"},
        {MessagePrompt::Attention, "Attention"},
        {MessagePrompt::AttentionMark, "Attention!"},
        {MessagePrompt::Alert, "Alert!"}};
    // Naming the row after the expected text makes a failure report show which prompt differs.
    for (const auto& [text, expected] : texts)
        QTest::newRow(expected) << text << QString::fromUtf8(expected);
}

void TestCommandFrame::promptsHaveTheirExactTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// One unit of the bar is a tenth, so 1000 units stand for a full count of 100. The tick tests
// below rely on this scale.
void TestCommandFrame::barCountsInTenths() {
    QCOMPARE(form().ProgressBar1()->minimum(), 0);
    QCOMPARE(form().ProgressBar1()->maximum(), 1000);
    QVERIFY(!form().ProgressBar1()->isTextVisible());
}

void TestCommandFrame::tenthTicksOnTheBar_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("oneByOne");
    QTest::addColumn<int>("barValue");
    QTest::newRow("1") << 1 << true << 1;
    QTest::newRow("10 is 1.0") << 10 << true << 10;
    QTest::newRow("999") << 999 << true << 999;
    QTest::newRow("1000 shows 100") << 1000 << true << 1000;
    // The bar has 1001 positions, 0 to 1000, so tick 1001 lands on 0 and not on 1.
    QTest::newRow("1001 wraps to 0") << 1001 << true << 0;
    QTest::newRow("1002 shows 0.1") << 1002 << true << 1;
    QTest::newRow("1000 in one batch") << 1000 << false << 1000;
    // A batch may pass the end more than once: 2003 = 2 * 1001 + 1, which leaves 1.
    QTest::newRow("2003 in one batch") << 2003 << false << 1;
}

void TestCommandFrame::tenthTicksOnTheBar() {
    QFETCH(int, ticks);
    QFETCH(bool, oneByOne);
    QFETCH(int, barValue);
    ActivityCounter& counter = form().context().activity();
    // Leaves a count behind for reset() to remove. If the 37 survived, the row with one tick would
    // show 38 instead of 1.
    counter.tenthTick(37);
    counter.reset();
    if (oneByOne) {
        for (int i = 0; i < ticks; ++i) {
            counter.tenthTick();
        }
    } else {
        counter.tenthTick(ticks);
    }
    // The bar is compared after flush(), which brings it up to the count whatever had been shown
    // during the ticks.
    counter.flush();
    QCOMPARE(form().ProgressBar1()->value(), barValue);
}

void TestCommandFrame::lineTicksOnTheBar_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("barValue");
    QTest::newRow("1") << 1 << 10;
    QTest::newRow("100") << 100 << 1000;
    QTest::newRow("101 wraps to 0") << 101 << 0;
    QTest::newRow("102 shows 1") << 102 << 10;
}

void TestCommandFrame::lineTicksOnTheBar() {
    QFETCH(int, ticks);
    QFETCH(int, barValue);
    ActivityCounter& counter = form().context().activity();
    counter.reset();
    for (int i = 0; i < ticks; ++i) {
        counter.lineTick();
    }
    counter.flush();
    QCOMPARE(form().ProgressBar1()->value(), barValue);
}

// clear() changes what is shown but not the count, and needs no flush() to do it. After 50 lines
// the bar goes from 500 to 0, and one more line brings it to 510, not 10.
void TestCommandFrame::clearShowsZeroAtOnce() {
    ActivityCounter& counter = form().context().activity();
    counter.reset();
    counter.lineTick(50);
    counter.flush();
    QCOMPARE(form().ProgressBar1()->value(), 500);
    counter.clear();
    QCOMPARE(form().ProgressBar1()->value(), 0);
    // The count goes on from where it was.
    counter.lineTick();
    counter.flush();
    QCOMPARE(form().ProgressBar1()->value(), 510);
}

// The counterpart of clear(): reset() drops the count but leaves the bar as it was, so the 70 from
// seven lines remains on show.
void TestCommandFrame::resetLeavesTheBarAlone() {
    ActivityCounter& counter = form().context().activity();
    counter.lineTick(7);
    counter.flush();
    counter.reset();
    QCOMPARE(form().ProgressBar1()->value(), 70);
}

void TestCommandFrame::busyPointer() {
    MainWindowContext& context = form().context();
    QCOMPARE(context.mousePointer(), BusyPointer::Default);
    context.setMousePointer(BusyPointer::Hourglass);
    QCOMPARE(context.mousePointer(), BusyPointer::Hourglass);
    // Over the window and over the controls that have a pointer of their own.
    QCOMPARE(form().cursor().shape(), Qt::WaitCursor);
    // A text edit shows the pointer of its viewport, not of its outer frame, so the viewport is
    // what has to change.
    QCOMPARE(form().Text1()->viewport()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(form().Text2()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(form().command(CommandButton::EncryptTypedText)->cursor().shape(), Qt::WaitCursor);
    // The hourglass is set on the widgets themselves. An application-wide override would also
    // cover the dialogs a command opens.
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // The pointer is a state and not a nesting count: two calls for the hourglass are undone by a
    // single Default.
    context.setMousePointer(BusyPointer::Hourglass);
    context.setMousePointer(BusyPointer::Default);
    QCOMPARE(context.mousePointer(), BusyPointer::Default);
    QCOMPARE(form().cursor().shape(), Qt::ArrowCursor);
    // The text controls must get their own I-beam back, not the window's arrow.
    QCOMPARE(form().Text1()->viewport()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(form().Text2()->cursor().shape(), Qt::IBeamCursor);
    // Setting Default when it is already in force must change nothing.
    context.setMousePointer(BusyPointer::Default);
    QCOMPARE(form().cursor().shape(), Qt::ArrowCursor);
}

void TestCommandFrame::busyPointerLeavesTheApplicationCursorAlone() {
    // An override set by someone else must survive both changes. If the window pushed or popped
    // overrides itself, the cross would be replaced or lost here.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    form().context().setMousePointer(BusyPointer::Hourglass);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    form().context().setMousePointer(BusyPointer::Default);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Needed because the override belongs to the application and outlives the window; cleanup()
    // would otherwise find it.
    QApplication::restoreOverrideCursor();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// What the user sees during a command with the real message box and file dialog: the hourglass over the main
// window, the ordinary arrow over the box and the dialog; afterwards nothing is left overridden.
void TestCommandFrame::dialogsShowTheArrowOverTheBusyWindow() {
    QtMessageBoxService realMessages;
    // Asks for Qt's own file dialog, which the timer below can find as a QFileDialog and answer
    // from code.
    QtDialogService realDialogs(QtDialogService::FileDialogs::QtWidgets);
    CommonDialog commonDialog(realDialogs);
    Form1 window(realMessages, commonDialog, m_fixture->printer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.context().setText("secret");
    window.context().setKeyword("key");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.kr5"));

    QStringList seen; // "<kind> <its pointer> <main window's pointer> <overridden>", each different one once
    // click() does not return until the command is over, so the dialogs are answered from a timer
    // that fires inside their own event loops.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        // Null between two dialogs, when the command is working and there is nothing to answer.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        const QString kind = qobject_cast<QMessageBox*>(modal)   ? QStringLiteral("box")
                             : qobject_cast<QFileDialog*>(modal) ? QStringLiteral("dialog")
                                                                 : QStringLiteral("other");
        // With Qt's values for the arrow (0) and the wait cursor (3), a message box over the busy
        // window gives "box 0 3 0"; the last digit is 1 if an override is set.
        const QString entry = QStringLiteral("%1 %2 %3 %4")
                                  .arg(kind)
                                  .arg(modal->cursor().shape())
                                  .arg(window.cursor().shape())
                                  .arg(QApplication::overrideCursor() != nullptr);
        // Several boxes with the same pointers leave one entry, so the list does not depend on how
        // many boxes the command shows or how often the timer fires.
        if (!seen.contains(entry))
            seen.append(entry);
        if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
            // accept() checks the name against the folder's listing, which a busy machine may not have ready
            // yet; what is under test here is the pointer, not that check. selectFile leaves the name box alone
            // while it has the focus, which it takes once the dialog is active: the focus goes first.
            if (QWidget* focused = fileDialog->focusWidget())
                focused->clearFocus();
            fileDialog->selectFile(path);
            // QFileDialog makes done() protected, so the call goes through the QDialog base, where
            // it is public. The return that follows keeps the file dialog away from the accept()
            // below.
            static_cast<QDialog*>(fileDialog)->done(QDialog::Accepted);
            return;
        }
        static_cast<QDialog*>(modal)->accept();
    });
    answer.start(20);
    // Keeps a dialog that cannot be answered from hanging the test: after 20 seconds it is noted
    // by class name and rejected, so that click() can return.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen.append(QStringLiteral("still open: ") + (modal ? modal->metaObject()->className() : "nothing modal"));
        if (modal)
            static_cast<QDialog*>(modal)->reject();
    });
    safety.start(20000);

    window.command(CommandButton::EncryptTypedText)->click();
    answer.stop();

    // A single-shot timer is inactive once it has fired, so an active one means the command ended
    // in time. Otherwise the list tells what was still open.
    QVERIFY2(safety.isActive(), qPrintable(seen.join(QLatin1Char(';'))));
    const QString arrowOverWait = QStringLiteral(" %1 %2 0").arg(Qt::ArrowCursor).arg(Qt::WaitCursor);
    QCOMPARE(seen, (QStringList{"box" + arrowOverWait, "dialog" + arrowOverWait}));
    QVERIFY(QFile::exists(path));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window.Text1()->viewport()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// No row fails in step 1, which comes before arm(): a failure there leaves run() as an exception
// and has its own test below.
void TestCommandFrame::trap_data() {
    QTest::addColumn<int>("failAtStep"); // 0: no failure
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::newRow("no failure") << 0 << true << QStringList{"step 1", "arm", "step 2", "step 3"};
    QTest::newRow("failure in step 2") << 2 << false << QStringList{"step 1", "arm", "step 2", "clean-up"};
    QTest::newRow("failure in step 3") << 3 << false << QStringList{"step 1", "arm", "step 2", "step 3", "clean-up"};
}

void TestCommandFrame::trap() {
    QFETCH(int, failAtStep);
    QFETCH(bool, expectedResult);
    QFETCH(QStringList, expectedLog);
    QStringList log;
    FailureTrap trap(m_fixture->commonDialog);
    // Logs before it throws, so the failing step itself appears in the log and the steps after it
    // do not.
    const auto step = [&](int number) {
        log << QStringLiteral("step %1").arg(number);
        if (number == failAtStep) {
            throw Failure("step failed");
        }
    };
    // run() returns true when the body reaches its end. After arm(), a Failure is caught, the
    // second callable runs as the clean-up, and the result is false.
    const bool result = trap.run(
        [&] {
            step(1);
            trap.arm();
            log << "arm";
            step(2);
            step(3);
        },
        [&] { log << "clean-up"; });
    QCOMPARE(result, expectedResult);
    QCOMPARE(log, expectedLog);
}

void TestCommandFrame::armingSetsCancelError() {
    CommonDialog& dialog = m_fixture->commonDialog;
    // Starting from false shows that arm() sets the flag and that creating the trap does not.
    dialog.CancelError = false;
    FailureTrap trap(dialog);
    QCOMPARE(dialog.CancelError, false);
    trap.arm();
    QCOMPARE(dialog.CancelError, true);
    trap.arm();
    QCOMPARE(dialog.CancelError, true);
    // Still armed: a Failure runs the clean-up instead of propagating.
    bool cleanedUp = false;
    QVERIFY(!trap.run([] { throw Failure("after arming twice"); }, [&] { cleanedUp = true; }));
    QVERIFY(cleanedUp);
}

void TestCommandFrame::failureBeforeArmingPropagates() {
    FailureTrap trap(m_fixture->commonDialog);
    bool cleanedUp = false;
    // The exception reaches the caller unchanged and the clean-up is skipped, so whatever a
    // command does before arm() must not need undoing.
    QVERIFY_THROWS_EXCEPTION(Failure, trap.run([] { throw Failure("too early"); }, [&] { cleanedUp = true; }));
    QVERIFY(!cleanedUp);
}

void TestCommandFrame::failureAfterAFileWasWrittenLeavesTheFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("written.txt"));
    CommonDialog& dialog = m_fixture->commonDialog;
    // The queued cancel makes ShowSave() fail, since arm() has set CancelError by then. That
    // failure ends the body before afterDialog is set.
    m_fixture->dialogs.queueCancel();
    FailureTrap trap(dialog);
    bool cleanedUp = false;
    bool afterDialog = false;
    const bool result = trap.run(
        [&] {
            trap.arm();
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
            file.close();
            dialog.ShowSave();
            afterDialog = true;
        },
        [&] { cleanedUp = true; });
    QVERIFY(!result);
    QVERIFY(cleanedUp);
    QVERIFY(!afterDialog);
    // The clean-up does not undo work on disk: a file finished before the failure keeps its
    // content.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    // A cancelled dialog is a silent end; no message box may report it.
    QVERIFY(m_fixture->messages.calls().isEmpty());
}

void TestCommandFrame::clickWorksWhenNoCommandRuns() {
    // The synthetic input the following tests use does reach the window when no command runs.
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().context().setText("abc");
    form().context().setKeyword("key");
    // If this click did not arrive, the tests that expect input to be dropped would pass without
    // proving anything.
    postClick(form().command(CommandButton::Clear));
    QCoreApplication::processEvents();
    QCOMPARE(form().context().text(), Text());
    QCOMPARE(form().context().keyword(), Text());
}

void TestCommandFrame::inputDuringACommandIsDropped() {
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().context().setText("abc");
    form().context().setKeyword("key");
    bool wasRunning = false;
    m_fixture->dialogs.queueCancel();
    // Runs while the command is waiting for its save dialog, which wasRunning confirms.
    m_fixture->dialogs.onShow([&](const DialogRequest&) {
        wasRunning = form().commandRunner().isRunning();
        postClick(form().command(CommandButton::Clear));
        postKey(form().Text1(), Qt::Key_X, QStringLiteral("x"));
        postKey(form().Text2(), Qt::Key_Y, QStringLiteral("y"));
        // A long loop lets the window repaint: the queued input must not get through there either.
        form().context().activity().tenthTick(5);
        form().context().activity().flush();
        QCOMPARE(form().context().text(), Text("abc"));
    });
    form().command(CommandButton::SaveText)->click();
    // Delivers whatever is still queued after the command. The text stays "abc", so the input was
    // discarded and not merely postponed.
    QCoreApplication::processEvents();
    QVERIFY(wasRunning);
    QVERIFY(!form().commandRunner().isRunning());
    QCOMPARE(m_fixture->dialogs.requests().size(), 1);
    QCOMPARE(form().context().text(), Text("abc"));
    QCOMPARE(form().context().keyword(), Text("key"));

    // Once the command has ended the window takes input again.
    postClick(form().command(CommandButton::Clear));
    QCoreApplication::processEvents();
    QCOMPARE(form().context().text(), Text());
}

void TestCommandFrame::reentrantClickIsIgnored() {
    form().context().setText("abc");
    m_fixture->dialogs.queueCancel();
    // Starts as true, so the test also fails if the callback is never reached.
    bool nestedRan = true;
    m_fixture->dialogs.onShow([&](const DialogRequest&) {
        // click() calls the button's handler directly and passes no event queue, so dropping
        // events cannot stop it. The runner itself has to refuse a second command, and run()
        // reports that by returning false.
        form().command(CommandButton::Clear)->click();
        nestedRan = form().commandRunner().run([] {});
    });
    form().command(CommandButton::SaveText)->click();
    QVERIFY(!nestedRan);
    QCOMPARE(form().context().text(), Text("abc"));
    QVERIFY(form().commandRunner().run([] {}));
}

// The window stays while the command runs (its clean-up needs it), then closes and the program ends.
void TestCommandFrame::closeDuringACommandEndsTheProgramAfterIt() {
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    m_fixture->dialogs.queueCancel();
    bool closed = true;
    bool visibleWhileRunning = false;
    m_fixture->dialogs.onShow([&](const DialogRequest&) {
        // close() is refused for now and returns false, but the request is remembered: the window
        // is hidden by the time the outer click() returns.
        closed = form().close();
        visibleWhileRunning = form().isVisible();
    });
    form().command(CommandButton::SaveText)->click();
    QVERIFY(!closed);
    QVERIFY(visibleWhileRunning);
    QVERIFY(!form().isVisible());
    QVERIFY(!form().commandRunner().isRunning());
}

void TestCommandFrame::dialogsOfTheCommandStillTakeInput() {
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    // Neither Accepted (1) nor Rejected (0), so a dialog that was never run can be told from one
    // that was refused.
    int answer = -1;
    m_fixture->dialogs.queueCancel();
    m_fixture->dialogs.onShow([&](const DialogRequest&) {
        // What a real dialog does: a window of its own, modal, answered by a click on its button.
        QDialog dialog(&form());
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setGeometry(10, 10, 80, 30);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // The timer fires once exec() has shown the dialog and entered its loop, so the button has
        // its final screen position when the click is built.
        QTimer::singleShot(0, ok, [ok] { postClick(ok); });
        // If the click is dropped, the dialog closes after five seconds with Rejected and the
        // comparison fails instead of hanging.
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        answer = dialog.exec();
    });
    form().command(CommandButton::SaveText)->click();
    QCOMPARE(answer, int(QDialog::Accepted));
}

void TestCommandFrame::unexpectedErrorLeavesTheWindowUsable() {
    // Besides hiding the expected log line, this makes the test fail if the line never comes.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("too early")));
    // No trap surrounds this body, so the Failure reaches the runner. run() still returns true:
    // the result says that the command was started, not that it succeeded.
    QVERIFY(form().commandRunner().run([this] {
        form().context().setMousePointer(BusyPointer::Hourglass);
        throw Failure("too early");
    }));
    QCOMPARE(form().context().mousePointer(), BusyPointer::Default);
    // The whole log is compared, so exactly one box may appear.
    QCOMPARE(m_fixture->messageLog(),
             QStringList{"Attention|OK|" + CommandRunner::couldNotFinishPrompt(QStringLiteral("too early"))});
    QVERIFY(!form().commandRunner().isRunning());
    QVERIFY(form().commandRunner().run([] {}));
}

void TestCommandFrame::exceptionsOtherThanFailure_data() {
    QTest::addColumn<CommandButton>("button");
    QTest::addColumn<QString>("throwAt");  // "save dialog", or the start of a message box's prompt
    QTest::addColumn<bool>("outOfMemory"); // else a std::system_error
    QTest::addColumn<MousePointer>("pointerThen");

    const MousePointer hourglass = BusyPointer::Hourglass;
    const MousePointer normal = BusyPointer::Default;
    QTest::newRow("encrypt typed text, out of memory at the save dialog")
        << CommandButton::EncryptTypedText << "save dialog" << true << hourglass;
    QTest::newRow("encrypt typed text, a system error at the save dialog")
        << CommandButton::EncryptTypedText << "save dialog" << false << hourglass;
    // "Click OK" is the start of both questions, the one before encryption and the one before
    // decryption, so the same value serves both commands.
    QTest::newRow("encrypt a text file, out of memory at the question")
        << CommandButton::EncryptTextFile << "Click OK" << true << hourglass;
    QTest::newRow("decrypt, out of memory at the question")
        << CommandButton::DecryptFile << "Click OK" << true << hourglass;
    // Decryption has already put the normal pointer back when its save dialog opens, whereas
    // encryption still shows the hourglass there.
    QTest::newRow("decrypt, a system error at the save dialog")
        << CommandButton::DecryptFile << "save dialog" << false << normal;
    QTest::newRow("save, out of memory at the save dialog")
        << CommandButton::SaveText << "save dialog" << true << normal;
}

// Running out of memory, or a system error such as a thread that cannot start, is no Failure: it still runs the
// command's clean-up, restores the pointer and the bar, and tells the user once.
void TestCommandFrame::exceptionsOtherThanFailure() {
    QFETCH(CommandButton, button);
    QFETCH(QString, throwAt);
    QFETCH(bool, outOfMemory);
    QFETCH(MousePointer, pointerThen);

    WindowFixture& rig = *m_fixture;
    rig.write("in.txt", "Hi\r\n");
    // Each code is the character plus the keyword's letter plus 300. With k (107), H (72) gives
    // 479, i (105) gives 512, and the line end (13 and 10) gives 420 and 417.
    rig.write("in.kr5", encryptedFile("479,512,420,417,"));
    rig.context.setText("Hi");
    rig.form.Text2()->setText(QStringLiteral("k"));
    rig.presetBar();
    rig.answerDialogs({button == CommandButton::DecryptFile ? "in.kr5" : "in.txt", "out"});
    // A list and not a single value, so the comparison below also proves that the exception was
    // thrown exactly once.
    QList<MousePointer> pointerAtThrow;
    const auto fail = [&] {
        pointerAtThrow.append(rig.context.mousePointer());
        if (outOfMemory)
            throw std::bad_alloc();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    // The kind is checked so that the dialog that opens the source file goes through and only the
    // save dialog throws.
    rig.dialogs.onShow([&](const DialogRequest& request) {
        if (throwAt == QLatin1String("save dialog") && request.kind == DialogRequest::Save)
            fail();
    });
    // No prompt begins with "save dialog", so in those rows this callback lets every box pass.
    rig.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        if (call.prompt.startsWith(throwAt))
            fail();
    });
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Krelvo: a command")));

    rig.click(button);

    QCOMPARE(pointerAtThrow, QList<MousePointer>{pointerThen});
    const QString expected =
        outOfMemory ? CommandRunner::outOfMemoryPrompt()
                    : CommandRunner::couldNotFinishPrompt(QString::fromLocal8Bit(
                          std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what()));
    // Questions answered before the exception may come earlier in the log, so the report is looked
    // for at the end and then counted.
    QCOMPARE(rig.messageLog().last(), "Attention|OK|" + expected);
    QCOMPARE(rig.messageLog().count("Attention|OK|" + expected), 1);
    QVERIFY(!rig.exists("out"));
    QCOMPARE(rig.context.mousePointer(), BusyPointer::Default);
    QCOMPARE(rig.form.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(rig.bar(), 0);
    QVERIFY(!rig.form.commandRunner().isRunning());
    // The runner must have left its running state even though the command ended by an exception;
    // otherwise it would refuse this one.
    QVERIFY(rig.form.commandRunner().run([] {}));
}

// Supplies main() with a QApplication. The moc file is included because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestCommandFrame)
#include "tst_commandframe.moc"
