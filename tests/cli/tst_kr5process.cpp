// kr5 as a real program, for what buffers cannot show: pipes, a keyword through a file descriptor, files left
// on disk, and the keyword prompt on a pseudo-terminal.
#include "AtomicFileWriter.h"
#include "DevTtyTerminal.h"
#include "Kr5Harness.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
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
    bool waitUntilReading() {
        const QByteArray reading = QByteArray::number(SYS_read) + ' ';
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QFile syscall(QStringLiteral("/proc/%1/syscall").arg(m_pid));
            if (syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith(reading))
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
                return status;
            }
        }
        return -1;
    }
    const QByteArray& shown() const { return m_shown; }

private:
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
    // opened could otherwise take its number), a closed standard input reads as empty, a closed standard output
    // fails.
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
        QTest::newRow("closed standard input") << "\"$KR5\" encrypt --keyword-file KEY -o OUT <&-" << 1
                                               << QByteArray("kr5: standard input: is empty: there is no text to "
                                                             "encrypt (--binary encrypts an empty input)\n");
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
            << QByteArray("kr5: file descriptor 0: the keyword line ends with a CR alone: end it with LF or CR LF "
                          "where the input follows it\n");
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
        QCOMPARE(run.err, error);
        QCOMPARE(run.status, status);
        QVERIFY(run.out == expected);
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
        const QStringList arguments{
            "kr5", command, "--binary", "--keyword-file", m_keyFile, "-o", folder.filePath(QStringLiteral("output")),
            input};
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // kr5 in a process of its own, as the program starts: default signal actions, and the writer on the
            // path of FAT, exFAT and many network file systems.
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
            AtomicFileWriter::setAnonymousTemporaryFiles(false);
            QFile in, out, err;
            in.open(STDIN_FILENO, QIODevice::ReadOnly);
            out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
            err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
            CliContext context;
            context.in = &in;
            context.out = &out;
            context.err = &err;
            _exit(Kr5::run(arguments, context));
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

    // A real terminal cuts a typed line at its limit without a word: kr5 refuses the keyword instead of
    // encrypting with what is left of it.
    void typedKeywordAtTheTerminalsLineLimit() {
        const QString target = m_folder.filePath(QStringLiteral("long-keyword.kr5"));
        PtySession session({QStringLiteral("encrypt"), QStringLiteral("-o"), target, m_plain});
        QVERIFY(session.started());
        QVERIFY(session.waitFor("Keyword: "));
        session.type(QByteArray(5000, 'k') + "\n");
        const int status = session.finish();
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("wait status %1").arg(status)));
        QCOMPARE(WEXITSTATUS(status), 2);
        QVERIFY2(session.shown().contains("give it with --keyword-file FILE"), session.shown().constData());
        QVERIFY(!QFile::exists(target));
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
