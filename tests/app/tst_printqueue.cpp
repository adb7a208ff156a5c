/*
 * Clicks the main form's print button with QtPrinter behind it and compares the text that reaches
 * the queue's output. The scheduler must be running and its queue be the default printer before
 * the form prints, which initTestCase sees to. Only the dialogs and message boxes are fakes.
 */
#include "BusyPointer.h"
#include "CommandButton.h"
#include "CommonDialog.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "Form1.h"
#include "MainWindowContext.h"
#include "PrivateCupsScheduler.h"
#include "QtPrinter.h"

#include <QPushButton>
#include <QTest>

// The print button end to end: the real printer service, a real print queue (a private CUPS scheduler with
// a PDF queue as the default printer), the job read back from the queue's output.
class TestPrintQueue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printButtonPrintsTheTextBox();

private:
    PrivateCupsScheduler m_scheduler;
};

void TestPrintQueue::initTestCase() {
    const QString problem = m_scheduler.start();
    // start() reports trouble as text, empty on success. A scheduler that cannot start skips the
    // test instead of failing it.
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY2(PrivateCupsScheduler::isDefaultPrinter(), "the default printer is not the private queue");
}

void TestPrintQueue::cleanupTestCase() {
    m_scheduler.stop();
}

void TestPrintQueue::printButtonPrintsTheTextBox() {
    FakeMessageBoxService messages;
    FakeDialogService dialogs;
    CommonDialog commonDialog(dialogs);
    QtPrinter printer;
    Form1 form(messages, commonDialog, printer);

    FontChoice font;
    font.name = QStringLiteral("Liberation Sans");
    font.size = 12;
    // The font answer has to be waiting before the click.
    dialogs.queueFont(font);
    form.context().setTextString(QStringLiteral("Dear reader,\r\nthis page came out of the print queue.\r\nRegards"));
    QTest::mouseClick(form.command(CommandButton::Print), Qt::LeftButton);

    // The whole list is compared, so an additional prompt would fail too.
    QCOMPARE(messages.prompts(), QStringList{QStringLiteral("Printing complete!")});
    QString problem;
    const QString output = m_scheduler.waitForOutputText(&problem);
    QVERIFY2(!output.isEmpty(), qPrintable(problem));
    QStringList lines = output.split(u'\n');
    // Position on the page does not count: "   Regards " becomes "Regards", and lines left empty
    // are dropped.
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("\f"));
    QCOMPARE(lines, (QStringList{"Dear reader,", "this page came out of the print queue.", "Regards"}));
    QCOMPARE(form.context().mousePointer(), BusyPointer::Default);
}

QTEST_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
