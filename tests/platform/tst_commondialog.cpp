/*
 * Checks CommonDialog against FakeDialogService, which gives out queued answers and records each
 * request, so no window opens. A test queues its answers first, sets the dialog's public
 * properties, calls ShowOpen, ShowSave or ShowFont, and then compares the recorded requests and
 * the properties left behind. Answers are used in the order they were queued, and with nothing
 * queued the fake answers Cancel. The data-driven tests take their rows from the function of the
 * same name ending in _data.
 */
#include "CommonDialog.h"
#include "Failure.h"
#include "FakeDialogService.h"

#include <QTest>

class TestCommonDialog : public QObject {
    Q_OBJECT

private slots:
    void nameFiltersOf_data();
    void nameFiltersOf();
    void fileDialogRequest_data();
    void fileDialogRequest();
    void chosenFileNameIsUsedUnchanged();
    void openSelectionShownOnce();
    void cancel_data();
    void cancel();
    void propertiesKeptBetweenDialogs();
    void fontResultsCopied();
};

// Each row gives a filter string, with descriptions and patterns alternating between '|' signs,
// and the list of names it must turn into, one per complete pair.
void TestCommonDialog::nameFiltersOf_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("encrypted files") << "All Files (*.kr5)|*.kr5|Text Files (*.kr5)|*.kr5"
                                     << QStringList{"All Files (*.kr5)", "Text Files (*.kr5)"};
    QTest::newRow("text files") << "All Files (*.*)|*.*|Text Files (*.txt)|*.txt"
                                << QStringList{"All Files (*.*)", "Text Files (*.txt)"};
    QTest::newRow("open encrypted") << "All Files (*.*)|*.*|Text Files (*.kr5)|*.kr5"
                                    << QStringList{"All Files (*.*)", "Text Files (*.kr5)"};
    // The pattern is added in parentheses when the description does not already show it, so "Text
    // Files" with "*.txt" gives "Text Files (*.txt)".
    QTest::newRow("description without pattern") << "Text Files|*.txt" << QStringList{"Text Files (*.txt)"};
    // Only the pair's own pattern counts as already shown: "(*.txt)" in the description does not
    // stop "(*.kr5)" from being added.
    QTest::newRow("description naming another pattern")
        << "Text Files (*.txt)|*.kr5" << QStringList{"Text Files (*.txt) (*.kr5)"};
    // Semicolons become single spaces and the blank after a semicolon is dropped, so "*.jpg;
    // *.gif" gives "*.jpg *.gif".
    QTest::newRow("several patterns") << "Pictures|*.png;*.jpg; *.gif" << QStringList{"Pictures (*.png *.jpg *.gif)"};
    QTest::newRow("empty filter") << "" << QStringList{};
    QTest::newRow("lone description") << "Text Files" << QStringList{};
    // A last description without a pattern is dropped, while the complete pair before it is kept.
    QTest::newRow("odd number of parts") << "All Files (*.*)|*.*|Text Files" << QStringList{"All Files (*.*)"};
    // The empty part has to count when the string is split. If it were skipped, "Text" would
    // become the pattern of "Nothing" and the pairs would shift.
    QTest::newRow("empty pattern") << "Nothing||Text|*.txt" << QStringList{"Text (*.txt)"};
    QTest::newRow("empty description") << "|*.txt" << QStringList{"(*.txt)"};
    // Three separators make four empty parts, that is two pairs without a pattern, and both are
    // dropped.
    QTest::newRow("only separators") << "|||" << QStringList{};
}

void TestCommonDialog::nameFiltersOf() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(CommonDialog::nameFiltersOf(filter), expected);
}

// FilterIndex counts from 1 while the request's selectedFilter counts from 0, so 2 becomes 1.
// Values outside the list are brought back to its nearest end.
void TestCommonDialog::fileDialogRequest_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addColumn<int>("selected");

    const QString kr5 = "All Files (*.kr5)|*.kr5|Text Files (*.kr5)|*.kr5";
    const QString txt = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt";
    const QStringList kr5Filters{"All Files (*.kr5)", "Text Files (*.kr5)"};
    const QStringList txtFilters{"All Files (*.*)", "Text Files (*.txt)"};
    QTest::newRow("save, second pair") << true << kr5 << 2 << kr5Filters << 1;
    QTest::newRow("open, second pair") << false << txt << 2 << txtFilters << 1;
    QTest::newRow("open, first pair") << false << txt << 1 << txtFilters << 0;
    QTest::newRow("index 0 chooses the first") << false << txt << 0 << txtFilters << 0;
    // There are two pairs, so 5 is cut to the second one, which is index 1 in the request.
    QTest::newRow("index past the end chooses the last") << true << txt << 5 << txtFilters << 1;
    QTest::newRow("negative index") << true << txt << -3 << txtFilters << 0;
    // With no names to choose from the selected index must be 0, although FilterIndex is 2.
    QTest::newRow("no filter") << false << "" << 2 << QStringList{} << 0;
}

void TestCommonDialog::fileDialogRequest() {
    QFETCH(bool, save);
    QFETCH(QString, filter);
    QFETCH(int, filterIndex);
    QFETCH(QStringList, nameFilters);
    QFETCH(int, selected);

    FakeDialogService service;
    service.queuePath("/tmp/chosen");
    CommonDialog dialog(service);
    // A path is queued, so this must change nothing; if the dialog wrongly took the answer for a
    // cancel, the call would throw and the row would fail.
    dialog.CancelError = true;
    dialog.FileName = "";
    dialog.Filter = filter;
    dialog.FilterIndex = filterIndex;
    save ? dialog.ShowSave() : dialog.ShowOpen();

    QCOMPARE(service.requests().size(), 1);
    const DialogRequest& request = service.requests().first();
    QCOMPARE(request.kind, save ? DialogRequest::Save : DialogRequest::Open);
    QCOMPARE(request.fileName, QString());
    QCOMPARE(request.nameFilters, nameFilters);
    QCOMPARE(request.selectedFilter, selected);
    QCOMPARE(request.flags, 0);
}

// The name comes back exactly as the service gave it: "secret" gets no ".kr5" from the chosen
// filter, and "notes.kr5.txt" keeps both of its endings.
void TestCommonDialog::chosenFileNameIsUsedUnchanged() {
    FakeDialogService service;
    service.queuePath("/home/user/secret");
    service.queuePath("/home/user/notes.kr5.txt");
    CommonDialog dialog(service);
    dialog.Filter = "All Files (*.kr5)|*.kr5|Text Files (*.kr5)|*.kr5";
    dialog.FilterIndex = 2;

    dialog.ShowSave();
    QCOMPARE(dialog.FileName, QString("/home/user/secret"));
    // Clears the name left by the save dialog, so that the open dialog does not start from it.
    dialog.FileName = "";
    dialog.ShowOpen();
    QCOMPARE(dialog.FileName, QString("/home/user/notes.kr5.txt"));
}

// Four dialogs are shown with CancelError unset, so each cancel returns quietly and the test can
// go on to the next one.
void TestCommonDialog::openSelectionShownOnce() {
    FakeDialogService service; // every dialog answers Cancel
    CommonDialog dialog(service);
    dialog.selectOnNextOpen("/home/user/waiting.kr5");

    dialog.ShowSave(); // a save dialog leaves the selection for the next open dialog
    dialog.ShowOpen();
    QCOMPARE(dialog.nextOpenSelection(), QString()); // used, although the dialog was cancelled
    dialog.ShowOpen();
    dialog.selectOnNextOpen("/home/user/other.txt");
    dialog.FileName = "preset.txt"; // a name the command set itself wins
    dialog.ShowOpen();

    QStringList shown;
    for (const DialogRequest& request : service.requests())
        shown.append(request.fileName);
    // In call order: the save dialog, the open dialog that gets the selection, the open dialog
    // after it is used up, and the one with a preset name.
    QCOMPARE(shown, (QStringList{"", "/home/user/waiting.kr5", "", "preset.txt"}));
    // Since the preset name won, the second selection was not used and still waits.
    QCOMPARE(dialog.nextOpenSelection(), QString("/home/user/other.txt"));
}

void TestCommonDialog::cancel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cancelError");

    for (int kind : {int(DialogRequest::Open), int(DialogRequest::Save), int(DialogRequest::Font)}) {
        const char* name = kind == DialogRequest::Open ? "open" : kind == DialogRequest::Save ? "save" : "font";
        QTest::addRow("%s, CancelError", name) << kind << true;
        QTest::addRow("%s, no CancelError", name) << kind << false;
    }
}

// Cancelling must leave the font properties and the colour as they were, whether or not
// CancelError turns the cancel into a Failure.
void TestCommonDialog::cancel() {
    QFETCH(int, kind);
    QFETCH(bool, cancelError);

    FakeDialogService service;
    service.queueCancel();
    CommonDialog dialog(service);
    dialog.CancelError = cancelError;
    dialog.FileName = "kept.txt";
    dialog.FontName = "Liberation Serif";
    dialog.FontSize = 11;
    dialog.FontItalic = true;
    dialog.Color = Qt::darkBlue;

    const auto show = [&] {
        if (kind == DialogRequest::Open)
            dialog.ShowOpen();
        else if (kind == DialogRequest::Save)
            dialog.ShowSave();
        else
            dialog.ShowFont();
    };
    // Both branches go on to the same checks below, so throwing must not skip the clearing of
    // FileName.
    if (cancelError)
        QVERIFY_THROWS_EXCEPTION(Failure, show());
    else
        show();

    QCOMPARE(service.requests().size(), 1);
    // A cancelled file dialog leaves no name behind; the font dialog does not touch it.
    QCOMPARE(dialog.FileName, kind == DialogRequest::Font ? QString("kept.txt") : QString());
    QCOMPARE(dialog.FontName, QString("Liberation Serif"));
    QCOMPARE(dialog.FontSize, 11.0);
    QVERIFY(dialog.FontItalic);
    QVERIFY(!dialog.FontBold);
    QCOMPARE(dialog.Color, QColor(Qt::darkBlue));
}

void TestCommonDialog::propertiesKeptBetweenDialogs() {
    FakeDialogService service;
    const FontChoice chosen{"Liberation Mono", 14.0, true, false, true, false, QColor(0x80, 0, 0)};
    service.queueFont(chosen);
    // This second answer is there so that the second font dialog is not cancelled, which would
    // throw with CancelError set.
    service.queueFont(FontChoice{"Liberation Sans", 10.0});
    service.queuePath("/tmp/out.txt");
    CommonDialog dialog(service);

    dialog.CancelError = true;
    dialog.Flags = 259;
    dialog.ShowFont();
    dialog.ShowFont();
    // Only FileName, Filter and FilterIndex are set before the save dialog; Flags and CancelError
    // are left alone to show that they last.
    dialog.FileName = "";
    dialog.Filter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt";
    dialog.FilterIndex = 2;
    dialog.ShowSave();

    const QList<DialogRequest>& requests = service.requests();
    QCOMPARE(requests.size(), 3);
    // The first font dialog of a run has nothing to start from but the dialog's own defaults.
    QCOMPARE(requests[0].kind, DialogRequest::Font);
    QCOMPARE(requests[0].flags, 259);
    QVERIFY(requests[0].font.name.isEmpty());
    QCOMPARE(requests[0].font.size, 0.0);
    QCOMPARE(requests[0].font.color, QColor(Qt::black));
    // Every later one starts from the previous choice.
    QCOMPARE(requests[1].font.name, chosen.name);
    QCOMPARE(requests[1].font.size, chosen.size);
    QCOMPARE(requests[1].font.bold, chosen.bold);
    QCOMPARE(requests[1].font.underline, chosen.underline);
    QCOMPARE(requests[1].font.color, chosen.color);
    // Flags is never reset: a file dialog after printing still carries it.
    QCOMPARE(requests[2].kind, DialogRequest::Save);
    QCOMPARE(requests[2].flags, 259);
    QVERIFY(dialog.CancelError);
    QCOMPARE(dialog.Filter, QString("All Files (*.*)|*.*|Text Files (*.txt)|*.txt"));
    QCOMPARE(dialog.FilterIndex, 2);
}

// The four style flags are all true and the colour is not black, so a value that was not copied
// shows up as a difference from the defaults.
void TestCommonDialog::fontResultsCopied() {
    FakeDialogService service;
    service.queueFont(FontChoice{"Liberation Serif", 16.5, true, true, true, true, QColor(0, 128, 128)});
    CommonDialog dialog(service);
    dialog.FileName = "untouched";
    dialog.Flags = 259;
    dialog.ShowFont();

    QCOMPARE(dialog.FontName, QString("Liberation Serif"));
    QCOMPARE(dialog.FontSize, 16.5);
    QVERIFY(dialog.FontBold);
    QVERIFY(dialog.FontItalic);
    QVERIFY(dialog.FontUnderline);
    QVERIFY(dialog.FontStrikethru);
    QCOMPARE(dialog.Color, QColor(0, 128, 128));
    QCOMPARE(dialog.FileName, QString("untouched"));
}

// No GUI application is created; QColor is a plain value and works without one.
QTEST_GUILESS_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
