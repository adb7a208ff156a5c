/*
 * Runs a CUPS scheduler of its own in a temporary folder, with one default queue that writes each
 * job to out/job.pdf, so that printing can be checked from end to end. start() builds the folder,
 * points the process environment at the private socket, launches cupsd and adds the queue. After a
 * job is printed, waitForOutputText() waits for the file and returns its text; forgetOutput()
 * belongs before the next job. The scheduler lives until stop() or the destructor.
 */
#include "PrivateCupsScheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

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

PrivateCupsScheduler::PrivateCupsScheduler() = default;

PrivateCupsScheduler::~PrivateCupsScheduler() {
    stop();
}

// Needs the folder that start() creates, so nothing that builds a path may be called before it.
QString PrivateCupsScheduler::path(const QString& relative) const {
    return m_dir->filePath(relative);
}

bool PrivateCupsScheduler::writeFile(const QString& relative, const QByteArray& contents) const {
    QFile file(path(relative));
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// True only for a normal exit with code 0 within 30 seconds. A program that cannot be started,
// crashes or runs too long gives false.
bool PrivateCupsScheduler::run(const QString& program, const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    // Filled on failure too: with the channels merged it holds the tool's error text, which
    // callers quote in their messages.
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PrivateCupsScheduler::isRunning() {
    QString status;
    run("lpstat", {"-r"}, &status);
    // Judged by the text lpstat prints, not by the result of run().
    return status.contains("scheduler is running");
}

QString PrivateCupsScheduler::errorLog() const {
    QFile log(path("log/error_log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString("(no error_log)");
}

// Returns an empty string on success, otherwise the reason why the scheduler cannot be used.
QString PrivateCupsScheduler::start() {
    const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    if (cupsd.isEmpty())
        return "cupsd is not installed (package cups)";
    for (const char* tool : {"lpstat", "lpadmin", "pdftotext"}) {
        if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).isEmpty())
            return QString("%1 is not installed (packages cups, poppler-utils)").arg(tool);
    }

    // Filters run as user lp: the folder must be reachable by it, so not 0700 and not under /root.
    m_dir = std::make_unique<QTemporaryDir>("/tmp/krelvo-cups-XXXXXX");
    if (!m_dir->isValid())
        return "no temporary folder under /tmp";
    const QString d = m_dir->path();
    // Group and others get the execute bit only: lp can reach paths inside the folder but cannot
    // list it.
    if (!QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ExeGroup | QFileDevice::ExeOther))
        return "cannot open the temporary folder to the lp user";
    for (const char* sub : {"etc", "spool/tmp", "cache", "run", "log", "out", "home", "xdg"}) {
        if (!QDir(d).mkpath(sub))
            return "cannot create the scheduler's folders";
    }
    // A runtime folder is expected to be its owner's alone, and Qt checks the permissions of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(path("xdg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Before anything asks Qt or CUPS for printers: only the private scheduler is ever reached.
    qputenv("CUPS_SERVER", path("cups.sock").toLocal8Bit());
    // Either variable would name a default destination ahead of the one set on the private
    // scheduler.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    qputenv("HOME", path("home").toLocal8Bit()); // a ~/.cups/lpoptions would choose another default
    qputenv("XDG_RUNTIME_DIR", path("xdg").toLocal8Bit());

    // The one arg() call fills every %1 with the folder. FileDevice lets a queue print to a file:
    // address, which the queue added below depends on.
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
    // The only listener is the socket CUPS_SERVER names. The open policy with no authentication
    // lets lpadmin set up the queue without asking for a password.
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
    if (!writeFile("cups-files.conf", files) || !writeFile("cupsd.conf", conf) || !writeFile("pdf.ppd", ppd))
        return "cannot write the scheduler's configuration";

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so m_cupsd follows the scheduler itself and stop()
    // signals the right process.
    m_cupsd.start(cupsd, {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000))
        return "cupsd could not be started: " + m_cupsd.errorString();
    // A started process may not be listening yet, so lpstat is asked until it gets an answer,
    // cupsd exits or 15 seconds have passed.
    const QDeadlineTimer deadline(15000);
    while (!isRunning()) {
        if (m_cupsd.state() == QProcess::NotRunning || deadline.hasExpired()) {
            const QString output = QString::fromLocal8Bit(m_cupsd.readAll());
            stop();
            return "the private cupsd did not start: " + output + errorLog();
        }
        QThread::msleep(20);
    }

    QString output;
    if (!run("lpadmin", {"-p", queue, "-E", "-v", "file://" + path("out/job.pdf"), "-P", path("pdf.ppd")}, &output) ||
        !run("lpadmin", {"-d", queue}, &output)) {
        const QString why = "the private queue could not be set up: " + output + errorLog();
        stop();
        return why;
    }
    return {};
}

// Does nothing if cupsd is not running, so the destructor may follow a failed start() or an
// earlier stop(). Otherwise it can block for up to 20 seconds: 15 for an orderly end, then 5 after
// the kill.
void PrivateCupsScheduler::stop() {
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate(); // SIGTERM to the scheduler's pid
    if (!m_cupsd.waitForFinished(15000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

// Asks Qt rather than lpstat, so it tells whether the printing code under test would pick the
// private queue.
bool PrivateCupsScheduler::isDefaultPrinter() {
    return QPrinterInfo::defaultPrinter().printerName() == QLatin1String(queue);
}

// Without this, waitForOutputText() could take the file of an earlier job for the new one, since
// it only looks for a file that is not empty.
void PrivateCupsScheduler::forgetOutput() {
    QFile::remove(path("out/job.pdf"));
}

// Returns an empty string on failure, with the reason in problem if one was passed.
QString PrivateCupsScheduler::waitForOutputText(QString* problem) {
    // The output file appears a little after the job completes; a failed job stays "processing-stopped".
    const QDeadlineTimer deadline(60000);
    for (;;) {
        QString pending;
        const bool listed = run("lpstat", {"-W", "not-completed", "-o", queue}, &pending);
        // Both conditions are needed: the list is also empty before a job is queued, and the file
        // may lag behind the job. A failed lpstat counts as not finished.
        if (listed && pending.trimmed().isEmpty() && QFileInfo(path("out/job.pdf")).size() > 0)
            break;
        if (deadline.hasExpired()) {
            if (problem)
                *problem = "pending jobs: " + pending + "\nerror_log:\n" + errorLog();
            return {};
        }
        QThread::msleep(50);
    }
    QString text;
    // The "-" sends the text to standard output, where run() collects it; on failure the same
    // string holds the error message.
    if (!run("pdftotext", {"-layout", path("out/job.pdf"), "-"}, &text)) {
        if (problem)
            *problem = "pdftotext: " + text;
        return {};
    }
    return text;
}
