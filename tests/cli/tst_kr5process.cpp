// kr5 as a real program, for what buffers cannot show: pipes, a keyword through a file descriptor, files left
// on disk, and the keyword prompt on a pseudo-terminal.
#include "AtomicFileWriter.h"
#include "DevTtyTerminal.h"
#include "Kr5Harness.h"
#include "MountedFolder.h"
#include "StandardStreams.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Program = QStringLiteral(KR5_PROGRAM);

struct ShellRun {
    int status = -1;
    QByteArray err;
    QByteArray out;
};

// Runs a shell command line with $KR5 set to the program.
ShellRun shell(const QString& commandLine) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KR5"), Program);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
    if (!process.waitForFinished(60000))
        qFatal("kr5 did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError(),
            process.readAllStandardOutput()};
}

// kr5 on a pseudo-terminal: answers each prompt in turn and collects everything the terminal shows.
class PtySession {
public:
    // Runs `child` in a process of its own on the terminal; its result is the exit status.
    explicit PtySession(const std::function<int()>& child) {
        m_pid = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0)
            _exit(child());
    }
    explicit PtySession(const QStringList& arguments) {
        m_pid = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            QList<QByteArray> bytes;
            for (const QString& argument : arguments)
                bytes.append(argument.toLocal8Bit());
            std::vector<char*> argv;
            const QByteArray program = Program.toLocal8Bit();
            argv.push_back(const_cast<char*>(program.constData()));
            for (QByteArray& b : bytes)
                argv.push_back(b.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~PtySession() {
        if (m_master >= 0)
            close(m_master);
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Waits until the program waits in a read, as it does while the prompt waits for the keyword.
    bool waitUntilReading() { return waitUntilInSystemCall(SYS_read); }
    // Waits until the program waits in a write, as it does on a full pipe or terminal that nobody reads.
    bool waitUntilWriting() { return waitUntilInSystemCall(SYS_write); }
    bool waitUntilInSystemCall(long number) {
        const QByteArray inCall = QByteArray::number(number) + ' ';
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QFile syscall(QStringLiteral("/proc/%1/syscall").arg(m_pid));
            if (syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith(inCall))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Waits until the program has taken the signals sent to it.
    bool waitUntilNoSignalPending() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
            if (!status.open(QIODevice::ReadOnly))
                return false;
            bool pending = false;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
                    pending = pending || line.mid(7).trimmed().toULongLong(nullptr, 16) != 0;
            if (!pending)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Reads until `text` has been shown, or for at most 20 seconds.
    bool waitFor(const QByteArray& text) {
        QElapsedTimer clock;
        clock.start();
        while (!m_shown.contains(text) && clock.elapsed() < 20000)
            readFor(100);
        return m_shown.contains(text);
    }
    void type(const QByteArray& bytes) { QCOMPARE(write(m_master, bytes.constData(), bytes.size()), bytes.size()); }
    // Gives the terminal a new size, as a terminal window made narrower does (the program gets SIGWINCH).
    bool resize(const winsize& size) { return ioctl(m_master, TIOCSWINSZ, &size) == 0; }
    bool echoIsOn() {
        termios settings{};
        return tcgetattr(m_master, &settings) == 0 && (settings.c_lflag & ECHO);
    }
    // Waits for the end of the program and returns its wait status.
    int finish() {
        int status = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            readFor(100);
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                // What the program wrote just before it ended may still wait in the terminal: read it all (the
                // terminal reports its end once the last byte has been read).
                drain();
                return status;
            }
        }
        return -1;
    }
    const QByteArray& shown() const { return m_shown; }

private:
    void drain() {
        char buffer[4096];
        for (pollfd fd{m_master, POLLIN, 0}; poll(&fd, 1, 1000) > 0;) {
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return;
            m_shown.append(buffer, n);
        }
    }
    void readFor(int ms) {
        pollfd fd{m_master, POLLIN, 0};
        if (poll(&fd, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                m_shown.append(buffer, n);
                return;
            }
        }
        // The program closed the terminal, or nothing came: do not spin.
        QThread::msleep(10);
    }

    int m_master = -1;
    pid_t m_pid = -1;
    bool m_reaped = false;
    QByteArray m_shown;
};

} // namespace

class TestKr5Process : public QObject {
    Q_OBJECT

private:
    FixtureFolder m_folder{QString()};
    QString m_keyFile;
    QString m_plain;
    QByteArray m_text;

    // A .kr5 file of the plain text, with the keyword file's keyword.
    QString encrypted() {
        if (m_encrypted.isEmpty())
            m_encrypted = m_folder.fixture(runKr5({"encrypt", "--keyword-file", m_keyFile, m_plain}).out);
        return m_encrypted;
    }
    QString m_encrypted;
    int m_rows = 0;

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        m_keyFile = m_folder.fixture("s3cret word\n");
        for (int i = 0; i < 40000; ++i)
            m_text += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : "\n");
        m_plain = m_folder.fixture(m_text);
    }

    void pipeRoundTrip_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("default") << QString();
        QTest::newRow("binary") << QStringLiteral("--binary");
        // A link to a pipe is written into, not replaced by a file.
        QTest::newRow("-o /dev/stdout") << QStringLiteral("-o /dev/stdout");
    }

    void pipeRoundTrip() {
        QFETCH(QString, mode);
        const QString out = m_folder.filePath(QStringLiteral("piped%1").arg(QTest::currentDataTag()).remove('/'));
        const ShellRun run = shell(QStringLiteral("\"$KR5\" encrypt %1 --keyword-file '%2' < '%3' | "
                                                  "\"$KR5\" decrypt %1 --keyword-file '%2' > '%4'")
                                       .arg(mode, m_keyFile, m_plain, out));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        QByteArray expected = m_text;
        if (mode != QLatin1String("--binary"))
            expected = QByteArray(m_text).replace("\r\n", "\n").replace("\n", "\r\n") + "\r\n";
        QVERIFY(bytesOf(out) == expected);
    }

    void keywordFromFileDescriptor() {
        const QString encrypted = m_folder.filePath(QStringLiteral("fd.kr5"));
        const QString decrypted = m_folder.filePath(QStringLiteral("fd.bin"));
        const ShellRun run =
            shell(QStringLiteral(
                      "\"$KR5\" encrypt --binary --keyword-fd 3 -o '%1' '%2' 3< '%3' && "
                      "printf 's3cret word\\nnot read' | \"$KR5\" decrypt --binary --keyword-fd 4 -o '%4' '%1' 4<&0")
                      .arg(encrypted, m_plain, m_keyFile, decrypted));
        QCOMPARE(run.status, 0);
        QVERIFY(bytesOf(decrypted) == m_text);
        const ShellRun closed = shell(QStringLiteral("\"$KR5\" decrypt --keyword-fd 9 '%1' >/dev/null").arg(encrypted));
        QCOMPARE(closed.status, 2);
        QVERIFY2(closed.err.contains("file descriptor 9: is not open"), closed.err.constData());
    }

    // Descriptors the caller left closed: a keyword descriptor is refused before anything is opened (a file kr5
    // opened could otherwise take its number), reading a closed standard input fails, and so does writing to a
    // closed standard output.
    void closedDescriptors_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("keyword descriptor never opened")
            << "setsid \"$KR5\" encrypt --keyword-fd 4 -o OUT PLAIN </dev/null 4<&-" << 2
            << QByteArray("kr5: file descriptor 4: is not open: --keyword-fd reads a descriptor its caller opened\n");
        QTest::newRow("keyword from a closed standard input")
            << "\"$KR5\" decrypt --keyword-fd 0 -o OUT ENCRYPTED <&-" << 2
            << QByteArray("kr5: file descriptor 0: is not open: --keyword-fd reads a descriptor its caller opened\n");
        QTest::newRow("closed standard input")
            << "\"$KR5\" encrypt --keyword-file KEY -o OUT <&-" << 1 << QByteArray("kr5: standard input: is closed\n");
        QTest::newRow("closed standard input, --binary") << "\"$KR5\" encrypt --binary --keyword-file KEY -o OUT - <&-"
                                                         << 1 << QByteArray("kr5: standard input: is closed\n");
        QTest::newRow("decrypt from a closed standard input")
            << "\"$KR5\" decrypt --keyword-file KEY -o OUT <&-" << 1 << QByteArray("kr5: standard input: is closed\n");
        QTest::newRow("check a closed standard input")
            << "\"$KR5\" check - <&-" << 1 << QByteArray("kr5: standard input: is closed\n");
        QTest::newRow("keyword file /dev/stdin, closed")
            << "\"$KR5\" encrypt --keyword-file /dev/stdin -o OUT PLAIN <&-" << 2
            << QByteArray("kr5: /dev/stdin: names file descriptor 0, which is not open\n");
        QTest::newRow("input /dev/stdin, a folder") << "\"$KR5\" encrypt --keyword-file KEY -o OUT /dev/stdin < /" << 1
                                                    << QByteArray("kr5: /dev/stdin: is a folder, not a file\n");
        QTest::newRow("input /dev/stdin, closed") << "\"$KR5\" encrypt --keyword-file KEY -o OUT /dev/stdin <&-" << 2
                                                  << QByteArray("kr5: /dev/stdin: names file descriptor 0, which is "
                                                                "not open\n");
        QTest::newRow("closed standard output") << "\"$KR5\" decrypt --keyword-file KEY ENCRYPTED >&-" << 1
                                                << QByteArray("kr5: standard output: cannot write: Bad file "
                                                              "descriptor\n");
    }
    void closedDescriptors() {
        QFETCH(QString, commandLine);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        const QString out = m_folder.filePath(QStringLiteral("closed-%1").arg(QTest::currentDataTag()));
        const ShellRun run = shell(commandLine.replace("OUT", "'" + out + "'")
                                       .replace("PLAIN", "'" + m_plain + "'")
                                       .replace("KEY", "'" + m_keyFile + "'")
                                       .replace("ENCRYPTED", "'" + encrypted() + "'"));
        QCOMPARE(run.err, message);
        QCOMPARE(run.status, status);
        QVERIFY(!QFile::exists(out));
    }

    // Every command checks that what it wrote reached standard output: a full disk, a closed descriptor.
    void outputErrors_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("redirection");
        QTest::addColumn<QByteArray>("reason");
        const QList<std::pair<const char*, QString>> commands{{"--help", "--help"},
                                                              {"--version", "--version"},
                                                              {"encrypt --help", "encrypt --help"},
                                                              {"decrypt --help", "decrypt --help"},
                                                              {"check --help", "check --help"},
                                                              {"check", "check ENCRYPTED"},
                                                              {"encrypt", "encrypt --keyword-file KEY PLAIN"},
                                                              {"decrypt", "decrypt --keyword-file KEY ENCRYPTED"}};
        for (const auto& [name, arguments] : commands) {
            QTest::addRow("%s > /dev/full", name) << arguments << ">/dev/full" << QByteArray("No space left on device");
            QTest::addRow("%s >&-", name) << arguments << ">&-" << QByteArray("Bad file descriptor");
        }
    }
    void outputErrors() {
        QFETCH(QString, arguments);
        QFETCH(QString, redirection);
        QFETCH(QByteArray, reason);
        const ShellRun run = shell("\"$KR5\" " +
                                   arguments.replace("PLAIN", "'" + m_plain + "'")
                                       .replace("KEY", "'" + m_keyFile + "'")
                                       .replace("ENCRYPTED", "'" + encrypted() + "'") +
                                   " " + redirection);
        QCOMPARE(run.err, "kr5: standard output: cannot write: " + reason + "\n");
        QCOMPARE(run.status, 1);
    }

    // The keyword's line comes first on a stream that carries the input after it: only that line is taken, and
    // its line end with it.
    void keywordFromASharedStream_data() {
        QTest::addColumn<QString>("commandLine"); // SHARED is a file the command line may write
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("encrypt --keyword-fd 0")
            << "{ printf 's3cret word\\n'; cat PLAIN; } | \"$KR5\" encrypt --binary --keyword-fd 0 | "
               "\"$KR5\" decrypt --binary --keyword-file KEY"
            << m_text << 0 << QByteArray();
        QTest::newRow("encrypt --keyword-fd 0, CR LF")
            << "{ printf 's3cret word\\r\\n'; cat PLAIN; } | \"$KR5\" encrypt --binary --keyword-fd 0 | "
               "\"$KR5\" decrypt --binary --keyword-file KEY"
            << m_text << 0 << QByteArray();
        QTest::newRow("encrypt --keyword-file /dev/stdin")
            << "{ printf 's3cret word\\n'; cat PLAIN; } | \"$KR5\" encrypt --binary --keyword-file /dev/stdin | "
               "\"$KR5\" decrypt --binary --keyword-file KEY"
            << m_text << 0 << QByteArray();
        QTest::newRow("encrypt --keyword-file /dev/stdin, CR LF")
            << "{ printf 's3cret word\\r\\n'; cat PLAIN; } | \"$KR5\" encrypt --binary --keyword-file /dev/stdin | "
               "\"$KR5\" decrypt --binary --keyword-file KEY"
            << m_text << 0 << QByteArray();
        // Standard input a regular file: /dev/stdin opened anew would start over at its first byte.
        QTest::newRow("encrypt --keyword-file /dev/stdin < file")
            << "{ printf 's3cret word\\r\\n'; cat PLAIN; } > SHARED && \"$KR5\" encrypt --binary --keyword-file "
               "/dev/stdin < SHARED | \"$KR5\" decrypt --binary --keyword-file KEY"
            << m_text << 0 << QByteArray();
        QTest::newRow("decrypt --keyword-file /dev/stdin < file")
            << "{ printf 's3cret word\\n'; \"$KR5\" encrypt --binary --keyword-file KEY PLAIN; } > SHARED && "
               "\"$KR5\" decrypt --binary --keyword-file /dev/stdin < SHARED"
            << m_text << 0 << QByteArray();
        QTest::newRow("decrypt --keyword-fd 0")
            << "\"$KR5\" encrypt --binary --keyword-file KEY PLAIN | "
               "{ printf 's3cret word\\n'; cat; } | \"$KR5\" decrypt --binary --keyword-fd 0"
            << m_text << 0 << QByteArray();
        // The byte after a CR alone has been read and cannot be handed back to the input.
        QTest::newRow("a CR alone before the input")
            << "{ printf 's3cret word\\r'; cat PLAIN; } | \"$KR5\" encrypt --binary --keyword-fd 0" << QByteArray() << 2
            << QByteArray("kr5: --keyword-fd 0: the keyword line ends with a CR alone: end it with LF or CR LF "
                          "where the input follows it\n");
        // One file as the keyword's source and the input, by each route: one open file read on after the
        // keyword line, or the keyword file read a second time, which is refused.
        const QString shared = "{ printf 's3cret word\\n'; cat PLAIN; } > SHARED && ";
        const QString check = " | \"$KR5\" decrypt --binary --keyword-file KEY";
        QTest::newRow("--keyword-fd 0 /dev/stdin < file")
            << shared + "\"$KR5\" encrypt --binary --keyword-fd 0 /dev/stdin < SHARED" + check << m_text << 0
            << QByteArray();
        QTest::newRow("--keyword-file /dev/stdin /dev/stdin < file")
            << shared + "\"$KR5\" encrypt --binary --keyword-file /dev/stdin /dev/stdin < SHARED" + check << m_text << 0
            << QByteArray();
        QTest::newRow("--keyword-fd 3 /dev/fd/3 3< file")
            << shared + "\"$KR5\" encrypt --binary --keyword-fd 3 /dev/fd/3 3< SHARED" + check << m_text << 0
            << QByteArray();
        QTest::newRow("--keyword-fd 3 - 3<&0 < file, one open file")
            << shared + "\"$KR5\" encrypt --binary --keyword-fd 3 - < SHARED 3<&0" + check << m_text << 0
            << QByteArray();
        QTest::newRow("--keyword-file file - < file")
            << shared + "\"$KR5\" encrypt --binary --keyword-file SHARED < SHARED" + check << m_text << 0
            << QByteArray();
        QTest::newRow("--keyword-fd 3 file 3< file")
            << shared + "\"$KR5\" encrypt --binary --keyword-fd 3 SHARED 3< SHARED" << QByteArray() << 2
            << QByteArray("kr5: SHARED: is the file the keyword was read from (--keyword-fd 3): read again, its "
                          "keyword line would be taken as input\n");
        QTest::newRow("--keyword-fd 3 - 3< file < file, two open files")
            << shared + "\"$KR5\" encrypt --binary --keyword-fd 3 - 3< SHARED < SHARED" << QByteArray() << 2
            << QByteArray("kr5: standard input: is the file the keyword was read from (--keyword-fd 3): read again, "
                          "its keyword line would be taken as input\n");
        QTest::newRow("--keyword-file /dev/stdin file < file")
            << shared + "\"$KR5\" encrypt --binary --keyword-file /dev/stdin SHARED < SHARED" << QByteArray() << 2
            << QByteArray("kr5: SHARED: is the file the keyword was read from (--keyword-file /dev/stdin): read "
                          "again, its keyword line would be taken as input\n");
        QTest::newRow("decrypt --keyword-fd 3 file 3< file")
            << "{ printf 's3cret word\\n'; \"$KR5\" encrypt --binary --keyword-file KEY PLAIN; } > SHARED && "
               "\"$KR5\" decrypt --binary --keyword-fd 3 SHARED 3< SHARED"
            << QByteArray() << 2
            << QByteArray("kr5: SHARED: is the file the keyword was read from (--keyword-fd 3): read again, its "
                          "keyword line would be taken as input\n");
        QTest::newRow("decrypt --keyword-fd 0 /dev/stdin < file")
            << "{ printf 's3cret word\\n'; \"$KR5\" encrypt --binary --keyword-file KEY PLAIN; } > SHARED && "
               "\"$KR5\" decrypt --binary --keyword-fd 0 /dev/stdin < SHARED"
            << m_text << 0 << QByteArray();
        QTest::newRow("a CR alone at the end")
            << "printf 's3cret word\\r' | \"$KR5\" encrypt --keyword-fd 0" << QByteArray() << 1
            << QByteArray("kr5: standard input: is empty: there is no text to encrypt "
                          "(--binary encrypts an empty input)\n");
    }
    void keywordFromASharedStream() {
        QFETCH(QString, commandLine);
        QFETCH(QByteArray, expected);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        const QString shared =
            m_folder.filePath(QStringLiteral("shared-%1").arg(QTest::currentDataTag()).remove(QLatin1Char('/')));
        const ShellRun run = shell(commandLine.replace("PLAIN", "'" + m_plain + "'")
                                       .replace("KEY", "'" + m_keyFile + "'")
                                       .replace("SHARED", "'" + shared + "'"));
        QCOMPARE(run.err, QByteArray(error).replace("SHARED", shared.toUtf8()));
        QCOMPARE(run.status, status);
        QVERIFY(run.out == expected);
    }

    // A keyword line may be 1 MiB long, and not a byte more: a longer one is refused before anything is read or
    // written, however it would end.
    void keywordLineLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("1 MiB") << (1 << 20) << 0 << QByteArray();
        QTest::newRow("1 MiB and a byte")
            << (1 << 20) + 1 << 2 << QByteArray("kr5: --keyword-fd 0: the keyword line is longer than 1 MiB\n");
    }
    void keywordLineLimit() {
        QFETCH(int, length);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        const QString out = m_folder.filePath(QStringLiteral("limit-%1").arg(length));
        const ShellRun run = shell(QStringLiteral("{ head -c %1 /dev/zero | tr '\\0' k; printf '\\n'; } | "
                                                  "\"$KR5\" encrypt --binary --keyword-fd 0 -o '%2' '%3'")
                                       .arg(length)
                                       .arg(out, m_plain));
        QCOMPARE(run.err, error);
        QCOMPARE(run.status, status);
        QCOMPARE(QFile::exists(out), status == 0);
    }

    // Output that goes through a descriptor into the file the input reads, while the input has bytes left: it
    // would be read again and grow without end. Refused as cat refuses it, and the file stays as it was. An
    // output that only replaces the file (-o FILE), or one into an emptied file, is none of that.
    void outputIntoItsOwnInput_data() {
        QTest::addColumn<QString>("commandLine"); // F is a copy of the plain text, E of its encrypted file
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<bool>("changed"); // whether F or E changed
        const QByteArray refusal = "kr5: F: input file is output file\n";
        QTest::newRow("encrypt F >> F") << "\"$KR5\" encrypt --binary --keyword-file KEY F >> F" << 2 << refusal
                                        << false;
        QTest::newRow("encrypt -o /dev/stdout F >> F")
            << "\"$KR5\" encrypt --binary --keyword-file KEY -o /dev/stdout F >> F" << 2 << refusal << false;
        QTest::newRow("encrypt -o /dev/fd/3 F 3>> F")
            << "\"$KR5\" encrypt --binary --keyword-file KEY -o /dev/fd/3 F 3>> F" << 2 << refusal << false;
        QTest::newRow("encrypt < F >> F") << "\"$KR5\" encrypt --binary --keyword-file KEY < F >> F" << 2
                                          << QByteArray("kr5: standard input: input file is output file\n") << false;
        // A one-byte input still has its byte left when kr5 looks. Under a file size limit, so that a refusal
        // that fails reads its own output only until the limit stops it, instead of filling the disk.
        QTest::newRow("encrypt ONE >> ONE, a one-byte file")
            << "printf x > ONE && ulimit -f 64 && \"$KR5\" encrypt --binary --keyword-file KEY ONE >> ONE" << 2
            << QByteArray("kr5: ONE: input file is output file\n") << false;
        QTest::newRow("encrypt F 1<> F") << "\"$KR5\" encrypt --binary --keyword-file KEY F 1<> F" << 2 << refusal
                                         << false;
        QTest::newRow("decrypt E >> E") << "\"$KR5\" decrypt --binary --keyword-file KEY E >> E" << 2
                                        << QByteArray("kr5: E: input file is output file\n") << false;
        QTest::newRow("encrypt -o F F, replaced")
            << "\"$KR5\" encrypt --binary --keyword-file KEY -o F F" << 0 << QByteArray() << true;
        QTest::newRow("encrypt F > F, emptied first")
            << "\"$KR5\" encrypt --binary --keyword-file KEY F > F" << 0 << QByteArray() << true;
        QTest::newRow("encrypt F >> G") << "\"$KR5\" encrypt --binary --keyword-file KEY F >> G" << 0 << QByteArray()
                                        << false;
    }
    void outputIntoItsOwnInput() {
        QFETCH(QString, commandLine);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        QFETCH(bool, changed);
        const QDir folder(m_folder.filePath(QStringLiteral("self-%1").arg(++m_rows)));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QByteArray encryptedBytes = bytesOf(encrypted());
        QVERIFY(QFile::copy(m_plain, folder.filePath("F")));
        QVERIFY(QFile::copy(encrypted(), folder.filePath("E")));
        const ShellRun run =
            shell("cd '" + folder.path() + "' && " + commandLine.replace("KEY", "'" + m_keyFile + "'"));
        QCOMPARE(run.err, error);
        QCOMPARE(run.status, status);
        QCOMPARE(bytesOf(folder.filePath("F")) != m_text || bytesOf(folder.filePath("E")) != encryptedBytes, changed);
    }

    // A name of a descriptor the caller did not open (kr5's own event descriptor is 3, the terminal's is next) is
    // refused before anything is read or written, for the output, the input and the keyword file alike.
    void namesOfUnopenedDescriptors_data() {
        QTest::addColumn<QString>("commandLine"); // FD is the descriptor, closed by the caller
        QTest::addColumn<QString>("name");        // as the message shows it
        for (const char* fd : {"3", "4"}) {
            QTest::addRow("-o /dev/fd/%s", fd) << "encrypt --keyword-file KEY -o /dev/fd/FD PLAIN"
                                               << "/dev/fd/FD";
            QTest::addRow("-o /proc/self/fd/%s", fd) << "decrypt --keyword-file KEY -o /proc/self/fd/FD ENCRYPTED"
                                                     << "/proc/self/fd/FD";
            QTest::addRow("-o a link to /dev/fd/%s", fd) << "encrypt --keyword-file KEY -o LINK PLAIN"
                                                         << "LINK";
            QTest::addRow("input /dev/fd/%s", fd) << "encrypt --keyword-file KEY -o OUT /dev/fd/FD"
                                                  << "/dev/fd/FD";
            QTest::addRow("--keyword-file /dev/fd/%s", fd) << "encrypt --keyword-file /dev/fd/FD -o OUT PLAIN"
                                                           << "/dev/fd/FD";
        }
    }
    void namesOfUnopenedDescriptors() {
        QFETCH(QString, commandLine);
        QFETCH(QString, name);
        const QString fd = QString::fromLatin1(QTest::currentDataTag()).right(1);
        const QString out = m_folder.filePath(QStringLiteral("unopened-%1").arg(++m_rows));
        const QString link = m_folder.filePath(QStringLiteral("link-%1").arg(m_rows));
        QVERIFY(QFile::link(QStringLiteral("/dev/fd/") + fd, link));
        const auto fill = [&](QString text) {
            // The descriptor first: the paths put in below may hold any letters.
            return text.replace("FD", fd)
                .replace("OUT", out)
                .replace("PLAIN", m_plain)
                .replace("KEY", m_keyFile)
                .replace("ENCRYPTED", encrypted())
                .replace("LINK", link);
        };
        const ShellRun run = shell("\"$KR5\" " + fill(commandLine) + " " + fd + ">&- < /dev/null");
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("kr5: %1: names file descriptor %2, which is not open\n").arg(fill(name), fd));
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFile::exists(out));
    }

    // The progress bar is drawn on standard error only where it cannot be drawn into the output: not when the
    // output goes to the same terminal, nor with --quiet. The writes wait on a full terminal or pipe that nobody
    // reads for a while, so that the bar's time to be drawn comes inside the loop: that while is counted from the
    // moment kr5 waits in its write, not from its start, which a loaded machine may hold back for longer.
    void progressBarOnlyBesideTheOutput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("outputToPipe");
        QTest::addColumn<bool>("bar");
        QTest::newRow("output to the terminal, -o -") << QStringList{"-o", "-"} << false << false;
        QTest::newRow("output to the terminal, -o /dev/stdout") << QStringList{"-o", "/dev/stdout"} << false << false;
        QTest::newRow("output to a pipe") << QStringList() << true << true;
        QTest::newRow("output to a pipe, --quiet") << QStringList{"--quiet"} << true << false;
    }
    void progressBarOnlyBesideTheOutput() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, outputToPipe);
        QFETCH(bool, bar);
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        const QStringList all =
            QStringList{"decrypt", "--keyword-file", m_keyFile} + arguments + QStringList{encrypted()};
        PtySession session([&] {
            if (outputToPipe)
                ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            QList<QByteArray> bytes{Program.toUtf8()};
            for (const QString& argument : all)
                bytes.append(argument.toUtf8());
            std::vector<char*> argv;
            for (QByteArray& b : bytes)
                argv.push_back(b.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            return 127;
        });
        QVERIFY(session.started());
        ::close(pipeEnds[1]);
        // Neither the terminal nor the pipe is read meanwhile: kr5 waits in a write for longer than the bar's
        // redrawing interval.
        QVERIFY(session.waitUntilWriting());
        QThread::msleep(600);
        QByteArray piped;
        std::thread drain([&] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
                piped.append(buffer, n);
        });
        const int status = session.finish();
        drain.join();
        ::close(pipeEnds[0]);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
        QCOMPARE(session.shown().contains("MB/s"), bar);
        // The text went where it was sent (the end of what a terminal shows may be lost once the program ends).
        QVERIFY(outputToPipe ? piped.size() > m_text.size() : session.shown().contains("line 30000\r"));
    }

    // The bar fits the terminal it is drawn on: no drawn line reaches the last column, so none wraps into a new
    // line, also after the terminal was made narrower while kr5 works. Where the terminal knows no control
    // sequences (TERM dumb or unset) it is drawn and cleared with carriage returns and spaces only. The output
    // pipe is read slowly, so that the bar is drawn several times.
    void progressBarFitsTheTerminal_data() {
        QTest::addColumn<QByteArray>("term"); // empty: unset
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("narrowedTo"); // 0: the terminal keeps its width
        QTest::newRow("xterm, 40 columns") << QByteArray("xterm") << 40 << 0;
        QTest::newRow("xterm, 80 columns made 30") << QByteArray("xterm") << 80 << 30;
        QTest::newRow("dumb, 40 columns") << QByteArray("dumb") << 40 << 0;
        QTest::newRow("TERM unset, 80 columns") << QByteArray() << 80 << 0;
    }
    void progressBarFitsTheTerminal() {
        QFETCH(QByteArray, term);
        QFETCH(int, columns);
        QFETCH(int, narrowedTo);
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        const QList<QByteArray> arguments{Program.toUtf8(), "decrypt", "--keyword-file", m_keyFile.toUtf8(),
                                          encrypted().toUtf8()};
        PtySession session([&] {
            const winsize size{ushort(24), ushort(columns), 0, 0};
            ::ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
            if (term.isEmpty())
                ::unsetenv("TERM");
            else
                ::setenv("TERM", term.constData(), 1);
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            std::vector<char*> argv;
            for (const QByteArray& argument : arguments)
                argv.push_back(const_cast<char*>(argument.constData()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            return 127;
        });
        QVERIFY(session.started());
        ::close(pipeEnds[1]);
        // A pipe's worth every 300 ms: each step of kr5 waits longer than the bar's redraw time.
        const auto drain = [&](int pieces) {
            char buffer[65536];
            for (int i = 0; i < pieces; ++i) {
                QThread::msleep(300);
                if (::read(pipeEnds[0], buffer, sizeof buffer) <= 0)
                    return false;
            }
            return true;
        };
        QVERIFY(drain(2));
        QVERIFY(session.waitFor("MB/s"));
        qsizetype narrowedAt = 0;
        if (narrowedTo > 0) {
            const winsize size{ushort(24), ushort(narrowedTo), 0, 0};
            QVERIFY(session.resize(size));
            narrowedAt = session.shown().size();
            columns = narrowedTo;
        }
        QVERIFY(drain(2));
        std::thread rest([&] {
            char buffer[65536];
            while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
            }
        });
        const int status = session.finish();
        rest.join();
        ::close(pipeEnds[0]);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
        const QByteArray shown = session.shown();
        QVERIFY(!shown.contains('\n'));
        const bool dumb = term.isEmpty() || term == "dumb";
        QCOMPARE(shown.contains('\x1b'), !dumb);
        // Every redraw after the narrowing (the bar drawn at the width of the moment) fits. A line kr5 drew before
        // the narrowing may still have been on its way through the terminal when the test narrowed it: what comes
        // before the first bar that fits the new width is passed over (a bar that never fits fails the count below).
        const QList<QByteArray> lines = shown.mid(narrowedAt).split('\r');
        int drawn = 0;
        bool followed = narrowedTo == 0;
        for (QByteArray line : lines) {
            line.replace("\x1b[K", "");
            if (!followed && (line.size() >= columns || !line.contains('%')))
                continue;
            followed = true;
            QVERIFY2(line.size() < columns, line.constData());
            drawn += line.contains('%') ? 1 : 0;
        }
        QVERIFY(drawn > 0);
        // The last thing on the terminal is an empty line: the bar cleared.
        QCOMPARE(QByteArray(lines.last()).replace("\x1b[K", "").trimmed(), QByteArray());
    }

    // A read that fails at the input's first byte is a failure to read, with the system's reason (status 1),
    // not an input of another kind (status 3); nothing is written.
    void unreadableStartOfInput_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("check - < a folder")
            << "\"$KR5\" check - < ." << QByteArray("kr5: standard input: cannot read: Is a directory\n");
        QTest::newRow("decrypt -o OUT - < a folder")
            << "\"$KR5\" decrypt --keyword-file KEY -o OUT - < ."
            << QByteArray("kr5: standard input: cannot read: Is a directory\n");
        QTest::newRow("decrypt - 0> F, open only for writing")
            << "\"$KR5\" decrypt --keyword-file KEY - 0> F"
            << QByteArray("kr5: standard input: cannot read: Bad file descriptor\n");
        QTest::newRow("check /dev/stdin 0> F, open only for writing")
            << "\"$KR5\" check /dev/stdin 0> F" << QByteArray("kr5: /dev/stdin: cannot read: Bad file descriptor\n");
        // Memory at address 0, which no process maps, cannot be read.
        QTest::newRow("check, an I/O error on the first read")
            << "\"$KR5\" check /proc/self/mem" << QByteArray("kr5: /proc/self/mem: cannot read: Input/output error\n");
        QTest::newRow("decrypt -o OUT, an I/O error on the first read")
            << "\"$KR5\" decrypt --keyword-file KEY -o OUT /proc/self/mem"
            << QByteArray("kr5: /proc/self/mem: cannot read: Input/output error\n");
    }
    void unreadableStartOfInput() {
        QFETCH(QString, commandLine);
        QFETCH(QByteArray, error);
        const QDir folder(m_folder.filePath(QStringLiteral("unreadable-%1").arg(++m_rows)));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const ShellRun run =
            shell("cd '" + folder.path() + "' && " + commandLine.replace("KEY", "'" + m_keyFile + "'"));
        QCOMPARE(run.err, error);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!folder.exists(QStringLiteral("OUT")));
    }

    // Replacing a file keeps who may read it, or refuses. In a sticky folder everybody may write in, another
    // user's link is not followed and another user's file is not replaced, as the kernel refuses them to open().
    // Otherwise the new file keeps the owner and group where kr5 may set them (root: always), its mode and its
    // access control list; a user who cannot keep them gets a file of their own without the setuid and setgid
    // bits, whose group gets no more than others. Each row runs in a folder of its own holding KEY, PLAIN and
    // ENCRYPTED; `check` is a shell command whose output shows what was left.
    void replacingAnotherUsersFile_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("asNobody");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QByteArray>("shown");
        const QByteArray refused = "kr5: pub/out: cannot write: Permission denied\n";
        QTest::newRow("another user's link in a sticky shared folder")
            << "mkdir -m 1777 pub && echo victim > victim && ln -s \"$PWD/victim\" pub/out && chown -h nobody pub/out"
            << false << "encrypt --keyword-file KEY -o pub/out PLAIN" << 1 << refused << "cat victim; ls pub"
            << QByteArray("victim\nout\n");
        QTest::newRow("a file another user planted in a sticky shared folder")
            << "mkdir -m 1777 pub && echo planted > pub/out && chmod 666 pub/out && chown nobody pub/out" << false
            << "decrypt --keyword-file KEY -o pub/out ENCRYPTED" << 1 << refused
            << "cat pub/out; stat -c '%U %a' pub/out; ls pub" << QByteArray("planted\nnobody 666\nout\n");
        QTest::newRow("another user's setuid file, as root")
            << "echo x > f && chown nobody:nogroup f && chmod 6755 f" << false
            << "decrypt --keyword-file KEY -o f ENCRYPTED" << 0 << QByteArray() << "stat -c '%U:%G %a' f; cat f"
            << QByteArray("nobody:nogroup 6755\nhello\r\n\r\n");
        QTest::newRow("an ACL that narrows the group, as root")
            << "echo x > f && chmod 660 f && setfacl -m u:nobody:rw,g::--- f" << false
            << "decrypt --keyword-file KEY -o f ENCRYPTED" << 0 << QByteArray() << "getfacl -c f"
            << QByteArray("user::rw-\nuser:nobody:rw-\ngroup::---\nmask::rw-\nother::---\n\n");
        QTest::newRow("root's setuid file, as a user who cannot keep its owner")
            << "mkdir -m 777 shared && echo x > shared/f && chmod 6776 shared/f" << true
            << "decrypt --keyword-file KEY -o shared/f ENCRYPTED" << 0 << QByteArray()
            << "stat -c '%U:%G %a' shared/f; cat shared/f" << QByteArray("nobody:nogroup 766\nhello\r\n\r\n");
        QTest::newRow("an ACL, as a user who cannot keep its group")
            << "mkdir -m 777 shared && echo x > shared/f && setfacl -m u:nobody:rw,g::rw,o::r shared/f" << true
            << "decrypt --keyword-file KEY -o shared/f ENCRYPTED" << 0 << QByteArray()
            << "stat -c '%U:%G' shared/f; getfacl -c shared/f"
            << QByteArray("nobody:nogroup\nuser::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::r--\n\n");
    }
    void replacingAnotherUsersFile() {
        QFETCH(QString, setup);
        QFETCH(bool, asNobody);
        QFETCH(QString, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        QFETCH(QString, check);
        QFETCH(QByteArray, shown);
        if (::geteuid() != 0)
            QSKIP("needs root, to own files of another user and to run kr5 as another user");
        for (const char* tool : {"setpriv", "setfacl", "getfacl"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (util-linux, acl)").arg(tool)));
        // Under /tmp, where the other user may reach it.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        const ShellRun made = shell("cd '" + folder.path() +
                                    "' && umask 022 && printf 'word\\n' > KEY && printf 'hello\\n' > PLAIN && "
                                    "\"$KR5\" encrypt --keyword-file KEY -o ENCRYPTED PLAIN && " +
                                    setup);
        QVERIFY2(made.status == 0, made.err.constData());
        const QString runner =
            asNobody ? QStringLiteral("setpriv --reuid=nobody --regid=nogroup --clear-groups ") : QString();
        if (asNobody && shell(runner + "\"$KR5\" --version").status != 0)
            QSKIP("the other user cannot run kr5 from this build folder");
        const ShellRun run = shell("cd '" + folder.path() + "' && " + runner + "\"$KR5\" " + arguments);
        QCOMPARE(run.err, error);
        QCOMPARE(run.status, status);
        QCOMPARE(shell("cd '" + folder.path() + "' && " + check).out, shown);
    }

    // A procfs mounted or bound anywhere leads to kr5's descriptors as /proc does: a name there of one the caller
    // did not open (it closes it; kr5 has a file of its own there) is refused (status 2) before anything is written,
    // instead of replacing the file kr5 has open there; one the caller opened is written through, as /dev/fd/N is.
    void procfsMountedElsewhere_data() {
        QTest::addColumn<QStringList>("mount");
        QTest::addColumn<QString>("commandLine"); // $PM is the mounted folder, $KEY the keyword file
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error"); // PM stands for the mounted folder
        QTest::addColumn<bool>("appended");    // OUT got the output after its earlier line, else both files stay
        const QStringList procfs{"-t", "proc", "proc"};
        const QStringList bound{"--bind", "/proc"};
        for (const auto& [tag, mount] : {std::pair{"procfs mounted", procfs}, std::pair{"/proc bound", bound}}) {
            for (const char* fd : {"3", "4"})
                QTest::addRow("%s, -o PM/self/fd/%s, kr5's own descriptor", tag, fd)
                    << mount
                    << QStringLiteral("\"$KR5\" encrypt --keyword-file \"$KEY\" -o \"$PM\"/self/fd/%1 PLAIN %1>&-")
                           .arg(fd)
                    << 2
                    << QByteArray("kr5: PM/self/fd/") + fd + ": names file descriptor " + fd + ", which is not open\n"
                    << false;
            QTest::addRow("%s, -o PM/self/fd/5 5>> OUT", tag)
                << mount << "\"$KR5\" encrypt --keyword-file \"$KEY\" -o \"$PM\"/self/fd/5 PLAIN 5>> OUT" << 0
                << QByteArray() << true;
        }
    }
    void procfsMountedElsewhere() {
        QFETCH(QStringList, mount);
        QFETCH(QString, commandLine);
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        QFETCH(bool, appended);
        MountedFolder mounted;
        if (const QString why = mounted.mount(mount); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QDir folder(m_folder.filePath(QStringLiteral("procfs-%1").arg(++m_rows)));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QByteArray plain = "hello\n";
        {
            QFile file(folder.filePath("PLAIN"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(plain);
            QFile out(folder.filePath("OUT"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("earlier\n");
        }
        const ShellRun run = shell("cd '" + folder.path() + "' && PM='" + mounted.path() + "' KEY='" + m_keyFile +
                                   "' && " + commandLine);
        QCOMPARE(run.err, error.replace("PM", QFile::encodeName(mounted.path())));
        QCOMPARE(run.status, status);
        QCOMPARE(bytesOf(folder.filePath("PLAIN")), plain);
        const QByteArray out = bytesOf(folder.filePath("OUT"));
        QVERIFY2(appended ? out.startsWith("earlier\n" + signatureLine()) : out == "earlier\n", out.constData());
    }

    // A signal in the middle of -o on a file system without anonymous temporary files: the named temporary file
    // goes, and kr5 ends by the signal.
    void interruptedSaveLeavesNoFile_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("signal");
        for (const char* command : {"encrypt", "decrypt"}) {
            QTest::addRow("%s, SIGINT", command) << command << SIGINT;
            QTest::addRow("%s, SIGTERM", command) << command << SIGTERM;
            QTest::addRow("%s, SIGHUP", command) << command << SIGHUP;
        }
    }
    void interruptedSaveLeavesNoFile() {
        QFETCH(QString, command);
        QFETCH(int, signal);
        const QDir folder(m_folder.filePath(QStringLiteral("interrupted-%1-%2").arg(command).arg(signal)));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString input = folder.filePath(QStringLiteral("input"));
        QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        const QList<QByteArray> arguments{"kr5",
                                          command.toUtf8(),
                                          "--binary",
                                          "--keyword-file",
                                          m_keyFile.toUtf8(),
                                          "-o",
                                          folder.filePath(QStringLiteral("output")).toUtf8(),
                                          input.toUtf8()};
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // kr5 in a process of its own, as the program starts: default signal actions, and the writer on the
            // path of FAT, exFAT and many network file systems.
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
            AtomicFileWriter::setAnonymousTemporaryFiles(false);
            StandardStreams streams;
            _exit(Kr5::run(arguments, streams.context()));
        }
        // The input stays open and unfinished: kr5 waits for more with its output half written.
        const int feed = ::open(QFile::encodeName(input).constData(), O_WRONLY);
        QVERIFY(feed >= 0);
        // Decrypt gets a list without its end.
        const QByteArray bytes =
            command == QLatin1String("encrypt") ? m_text : signatureLine() + '"' + QByteArray("500,").repeated(100'000);
        QCOMPARE(::write(feed, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
        QElapsedTimer clock;
        clock.start();
        const auto entries = [&] { return folder.entryList(QDir::Files | QDir::System | QDir::Hidden); };
        while (entries().size() < 2 && clock.elapsed() < 20000)
            QThread::msleep(10);
        QCOMPARE(entries().size(), 2); // the input and the named temporary file
        QThread::msleep(50);           // into the middle of writing
        QCOMPARE(::kill(child, signal), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        ::close(feed);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(entries(), QStringList{"input"});
    }

    // A failure after part of the output was written: nothing of it on disk with -o, the earlier file intact.
    void failureLeavesNoFile() {
        const QString encrypted = m_folder.filePath(QStringLiteral("late.kr5"));
        QVERIFY(shell(QStringLiteral("\"$KR5\" encrypt --binary --keyword-file '%1' -o '%2' '%3'")
                          .arg(m_keyFile, encrypted, m_plain))
                    .status == 0);
        // A number near the end that no keyword decodes: the list fails after megabytes of good text.
        QByteArray file = bytesOf(encrypted);
        file.insert(file.size() - 3, "0,");
        const QString damaged = m_folder.fixture(file);
        const QString target = m_folder.filePath(QStringLiteral("late.txt"));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        const ShellRun run =
            shell(QStringLiteral("\"$KR5\" decrypt --keyword-file '%1' -o '%2' '%3'").arg(m_keyFile, target, damaged));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("decodes to a character code below 0"), run.err.constData());
        QCOMPARE(bytesOf(target), QByteArray("earlier"));
        QCOMPARE(QDir(m_folder.path()).entryList({"late.txt*"}, QDir::Files | QDir::Hidden), QStringList{"late.txt"});
    }

    // A damaged frame coming through a pipe, from a file cut anywhere to an unquoted list trailed by more blanks
    // than are ever held: decrypt and check stop with the same one line.
    void damagedFrameThroughAPipe_data() {
        QTest::addColumn<QString>("producer"); // a shell command writing the input; $1 is an encrypted file
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short mid-list") << QStringLiteral("head -c 300000 \"$1\"")
                                            << "standard input: cut short: its number list has no closing quote";
        QTest::newRow("unquoted list, then 64 MiB of blanks")
            << QStringLiteral("head -n 1 \"$1\"; printf 5; head -c 67108864 /dev/zero | tr '\\0' ' '")
            << "standard input: damaged list: it is not between quotes";
    }

    void damagedFrameThroughAPipe() {
        QFETCH(QString, producer);
        QFETCH(QString, message);
        const QString encrypted = m_folder.filePath(QStringLiteral("piped.kr5"));
        QVERIFY(
            shell(
                QStringLiteral("\"$KR5\" encrypt --keyword-file '%1' -o '%2' '%3'").arg(m_keyFile, encrypted, m_plain))
                .status == 0);
        const QString run = QStringLiteral("set -- '%1'; { %2; } | ").arg(encrypted, producer);
        const ShellRun decrypted =
            shell(run + QStringLiteral("\"$KR5\" decrypt --keyword-file '%1' >/dev/null").arg(m_keyFile));
        const ShellRun checked = shell(run + QStringLiteral("\"$KR5\" check - >/dev/null"));
        for (const ShellRun& result : {decrypted, checked}) {
            QCOMPARE(result.status, 1);
            QCOMPARE(result.err, "kr5: " + message.toUtf8() + "\n");
        }
    }

    // The prompt on the terminal: asked twice, never echoed, echo back on afterwards.
    void terminalPromptWithoutEcho() {
        const QString target = m_folder.filePath(QStringLiteral("prompted.kr5"));
        PtySession session({QStringLiteral("encrypt"), QStringLiteral("-o"), target, m_plain});
        QVERIFY(session.started());
        QVERIFY2(session.waitFor("Keyword: "), session.shown().constData());
        session.type("s3cret word\n");
        QVERIFY2(session.waitFor("Keyword again: "), session.shown().constData());
        session.type("s3cret word\n");
        const int status = session.finish();
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("wait status %1: ").arg(status) + session.shown()));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(!session.shown().contains("s3cret"), session.shown().constData());
        QVERIFY(session.echoIsOn());

        const Kr5Run expected = runKr5({"encrypt", "--keyword-file", m_keyFile, m_plain});
        QVERIFY(bytesOf(target) == expected.out);
    }

    // A real terminal hands over at most 4095 bytes of a typed line and drops the rest without a word: a keyword
    // one byte shorter is taken, one that reaches the limit is refused instead of encrypting with what is left.
    void typedKeywordAtTheTerminalsLineLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("one byte short of the limit") << 4094 << 0;
        QTest::newRow("at the limit") << 4095 << 2;
        QTest::newRow("past the limit") << 5000 << 2;
    }
    void typedKeywordAtTheTerminalsLineLimit() {
        QFETCH(int, length);
        QFETCH(int, status);
        const QByteArray keyword(length, 'k');
        const QString target = m_folder.filePath(QStringLiteral("long-keyword-%1.kr5").arg(length));
        PtySession session({QStringLiteral("encrypt"), QStringLiteral("-o"), target, m_plain});
        QVERIFY(session.started());
        QVERIFY(session.waitFor("Keyword: "));
        session.type(keyword + "\n");
        if (status == 0) {
            QVERIFY2(session.waitFor("Keyword again: "), session.shown().constData());
            session.type(keyword + "\n");
        }
        const int result = session.finish();
        QVERIFY2(WIFEXITED(result), qPrintable(QStringLiteral("wait status %1").arg(result)));
        QCOMPARE(WEXITSTATUS(result), status);
        if (status == 0) {
            const Kr5Run expected = runKr5({"encrypt", "--keyword-file", m_folder.fixture(keyword + "\n"), m_plain});
            QVERIFY(bytesOf(target) == expected.out);
        } else {
            QVERIFY2(session.shown().contains("give it with --keyword-file FILE"), session.shown().constData());
            QVERIFY(!QFile::exists(target));
        }
    }

    // A signal whose handler does not restart system calls arrives while the prompt waits for the keyword: the
    // prompt reads on, and the whole keyword is taken.
    void signalWhileThePromptWaits() {
        int result[2];
        QCOMPARE(::pipe(result), 0);
        PtySession session([&] {
            struct sigaction action = {};
            action.sa_handler = [](int) {};
            sigemptyset(&action.sa_mask);
            sigaction(SIGUSR1, &action, nullptr);
            DevTtyTerminal terminal;
            const std::optional<QByteArray> keyword = terminal.askHidden(QStringLiteral("Keyword: "));
            const QByteArray answer = keyword ? "[" + *keyword + "]" : QByteArray("no keyword");
            return ::write(result[1], answer.constData(), std::size_t(answer.size())) == answer.size() ? 0 : 1;
        });
        QVERIFY(session.started());
        ::close(result[1]);
        QVERIFY(session.waitFor("Keyword: "));
        QVERIFY(session.waitUntilReading());
        QCOMPARE(::kill(session.pid(), SIGUSR1), 0);
        QVERIFY(session.waitUntilNoSignalPending()); // typed only then, the keyword cannot beat the signal
        session.type("s3cret word\n");
        const int status = session.finish();
        char answer[64] = {};
        const ssize_t got = ::read(result[0], answer, sizeof answer);
        ::close(result[0]);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(QByteArray(answer, int(std::max<ssize_t>(got, 0))), QByteArray("[s3cret word]"));
    }

    // Ctrl-C or Ctrl-\\ at the prompt ends the program by the signal, and the terminal echoes again.
    void interruptedPromptRestoresEcho_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl-C") << QByteArray("\x03") << SIGINT;
        QTest::newRow("Ctrl-\\") << QByteArray("\x1c") << SIGQUIT;
    }
    void interruptedPromptRestoresEcho() {
        QFETCH(QByteArray, key);
        QFETCH(int, signal);
        PtySession session({QStringLiteral("decrypt"), QStringLiteral("-o"), m_folder.filePath("never.txt"),
                            m_folder.fixture(encryptedFileBytes("500,"))});
        QVERIFY(session.started());
        QVERIFY(session.waitFor("Keyword: "));
        QVERIFY(!session.echoIsOn());
        session.type(key);
        const int status = session.finish();
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QVERIFY(session.echoIsOn());
        QVERIFY(!QFile::exists(m_folder.filePath("never.txt")));
    }
};

QTEST_GUILESS_MAIN(TestKr5Process)
#include "tst_kr5process.moc"
