/*
 * Drives the Reformat and Print commands through a fixture window and checks what reaches the text
 * box, the printer, the dialogs and the message box. A test builds its own WindowFixture, fills
 * the box, queues the font dialog's answer if Print needs one, clicks the button, then inspects
 * what the fixture recorded. The queueing has to come before the click, as the command has run to
 * its end by the time the click returns. Data rows cover the wrapping rules and the ways a print
 * job can fail.
 */
#include "BusyPointer.h"
#include "CommandButton.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// Taking a QString lets the rows pass plain literals and join the results with +.
QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

// Italic is the one style left off, so a job that mixed it up with another style would not match.
// Repeated calls give equal values, which lets a test queue one copy and compare with a second.
FontChoice sampleFont() {
    FontChoice font;
    font.name = QStringLiteral("Liberation Serif");
    font.size = 14;
    font.bold = true;
    font.italic = false;
    font.underline = true;
    font.strikethru = true;
    font.color = QColor(Qt::darkRed);
    return font;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so the
// two names must change together.
class TestReformatPrint : public QObject {
    Q_OBJECT
private slots:
    void reformatRewrapsTheTextBox_data();
    void reformatRewrapsTheTextBox();
    void reformatKeepsEveryCharacterOfALongText();
    void reformatRestoresPointerAndBar();
    void reformatEmptiesTheBoxFirst();

    void printSendsTheJob();
    void printRunsThePrinterStepsInOrder();
    void printFailures_data();
    void printFailures();
    void printOfAnEmptyTextBox();

private:
    static const QStringList jobOrder;
};

// Two rules meet in these rows: a line breaks after the first space past column 60, or after
// column 70 if no such space came. In the code page row the emoji takes two UTF-16 units but one
// column, so 69 + 1 fills the line and the pair stays whole.
void TestReformatPrint::reformatRewrapsTheTextBox_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // 100 letters give 70 + 30 with no break at the end, while 26 words of five characters give 65
    // + 65 and a break after both, the last one included.
    const QString letters100 = repeated("a", 100);
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short line untouched") << QString("Short line.") << QString("Short line.");
    QTest::newRow("100 letters: hard break after 70") << letters100 << repeated("a", 70) + "\r\n" + repeated("a", 30);
    // Four-letter words and a space: the first space past column 60 is at column 65.
    QTest::newRow("words break after the space past column 60")
        << repeated("word ", 26) << repeated("word ", 13) + "\r\n" + repeated("word ", 13) + "\r\n";
    // After an existing CR LF the text continues at column 3, so the hard break comes after 68 more.
    QTest::newRow("existing line end counts two columns")
        << "x\r\n" + repeated("b", 80) << "x\r\n" + repeated("b", 68) + "\r\n" + repeated("b", 12);
    // Characters Windows-1252 cannot hold stay as they are and count one column each.
    QTest::newRow("characters outside the code page are kept")
        << repeated(QString::fromUtf8("\u4e2d"), 69) + QString::fromUtf8("\U0001F600") + "zz"
        << repeated(QString::fromUtf8("\u4e2d"), 69) + QString::fromUtf8("\U0001F600") + "\r\nzz";
    // Neither character is a place to break, and a tab is one column wide: 80 characters split at
    // 70, which is 35 pairs, leaving 5.
    QTest::newRow("no-break spaces and tabs count as characters")
        << repeated(QString(QChar(0xA0)) + "\t", 40)
        << repeated(QString(QChar(0xA0)) + "\t", 35) + "\r\n" + repeated(QString(QChar(0xA0)) + "\t", 5);
}

void TestReformatPrint::reformatRewrapsTheTextBox() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    WindowFixture rig;
    rig.form.context().setTextString(before);
    rig.click(CommandButton::Reformat);
    QCOMPARE(rig.form.context().textString(), after);
    QVERIFY(rig.messages.calls().isEmpty());
    QVERIFY(rig.dialogs.requests().isEmpty());
}

// The source holds no line ends of its own, so taking out the added ones must give back exactly
// the same text.
void TestReformatPrint::reformatKeepsEveryCharacterOfALongText() {
    // Longer than the display limit: nothing may be cut, and a CR LF pair is never split.
    QString text;
    for (int i = 0; text.size() < 45000; ++i)
        text += QStringLiteral("Line %1 of a long pasted text without any line ends at all, ").arg(i);
    // A marker at the very end shows at once whether the tail was lost.
    text += QStringLiteral("THE END");
    WindowFixture rig;
    rig.form.context().setTextString(text);
    rig.click(CommandButton::Reformat);
    const QString after = rig.form.context().textString();
    QVERIFY(after.size() > text.size());
    QVERIFY(after.endsWith(QStringLiteral("THE END")));
    QString withoutBreaks = after;
    withoutBreaks.remove(QStringLiteral("\r\n"));
    QCOMPARE(withoutBreaks, text);
    // 70 is the hard limit; lines broken at a space may be shorter.
    for (const QString& line : after.split(QStringLiteral("\r\n")))
        QVERIFY2(line.size() <= 70, qPrintable(line));
}

void TestReformatPrint::reformatRestoresPointerAndBar() {
    WindowFixture rig;
    rig.presetBar();
    rig.form.context().setTextString(repeated("abc ", 50));
    rig.click(CommandButton::Reformat);
    QCOMPARE(rig.form.context().mousePointer(), BusyPointer::Default);
    // The override cursor belongs to the whole application, apart from the form's own pointer, and
    // null means none is left on the stack.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // A finished reformat leaves the bar at its minimum, unlike a failed print, which leaves it
    // where it was.
    QCOMPARE(rig.form.ProgressBar1()->value(), rig.form.ProgressBar1()->minimum());
}

// The three Print entries are the lead-in, the text and the closing line. The position comes
// first, before the font is applied, so a printer that fails there is noticed before the user is
// asked for a font.
const QStringList TestReformatPrint::jobOrder = {"CurrentX 99",    "CurrentY 100", "PrintQuality -4", "Font",
                                                 "FontStrikethru", "ForeColor",    "Print",           "Print",
                                                 "Print",          "EndDoc"};

// The box is emptied before the re-wrap and then filled once: it never shows the old text beside the new one.
void TestReformatPrint::reformatEmptiesTheBoxFirst() {
    WindowFixture rig;
    const QString before = repeated("word ", 26);
    rig.form.context().setTextString(before);
    QStringList shown;
    // Connected only after the box is filled, so that first change is not recorded.
    QObject::connect(rig.form.Text1(), &QPlainTextEdit::textChanged,
                     [&] { shown.append(rig.form.Text1()->toPlainText()); });
    rig.click(CommandButton::Reformat);
    // Exactly two changes are allowed: empty, then the final text. Both sides come from
    // toPlainText(), so its line ends match.
    QCOMPARE(shown, (QStringList{QString(), rig.form.Text1()->toPlainText()}));
    QVERIFY(shown.last() != before);
}

void TestReformatPrint::printSendsTheJob() {
    WindowFixture rig;
    const QString text = QStringLiteral("First line\r\nSecond line with \u20ac and \u4e2d\r\n\r\nLast");
    rig.form.context().setTextString(text);
    rig.dialogs.queueFont(sampleFont());
    rig.click(CommandButton::Print);

    QCOMPARE(rig.printer.jobsEnded, 1);
    // The text goes out in a single Print, with its CR LF pairs, blank line and non-Latin
    // characters unchanged.
    QCOMPARE(rig.printer.printedLines, (QStringList{"   ", text, " "}));
    const FontChoice expected = sampleFont();
    QCOMPARE(rig.printer.font.name, expected.name);
    QCOMPARE(rig.printer.font.size, expected.size);
    QCOMPARE(rig.printer.font.bold, expected.bold);
    QCOMPARE(rig.printer.font.italic, expected.italic);
    QCOMPARE(rig.printer.font.underline, expected.underline);
    QCOMPARE(rig.printer.font.strikethru, expected.strikethru);
    QCOMPARE(rig.printer.font.color, expected.color);
    QCOMPARE(rig.printer.currentX, 99.0);
    QCOMPARE(rig.printer.currentY, 100.0);
    QCOMPARE(rig.printer.printQuality, -4);

    QCOMPARE(rig.dialogs.requests().size(), 1);
    QCOMPARE(rig.dialogs.requests().first().kind, DialogRequest::Font);
    QCOMPARE(rig.dialogs.requests().first().flags, 259);
    QCOMPARE(rig.commonDialog.CancelError, true);
    // One entry means one dialog, opened while the hourglass was already showing; the pointer is
    // back to default by the end.
    QCOMPARE(rig.pointerAtDialog, QList<MousePointer>{BusyPointer::Hourglass});

    QCOMPARE(rig.messages.calls().size(), 1);
    QCOMPARE(rig.messages.calls().first().prompt, QStringLiteral("Printing complete!"));
    QCOMPARE(rig.messages.calls().first().title, QStringLiteral("Attention!"));
    QCOMPARE(rig.messages.calls().first().buttons, MessageBoxService::OkOnly);
    QCOMPARE(rig.form.context().mousePointer(), BusyPointer::Default);
    QCOMPARE(rig.form.context().textString(), text);
}

void TestReformatPrint::printRunsThePrinterStepsInOrder() {
    WindowFixture rig;
    rig.dialogs.queueFont(sampleFont());
    rig.form.context().setTextString(QStringLiteral("x"));
    rig.click(CommandButton::Print);
    // Comparing the whole list also catches an extra, missing or repeated step.
    QCOMPARE(rig.printer.operations, jobOrder);
}

// fontDialogShown tells failures before the dialog from later ones: only the CurrentX row stops
// before it.
void TestReformatPrint::printFailures_data() {
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("cancelFont");
    QTest::addColumn<bool>("fontDialogShown");

    QTest::newRow("cancel in the font dialog") << QString() << true << true;
    QTest::newRow("no printer") << QString("CurrentX") << false << false;
    QTest::newRow("printer error while printing") << QString("Print") << false << true;
    QTest::newRow("printer error at the end of the job") << QString("EndDoc") << false << true;
}

void TestReformatPrint::printFailures() {
    QFETCH(QString, failAt);
    QFETCH(bool, cancelFont);
    QFETCH(bool, fontDialogShown);
    WindowFixture rig;
    rig.presetBar();
    // Read after the preset, so the check below proves that the bar was not moved.
    const int bar = rig.form.ProgressBar1()->value();
    rig.form.context().setTextString(QStringLiteral("Some text"));
    rig.printer.failAt = failAt;
    if (cancelFont)
        rig.dialogs.queueCancel();
    else
        rig.dialogs.queueFont(sampleFont());
    rig.click(CommandButton::Print);

    QCOMPARE(rig.printer.jobsEnded, 0);
    // Holds for the EndDoc row too, although three Prints come before that step.
    QVERIFY(rig.printer.printedLines.isEmpty());
    // Cancelling the font dialog must give up the job just as a printer error does.
    QCOMPARE(rig.printer.operations.last(), QStringLiteral("abandon"));
    QCOMPARE(rig.dialogs.requests().size(), fontDialogShown ? 1 : 0);
    QVERIFY(rig.messages.calls().isEmpty());
    QCOMPARE(rig.form.context().mousePointer(), BusyPointer::Default);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rig.form.ProgressBar1()->value(), bar);
    QCOMPARE(rig.form.context().textString(), QStringLiteral("Some text"));
}

void TestReformatPrint::printOfAnEmptyTextBox() {
    WindowFixture rig;
    rig.dialogs.queueFont(sampleFont());
    rig.click(CommandButton::Print);
    // An empty text still gets its own Print between the other two, and the completion message
    // still appears.
    QCOMPARE(rig.printer.printedLines, (QStringList{"   ", "", " "}));
    QCOMPARE(rig.messages.calls().size(), 1);
}

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReformatPrint)
#include "tst_reformatprint.moc"
