#include "ButtonKeys.h"
#include "CommandButton.h"
#include "CommandRunner.h"
#include "Form2.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The keys the main window answers to, each with the button it presses.
struct KeyRow {
    const char* name;
    QKeySequence key;
    CommandButton button;
};

const KeyRow keyRows[] = {
    {"Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S), CommandButton::SaveText},
    {"Ctrl+P", QKeySequence(Qt::CTRL | Qt::Key_P), CommandButton::Print},
    {"Ctrl+O", QKeySequence(Qt::CTRL | Qt::Key_O), CommandButton::DecryptFile},
    {"Ctrl+Shift+O", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), CommandButton::EncryptTextFile},
    {"Ctrl+E", QKeySequence(Qt::CTRL | Qt::Key_E), CommandButton::EncryptTypedText},
    {"F1", QKeySequence(Qt::Key_F1), CommandButton::ShowInstructions},
    {"Ctrl+Q", QKeySequence(Qt::CTRL | Qt::Key_Q), CommandButton::Exit},
};

// Counts the clicks of every button of the main window.
class ClickCounter {
public:
    explicit ClickCounter(Form1& form) {
        for (int number = 1; number <= CommandButtonCount; ++number)
            m_spies.push_back(std::make_unique<QSignalSpy>(form.command(number), &QPushButton::clicked));
    }

    // "CommandN" for each click, in button order.
    QStringList clicked() const {
        QStringList names;
        for (int number = 1; number <= CommandButtonCount; ++number) {
            for (int click = 0; click < m_spies[number - 1]->count(); ++click)
                names.append(QStringLiteral("Command%1").arg(number));
        }
        return names;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// A line edit as a desktop with Emacs-style keys makes it (X11 and Wayland desktops): it claims Ctrl+E, the end of
// its line, for itself.
class EmacsStyleLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->keyCombination() == (Qt::CTRL | Qt::Key_E)) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
};

QString buttonName(CommandButton button) {
    return QStringLiteral("Command%1").arg(numberOf(button));
}

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyPressesItsButton_data();
    void keyPressesItsButton();
    void heldKeyPressesOnce();
    void keyComesBeforeAnEditorsOwnUseOfIt();
    void noKeyWhileACommandRuns_data();
    void noKeyWhileACommandRuns();
    void noKeyWhileADialogIsOpen_data();
    void noKeyWhileADialogIsOpen();
    void editorKeysStayWithTheBoxes_data();
    void editorKeysStayWithTheBoxes();
    void instructionsWindowKeysGoBack_data();
    void instructionsWindowKeysGoBack();
    void noInstructionsWindowKeyWhileACommandRuns();

private:
    // Shows `window` and makes it the active window, which alone takes keys; false where the platform does not.
    bool activate(QWidget& window) const;
    // The main window shown and active, "text" in the text box, "k" in the keyword box, and every dialog and
    // message box answered with Cancel. False when the platform does not activate windows: only an active window
    // takes keys.
    bool prepare();
    // What a command can have done, as the user sees it.
    QString outcome();
    bool m_platformActivates = false;
    std::unique_ptr<WindowFixture> m_fixture;
    WindowFixture& fx() { return *m_fixture; }
    Form1& form() { return m_fixture->form; }
};

void TestShortcuts::initTestCase() {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    // Wayland lets no client activate its own window. Asked once: on such a platform every wait only warns.
    QWidget probe;
    probe.show();
    probe.activateWindow();
    m_platformActivates = QTest::qWaitForWindowActive(&probe) && probe.isActiveWindow();
}

bool TestShortcuts::activate(QWidget& window) const {
    window.show();
    if (!m_platformActivates)
        return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window) && window.isActiveWindow();
}

void TestShortcuts::init() {
    m_fixture = std::make_unique<WindowFixture>();
}

void TestShortcuts::cleanup() {
    m_fixture.reset();
}

bool TestShortcuts::prepare() {
    form().context().setText("text");
    form().context().setKeyword("k");
    fx().answerMessages({"cancel"});
    fx().answerDialogs({"cancel"});
    return activate(form());
}

QString TestShortcuts::outcome() {
    return QStringList{"messages: " + fx().messageLog().join(" / "),
                       "dialogs: " + fx().dialogLog().join(" / "),
                       "printer: " + fx().printer.operations.join(", "),
                       "text: " + form().Text1()->toPlainText(),
                       "keyword: " + form().Text2()->text(),
                       QString(form().isVisible() ? "main window" : "no main window") +
                           (form().form2().isVisible() ? ", instructions" : "")}
        .join('\n');
}

void TestShortcuts::keyPressesItsButton_data() {
    QTest::addColumn<QString>("focus"); // objectName of the control with the focus
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<CommandButton>("button");
    // The two boxes are editors with keys of their own; the "R" button is any other control.
    for (const char* focus : {"Text1", "Text2", "Command9"}) {
        for (const KeyRow& row : keyRows)
            QTest::addRow("%s in %s", row.name, focus) << QString(focus) << row.key << row.button;
    }
}

// A key does what a click on its button does, the same steps and messages, wherever the focus is.
void TestShortcuts::keyPressesItsButton() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(CommandButton, button);
    if (!prepare())
        QSKIP("The platform did not activate the window, so it takes no keys");
    const QString untouched = outcome();
    auto* target = form().findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    target->setFocus();
    ClickCounter counter(form());

    QTest::keySequence(target, key);

    QCOMPARE(counter.clicked(), QStringList{buttonName(button)});
    const QString byKey = outcome();
    QVERIFY2(byKey != untouched, qPrintable(byKey));

    // The same button clicked in a window prepared the same way.
    m_fixture = std::make_unique<WindowFixture>();
    prepare();
    fx().click(button);
    QCOMPARE(byKey, outcome());
}

// A key held down presses its button once: every press may start a long command.
void TestShortcuts::heldKeyPressesOnce() {
    if (!prepare())
        QSKIP("The platform did not activate the window, so it takes no keys");
    // Every press would ask its question and be cancelled.
    fx().answerMessages({"cancel", "cancel", "cancel"});
    ClickCounter counter(form());
    const int key = Qt::Key_E;

    QTest::keyPress(form().Text1(), Qt::Key(key), Qt::ControlModifier);
    for (int repeat = 0; repeat < 3; ++repeat)
        qt_sendShortcutOverrideEvent(form().Text1(), 0, key, Qt::ControlModifier, QString(), true);
    QTest::keyRelease(form().Text1(), Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(counter.clicked(), QStringList{buttonName(CommandButton::EncryptTypedText)});
    QCOMPARE(fx().messageLog(), QStringList{Prompt::encryptQuestion});
}

// The keyword box takes Ctrl+E on X11 and Wayland desktops; the window's key comes first, the box keeps the rest.
void TestShortcuts::keyComesBeforeAnEditorsOwnUseOfIt() {
    QWidget window;
    auto* editor = new EmacsStyleLineEdit(&window);
    auto* button = new QPushButton(&window);
    button->move(0, 40);
    ButtonKeys::attach(*button, {QKeySequence(Qt::CTRL | Qt::Key_E)}, [] { return true; });
    QSignalSpy clicked(button, &QPushButton::clicked);
    if (!activate(window))
        QSKIP("The platform did not activate the window, so it takes no keys");
    editor->setFocus();

    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClick(editor, Qt::Key_X);

    QCOMPARE(clicked.count(), 1);
    QCOMPARE(editor->text(), QStringLiteral("x"));
}

void TestShortcuts::noKeyWhileACommandRuns_data() {
    QTest::addColumn<QKeySequence>("key");
    for (const KeyRow& row : keyRows)
        QTest::newRow(row.name) << row.key;
}

// While a command works, its window takes no input: a key presses nothing, not even a button the runner would
// refuse to run.
void TestShortcuts::noKeyWhileACommandRuns() {
    QFETCH(QKeySequence, key);
    if (!prepare())
        QSKIP("The platform did not activate the window, so it takes no keys");
    const QString untouched = outcome();
    ClickCounter counter(form());

    const bool ran = form().commandRunner().run([&] { QTest::keySequence(form().Text1(), key); });

    QVERIFY(ran);
    QCOMPARE(counter.clicked(), QStringList());
    QCOMPARE(outcome(), untouched);
}

void TestShortcuts::noKeyWhileADialogIsOpen_data() {
    noKeyWhileACommandRuns_data();
}

void TestShortcuts::noKeyWhileADialogIsOpen() {
    QFETCH(QKeySequence, key);
    if (!prepare())
        QSKIP("The platform did not activate the window, so it takes no keys");
    const QString untouched = outcome();
    QDialog dialog(&form());
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ClickCounter counter(form());

    QTest::keySequence(form().Text1(), key);

    QCOMPARE(counter.clicked(), QStringList());
    QCOMPARE(outcome(), untouched);
    QVERIFY(dialog.isVisible());
}

void TestShortcuts::editorKeysStayWithTheBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("text");      // in the box afterwards; before: "abc", the cursor at its end
    QTest::addColumn<QString>("clipboard"); // afterwards; before: "clip"
    const auto keys = [](std::initializer_list<QKeySequence::StandardKey> standard) {
        QList<QKeySequence> list;
        for (QKeySequence::StandardKey key : standard)
            list.append(QKeySequence(key));
        return list;
    };
    const auto row = [&](const char* name, const char* box, std::initializer_list<QKeySequence::StandardKey> standard,
                         const char* text, const char* clipboard) {
        QTest::newRow(name) << QString(box) << keys(standard) << QString(text) << QString(clipboard);
    };
    row("select all, copy in the text box", "Text1", {QKeySequence::SelectAll, QKeySequence::Copy}, "abc", "abc");
    row("select all, cut in the text box", "Text1", {QKeySequence::SelectAll, QKeySequence::Cut}, "", "abc");
    row("paste in the text box", "Text1", {QKeySequence::Paste}, "abcclip", "clip");
    row("paste, undo in the text box", "Text1", {QKeySequence::Paste, QKeySequence::Undo}, "abc", "clip");
    // The keyword box is a password field: it neither copies nor cuts, and undo empties it.
    row("select all, paste in the keyword box", "Text2", {QKeySequence::SelectAll, QKeySequence::Paste}, "clip",
        "clip");
    row("paste in the keyword box", "Text2", {QKeySequence::Paste}, "abcclip", "clip");
}

// The boxes keep the editors' own keys.
void TestShortcuts::editorKeysStayWithTheBoxes() {
    QFETCH(QString, box);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    if (!prepare())
        QSKIP("The platform did not activate the window, so it takes no keys");
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    auto* target = form().findChild<QWidget*>(box);
    QVERIFY(target != nullptr);
    const auto boxText = [&] { return box == "Text1" ? form().Text1()->toPlainText() : form().Text2()->text(); };
    if (box == "Text1") {
        form().Text1()->setPlainText(QStringLiteral("abc"));
        form().Text1()->moveCursor(QTextCursor::End);
    } else {
        form().Text2()->setText(QStringLiteral("abc"));
    }
    target->setFocus();
    ClickCounter counter(form());

    for (const QKeySequence& key : keys)
        QTest::keySequence(target, key);

    QCOMPARE(boxText(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(counter.clicked(), QStringList());
}

void TestShortcuts::instructionsWindowKeysGoBack_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    for (const char* focus : {"Text1", "Command1"}) {
        QTest::addRow("Escape in %s", focus) << QString(focus) << QKeySequence(Qt::Key_Escape);
        QTest::addRow("F1 in %s", focus) << QString(focus) << QKeySequence(Qt::Key_F1);
    }
}

// Escape and F1 in the instructions window do what "Return to the program" does.
void TestShortcuts::instructionsWindowKeysGoBack() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    form().show();
    fx().click(CommandButton::ShowInstructions);
    Form2& form2 = form().form2();
    if (!activate(form2))
        QSKIP("The platform did not activate the window, so it takes no keys");
    auto* target = form2.findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    target->setFocus();
    QSignalSpy returned(form2.Command1(), &QPushButton::clicked);

    QTest::keySequence(target, key);

    QCOMPARE(returned.count(), 1);
    QVERIFY(form().isVisible());
    QVERIFY(!form2.isVisible());
}

void TestShortcuts::noInstructionsWindowKeyWhileACommandRuns() {
    form().show();
    fx().click(CommandButton::ShowInstructions);
    Form2& form2 = form().form2();
    if (!activate(form2))
        QSKIP("The platform did not activate the window, so it takes no keys");
    QSignalSpy returned(form2.Command1(), &QPushButton::clicked);

    form().commandRunner().run([&] {
        QTest::keyClick(form2.Text1(), Qt::Key_Escape);
        QTest::keyClick(form2.Text1(), Qt::Key_F1);
    });

    QCOMPARE(returned.count(), 0);
    QVERIFY(form2.isVisible());
    QVERIFY(!form().isVisible());
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
