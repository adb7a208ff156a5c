#include "BusyPointer.h"
#include "CommonDialog.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "FileAccess.h"
#include "Form1.h"
#include "Form2.h"
#include "QtDialogService.h"
#include "WindowFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "(unreadable)";
    }
    return file.readAll();
}

} // namespace

class TestSaveClearExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void save_data();
    void save();
    void saveAsksWithTheTextFilter();
    void saveThroughTheRealSaveDialog();
    void saveTakesTheTextBeforeTheDialog();
    void saveReplacesAnExistingFile();
    void saveKeepsTheOwnerAndAccessList();
    void cancelInTheSaveDialogWritesNothing();
    void unwritablePathIsSilent();
    void saveAsksBeforeCharactersBecomeQuestionMarks_data();
    void saveAsksBeforeCharactersBecomeQuestionMarks();
    void clearEmptiesBothBoxes();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
    void closingTheMainWindowEndsTheProgram();

private:
    QTemporaryDir m_settings;
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_dir;
    Form1& form() { return m_fixture->form; }
    FakeDialogService& dialogs() { return m_fixture->dialogs; }
    FakeMessageBoxService& messageBox() { return m_fixture->messages; }
};

void TestSaveClearExit::initTestCase() {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    // Qt's file dialog keeps its last folder and history in the user's settings. Settings of this run's own keep
    // the real dialog from starting in a folder another run chose, and from sharing (and locking) that file with
    // runs of this suite at the same time; nor does the suite write into the user's settings.
    QVERIFY(m_settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settings.path()));
}

void TestSaveClearExit::init() {
    m_fixture = std::make_unique<WindowFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSaveClearExit::cleanup() {
    m_fixture.reset();
    m_dir.reset();
}

void TestSaveClearExit::save_data() {
    QTest::addColumn<Text>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("empty box: only CR LF") << Text() << QByteArray("\r\n");
    QTest::newRow("one line") << Text("Hello") << QByteArray("Hello\r\n");
    QTest::newRow("ends with CR LF: a second one") << Text("one\r\ntwo\r\n") << QByteArray("one\r\ntwo\r\n\r\n");
    QTest::newRow("Windows-1252 codes") << Text("\x80 caf\xE9\xA0\ttab") << QByteArray("\x80 caf\xE9\xA0\ttab\r\n");
}

void TestSaveClearExit::save() {
    QFETCH(Text, text);
    QFETCH(QByteArray, written);
    const QString path = m_dir->filePath(QStringLiteral("saved.txt"));
    form().context().setText(text);
    form().context().setKeyword("keyword");
    form().context().activity().lineTick(42);
    form().context().activity().flush();
    dialogs().queuePath(path);

    form().command(4)->click();

    QCOMPARE(readFile(path), written);
    QCOMPARE(messageBox().calls().size(), 1);
    QCOMPARE(messageBox().calls().at(0).prompt, QStringLiteral("The file has been saved!"));
    QCOMPARE(messageBox().calls().at(0).title, QStringLiteral("Attention!"));
    QCOMPARE(messageBox().calls().at(0).buttons, MessageBoxService::OkOnly);
    QCOMPARE(form().context().text(), text);
    QCOMPARE(form().context().keyword(), Text("keyword"));
    QCOMPARE(form().ProgressBar1()->value(), 420);
    QCOMPARE(form().context().mousePointer(), BusyPointer::Default);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.txt"});
}

void TestSaveClearExit::saveAsksWithTheTextFilter() {
    CommonDialog& dialog = m_fixture->commonDialog;
    dialog.FileName = QStringLiteral("/left/over/from/before.kr5");
    dialog.Filter = QStringLiteral("All Files (*.*)|*.*|Text Files (*.kr5)|*.kr5");
    dialog.FilterIndex = 1;
    dialog.CancelError = false;
    const QString path = m_dir->filePath(QStringLiteral("a.txt"));
    dialogs().queuePath(path);

    form().command(4)->click();

    QCOMPARE(dialogs().requests().size(), 1);
    const DialogRequest& request = dialogs().requests().at(0);
    QCOMPARE(request.kind, DialogRequest::Save);
    QCOMPARE(request.fileName, QString());
    QCOMPARE(request.nameFilters, (QStringList{"All Files (*.*)", "Text Files (*.txt)"}));
    QCOMPARE(request.selectedFilter, 1);
    QCOMPARE(dialog.Filter, QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt"));
    QCOMPARE(dialog.FilterIndex, 2);
    QCOMPARE(dialog.CancelError, true);
    QCOMPARE(dialog.FileName, path);
}

void TestSaveClearExit::saveThroughTheRealSaveDialog() {
    QtDialogService realDialogs(QtDialogService::FileDialogs::QtWidgets);
    CommonDialog commonDialog(realDialogs);
    Form1 form(messageBox(), commonDialog, m_fixture->printer);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.context().setText("real\r\ndialog");
    const QString path = m_dir->filePath(QStringLiteral("real.txt"));

    QStringList filtersShown;
    QStringList otherModals; // "title|text" of every other modal window that came up
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !otherModals.isEmpty()) {
            return;
        }
        // QFileDialog::selectFile leaves the file name box alone while that box has the keyboard focus, which it
        // takes once the dialog is active; accepting an empty box only opens the folder again, and the dialog
        // stays. Whether the answer came before or after the activation depended on timing alone (how long the
        // dialog took to list the working folder): with the focus off the box, the answer is the same either way.
        filtersShown = dialog->nameFilters();
        if (QWidget* focused = dialog->focusWidget()) {
            focused->clearFocus();
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(20);
    // Any other modal window, such as a question the save dialog asks before it closes (whether to replace a file,
    // say), opens inside the answer above, where that timer cannot fire again: no answer reaches it, and closing it
    // once only lets the next answer ask it again. A timer of its own notes each such window and closes it, then
    // cancels the save dialog, so the test ends at once and says what was asked. The save dialog itself is
    // cancelled only if it is still open after ten seconds: a hang, as a slow run has answered it long before.
    const auto close = [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    };
    bool hung = false;
    QElapsedTimer waited;
    waited.start();
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (qobject_cast<QFileDialog*>(modal) == nullptr) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            otherModals << modal->windowTitle() + QLatin1Char('|') +
                               (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
            close(modal);
        } else if (!otherModals.isEmpty() || waited.elapsed() > 10000) {
            hung = otherModals.isEmpty();
            close(modal);
        }
    });
    watch.start(50);

    form.command(4)->click();
    answer.stop();
    watch.stop();

    QVERIFY2(otherModals.isEmpty(), qPrintable(otherModals.join(QLatin1String("; "))));
    QVERIFY2(!hung, "the save dialog was still open after ten seconds");
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(filtersShown.size(), 2);
    QCOMPARE(readFile(path), QByteArray("real\r\ndialog\r\n"));
    QCOMPARE(messageBox().prompts(), QStringList{"The file has been saved!"});
}

void TestSaveClearExit::saveTakesTheTextBeforeTheDialog() {
    const QString path = m_dir->filePath(QStringLiteral("before.txt"));
    form().context().setText("before");
    dialogs().queuePath(path);
    dialogs().onShow([this](const DialogRequest&) { form().Text1()->setPlainText(QStringLiteral("after")); });
    // A test may change the box while the dialog is "open"; the user cannot.
    form().command(4)->click();
    QCOMPARE(readFile(path), QByteArray("before\r\n"));
}

void TestSaveClearExit::saveReplacesAnExistingFile() {
    const QString path = m_dir->filePath(QStringLiteral("old.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer content\r\n");
    }
    form().context().setText("new");
    dialogs().queuePath(path);
    form().command(4)->click();
    QCOMPARE(readFile(path), QByteArray("new\r\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
}

// The save replaces the file through the same writer as every other: another user's file stays theirs, with its
// mode and its access control list, which here keeps the owning group out.
void TestSaveClearExit::saveKeepsTheOwnerAndAccessList() {
    if (geteuid() != 0)
        QSKIP("needs root, to give a file to another user");
    const QString path = m_dir->filePath(QStringLiteral("shared.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier\r\n");
    }
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), nobodyUser(), nobodyGroup()), 0);
    QCOMPARE(::chmod(name.constData(), 0660), 0);
    if (const QString why = runAttributeTool(QStringLiteral("setfacl"), {"-m", "u:daemon:rw,g::---", path});
        !why.isEmpty())
        QSKIP(qPrintable(why));
    const FileAccess before = accessOf(name);
    QCOMPARE(before.attributes.size(), 1);
    form().context().setText("new");
    dialogs().queuePath(path);
    form().command(4)->click();
    QCOMPARE(readFile(path), QByteArray("new\r\n"));
    QCOMPARE(accessOf(name).shown(), before.shown());
}

void TestSaveClearExit::cancelInTheSaveDialogWritesNothing() {
    form().context().setText("text");
    form().context().activity().lineTick(3);
    form().context().activity().flush();
    form().context().setMousePointer(BusyPointer::Hourglass);
    dialogs().queueCancel();

    form().command(4)->click();

    QCOMPARE(dialogs().requests().size(), 1);
    QVERIFY(messageBox().calls().isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(form().context().text(), Text("text"));
    // Neither the pointer nor the bar is this command's business.
    QCOMPARE(form().ProgressBar1()->value(), 30);
    QCOMPARE(form().context().mousePointer(), BusyPointer::Hourglass);
    form().context().setMousePointer(BusyPointer::Default);
}

void TestSaveClearExit::unwritablePathIsSilent() {
    const QString path = m_dir->filePath(QStringLiteral("no/such/folder/file.txt"));
    form().context().setText("text");
    dialogs().queuePath(path);

    form().command(4)->click();

    QVERIFY(messageBox().calls().isEmpty());
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(form().context().text(), Text("text"));
}

void TestSaveClearExit::saveAsksBeforeCharactersBecomeQuestionMarks_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("OK: saved with question marks") << true;
    QTest::newRow("Cancel: nothing asked or written") << false;
}

void TestSaveClearExit::saveAsksBeforeCharactersBecomeQuestionMarks() {
    QFETCH(bool, goOn);
    const QString path = m_dir->filePath(QStringLiteral("saved.txt"));
    form().Text1()->setPlainText(QString::fromUtf8("caf\u00e9 \u4e2d\u6587 \U0001F600"));
    messageBox().queueAnswer(goOn ? MessageBoxService::Ok : MessageBoxService::Cancel);
    dialogs().queuePath(path);

    form().command(4)->click();

    QVERIFY(!messageBox().calls().isEmpty());
    const auto& question = messageBox().calls().at(0);
    QCOMPARE(question.prompt, QStringLiteral("3 characters of your text cannot be stored and would become \"?\".  "
                                             "Click OK to save anyway or click Cancel"));
    QCOMPARE(question.title, QStringLiteral("Attention!"));
    QCOMPARE(question.buttons, MessageBoxService::OkCancel);
    if (goOn) {
        QCOMPARE(readFile(path), QByteArray("caf\xE9 ?? ?\r\n"));
        QCOMPARE(messageBox().prompts().last(), QStringLiteral("The file has been saved!"));
    } else {
        QVERIFY(!QFile::exists(path));
        QVERIFY(dialogs().requests().isEmpty());
        QCOMPARE(messageBox().calls().size(), 1);
    }
    QCOMPARE(form().context().textString(), QString::fromUtf8("caf\u00e9 \u4e2d\u6587 \U0001F600"));
}

void TestSaveClearExit::clearEmptiesBothBoxes() {
    form().context().setText("line one\r\nline two");
    form().context().setKeyword("keyword");
    form().context().activity().lineTick(5);
    form().context().activity().flush();

    form().command(6)->click();

    QCOMPARE(form().context().text(), Text());
    QCOMPARE(form().context().keyword(), Text());
    QCOMPARE(form().Text1()->document()->characterCount(), 1);
    QVERIFY(messageBox().calls().isEmpty());
    QVERIFY(dialogs().requests().isEmpty());
    QCOMPARE(form().ProgressBar1()->value(), 50);
}

void TestSaveClearExit::exitEndsTheProgram_data() {
    QTest::addColumn<bool>("instructionsOpenedBefore");
    QTest::newRow("main window only") << false;
    QTest::newRow("instructions opened and hidden") << true;
}

void TestSaveClearExit::exitEndsTheProgram() {
    QFETCH(bool, instructionsOpenedBefore);
    form().context().setText("unsaved");
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    if (instructionsOpenedBefore) {
        form().command(7)->click();
        QVERIFY(form().form2().isVisible());
        form().form2().Command1()->click();
        QVERIFY(!form().form2().isVisible());
    }
    QVERIFY(form().isVisible());

    QTimer::singleShot(0, form().command(8), &QPushButton::click);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(10000);
    const int result = QApplication::exec();
    safety.stop();

    QCOMPARE(result, 0);
    QVERIFY(!form().isVisible());
    if (instructionsOpenedBefore) {
        QVERIFY(!form().form2().isVisible());
    }
    QVERIFY(messageBox().calls().isEmpty());
    QVERIFY(dialogs().requests().isEmpty());
}

void TestSaveClearExit::closingTheMainWindowEndsTheProgram() {
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().command(7)->click();
    form().form2().Command1()->click();

    QTimer::singleShot(0, &form(), &QWidget::close);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(10000);
    const int result = QApplication::exec();
    safety.stop();

    QCOMPARE(result, 0);
    QVERIFY(!form().isVisible());
    QVERIFY(!form().form2().isVisible());
}

QTEST_MAIN(TestSaveClearExit)
#include "tst_saveclearexit.moc"
