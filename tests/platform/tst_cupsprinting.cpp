/*
 * Sends text through QtPrinter to the private queue and compares what can be read back from the
 * printed output. The scheduler is started once before the tests and stopped after them, and both
 * tests share it and its output, so printAndRead clears the output before each job.
 */
#include "PrivateCupsScheduler.h"
#include "QtPrinter.h"

#include <QTest>

// Prints through the real default-printer path into a private CUPS scheduler with a PDF queue.
class TestCupsPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsThroughTheDefaultQueue();
    void secondJobReplacesTheFirst();

private:
    QString printAndRead(const QString& text);

    PrivateCupsScheduler m_scheduler;
};

void TestCupsPrinting::initTestCase() {
    const QString problem = m_scheduler.start();
    // Skipping here skips the tests of the whole class, so a machine without a usable scheduler
    // reports no failure.
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
}

void TestCupsPrinting::cleanupTestCase() {
    m_scheduler.stop();
}

// Returns an empty string both when the default printer is wrong and when the job times out, so
// callers must check for text first.
QString TestCupsPrinting::printAndRead(const QString& text) {
    // Never print anywhere but the private queue.
    if (!PrivateCupsScheduler::isDefaultPrinter()) {
        qWarning("the default printer is not the private queue");
        return {};
    }
    m_scheduler.forgetOutput();
    QtPrinter printer;
    printer.setCurrentX(99);
    printer.setCurrentY(100);
    printer.setPrintQuality(-4);
    printer.setFont("Liberation Mono", 11, false, false, false);
    printer.setFontStrikethru(false);
    printer.setForeColor(Qt::black);
    printer.Print("   ");
    printer.Print(text);
    printer.Print(" ");
    // Ends the job; the wait below needs it complete.
    printer.EndDoc();
    QString problem;
    const QString output = m_scheduler.waitForOutputText(&problem);
    if (output.isEmpty())
        qWarning().noquote() << problem;
    return output;
}

void TestCupsPrinting::printsThroughTheDefaultQueue() {
    const QString text =
        printAndRead("Printed through the private queue\r\nsecond line of the job\r\n  indented third line");
    QVERIFY2(!text.isEmpty(), "the job did not complete");
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        line = line.trimmed();
    // Trimming and dropping empty lines removes the layout's margins and the third line's indent,
    // leaving just the words to compare.
    lines.removeAll(QString());
    lines.removeAll(QString("\f"));
    QCOMPARE(lines,
             (QStringList{"Printed through the private queue", "second line of the job", "indented third line"}));
}

void TestCupsPrinting::secondJobReplacesTheFirst() {
    // Its own first job: the test must not pass because an earlier one printed nothing.
    const QString first = printAndRead("An opening job, an opening text");
    QVERIFY2(first.contains("An opening job, an opening text"), qPrintable(first));
    const QString second = printAndRead("Another job, another text");
    QVERIFY2(second.contains("Another job, another text"), qPrintable(second));
    // "opening" is in the first text only, so finding it here would mean that old output was left
    // over.
    QVERIFY(!second.contains("opening"));
}

QTEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
