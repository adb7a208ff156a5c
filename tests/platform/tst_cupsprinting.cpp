#include "QtPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

// Prints through the real default-printer path into a private CUPS scheduler: its own configuration,
// spool and Unix socket in a temporary folder, reached through CUPS_SERVER, with a PDF queue on a file:
// device as its default printer. A CUPS the machine runs itself is never contacted.
class TestCupsPrinting : public QObject {
    Q_OBJECT

public:
    ~TestCupsPrinting() override { stopScheduler(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsThroughTheDefaultQueue();
    void secondJobReplacesTheFirst();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    bool writeFile(const QString& relative, const QByteArray& contents) const;
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;
    bool schedulerIsRunning() const;
    void stopScheduler();
    QString errorLog() const;
    void printJob(const QString& text);
    QString waitForOutput();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
};

namespace {

const char* const queue = "TestPDF";

// A minimal PPD whose one filter passes Qt's PDF through unchanged.
const char* const ppd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KRTEST.PPD"
*Manufacturer: "Krelvo Tests"
*Product: "(Krelvo Test PDF)"
*ModelName: "Krelvo Test PDF"
*ShortNickName: "Krelvo Test PDF"
*NickName: "Krelvo Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/US Letter: "18 18 594 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

} // namespace

bool TestCupsPrinting::writeFile(const QString& relative, const QByteArray& contents) const {
    QFile file(path(relative));
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool TestCupsPrinting::run(const QString& program, const QStringList& arguments, QString* output) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestCupsPrinting::schedulerIsRunning() const {
    QString status;
    run("lpstat", {"-r"}, &status);
    return status.contains("scheduler is running");
}

QString TestCupsPrinting::errorLog() const {
    QFile log(path("log/error_log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString("(no error_log)");
}

void TestCupsPrinting::initTestCase() {
    const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    if (cupsd.isEmpty())
        QSKIP("cupsd is not installed (package cups)");
    for (const char* tool : {"lpstat", "lpadmin", "pdftotext"}) {
        if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed (packages cups, poppler-utils)").arg(tool)));
    }

    // Filters run as user lp: the folder must be reachable by it, so not 0700 and not under /root.
    m_dir = std::make_unique<QTemporaryDir>("/tmp/krelvo-cups-XXXXXX");
    QVERIFY(m_dir->isValid());
    const QString d = m_dir->path();
    QVERIFY(QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ExeGroup | QFileDevice::ExeOther));
    for (const char* sub : {"etc", "spool/tmp", "cache", "run", "log", "out", "home", "xdg"})
        QVERIFY(QDir(d).mkpath(sub));
    QVERIFY(
        QFile::setPermissions(path("xdg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // Before anything asks Qt or CUPS for printers: only the private scheduler is ever reached.
    qputenv("CUPS_SERVER", path("cups.sock").toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    qputenv("HOME", path("home").toLocal8Bit()); // a ~/.cups/lpoptions would choose another default
    qputenv("XDG_RUNTIME_DIR", path("xdg").toLocal8Bit());

    const QByteArray files = QString("ServerRoot %1/etc\n"
                                     "RequestRoot %1/spool\n"
                                     "TempDir %1/spool/tmp\n"
                                     "CacheDir %1/cache\n"
                                     "StateDir %1/run\n"
                                     "ErrorLog %1/log/error_log\n"
                                     "AccessLog %1/log/access_log\n"
                                     "PageLog %1/log/page_log\n"
                                     "Printcap %1/run/printcap\n"
                                     "FileDevice Yes\n"
                                     "User lp\n"
                                     "Group lp\n"
                                     "SystemGroup root\n")
                                 .arg(d)
                                 .toLocal8Bit();
    const QByteArray conf = QString("Listen %1/cups.sock\n"
                                    "Browsing No\n"
                                    "BrowseLocalProtocols none\n"
                                    "DefaultShared No\n"
                                    "WebInterface No\n"
                                    "DefaultAuthType None\n"
                                    "LogLevel warn\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                    "  </Limit>\n</Policy>\n")
                                .arg(d)
                                .toLocal8Bit();
    QVERIFY(writeFile("cups-files.conf", files));
    QVERIFY(writeFile("cupsd.conf", conf));
    QVERIFY(writeFile("pdf.ppd", ppd));

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(cupsd, {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000))
        QSKIP(qPrintable("cupsd could not be started: " + m_cupsd.errorString()));
    const QDeadlineTimer deadline(15000);
    while (!schedulerIsRunning()) {
        if (m_cupsd.state() == QProcess::NotRunning || deadline.hasExpired()) {
            const QString output = QString::fromLocal8Bit(m_cupsd.readAll());
            stopScheduler();
            QSKIP(qPrintable("the private cupsd did not start: " + output + errorLog()));
        }
        QThread::msleep(20);
    }

    QString output;
    QVERIFY2(run("lpadmin", {"-p", queue, "-E", "-v", "file://" + path("out/job.pdf"), "-P", path("pdf.ppd")}, &output),
             qPrintable(output + errorLog()));
    QVERIFY2(run("lpadmin", {"-d", queue}, &output), qPrintable(output + errorLog()));
}

void TestCupsPrinting::cleanupTestCase() {
    stopScheduler();
}

void TestCupsPrinting::stopScheduler() {
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate(); // SIGTERM to the scheduler's pid
    if (!m_cupsd.waitForFinished(15000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

void TestCupsPrinting::printJob(const QString& text) {
    // Never print anywhere but the private queue.
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    QVERIFY2(target.printerName() == queue, qPrintable("default printer: " + target.printerName()));
    QFile::remove(path("out/job.pdf"));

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
    printer.EndDoc();
}

QString TestCupsPrinting::waitForOutput() {
    // The output file appears a little after the job completes; a failed job stays "processing-stopped".
    const QDeadlineTimer deadline(60000);
    for (;;) {
        QString pending;
        const bool listed = run("lpstat", {"-W", "not-completed", "-o", queue}, &pending);
        if (listed && pending.trimmed().isEmpty() && QFileInfo(path("out/job.pdf")).size() > 0)
            break;
        if (deadline.hasExpired()) {
            qWarning().noquote() << "pending jobs:" << pending << "\nerror_log:\n" << errorLog();
            return {};
        }
        QThread::msleep(50);
    }
    QString text;
    if (!run("pdftotext", {"-layout", path("out/job.pdf"), "-"}, &text)) {
        qWarning().noquote() << "pdftotext:" << text;
        return {};
    }
    return text;
}

void TestCupsPrinting::printsThroughTheDefaultQueue() {
    printJob("Printed through the private queue\r\nsecond line of the job\r\n  indented third line");
    if (QTest::currentTestFailed())
        return;
    const QString text = waitForOutput();
    QVERIFY2(!text.isEmpty(), "the job did not complete");
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    lines.removeAll(QString("\f"));
    QCOMPARE(lines,
             (QStringList{"Printed through the private queue", "second line of the job", "indented third line"}));
}

void TestCupsPrinting::secondJobReplacesTheFirst() {
    printJob("Another job, another text");
    if (QTest::currentTestFailed())
        return;
    const QString text = waitForOutput();
    QVERIFY2(text.contains("Another job, another text"), qPrintable(text));
    QVERIFY(!text.contains("private queue"));
}

QTEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
