/*
 * Opens the instructions window from the main window's button and checks its layout, its refusal
 * to close, the way the two windows swap and the wording it shows. Before each test function, and
 * each data row, init builds a fresh WindowFixture, and cleanup destroys it again. The window
 * tests reach the instructions through openInstructions, mostly as their first step. The tests of
 * the wording alone read InstructionsText::text() and open no second window.
 */
#include "CommandButton.h"
#include "CommonDialog.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "Form1.h"
#include "Form2.h"
#include "InstructionsText.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

namespace {

// Line breaks must be replaced before toLatin1, because the paragraph separator U+2029 that
// toRawText yields has no Latin-1 form. Two paragraphs "a" and "b" come out as "a\r\nb", ready for
// a byte by byte comparison with InstructionsText::text().
Text boxText(const QPlainTextEdit* box) {
    // The text as the box holds it, line breaks as CR LF.
    QString raw = box->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return raw.toLatin1();
}

} // namespace

class TestForm2 : public QObject {
    Q_OBJECT
private slots:
    // Qt Test recognises these three by name: the first runs once before everything, the other two
    // around each test function.
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void noTitleBarButtons();
    void refusesToClose();
    void windowsSwap();
    // A slot ending in _data is not a test itself; it supplies the rows for the slot of the same
    // name without the suffix.
    void keysPressTheReturnButton_data();
    void keysPressTheReturnButton();
    void textIsBuiltOnceOnFirstShow();
    void textIsReadOnlyButSelectable();
    void textPieces_data();
    void textPieces();
    void textStartAndEnd();

private:
    Form2& openInstructions();
    // Set only between init and cleanup, so form() must not be called from initTestCase, where
    // this is still null.
    std::unique_ptr<WindowFixture> m_fixture;
    Form1& form() { return m_fixture->form; }
};

void TestForm2::initTestCase() {
    // Registered before init makes the first window, so that a request for Courier New falls back
    // to Liberation Mono where the family is not installed.
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

void TestForm2::init() {
    m_fixture = std::make_unique<WindowFixture>();
    form().show();
    // A failure here makes Qt Test skip the test function, so no test runs against a window that
    // never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
}

void TestForm2::cleanup() {
    // windowsSwap expects to find no Form2 at its start, so nothing of an earlier test's windows
    // may outlive this.
    m_fixture.reset();
}

// click() runs the connected slots before it returns, so callers can check visibility at once
// without waiting. The reference is good until cleanup destroys the fixture.
Form2& TestForm2::openInstructions() {
    form().command(CommandButton::ShowInstructions)->click();
    return form().form2();
}

void TestForm2::layout() {
    Form2& form2 = openInstructions();
    QCOMPARE(form2.windowTitle(), QStringLiteral("Krelvo5"));
    QCOMPARE(form2.size(), QSize(581, 391));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(form2.minimumSize(), form2.maximumSize());
    QVERIFY(!form2.windowIcon().isNull());
    // QIcon has no equality operator, so both icons are rendered and their pixels compared. The
    // null check above keeps two missing icons from passing as equal.
    QCOMPARE(form2.windowIcon().pixmap(32).toImage(), form().windowIcon().pixmap(32).toImage());

    auto* text1 = form2.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QVERIFY(text1 != nullptr);
    QCOMPARE(text1->geometry(), QRect(8, 8, 569, 329));
    QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text1->font(), form2.font());

    auto* command1 = form2.findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(command1 != nullptr);
    QCOMPARE(command1->text(), QStringLiteral("Return to the program"));
    // The text box ends at 8 + 329 = 337, so the button starting at 344 leaves a gap of 7 pixels,
    // and its lower edge at 344 + 41 = 385 stays inside the height of 391.
    QCOMPARE(command1->geometry(), QRect(8, 344, 225, 41));
    QVERIFY(!command1->autoDefault());
    QVERIFY(QFontMetrics(command1->font()).horizontalAdvance(command1->text()) < command1->width());

    // The focus chain also holds widgets that Tab passes over, such as inner parts of the text
    // box. The loop skips those to find where Tab really leads.
    QWidget* next = text1->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) {
        next = next->nextInFocusChain();
    }
    QCOMPARE(next, command1);
    // focusWidget() is the child that holds focus within this window, whether or not the window is
    // the active one.
    QCOMPARE(form2.focusWidget(), text1);

    const QRect screen = form2.screen()->availableGeometry();
    // The distance is the horizontal plus the vertical offset: 25 pixels across and 15 down make
    // 40 and still pass.
    QVERIFY((form2.frameGeometry().center() - screen.center()).manhattanLength() <= 40);
}

void TestForm2::noTitleBarButtons() {
    const Qt::WindowFlags flags = openInstructions().windowFlags();
    // CustomizeWindowHint switches off the default title bar hints, so only those set explicitly
    // remain.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
}

void TestForm2::refusesToClose() {
    Form2& form2 = openInstructions();
    QCloseEvent event;
    QApplication::sendEvent(&form2, &event);
    // A QCloseEvent starts out accepted, so this can only hold if the window ignored it. For the
    // same reason close() returns false below.
    QVERIFY(!event.isAccepted());
    QVERIFY(!form2.close());
    QVERIFY(form2.isVisible());
    // Escape does not close the window either: it returns to the program, as the button does (tst_shortcuts).
}

void TestForm2::windowsSwap() {
    // The instructions window is made on first use.
    const auto instructionsWindows = [] {
        // topLevelWidgets() lists hidden windows too, so a count of 0 means that no Form2 exists,
        // not merely that none is showing.
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<Form2*>(w); });
    };
    QCOMPARE(instructionsWindows(), 0);
    Form2& form2 = openInstructions();
    QCOMPARE(instructionsWindows(), 1);
    QVERIFY(form2.isVisible());
    QVERIFY(!form().isVisible());

    form2.Command1()->click();
    QVERIFY(form().isVisible());
    QVERIFY(!form2.isVisible());

    // Comparing addresses shows that the second opening reuses the first window instead of making
    // another.
    QCOMPARE(&openInstructions(), &form2);
    QVERIFY(form2.isVisible());
    QVERIFY(!form().isVisible());
}

void TestForm2::keysPressTheReturnButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // The keypad key has its own key code and carries KeypadModifier, so it needs a row apart from
    // Return.
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

// The focused "Return to the program" is pressed with Return or Enter as with Space, and is not made the window's
// default button for it.
void TestForm2::keysPressTheReturnButton() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Form2& form2 = openInstructions();
    // Focus starts in the text box, so it is moved to the button first.
    form2.Command1()->setFocus();

    QTest::keyClick(form2.Command1(), Qt::Key(key), modifiers);

    QVERIFY(form().isVisible());
    QVERIFY(!form2.isVisible());
    // With both properties off, the press cannot have come from Qt's default button handling.
    QVERIFY(!form2.Command1()->isDefault());
    QVERIFY(!form2.Command1()->autoDefault());
}

void TestForm2::textIsBuiltOnceOnFirstShow() {
    Form2& form2 = form().form2();
    // An empty QTextDocument still counts one character, its closing paragraph separator. Fetching
    // the window without the click leaves it unshown and its text unbuilt.
    QCOMPARE(form2.Text1()->document()->characterCount(), 1);

    openInstructions();
    QCOMPARE(boxText(form2.Text1()), InstructionsText::text());

    // Hiding keeps the window loaded: a second opening shows the text as it stands, not a rebuilt one.
    form2.Text1()->document()->setPlainText(QStringLiteral("marker"));
    form2.Command1()->click();
    openInstructions();
    QCOMPARE(form2.Text1()->toPlainText(), QStringLiteral("marker"));
}

void TestForm2::textIsReadOnlyButSelectable() {
    Form2& form2 = openInstructions();
    QPlainTextEdit* text1 = form2.Text1();
    QVERIFY(text1->isReadOnly());
    QVERIFY(text1->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(text1->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));

    // Key events go straight to the box, so the test also runs where no window manager activates windows.
    form2.activateWindow();
    text1->setFocus();
    const Text before = boxText(text1);
    // Typing comes first so that Backspace would have something to delete even with the cursor at
    // the very start. An editable box would be left with "type" inserted.
    QTest::keyClicks(text1, QStringLiteral("typed"));
    QTest::keyClick(text1, Qt::Key_Delete);
    QTest::keyClick(text1, Qt::Key_Backspace);
    QCOMPARE(boxText(text1), before);

    QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+End selects from the cursor to the end, so this also needs the cursor to stand
    // before the end of the text.
    QVERIFY(text1->textCursor().hasSelection());
    QVERIFY(text1->verticalScrollBar()->maximum() > 0);
}

void TestForm2::textPieces_data() {
    // Each row: where one piece ends, what separates it from the next, and how the next begins.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("after");
    // The next piece begins with a line of just two spaces, which is part of the expected text.
    QTest::newRow("welcome, two spaces, contact block")
        << QByteArray("Welcome to Krelvo Version 5.0! - Make those messages secret!!") << QByteArray("\r\n\r\n")
        << QByteArray("  \r\n\r\nKrelvo Software Company\r\n100 Example Street\r\nSpringfield, EX 00000\r\n"
                      "www.krelvo.example\r\ninfo@krelvo.example\r\n\r\nCopyright");
    // Here the pieces are sentences of one paragraph, parted by two spaces and not by a blank
    // line.
    QTest::newRow("overview")
        << QByteArray("messages secret.") << QByteArray("  ")
        << QByteArray("Someone experienced with encryption could break it, but it is effective against ordinary "
                      "people who come across your files.\r\n\r\nThis program allows a user to type in or paste in "
                      "text into the large text box at the top of the program's window (maximum 30,000 "
                      "characters) and encrypt it");
    QTest::newRow("keyword paragraph")
        << QByteArray("while the whole file is encrypted.") << QByteArray("\r\n\r\n")
        << QByteArray("The user may save the text he has typed in (or pasted in), or he may load a text file and "
                      "encrypt it, or he may load in an encrypted file (.KR5) and decrypt it.");
    QTest::newRow("magic word") << QByteArray("the more secure it is.") << QByteArray("\r\n\r\n")
                                << QByteArray("Whenever a file is encrypted or decrypted, a keyword must be used.");
    QTest::newRow("no backdoor")
        << QByteArray("You literally have to know the magic word to read an encrypted file!") << QByteArray("\r\n\r\n")
        << QByteArray("Please note that there is no backdoor password to decrypt a message.  If you forget the "
                      "keyword, there is nothing anyone can do to retrieve your message!\r\n\r\nThe whole idea of "
                      "this program is that you can easily read in a text file and encrypt it");
    QTest::newRow("reformatting")
        << QByteArray("the entire file is decrypted and saved.") << QByteArray("\r\n\r\n")
        << QByteArray("There may be times when the text in the white text box needs to be reformatted.");
    QTest::newRow("processor")
        << QByteArray("can take several minutes.") << QByteArray("\r\n\r\n")
        << QByteArray("Because there is a lot of math used in this program, we recommend a computer with Pentium "
                      "Processor.  Encryption may take some time to perform (especially when encrypting long "
                      "documents).  We recommend machines of 200 MHz or faster.\r\n\r\nDisclaimer:");
    QTest::newRow("terms")
        << QByteArray("at your own risk.") << QByteArray("\r\n\r\n")
        << QByteArray("Distribution: this program is free for home users.  Business users pay a fee of $10 per copy");
    QTest::newRow("enjoy") << QByteArray("at the address above.") << QByteArray("\r\n\r\n")
                           << QByteArray("Enjoy the program!!");
}

void TestForm2::textPieces() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, after);
    const Text text = InstructionsText::text();
    // The ending must occur exactly once, so that each row pins down a single join in the text.
    QCOMPARE(text.count(before), 1);
    QVERIFY2(text.contains(before + separator + after), before.constData());
}

void TestForm2::textStartAndEnd() {
    const Text text = InstructionsText::text();
    QVERIFY(text.startsWith("Welcome to Krelvo Version 5.0!"));
    QVERIFY(text.endsWith("\r\n\r\nEnjoy the program!!"));
    // No two empty lines may follow each other. The welcome block still passes, as its line of two
    // spaces interrupts the run of breaks.
    QVERIFY(!text.contains("\r\n\r\n\r\n"));
    // Every line break is CR LF.
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    // Both counts are needed: a lone LF upsets the one above, a lone CR this one. For example
    // "a\rb\r\n" has two CR but one pair.
    QCOMPARE(text.count('\r'), text.count("\r\n"));
    // The disclaimer and the terms state their facts.
    QVERIFY(text.contains("not liable for any damages"));
    QVERIFY(text.contains("free for home users"));
    QVERIFY(text.contains("$10 per copy"));
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
