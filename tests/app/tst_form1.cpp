/*
 * Checks the main window as a user and a screen reader meet it: place and wording of the controls,
 * the keyboard route, the keyword toggle, and the passage of text between the boxes and the
 * program's byte strings. Each test function and each data row gets a fresh window, built by
 * init() and destroyed by cleanup(), so a test may change it freely. The text tests go through
 * form().context(), which takes and returns code page bytes and gives line breaks back as CR LF.
 * Where a platform does not place or activate windows on request, the checks that depend on it are
 * skipped.
 */
#include "BusyPointer.h"
#include "CommandButton.h"
#include "CommonDialog.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "Form1.h"
#include "Form2.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

// Gives codes 32 to 255, 224 in all, with 127 and the high half included. The counter is an int
// because a char could not reach 256 and the loop would not end.
Text printableCodes() {
    Text all;
    for (int code = 32; code < 256; ++code) {
        all += char(code);
    }
    return all;
}

// A control of the main window as designed, in pixels; caption and tool tip empty where it has none.
struct ControlLayout {
    // The objectName by which layout() finds the widget; it also names the data row.
    const char* name = "";
    const char* className = "";
    QRect geometry{};
    QString caption{};
    QString toolTip{};
};

} // namespace

// Lets addColumn() and QFETCH carry the struct in a QVariant. The macro has to stand at global
// scope, outside the unnamed namespace that holds the struct.
Q_DECLARE_METATYPE(ControlLayout)

class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void window();
    void tabOrder();
    void textBoxHasFocusAtStart();
    void noDefaultButtonsAndNoAccessKeys();
    void textBoxLooksLikeAMultiLineTextBox();
    void boxesStartEmpty();
    void keywordEchoesAsPasswordWithToggle();
    void keywordToggleByKeyboard();
    void keysPressTheFocusedButton_data();
    void keysPressTheFocusedButton();
    void accessibleNamesAndDescriptions_data();
    void accessibleNamesAndDescriptions();
    void keywordBridge_data();
    void keywordBridge();
    void everyByteThroughTheTextBox_data();
    void everyByteThroughTheTextBox();
    void lineBreaksThroughTheTextBox_data();
    void lineBreaksThroughTheTextBox();
    void charactersOutsideTheCodePage_data();
    void charactersOutsideTheCodePage();

private:
    QString windowState();
    // Holds a window only between init() and cleanup(). It is empty in initTestCase() and while
    // the _data functions run, so form() must not be called from those.
    std::unique_ptr<WindowFixture> m_fixture;
    Form1& form() { return m_fixture->form; }
};

// Runs once, before the first window exists, so that a Courier New font asked for later resolves
// to Liberation Mono. The font check in textBoxLooksLikeAMultiLineTextBox() depends on this and on
// Liberation Mono being installed.
void TestForm1::initTestCase() {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

void TestForm1::init() {
    m_fixture = std::make_unique<WindowFixture>();
}

// Destroys the old window before the next init() builds one. Assigning over it in init() alone
// would construct the new window while the old one still existed.
void TestForm1::cleanup() {
    m_fixture.reset();
}

void TestForm1::layout_data() {
    QTest::addColumn<ControlLayout>("control");

    const auto row = [](const char* name, const char* className, QRect geometry, const QString& caption = {},
                        const QString& toolTip = {}) {
        QTest::newRow(name) << ControlLayout{name, className, geometry, caption, toolTip};
    };
    row("Label4", "QLabel", {8, 0, 601, 17});
    row("Label2", "QLabel", {8, 16, 457, 17},
        "You may type in text here, or you may copy and paste information here.  Limit 30,000 characters");
    row("Text1", "QPlainTextEdit", {8, 32, 593, 233}, "",
        "Type in or paste in text you would like to encrypt.  Limit 30000 characters.  Also displays all or part "
        "of file you may be encrypting.");
    row("Label3", "QLabel", {8, 272, 49, 17}, "Progress:");
    row("ProgressBar1", "QProgressBar", {64, 272, 537, 17}, "",
        "Show the progress of the program.  Long files take a long time to encrypt or decrypt.");
    row("Command1", "QPushButton", {8, 296, 193, 33}, "Encrypt text typed in window above",
        "Click here to encrypt the typed in or pasted in text above.");
    row("Command5", "QPushButton", {208, 296, 161, 33}, "Print the text above", "Prints the above text box.");
    row("Command9", "QPushButton", {376, 296, 25, 33}, "R",
        "Reformats the text above so that when printing it won't print off the side of the page (on some "
        "printers).");
    row("Command7", "QPushButton", {408, 296, 193, 33}, "Instructions and more!", "How to use the program");
    row("Command2", "QPushButton", {8, 336, 193, 33}, "Load and encrypt a *.txt file", "Select a text file to encrypt");
    row("Command4", "QPushButton", {208, 336, 193, 33}, "Save the above text in a .txt file",
        "Saves the text in the above text box into a text file.");
    row("Command8", "QPushButton", {408, 336, 193, 33}, "Exit", "Exit the program.");
    row("Command3", "QPushButton", {8, 376, 193, 33}, "Load and decrypt a *.kr5 file",
        "Select a file previously created by Krelvo5 to decrypt.  ");
    row("Command6", "QPushButton", {208, 376, 193, 33}, "Clear the both text boxes",
        "Clears the above text box and the keyword box.");
    row("Label1", "QLabel", {408, 376, 201, 17}, "Keyword to use during encryption:");
    row("Text2", "QLineEdit", {408, 392, 193, 19}, "",
        "Choose a unique keyword to encrypt/decrypt your text.  The longer the better.");
}

void TestForm1::layout() {
    QFETCH(ControlLayout, control);

    auto* widget = form().findChild<QWidget*>(control.name);
    QVERIFY(widget != nullptr);
    // inherits() also accepts subclasses, so a control may be of a derived type as long as it is
    // one of the named class.
    QVERIFY(widget->inherits(control.className));
    // The control has to be a direct child because geometry() is relative to the parent: only then
    // do the numbers in the table count from the window's own corner.
    QCOMPARE(widget->parentWidget(), &form());
    QCOMPARE(widget->geometry(), control.geometry);
    QCOMPARE(widget->toolTip(), control.toolTip);
    // Captions are compared for labels and push buttons only. The empty caption in the rows for
    // the text boxes and the progress bar is not looked at.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), control.caption);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), control.caption);
    }
}

void TestForm1::window() {
    QCOMPARE(form().objectName(), QStringLiteral("Form1"));
    QVERIFY(form().windowTitle().startsWith(QStringLiteral("Krelvo 5.0  ")));
    // The prefix is 12 characters long, its two closing spaces included. Something must follow it,
    // which also makes index 12 valid below, and that character must not be a third space.
    QVERIFY(form().windowTitle().size() > QStringLiteral("Krelvo 5.0  ").size());
    QVERIFY(form().windowTitle().at(12) != u' ');
    QCOMPARE(form().size(), QSize(611, 414));
    // Equal minimum and maximum sizes keep the user from resizing the window, which suits controls
    // placed at fixed pixel positions.
    QCOMPARE(form().minimumSize(), QSize(611, 414));
    QCOMPARE(form().maximumSize(), QSize(611, 414));
    const Qt::WindowFlags flags = form().windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form().windowIcon().isNull());
    QVERIFY(!form().windowIcon().availableSizes().isEmpty());

    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    // Wayland leaves the placement of windows to the compositor: a client cannot centre itself there.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        QSKIP("Wayland leaves window placement to the compositor");
    const QRect screen = form().screen()->availableGeometry();
    // Compares the centres with the window frame counted in. The horizontal and vertical distances
    // are added and may come to 40 pixels, so 25 and 15 pass while 25 and 16 do not.
    const QPoint offset = form().frameGeometry().center() - screen.center();
    QVERIFY2(offset.manhattanLength() <= 40, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestForm1::tabOrder() {
    // The keyword box's show/hide toggle is a stop of its own right after the box; the window's own controls keep
    // their order around it.
    const QStringList expected = {"Text1", "Command1",          "Command2", "Command3", "Command4", "Command5",
                                  "Text2", "showKeywordButton", "Command6", "Command7", "Command8", "Command9"};
    QStringList order;
    QWidget* widget = form().Text1();
    // The focus chain is a ring, so the walk ends when it is back at Text1, passing over widgets
    // that Tab does not stop at. It also ends at 13 names, one more than the 12 expected, which is
    // enough to make the comparison fail.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            order << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != form().Text1() && order.size() <= expected.size());
    QCOMPARE(order, expected);
    for (int number = 1; number <= 4; ++number) {
        QCOMPARE(form().label(number)->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(form().ProgressBar1()->focusPolicy(), Qt::NoFocus);
    // Tab leaves the text box instead of typing a tab, so the keyboard can walk this order.
    QVERIFY(form().Text1()->tabChangesFocus());
}

void TestForm1::textBoxHasFocusAtStart() {
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    // The window's focus widget, whether or not a window manager has activated the window yet.
    QCOMPARE(form().focusWidget(), form().Text1());
    form().activateWindow();
    // Wayland lets no client activate its own window: there the check above is all there is.
    if (QTest::qWaitForWindowActive(&form()) && form().isActiveWindow()) {
        QCOMPARE(QApplication::focusWidget(), form().Text1());
    }
}

void TestForm1::noDefaultButtonsAndNoAccessKeys() {
    // Button numbers start at 1. autoDefault has to be off as well as default, because in a dialog
    // an auto-default button becomes the default when it gets the focus. An ampersand in a caption
    // would give the button a shortcut.
    for (int number = 1; number <= CommandButtonCount; ++number) {
        const QPushButton* button = form().command(number);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(button->shortcut().isEmpty());
    }
}

void TestForm1::textBoxLooksLikeAMultiLineTextBox() {
    const QPlainTextEdit* box = form().Text1();
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!box->isReadOnly());
    // font() reports the family that was asked for and QFontInfo the one really in use, so the two
    // names differ under the substitution made in initTestCase().
    QCOMPARE(box->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(box->font().pointSize(), 9);
    QCOMPARE(QFontInfo(box->font()).family(), QStringLiteral("Liberation Mono"));
}

void TestForm1::boxesStartEmpty() {
    QCOMPARE(form().context().text(), Text());
    QCOMPARE(form().context().keyword(), Text());
    QCOMPARE(form().ProgressBar1()->value(), 0);
    QCOMPARE(form().context().mousePointer(), BusyPointer::Default);
}

void TestForm1::keywordEchoesAsPasswordWithToggle() {
    QLineEdit* keyword = form().Text2();
    auto* toggle = keyword->findChild<QAction*>(QStringLiteral("showKeyword"));
    QVERIFY(toggle != nullptr);
    QVERIFY(keyword->actions().contains(toggle));
    QCOMPARE(keyword->echoMode(), QLineEdit::Password);
    // The hint asks input methods not to store what is typed. It must stay set while the keyword
    // is readable, which is why it is checked again after the toggle.
    QVERIFY(keyword->inputMethodHints().testFlag(Qt::ImhSensitiveData));

    form().context().setKeyword("Secret");
    toggle->trigger();
    QCOMPARE(keyword->echoMode(), QLineEdit::Normal);
    QCOMPARE(keyword->displayText(), QStringLiteral("Secret"));
    QVERIFY(keyword->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    toggle->trigger();
    QCOMPARE(keyword->echoMode(), QLineEdit::Password);
    QVERIFY(keyword->displayText() != QStringLiteral("Secret"));
    // Showing and hiding may change only the echo; the keyword itself has to come through both
    // switches unaltered.
    QCOMPARE(form().context().keyword(), Text("Secret"));
}

// A keyboard user reaches the toggle with Tab, sees where the focus is, and presses it with Space; a click on it
// leaves the focus in the box.
void TestForm1::keywordToggleByKeyboard() {
    form().show();
    form().activateWindow();
    // Wayland lets no client activate its own window, and a window that is not active has no keyboard focus.
    if (!QTest::qWaitForWindowActive(&form()) || !form().isActiveWindow())
        QSKIP("The platform did not activate the window, so nothing can have the keyboard focus");
    QLineEdit* keyword = form().Text2();
    auto* toggle = keyword->findChild<QToolButton*>(QStringLiteral("showKeywordButton"));
    QVERIFY(toggle != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(accessible != nullptr);
    QVERIFY(accessible->state().focusable);
    form().context().setKeyword("Secret");
    keyword->setFocus();
    // Taken while the focus is in the box, as the picture to compare with: the icon has to differ
    // once the toggle has the focus and be the same again at the end. Space is pressed twice in
    // between, so by then the checked state is back where it was.
    const QImage unfocusedIcon = toggle->icon().pixmap(32).toImage();

    QTest::keyClick(keyword, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), toggle);
    QVERIFY(accessible->state().focused);
    QVERIFY(toggle->icon().pixmap(32).toImage() != unfocusedIcon);
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(keyword->echoMode(), QLineEdit::Normal);
    QCOMPARE(keyword->displayText(), QStringLiteral("Secret"));
    QVERIFY(accessible->state().checked);
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(keyword->echoMode(), QLineEdit::Password);
    QVERIFY(!accessible->state().checked);
    QTest::keyClick(toggle, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().command(CommandButton::Clear));
    // Backtab is sent twice, from Clear to the toggle and from the toggle to the box, so the way
    // back makes the same stops as the way forward.
    QTest::keyClick(form().command(CommandButton::Clear), Qt::Key_Backtab);
    QTest::keyClick(toggle, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), keyword);
    QCOMPARE(toggle->icon().pixmap(32).toImage(), unfocusedIcon);

    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(keyword->echoMode(), QLineEdit::Normal);
    QCOMPARE(QApplication::focusWidget(), keyword);
    QCOMPARE(form().context().keyword(), Text("Secret"));
}

// What a button press can change: the dialogs shown, the two boxes, how the keyword echoes, the window that is up.
QString TestForm1::windowState() {
    // The dialog count fills %1 first; the four strings then go into %2 to %5 in a single pass, so
    // a percent sign in the text or keyword is not taken for a marker. "instructions" is concluded
    // from the main window being hidden; the second window itself is not asked.
    return QStringLiteral("dialogs %1, text \"%2\", keyword \"%3\" %4, %5")
        .arg(m_fixture->dialogs.requests().size())
        .arg(form().Text1()->toPlainText(), form().Text2()->text(),
             form().Text2()->echoMode() == QLineEdit::Password ? "hidden" : "shown",
             form().isVisible() ? "main window" : "instructions");
}

void TestForm1::keysPressTheFocusedButton_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("state"); // after the key; before it: windowState() of the untouched window

    // What windowState() gives for the window as keysPressTheFocusedButton() prepares it, before a
    // key has any effect.
    const QString untouched = QStringLiteral("dialogs 0, text \"text\", keyword \"k\" hidden, main window");
    // Each control leaves its own trace in the state, so a missing press or a press on another
    // button shows up. Command4, for example, raises the dialog count to 1, and the scripted
    // cancel leaves both boxes as they were.
    const struct {
        const char* control;
        QString state;
    } controls[] = {
        {"Command4", QStringLiteral("dialogs 1, text \"text\", keyword \"k\" hidden, main window")},
        {"Command6", QStringLiteral("dialogs 0, text \"\", keyword \"\" hidden, main window")},
        {"Command7", QStringLiteral("dialogs 0, text \"text\", keyword \"k\" hidden, instructions")},
        {"showKeywordButton", QStringLiteral("dialogs 0, text \"text\", keyword \"k\" shown, main window")},
    };
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    // Four controls with three keys make 12 rows; the two rows for the keyword box bring the table
    // to 14.
    for (const auto& control : controls) {
        for (const auto& key : keys)
            QTest::addRow("%s on %s", key.name, control.control) << control.control << int(key.key) << control.state;
    }
    // Return and Enter stay out of the boxes: nothing is pressed for them.
    QTest::newRow("Return in the keyword box") << "Text2" << int(Qt::Key_Return) << untouched;
    QTest::newRow("Enter in the keyword box") << "Text2" << int(Qt::Key_Enter) << untouched;
}

// A keyboard user presses the button that has the focus with Return or Enter as well as with Space; none of the
// buttons becomes the window's default button on the way.
void TestForm1::keysPressTheFocusedButton() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, state);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().context().setText("text");
    form().context().setKeyword("k");
    // Needed by the Command4 rows, where the press opens a dialog; the other rows leave the answer
    // unused.
    m_fixture->answerDialogs({"cancel"});
    auto* target = form().findChild<QWidget*>(control);
    QVERIFY(target != nullptr);
    target->setFocus();
    // The keypad's Enter, as the keyboard sends it.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    // The event is sent to the target widget itself, so the test does not wait for the window to
    // become active, only for it to be exposed.
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(windowState(), state);
    for (int number = 1; number <= CommandButtonCount; ++number)
        QVERIFY(!form().command(number)->isDefault());
}

void TestForm1::accessibleNamesAndDescriptions_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // objectName, found inside the window
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The window is part of the row name because Text1 and Command1 occur in both windows and
    // would otherwise give two rows the same name.
    const auto row = [](const char* window, const char* control, QAccessible::Role role, const QString& name,
                        const QString& description) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(window, control)))
            << window << control << int(role) << name << description;
    };
    row("Form1", "Text1", QAccessible::EditableText, "Text",
        "Type in or paste in text you would like to encrypt.  Limit 30000 characters.  Also displays all or part of "
        "file you may be encrypting.");
    row("Form1", "Text2", QAccessible::EditableText, "Keyword",
        "Choose a unique keyword to encrypt/decrypt your text.  The longer the better.");
    // A toggle: screen readers announce it as checkable, with its state.
    row("Form1", "showKeywordButton", QAccessible::CheckBox, "Show keyword",
        "The keyword is hidden; press to show it as typed.");
    row("Form1", "ProgressBar1", QAccessible::ProgressBar, "Progress",
        "Show the progress of the program.  Long files take a long time to encrypt or decrypt.");
    row("Form1", "Command1", QAccessible::Button, "Encrypt text typed in window above",
        "Click here to encrypt the typed in or pasted in text above.");
    row("Form1", "Command2", QAccessible::Button, "Load and encrypt a *.txt file", "Select a text file to encrypt");
    row("Form1", "Command3", QAccessible::Button, "Load and decrypt a *.kr5 file",
        "Select a file previously created by Krelvo5 to decrypt.  ");
    row("Form1", "Command4", QAccessible::Button, "Save the above text in a .txt file",
        "Saves the text in the above text box into a text file.");
    row("Form1", "Command5", QAccessible::Button, "Print the text above", "Prints the above text box.");
    row("Form1", "Command6", QAccessible::Button, "Clear the both text boxes",
        "Clears the above text box and the keyword box.");
    row("Form1", "Command7", QAccessible::Button, "Instructions and more!", "How to use the program");
    row("Form1", "Command8", QAccessible::Button, "Exit", "Exit the program.");
    row("Form1", "Command9", QAccessible::Button, "R",
        "Reformats the text above so that when printing it won't print off the side of the page (on some "
        "printers).");
    row("Form2", "Text1", QAccessible::EditableText, "Instructions",
        "How to use the program, and notices.  Read only.");
    row("Form2", "Command1", QAccessible::Button, "Return to the program",
        "Closes the instructions and shows the program's window again.");
}

// What a screen reader is told about every control of both windows.
void TestForm1::accessibleNamesAndDescriptions() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    // The cast gives both branches of the conditional one type. Form2 is reached through the main
    // window and is examined here without being shown.
    QWidget* top = window == QLatin1String("Form1") ? static_cast<QWidget*>(&form()) : &form().form2();
    // The show/hide toggle is found inside the keyword box.
    QWidget* widget = top->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // This is the interface assistive tools read, so the role, name and description are checked as
    // they finally come out, whichever way the window set them.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void TestForm1::keywordBridge_data() {
    QTest::addColumn<Text>("keyword");
    QTest::newRow("ascii") << Text("Key word 42");
    QTest::newRow("quote") << Text("a\"b");
    QTest::newRow("euro, e acute, no-break space") << Text("\x80\xE9\xA0z");
    // 0x81 and 0x9D have no character assigned in Windows-1252, yet they have to come back as the
    // same bytes.
    QTest::newRow("high bytes") << Text("\xFF\x81\x9D\xA4");
    // 40,000 is more than the 32,767 characters a QLineEdit takes by default, so a box left at
    // that setting would cut the keyword short.
    QTest::newRow("no length limit") << Text(40000, 'k');
}

void TestForm1::keywordBridge() {
    QFETCH(Text, keyword);
    form().context().setKeyword(keyword);
    QCOMPARE(form().context().keyword(), keyword);
    // Clears through the same setter, but reads the result from the widget, so that an empty
    // answer from the context alone is not enough.
    form().context().setKeyword({});
    QCOMPARE(form().Text2()->text(), QString());
}

void TestForm1::everyByteThroughTheTextBox_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<Text>("expected");
    // Covers all 256 codes, 0 included. The text is put together by appending, since a zero byte
    // inside a literal would end it early. Code 65 gives "aAb" and must come back as it is; code
    // 13 goes in as three bytes and comes back as four.
    for (int code = 0; code < 256; ++code) {
        Text text("a");
        text += char(code);
        text += 'b';
        // A lone CR or LF is a line break in the box, and every line break comes back as CR LF.
        const Text expected = (code == 10 || code == 13) ? Text("a\r\nb") : text;
        QTest::addRow("%d", code) << code << expected;
    }
}

void TestForm1::everyByteThroughTheTextBox() {
    QFETCH(int, code);
    QFETCH(Text, expected);
    Text text("a");
    text += char(code);
    text += 'b';
    form().context().setText(text);
    QCOMPARE(form().context().text(), expected);
    // None of the 256 codes may count as unmappable, not even those without an assigned character:
    // the count is for characters that have no code at all.
    QCOMPARE(form().context().textUnmappable(), 0);
}

void TestForm1::lineBreaksThroughTheTextBox_data() {
    QTest::addColumn<Text>("text");
    QTest::addColumn<Text>("expected");
    QTest::newRow("empty") << Text() << Text();
    QTest::newRow("two lines") << Text("one\r\ntwo") << Text("one\r\ntwo");
    // The closing break must be neither dropped nor doubled when the text is read back.
    QTest::newRow("ends with CR LF") << Text("one\r\n") << Text("one\r\n");
    QTest::newRow("blank lines") << Text("\r\n\r\none\r\n\r\n\r\ntwo\r\n\r\n")
                                 << Text("\r\n\r\none\r\n\r\n\r\ntwo\r\n\r\n");
    QTest::newRow("only CR LF") << Text("\r\n") << Text("\r\n");
    // QPlainTextEdit::toPlainText() turns no-break spaces into ordinary ones, so this row fails if
    // the text is read back in that way alone.
    QTest::newRow("tabs and no-break spaces") << Text("\tx\xA0\xA0y\t\r\n\xA0") << Text("\tx\xA0\xA0y\t\r\n\xA0");
    QTest::newRow("trailing spaces kept") << Text("a  \r\n  b  ") << Text("a  \r\n  b  ");
    QTest::newRow("LF lines become CR LF") << Text("one\ntwo\n") << Text("one\r\ntwo\r\n");
    QTest::newRow("CR lines become CR LF") << Text("one\rtwo\r") << Text("one\r\ntwo\r\n");
    // CR LF is one break, but in the reverse order each character ends a line by itself: the LF
    // gives the first CR LF and the CR gives the second.
    QTest::newRow("LF CR is two breaks") << Text("a\n\rb") << Text("a\r\n\r\nb");
    // Puts all 224 codes into one text, while everyByteThroughTheTextBox() tries them singly
    // between two letters.
    QTest::newRow("every printable code") << printableCodes() << printableCodes();
}

void TestForm1::lineBreaksThroughTheTextBox() {
    QFETCH(Text, text);
    QFETCH(Text, expected);
    form().context().setText(text);
    QCOMPARE(form().context().text(), expected);
}

void TestForm1::charactersOutsideTheCodePage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Text>("expected");
    QTest::addColumn<int>("unmappable");
    // The literal is split because the hex escape would otherwise take the 5 as a further digit.
    QTest::newRow("none") << QStringLiteral("caf\u00E9 \u20AC5")
                          << Text("caf\xE9 \x80"
                                  "5")
                          << 0;
    // Neither letter has a code, so each becomes "?" and adds one to the count, while the "!" is
    // kept. The split literal keeps the two question marks and the exclamation mark apart, which
    // older C++ standards read together as a trigraph for a vertical bar.
    QTest::newRow("Greek and Cyrillic") << QStringLiteral("\u03B1\u0436!")
                                        << Text("?"
                                                "?!")
                                        << 2;
    // The character in the middle takes two QChar units but has to give a single "?" and count
    // once.
    QTest::newRow("outside the BMP") << QStringLiteral("a\U0001F600b") << Text("a?b") << 1;
    // The separators U+2028 and U+2029 have no code of their own either, but they are read as line
    // breaks and not as losses, hence the count of 0.
    QTest::newRow("line separator is a line break") << QStringLiteral("a\u2028b") << Text("a\r\nb") << 0;
    QTest::newRow("paragraph separator is a line break") << QStringLiteral("a\u2029b") << Text("a\r\nb") << 0;
}

void TestForm1::charactersOutsideTheCodePage() {
    QFETCH(QString, typed);
    QFETCH(Text, expected);
    QFETCH(int, unmappable);
    // Goes into the box directly as a QString, because setText() takes code page bytes and could
    // not carry these characters.
    form().Text1()->insertPlainText(typed);
    QCOMPARE(form().context().text(), expected);
    QCOMPARE(form().context().textUnmappable(), unmappable);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
