/*
 * Prints small jobs through QtPrinter into PDF files and checks the result with the poppler
 * command-line tools: text, word positions, page count, font and colour. A job sets position and
 * font, calls Print one or more times and then EndDoc, after which the PDF is read back from a
 * temporary folder that the tests share. Expected geometry comes from a separate QPrinter set to
 * PDF output, so it follows Qt's default page and margins instead of fixed numbers. The remaining
 * tests cover failure: an output path that cannot be opened, a job dropped with abandon, and a
 * machine with no default printer.
 */
#include "Failure.h"
#include "QtPrinter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // points, from the page's top left
    // Counted from 1, because wordsOf raises its counter at each page tag before it reads that
    // page's words.
    int page;
};

// Runs a poppler tool and returns its standard output; *ok tells whether it ran and succeeded.
QString runTool(const QString& tool, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot start, runs past 30 seconds, crashes or returns a non-zero code counts as
    // failed. Callers that pass no ok pointer then get an empty string, which shows up as missing
    // text or zero pages in their own checks.
    const bool succeeded =
        process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = succeeded;
    if (!succeeded) {
        qWarning() << tool << arguments << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words of a PDF with their boxes, from pdftotext -bbox.
QList<Word> wordsOf(const QString& pdf) {
    const QString html = runTool("pdftotext", {"-bbox", pdf, "-"});
    // One pattern matches either a page tag or a whole word element, so a single pass meets both
    // in document order and can tell which page a word is on. Captures 1 to 4 are the box and 5 is
    // the text, which keeps HTML entities undecoded.
    static const QRegularExpression tag("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    QList<Word> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0) == "<page ") {
            ++page;
            continue;
        }
        words.append(Word{match.captured(5), match.captured(1).toDouble(), match.captured(2).toDouble(),
                          match.captured(3).toDouble(), match.captured(4).toDouble(), page});
    }
    return words;
}

// Returns 0 when pdfinfo fails or prints no page line, since an empty capture converts to 0. The
// multiline option lets ^ match at the start of that line within the output.
int pageCount(const QString& pdf) {
    static const QRegularExpression pages(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption);
    return pages.match(runTool("pdfinfo", {pdf})).captured(1).toInt();
}

} // namespace

class TestQtPrinter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsLinesAsTheyStand();
    void positionAndLineSpacing();
    void longTextSpansPagesAndLosesNothing();
    void fontApplied_data();
    void fontApplied();
    void colourApplied();
    void unwritableOutputFails();
    void abandonDropsTheJob();
    void noDefaultPrinterFailsAtOnce_data();
    void noDefaultPrinterFailsAtOnce();

private:
    QString pdfPath(const QString& name) const { return m_dir.filePath(name); }
    static void printJob(QtPrinter& printer, const QString& family, double size, const QStringList& texts);

    // Shared by all tests, so each one picks its own file name; the rows of fontApplied write
    // font.pdf in turn. The folder is deleted along with the test object.
    QTemporaryDir m_dir;
};

void TestQtPrinter::initTestCase() {
    // An unreachable print server: the "no default printer" case, and no system queue is ever used.
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/krelvo-tests/cups.sock"));
    // Either variable could name a default printer inherited from the environment.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QVERIFY(m_dir.isValid());
    // A skip raised in initTestCase skips the whole test class, so the tests below can take the
    // tools for granted.
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts", "pdftoppm"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed (poppler-utils)").arg(tool)));
    }
    if (!QFontDatabase::families().contains("Liberation Mono"))
        QSKIP("Liberation Mono is not installed (fonts-liberation)");
}

// Runs a complete job. Position and font are set before the first Print, and EndDoc comes last, so
// the PDF can be read as soon as this returns.
void TestQtPrinter::printJob(QtPrinter& printer, const QString& family, double size, const QStringList& texts) {
    printer.setCurrentX(99);
    printer.setCurrentY(100);
    printer.setPrintQuality(-4);
    printer.setFont(family, size, false, false, false);
    printer.setFontStrikethru(false);
    printer.setForeColor(Qt::black);
    for (const QString& text : texts)
        printer.Print(text);
    printer.EndDoc();
}

void TestQtPrinter::printsLinesAsTheyStand() {
    const QString pdf = pdfPath("lines.pdf");
    QtPrinter printer(pdf);
    // The sample mixes CR LF, a lone CR and a lone LF, each of which must end exactly one line;
    // the doubled CR LF must leave one empty line.
    printJob(printer, "Liberation Mono", 10,
             {"   ", "Dear reader,\r\nthe second line\rthe third line\nthe fourth line\r\n\r\nafter a blank", " "});

    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    QStringList lines = text.split('\n');
    // The blank first and last prints may appear as empty lines, and pdftotext ends a page with a
    // form feed, which trimmed() also treats as white space. Both ends are stripped so that the
    // comparison covers just the text and the blank line inside it.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    QCOMPARE(lines, (QStringList{"Dear reader,", "the second line", "the third line", "the fourth line", "",
                                 "after a blank"}));
    QCOMPARE(pageCount(pdf), 1);
}

void TestQtPrinter::positionAndLineSpacing() {
    const QString pdf = pdfPath("position.pdf");
    QtPrinter printer(pdf);
    printJob(printer, "Liberation Mono", 12, {"Indented", "Margin\r\nNext"});

    const QList<Word> words = wordsOf(pdf);
    QCOMPARE(words.size(), 3);
    QCOMPARE(words[0].text, QString("Indented"));
    QCOMPARE(words[1].text, QString("Margin"));
    QCOMPARE(words[2].text, QString("Next"));

    // The expected geometry, in points, from a printer set up like the one under test.
    QPrinter reference(QPrinter::HighResolution);
    reference.setOutputFormat(QPrinter::PdfFormat);
    // Measured in points from the page's top left, the same system as the boxes in Word, so the
    // two compare directly.
    const QRectF printable = reference.pageLayout().paintRect(QPageLayout::Point);
    QFont font("Liberation Mono");
    font.setPointSizeF(12);
    const QFontMetricsF metrics(font, &reference);
    // The metrics were built for the reference printer and so are in its device units. At 1200
    // dots per inch one unit is 72 / 1200 = 0.06 points.
    const double toPoints = 72.0 / reference.resolution();
    const double lineSpacing = metrics.lineSpacing() * toPoints;

    // The first line starts at CurrentX 99, CurrentY 100 (twips); every later one at the left margin.
    QVERIFY2(qAbs(words[0].xMin - (printable.left() + 99 / 20.0)) < 0.5, qPrintable(QString::number(words[0].xMin)));
    QVERIFY2(qAbs(words[1].xMin - printable.left()) < 0.5, qPrintable(QString::number(words[1].xMin)));
    QVERIFY2(qAbs(words[2].xMin - printable.left()) < 0.5, qPrintable(QString::number(words[2].xMin)));
    // 100 twips are 5 points, and the baseline lies one ascent below that. The check asks only
    // that the baseline falls inside the word's box, because the box's top edge need not match
    // Qt's ascent.
    const double firstBaseline = printable.top() + 100 / 20.0 + metrics.ascent() * toPoints;
    QVERIFY2(qAbs(words[0].yMax - words[0].yMin) < 2 * lineSpacing, "implausible word box");
    QVERIFY2(
        words[0].yMin < firstBaseline && words[0].yMax > firstBaseline,
        qPrintable(QString("baseline %1 outside %2..%3").arg(firstBaseline).arg(words[0].yMin).arg(words[0].yMax)));
    // All three words share one font and size, so any offset between box and baseline cancels out
    // in the difference.
    QVERIFY(qAbs((words[1].yMin - words[0].yMin) - lineSpacing) < 0.5);
    QVERIFY(qAbs((words[2].yMin - words[1].yMin) - lineSpacing) < 0.5);
}

void TestQtPrinter::longTextSpansPagesAndLosesNothing() {
    QStringList lines;
    // Padding to three digits, 001 to 300, lets the numbers be picked out again below by a plain
    // three-digit pattern.
    for (int i = 1; i <= 300; ++i)
        lines.append(QString("Line %1 of the long text").arg(i, 3, 10, QChar('0')));
    const QString pdf = pdfPath("long.pdf");
    QtPrinter printer(pdf);
    printJob(printer, "Liberation Mono", 12, {"   ", lines.join("\r\n"), " "});

    QVERIFY(pageCount(pdf) > 1);
    const QList<Word> words = wordsOf(pdf);
    QStringList numbers;
    QRectF printable;
    {
        QPrinter reference(QPrinter::HighResolution);
        reference.setOutputFormat(QPrinter::PdfFormat);
        printable = reference.pageLayout().paintRect(QPageLayout::Point);
    }
    // These starting values let the first line on page 1 pass the order check, as its yMin is
    // above -1.
    int lastPage = 1;
    double lastY = -1;
    for (const Word& word : words) {
        // Every word lies inside the printable area: nothing runs off the bottom of a page.
        QVERIFY2(word.yMax <= printable.bottom() + 0.5, qPrintable(word.text));
        QVERIFY(word.yMin >= printable.top() - 0.5);
        // "Line" occurs once in each printed line. The other words of a line sit at the same
        // height and would fail the strict comparison.
        if (word.text == "Line") {
            // Lines go down the page, and a new page starts again at the top.
            QVERIFY(word.page > lastPage || word.yMin > lastY);
            lastPage = word.page;
            lastY = word.yMin;
        }
        if (QRegularExpression("^\\d{3}$").match(word.text).hasMatch())
            numbers.append(word.text);
    }
    // Checked before the loop, because a failed QCOMPARE leaves the function and so keeps the
    // indexing below within range.
    QCOMPARE(numbers.size(), 300);
    for (int i = 0; i < 300; ++i)
        QCOMPARE(numbers[i].toInt(), i + 1);
    // The last page must hold some of the text, so the closing blank print may not add an empty
    // page.
    QCOMPARE(lastPage, pageCount(pdf));
}

void TestQtPrinter::fontApplied_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // The font's PostScript name as pdffonts lists it, style suffix included.
    QTest::addColumn<QString>("pdfFont");

    QTest::newRow("mono") << "Liberation Mono" << false << false << "LiberationMono";
    QTest::newRow("serif bold") << "Liberation Serif" << true << false << "LiberationSerif-Bold";
    QTest::newRow("sans italic") << "Liberation Sans" << false << true << "LiberationSans-Italic";
    QTest::newRow("mono bold italic") << "Liberation Mono" << true << true << "LiberationMono-BoldItalic";
}

void TestQtPrinter::fontApplied() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, pdfFont);

    const QString pdf = pdfPath("font.pdf");
    QtPrinter printer(pdf);
    printer.setCurrentX(99);
    printer.setCurrentY(100);
    printer.setFont(family, 14, bold, italic, false);
    printer.Print("   ");
    printer.Print("Some words\r\nin a chosen type");
    printer.Print(" ");
    printer.EndDoc();

    // pdffonts prints two heading lines before its table; the filter drops the empty string after
    // the final line break.
    const QStringList fonts = runTool("pdffonts", {pdf}).split('\n').mid(2).filter(QRegularExpression("\\S"));
    QCOMPARE(fonts.size(), 1); // the whole printout is in the one font
    const QString name = fonts.first().section(' ', 0, 0);
    // An embedded subset carries a tag in front, as in ABCDEF+LiberationMono. Matching from the
    // plus sign to the end keeps LiberationMono from accepting LiberationMono-Bold.
    QVERIFY2(name.endsWith("+" + pdfFont) || name == pdfFont, qPrintable(name));
}

void TestQtPrinter::colourApplied() {
    const QString pdf = pdfPath("colour.pdf");
    QtPrinter printer(pdf);
    printer.setCurrentX(99);
    printer.setCurrentY(100);
    printer.setFont("Liberation Sans", 28, true, false, true);
    printer.setFontStrikethru(true);
    printer.setForeColor(QColor(255, 0, 0));
    printer.Print("WWWW MMMM");
    printer.Print("WWWW MMMM");
    printer.EndDoc();

    const QString prefix = pdfPath("colour");
    bool rendered = false;
    // With -singlefile the image is named prefix.png, without a page number, which is the name
    // loaded below.
    runTool("pdftoppm", {"-r", "50", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, prefix}, &rendered);
    QVERIFY(rendered);
    const QImage page(prefix + ".png");
    QVERIFY(!page.isNull());
    // Red ink over white paper, anti-aliased included, keeps red at full strength with green equal to blue.
    int red = 0;
    // Counts pixels that are neither paper nor a shade of the red ink. A half-covered edge such as
    // (255, 128, 128) passes, while black or blue is counted, so a strike-through line in another
    // colour would fail too.
    int foreign = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60)
                ++red;
            if (pixel.red() < 235 || qAbs(pixel.green() - pixel.blue()) > 20)
                ++foreign;
        }
    }
    // A blank page would also have no foreign pixels, so a minimum amount of red is required.
    QVERIFY2(red > 200, qPrintable(QString::number(red)));
    QCOMPARE(foreign, 0);
}

void TestQtPrinter::unwritableOutputFails() {
    // A folder cannot be opened as the output file.
    QtPrinter printer(m_dir.path());
    printer.setCurrentX(99);
    printer.setCurrentY(100);
    printer.setFont("Liberation Mono", 10, false, false, false);
    // The error must surface at the first Print: an exception from the constructor or the setters
    // above would escape this macro and fail the test.
    QVERIFY_THROWS_EXCEPTION(Failure, printer.Print("   "));
    printer.abandon();
    // Abandoning the failed job must leave the folder itself in place.
    QVERIFY(QFileInfo(m_dir.path()).isDir());
}

void TestQtPrinter::abandonDropsTheJob() {
    const QString pdf = pdfPath("abandoned.pdf");
    QtPrinter printer(pdf);
    printer.setCurrentX(99);
    printer.setCurrentY(100);
    printer.setFont("Liberation Mono", 10, false, false, false);
    printer.Print("half a job");
    printer.abandon();
    QVERIFY(!QFileInfo::exists(pdf));
    printer.abandon(); // harmless with no job open

    // The next job on the same printer starts afresh.
    printJob(printer, "Liberation Mono", 10, {"   ", "a whole job", " "});
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.contains("a whole job"), qPrintable(text));
    QVERIFY(!text.contains("half"));
}

void TestQtPrinter::noDefaultPrinterFailsAtOnce_data() {
    QTest::addColumn<QString>("operation");
    for (const char* operation : {"CurrentX", "CurrentY", "PrintQuality", "Font", "Print", "EndDoc"})
        QTest::newRow(operation) << QString(operation);
}

void TestQtPrinter::noDefaultPrinterFailsAtOnce() {
    QFETCH(QString, operation);
    // Without this guard the job could reach a real printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a default printer is visible although the print server was pointed nowhere");

    QtPrinter printer;
    // Every row runs one operation on a new printer, so the failure must come from that operation
    // and not from an earlier step.
    const auto run = [&] {
        if (operation == "CurrentX")
            printer.setCurrentX(99);
        else if (operation == "CurrentY")
            printer.setCurrentY(100);
        else if (operation == "PrintQuality")
            printer.setPrintQuality(-4);
        else if (operation == "Font")
            printer.setFont("Liberation Mono", 10, false, false, false);
        else if (operation == "Print")
            printer.Print("   ");
        else
            printer.EndDoc();
    };
    QVERIFY_THROWS_EXCEPTION(Failure, run());
    printer.abandon();
}

QTEST_MAIN(TestQtPrinter)
#include "tst_qtprinter.moc"
