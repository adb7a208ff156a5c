#pragma once

#include <QProcess>
#include <QString>
#include <memory>

class QTemporaryDir;

// A CUPS scheduler of the tests' own: configuration, spool and Unix socket in a temporary folder, reached
// through CUPS_SERVER, with a PDF queue on a file: device as the default printer. A CUPS the machine runs
// itself is never contacted. start() must run before anything asks Qt or CUPS for printers.
class PrivateCupsScheduler {
public:
    static constexpr const char* queue = "TestPDF";

    PrivateCupsScheduler();
    ~PrivateCupsScheduler();

    // Empty on success, else why the scheduler cannot be had here (a reason to skip).
    QString start();
    void stop();

    // Whether Qt's default printer is the private queue: print nothing anywhere else.
    static bool isDefaultPrinter();
    // Forgets the previous job's output before a new one.
    void forgetOutput();
    // Waits for the queue to finish its jobs and returns the output's text (pdftotext -layout), or an empty
    // string after a timeout, with the scheduler's log in `problem`.
    QString waitForOutputText(QString* problem = nullptr);

private:
    QString path(const QString& relative) const;
    bool writeFile(const QString& relative, const QByteArray& contents) const;
    static bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);
    static bool isRunning();
    QString errorLog() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
};
