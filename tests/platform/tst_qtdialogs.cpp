/*
 * Runs QtDialogService and QtMessageBoxService with real Qt widgets and answers them from code. A
 * test first hands a lambda to answerModal and then makes the blocking call; the lambda runs
 * inside that call, copies what the dialog shows into the test's locals and closes it. When the
 * call returns, the test compares those locals and the result, where std::nullopt means the user
 * cancelled. Locals such as the dialog mode start with a value other than the expected one, so an
 * answer that never ran is noticed.
 */
#include "FontColorDialog.h"
#include "QtDialogService.h"
#include "QtMessageBoxService.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives the real modal dialogs: each test queues an answer that runs once the dialog's own event loop
// has started, finds the dialog as the active modal widget and answers it like a user would.
class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBox_data();
    void messageBox();
    void messageBoxShowsPromptAsPlainText();
    void openDialog();
    void openDialogCancel();
    void fileDialogsKind_data();
    void fileDialogsKind();
    void saveDialogAsksBeforeReplacing_data();
    void saveDialogAsksBeforeReplacing();
    void saveDialogAddsNoExtension();
    void anyFileFilterShowsEveryFile();
    void fontDialog();
    void fontDialogStartsFromPreviousChoice();
    void fontDialogCustomColor_data();
    void fontDialogCustomColor();
    void fontDialogWithoutEffects();
    void fontDialogCancel();

private:
    static void answerModal(std::function<void(QWidget*)> answer);
    static void createFile(const QString& path);
};

// Must be called before the dialog is opened. The zero timer fires only when an event loop runs,
// and the next one to run is the loop of the dialog opened after it. Calls can be nested: an
// answer may queue another one for a dialog that it is about to open itself.
void TestQtDialogs::answerModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed check returns from this lambda only. Here that leaves nothing to close, because
        // no dialog is modal.
        QVERIFY2(modal, "no modal dialog is open");
        // A QVERIFY that fails inside the answer leaves just the answer, so control comes back
        // here with the test marked as failed and the dialog perhaps still open.
        answer(modal);
        // A failed check leaves its dialog open: close every modal dialog so the test ends instead of hanging.
        if (QTest::currentTestFailed()) {
            // A loop, because dialogs can be stacked, such as the replace question on top of the
            // save dialog. Each round closes the active one and uncovers the one below.
            while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
                // Makes sure the dialog stops being the active modal widget even if reject() left
                // it visible; otherwise the loop would find it again for ever.
                dialog->hide();
            }
        }
    });
}

// A failed open returns from this helper only, and the calling test runs on although it is already
// marked as failed. The file is written out and closed when the QFile goes out of scope.
void TestQtDialogs::createFile(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old contents\r\n");
}

// The font tests choose this family by name and compare the name that comes back, so without it
// the whole class is skipped.
void TestQtDialogs::initTestCase() {
    if (!QFontDatabase::families().contains("Liberation Mono"))
        QSKIP("Liberation Mono is not installed (fonts-liberation)");
}

// Escape and closing the window must give Cancel when there is a Cancel button. With OK alone they
// must give OK, since Qt takes a message box's only button as its escape button.
void TestQtDialogs::messageBox_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    const int ok = MessageBoxService::Ok;
    const int cancel = MessageBoxService::Cancel;
    QTest::newRow("OK/Cancel, OK") << int(MessageBoxService::OkCancel) << "ok" << ok;
    QTest::newRow("OK/Cancel, Cancel") << int(MessageBoxService::OkCancel) << "cancel" << cancel;
    QTest::newRow("OK/Cancel, Escape") << int(MessageBoxService::OkCancel) << "escape" << cancel;
    QTest::newRow("OK/Cancel, closed") << int(MessageBoxService::OkCancel) << "close" << cancel;
    QTest::newRow("OK, OK") << int(MessageBoxService::OkOnly) << "ok" << ok;
    QTest::newRow("OK, Escape") << int(MessageBoxService::OkOnly) << "escape" << ok;
    QTest::newRow("OK, closed") << int(MessageBoxService::OkOnly) << "close" << ok;
}

void TestQtDialogs::messageBox() {
    QFETCH(int, buttons);
    QFETCH(QString, action);
    QFETCH(int, expected);

    QString title;
    QString text;
    // Starts as an icon the box must not have, so the NoIcon check below proves that the answer
    // ran.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons shown;
    answerModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        shown = box->standardButtons();
        if (action == "ok")
            box->button(QMessageBox::Ok)->click();
        else if (action == "cancel")
            box->button(QMessageBox::Cancel)->click();
        else if (action == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    QtMessageBoxService service;
    const auto answer = service.show("Are you sure?", MessageBoxService::Buttons(buttons), "Attention!");

    QCOMPARE(int(answer), expected);
    QCOMPARE(title, QString("Attention!"));
    QCOMPARE(text, QString("Are you sure?"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    // The single button is converted to the flags type because both branches of the conditional
    // need a common type, and Ok | Cancel is already a set of flags.
    QCOMPARE(shown, buttons == MessageBoxService::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                           : QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The prompt holds tags on purpose. Qt's automatic text format would take them for rich text and
// show bold words instead of the characters.
void TestQtDialogs::messageBoxShowsPromptAsPlainText() {
    Qt::TextFormat format = Qt::RichText;
    answerModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxService().show("<b>not bold</b>", MessageBoxService::OkOnly, "Alert!");
    QCOMPARE(format, Qt::PlainText);
}

void TestQtDialogs::openDialog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("letter.kr5");
    // The file has to exist, since the dialog is in ExistingFile mode and would not accept a
    // missing name.
    createFile(path);

    QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QStringList filters;
    QString selectedFilter;
    bool qtOwnDialog = false;
    answerModal([&](QWidget* modal) {
        auto* fd = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fd);
        mode = fd->acceptMode();
        fileMode = fd->fileMode();
        filters = fd->nameFilters();
        selectedFilter = fd->selectedNameFilter();
        qtOwnDialog = fd->testOption(QFileDialog::DontUseNativeDialog);
        fd->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // cast still reaches the file dialog's own version.
        static_cast<QDialog*>(fd)->accept();
    });
    DialogRequest request;
    request.kind = DialogRequest::Open;
    request.nameFilters = QStringList{"All Files (*.*)", "Text Files (*.kr5)"};
    // Counts from 0, so 1 selects "Text Files (*.kr5)", as compared below.
    request.selectedFilter = 1;
    // A file request can carry flags left over from an earlier font dialog; the open dialog must
    // work the same with them.
    request.flags = 259;
    const std::optional<QString> chosen = QtDialogService(QtDialogService::FileDialogs::QtWidgets).openFile(request);

    QCOMPARE(chosen, std::optional<QString>(path));
    QCOMPARE(mode, QFileDialog::AcceptOpen);
    QCOMPARE(fileMode, QFileDialog::ExistingFile);
    // "*.*" reaches the dialog as "*", while the other filter is passed on as it is.
    QCOMPARE(filters, (QStringList{"All Files (*)", "Text Files (*.kr5)"}));
    QCOMPARE(selectedFilter, QString("Text Files (*.kr5)"));
    QVERIFY(qtOwnDialog);
}

// A cancelled open dialog gives std::nullopt and not an empty path.
void TestQtDialogs::openDialogCancel() {
    answerModal([](QWidget* modal) {
        auto* fd = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fd);
        fd->reject();
    });
    DialogRequest request;
    request.nameFilters = QStringList{"All Files (*.*)", "Text Files (*.txt)"};
    request.selectedFilter = 1;
    QCOMPARE(QtDialogService(QtDialogService::FileDialogs::QtWidgets).openFile(request), std::nullopt);
}

void TestQtDialogs::fileDialogsKind_data() {
    QTest::addColumn<bool>("askForWidgets");
    QTest::addColumn<bool>("save");
    QTest::newRow("the program's open dialog") << false << false;
    QTest::newRow("the program's save dialog") << false << true;
    QTest::newRow("the tests' open dialog") << true << false;
    QTest::newRow("the tests' save dialog") << true << true;
}

// The program leaves the choice to the desktop (here, without a platform theme, Qt's widget dialog still
// appears); the tests' switch forces Qt's widget dialogs on any desktop.
void TestQtDialogs::fileDialogsKind() {
    QFETCH(bool, askForWidgets);
    QFETCH(bool, save);
    // Starts as the opposite of the value expected at the end, so a row cannot pass when its
    // answer did not run.
    bool qtOwnDialog = !askForWidgets;
    answerModal([&](QWidget* modal) {
        auto* fd = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fd);
        qtOwnDialog = fd->testOption(QFileDialog::DontUseNativeDialog);
        fd->reject();
    });
    QtDialogService service =
        askForWidgets ? QtDialogService(QtDialogService::FileDialogs::QtWidgets) : QtDialogService();
    DialogRequest request;
    request.nameFilters = QStringList{"All Files (*.*)", "Text Files (*.txt)"};
    // Each dialog is cancelled straight away, because only the option read from it matters here.
    QCOMPARE(save ? service.saveFile(request) : service.openFile(request), std::nullopt);
    QCOMPARE(qtOwnDialog, askForWidgets);
}

void TestQtDialogs::saveDialogAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace") << true;
    QTest::newRow("keep the file") << false;
}

// Goes through two or three answers. The first accepts the save dialog, the second answers the
// question about the existing file and, after No, the third finds the save dialog active again and
// cancels it.
void TestQtDialogs::saveDialogAsksBeforeReplacing() {
    QFETCH(bool, replace);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("diary.txt");
    createFile(path);

    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString question;
    bool stillOpenAfterNo = false;
    answerModal([&](QWidget* modal) {
        auto* fd = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fd);
        mode = fd->acceptMode();
        // The chosen file already exists, and that is what makes accept() ask.
        fd->selectFile(path);
        // The question is a modal box of its own, opened inside accept().
        answerModal([&, fd](QWidget* nested) {
            auto* box = qobject_cast<QMessageBox*>(nested);
            QVERIFY2(box, "the save dialog did not ask before replacing the file");
            question = box->text();
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            // After No the save dialog stays open and saveFile() would wait for ever, so one more
            // answer is queued to close it.
            if (!replace) {
                // fd is captured by value because this runs from the save dialog's loop after the
                // outer answer has returned and its local fd is gone. stillOpenAfterNo may be a
                // reference, as it belongs to the test function, which is still waiting in
                // saveFile().
                answerModal([&stillOpenAfterNo, fd](QWidget* again) {
                    stillOpenAfterNo = again == fd;
                    static_cast<QDialog*>(again)->reject();
                });
            }
        });
        static_cast<QDialog*>(fd)->accept();
    });
    DialogRequest request;
    request.kind = DialogRequest::Save;
    request.nameFilters = QStringList{"All Files (*.*)", "Text Files (*.txt)"};
    request.selectedFilter = 1;
    const std::optional<QString> chosen = QtDialogService(QtDialogService::FileDialogs::QtWidgets).saveFile(request);

    QCOMPARE(mode, QFileDialog::AcceptSave);
    QVERIFY2(question.contains("diary.txt"), qPrintable(question));
    if (replace) {
        QCOMPARE(chosen, std::optional<QString>(path));
    } else {
        // The result is std::nullopt only because the third answer cancelled; No by itself returns
        // nothing to the caller.
        QVERIFY(stillOpenAfterNo);
        QCOMPARE(chosen, std::nullopt);
    }
}

// "notes" must come back without ".kr5" although both filters name that ending. The file does not
// exist, so no question about replacing it comes up.
void TestQtDialogs::saveDialogAddsNoExtension() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("notes");
    // A marker that differs from the expected empty suffix, so the last check fails if the answer
    // did not read it.
    QString defaultSuffix = "unset";
    answerModal([&](QWidget* modal) {
        auto* fd = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fd);
        defaultSuffix = fd->defaultSuffix();
        fd->selectFile(path);
        static_cast<QDialog*>(fd)->accept();
    });
    DialogRequest request;
    request.kind = DialogRequest::Save;
    request.nameFilters = QStringList{"All Files (*.kr5)", "Text Files (*.kr5)"};
    request.selectedFilter = 1;
    QCOMPARE(QtDialogService(QtDialogService::FileDialogs::QtWidgets).saveFile(request), std::optional<QString>(path));
    QCOMPARE(defaultSuffix, QString());
}

// In Qt's wildcards "*.*" matches only names with a dot, so a file called "notes" would be hidden.
// The pattern is replaced by "*" where it stands as a whole word in the parentheses, also next to
// others, as in "(*.kr5 *.*)". In "(a*.*b)" it is part of a longer pattern and stays.
void TestQtDialogs::anyFileFilterShowsEveryFile() {
    QCOMPARE(QtDialogService::qtNameFilters(
                 {"All Files (*.*)", "Text Files (*.txt)", "Mixed (*.kr5 *.*)", "Dotted (a*.*b)", "No pattern"}),
             (QStringList{"All Files (*)", "Text Files (*.txt)", "Mixed (*.kr5 *)", "Dotted (a*.*b)", "No pattern"}));
}

// Reads the starting values first, then changes them and presses OK. The widgets are found by
// object name, so the names set in FontColorDialog must match the strings used in these tests.
void TestQtDialogs::fontDialog() {
    bool effectsShown = false;
    QString startFamily;
    double startSize = 0;
    QColor startColor;
    answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<FontColorDialog*>(modal);
        QVERIFY(dialog);
        effectsShown = dialog->findChild<QGroupBox*>("effectsGroup")->isVisible();
        auto* family = dialog->findChild<QFontComboBox*>("fontCombo");
        auto* size = dialog->findChild<QDoubleSpinBox*>("sizeBox");
        auto* color = dialog->findChild<QComboBox*>("colorCombo");
        startFamily = family->currentFont().family();
        startSize = size->value();
        // The colour is kept as the entry's data, so it can be compared exactly, without going
        // through the entry's name.
        startColor = color->currentData().value<QColor>();
        family->setCurrentFont(QFont("Liberation Mono"));
        size->setValue(14);
        dialog->findChild<QCheckBox*>("boldBox")->setChecked(true);
        dialog->findChild<QCheckBox*>("strikeoutBox")->setChecked(true);
        color->setCurrentIndex(color->findText("Red"));
        dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
    });
    DialogRequest request;
    request.kind = DialogRequest::Font;
    request.flags = 259;
    const std::optional<FontChoice> choice =
        QtDialogService(QtDialogService::FileDialogs::QtWidgets).chooseFont(request);

    // Nothing chosen yet: the dialog starts from the application's font, in black.
    QCOMPARE(startFamily, QFont(QApplication::font().family()).family());
    QCOMPARE(startSize, QApplication::font().pointSizeF());
    QCOMPARE(startColor, QColor(Qt::black));
    QVERIFY(effectsShown);
    QVERIFY(choice);
    QCOMPARE(choice->name, QString("Liberation Mono"));
    QCOMPARE(choice->size, 14.0);
    QVERIFY(choice->bold);
    // Italic and underline were not ticked and must stay false; together with bold and strikeout
    // this shows that no two boxes are mixed up.
    QVERIFY(!choice->italic);
    QVERIFY(!choice->underline);
    QVERIFY(choice->strikethru);
    QCOMPARE(choice->color, QColor(255, 0, 0));
}

// Accepts the dialog without touching it, so the request's font must show up in the widgets and
// come back unchanged. The style flags differ among themselves (italic and underline on, bold and
// strikeout off), which exposes swapped boxes.
void TestQtDialogs::fontDialogStartsFromPreviousChoice() {
    const FontChoice previous{"Liberation Serif", 11.5, false, true, true, false, QColor(0x12, 0x34, 0x56)};
    FontChoice shown;
    answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<FontColorDialog*>(modal);
        QVERIFY(dialog);
        shown.name = dialog->findChild<QFontComboBox*>("fontCombo")->currentFont().family();
        shown.size = dialog->findChild<QDoubleSpinBox*>("sizeBox")->value();
        shown.bold = dialog->findChild<QCheckBox*>("boldBox")->isChecked();
        shown.italic = dialog->findChild<QCheckBox*>("italicBox")->isChecked();
        shown.underline = dialog->findChild<QCheckBox*>("underlineBox")->isChecked();
        shown.strikethru = dialog->findChild<QCheckBox*>("strikeoutBox")->isChecked();
        shown.color = dialog->findChild<QComboBox*>("colorCombo")->currentData().value<QColor>();
        dialog->accept();
    });
    DialogRequest request;
    request.kind = DialogRequest::Font;
    request.flags = 259;
    request.font = previous;
    const std::optional<FontChoice> choice =
        QtDialogService(QtDialogService::FileDialogs::QtWidgets).chooseFont(request);

    QCOMPARE(shown.name, previous.name);
    QCOMPARE(shown.size, previous.size);
    QCOMPARE(shown.italic, true);
    QCOMPARE(shown.underline, true);
    QCOMPARE(shown.bold, false);
    QCOMPARE(shown.strikethru, false);
    QCOMPARE(shown.color, previous.color); // a colour outside the sixteen keeps an entry of its own
    QVERIFY(choice);
    QCOMPARE(choice->name, previous.name);
    QCOMPARE(choice->size, previous.size);
    QCOMPARE(choice->italic, previous.italic);
    QCOMPARE(choice->underline, previous.underline);
    QCOMPARE(choice->color, previous.color);
}

// When the chooser is cancelled, the colour the request started with must survive: 0x80, 0x00,
// 0x80, which the list calls Purple.
void TestQtDialogs::fontDialogCustomColor_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("custom colour chosen") << true << QColor(0x20, 0x40, 0x60);
    QTest::newRow("colour chooser cancelled") << false << QColor(0x80, 0x00, 0x80);
}

void TestQtDialogs::fontDialogCustomColor() {
    QFETCH(bool, accept);
    QFETCH(QColor, expected);

    QString shownAfterwards;
    answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<FontColorDialog*>(modal);
        QVERIFY(dialog);
        auto* color = dialog->findChild<QComboBox*>("colorCombo");
        // Has to be queued before the index changes: choosing "Custom..." opens the colour chooser
        // at once and the call does not return until it is closed.
        answerModal([&](QWidget* nested) {
            auto* chooser = qobject_cast<QColorDialog*>(nested);
            QVERIFY(chooser);
            chooser->setCurrentColor(QColor(0x20, 0x40, 0x60));
            accept ? chooser->accept() : chooser->reject();
        });
        color->setCurrentIndex(color->findText("Custom..."));
        // Read after the chooser has closed, so this is the entry the list settled on and not
        // "Custom..." itself.
        shownAfterwards = color->currentText();
        dialog->accept();
    });
    DialogRequest request;
    request.kind = DialogRequest::Font;
    request.flags = 259;
    request.font = FontChoice{"Liberation Sans", 10, false, false, false, false, QColor(0x80, 0x00, 0x80)};
    const std::optional<FontChoice> choice =
        QtDialogService(QtDialogService::FileDialogs::QtWidgets).chooseFont(request);

    QVERIFY(choice);
    QCOMPARE(choice->color, expected);
    // An accepted colour is listed under its hex name, here "#204060"; after a cancel the list
    // goes back to its "Purple" entry.
    QCOMPARE(shownAfterwards, accept ? expected.name() : QString("Purple"));
}

// With flags 3 instead of the 259 used in fontDialog, the effects group is hidden. The underline
// and colour given in the request must still come back, although the user cannot see or change
// them.
void TestQtDialogs::fontDialogWithoutEffects() {
    bool effectsShown = true;
    answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<FontColorDialog*>(modal);
        QVERIFY(dialog);
        effectsShown = dialog->findChild<QGroupBox*>("effectsGroup")->isVisible();
        dialog->accept();
    });
    DialogRequest request;
    request.kind = DialogRequest::Font;
    request.flags = 3;
    request.font = FontChoice{"Liberation Sans", 10, false, false, true, false, Qt::blue};
    const std::optional<FontChoice> choice =
        QtDialogService(QtDialogService::FileDialogs::QtWidgets).chooseFont(request);

    QVERIFY(!effectsShown);
    QVERIFY(choice);
    QVERIFY(choice->underline);
    QCOMPARE(choice->color, QColor(Qt::blue));
}

// Bold is ticked before Cancel is pressed, so the test shows that a change already made is dropped
// and the result is std::nullopt, not a half-edited font.
void TestQtDialogs::fontDialogCancel() {
    answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<FontColorDialog*>(modal);
        QVERIFY(dialog);
        dialog->findChild<QCheckBox*>("boldBox")->setChecked(true);
        dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Cancel)->click();
    });
    DialogRequest request;
    request.kind = DialogRequest::Font;
    request.flags = 259;
    QCOMPARE(QtDialogService(QtDialogService::FileDialogs::QtWidgets).chooseFont(request), std::nullopt);
}

// The tests need a full QApplication, since they open real widgets and answerModal hangs its timer
// on qApp.
QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
