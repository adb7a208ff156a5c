// Both writers replace a file all at once or not at all: a write that fails leaves the earlier file byte for
// byte as it was and no temporary file behind.
#include "AtomicFileWriter.h"
#include "EncryptedFile.h"
#include "Failure.h"
#include "FixtureFolder.h"
#include "TextFile.h"
#include "TinyDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Writer { Encrypted, Plain };

void write(Writer writer, const QString& path, const Text& contents) {
    if (writer == Writer::Encrypted)
        WriteEncryptedFile(path, contents);
    else
        SaveTextFile(path, contents);
}

QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Lets no file of this process grow past `bytes` while it lives, as a full disk would: a write past the
// limit fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// Takes the path of file systems without anonymous temporary files while it lives.
class NamedTemporaryFiles {
public:
    explicit NamedTemporaryFiles(bool on) { AtomicFileWriter::setAnonymousTemporaryFiles(!on); }
    ~NamedTemporaryFiles() { AtomicFileWriter::setAnonymousTemporaryFiles(true); }
};

QString failureOf(const std::function<void()>& steps) {
    try {
        steps();
    } catch (const Failure& failure) {
        return QString::fromStdString(failure.what());
    }
    return QStringLiteral("(no failure)");
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestAtomicWrite : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    const QByteArray m_oldBytes = QByteArray("the earlier file\r\n").repeated(100);

    void addWriters() {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("encrypted file") << Writer::Encrypted;
        QTest::newRow("text file") << Writer::Plain;
    }

    // A fresh folder holding one earlier file.
    QString folderWithOldFile(const QString& name) {
        const QString folder = m_dir.filePath(name);
        if (!QDir().mkpath(folder))
            qFatal("cannot make a folder");
        QFile file(folder + QStringLiteral("/target"));
        if (!file.open(QIODevice::WriteOnly) || file.write(m_oldBytes) != m_oldBytes.size())
            qFatal("cannot write the earlier file");
        return folder;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pathIsAFolder_data() { addWriters(); }
    void pathIsAFolder() {
        QFETCH(Writer, writer);
        const QString folder = folderWithOldFile(QStringLiteral("folder%1").arg(int(writer)));
        const QString target = folder + QStringLiteral("/sub");
        QVERIFY(QDir().mkdir(target));
        QVERIFY_THROWS_EXCEPTION(Failure, write(writer, target, "300,"));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(everythingIn(folder), QStringList({"sub", "target"}));
        QCOMPARE(everythingIn(target), QStringList());
    }

    void folderMissing_data() { addWriters(); }
    void folderMissing() {
        QFETCH(Writer, writer);
        const QString folder = m_dir.filePath(QStringLiteral("missing%1").arg(int(writer)));
        QVERIFY_THROWS_EXCEPTION(Failure, write(writer, folder + QStringLiteral("/target"), "300,"));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A named pipe (like a device) is written into, not renamed over: replacing it with a file would break
    // whoever reads from it, and there is no earlier content to keep.
    void namedPipeStaysAPipe_data() { addWriters(); }
    void namedPipeStaysAPipe() {
        QFETCH(Writer, writer);
        const QString pipe = m_dir.filePath(QStringLiteral("pipe%1").arg(int(writer)));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // A reader must be there before the writer may open the pipe.
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        write(writer, pipe, "300,");
        char received[64] = {};
        const ssize_t got = ::read(reader, received, sizeof received);
        ::close(reader);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QVERIFY(got > 0);
        QVERIFY(QByteArray(received, int(got)).contains("300,"));
        QCOMPARE(everythingIn(m_dir.path()).filter(QStringLiteral("pipe%1").arg(int(writer))),
                 QStringList({QStringLiteral("pipe%1").arg(int(writer))}));
    }

    // A name of one of the process's descriptors that leads to a regular file (`-o /dev/stdout >> log`, or
    // `{ echo header; ... -o /dev/stdout; } > file`) writes on through the descriptor: what the file held stays,
    // and the descriptor keeps its file.
    void descriptorNameWritesThroughTheDescriptor_data() {
        QTest::addColumn<QString>("name"); // %1 is the descriptor
        QTest::addColumn<bool>("append");
        for (const char* name : {"/dev/fd/%1", "/proc/self/fd/%1", "link to /dev/fd/%1"}) {
            const QByteArray tag = QByteArray(name).replace("%1", "N");
            QTest::addRow("%s, opened to append", tag.constData()) << name << true;
            QTest::addRow("%s, opened to write", tag.constData()) << name << false;
        }
    }
    void descriptorNameWritesThroughTheDescriptor() {
        QFETCH(QString, name);
        QFETCH(bool, append);
        const QString folder =
            folderWithOldFile(QStringLiteral("descriptor-%1").arg(QTest::currentDataTag()).remove(QLatin1Char('/')));
        const QString target = folder + QStringLiteral("/target");
        const int fd = ::open(QFile::encodeName(target).constData(), append ? O_WRONLY | O_APPEND : O_WRONLY);
        QVERIFY(fd >= 0);
        if (!append)
            QCOMPARE(::lseek(fd, 0, SEEK_END), off_t(m_oldBytes.size())); // as after an earlier write
        QString path = name.arg(fd);
        if (path.startsWith(QLatin1String("link to "))) {
            const QString link = folder + QStringLiteral("/link");
            QVERIFY(QFile::link(path.mid(8), link));
            path = link;
        }
        write(Writer::Plain, path, "new");
        struct stat open {};
        QCOMPARE(::fstat(fd, &open), 0);
        ::close(fd);
        QCOMPARE(int(open.st_nlink), 1);
        QCOMPARE(bytesOf(target), m_oldBytes + "new\r\n");
    }

    void emptyPathFails_data() { addWriters(); }
    void emptyPathFails() {
        QFETCH(Writer, writer);
        QVERIFY_THROWS_EXCEPTION(Failure, write(writer, QString(), "300,"));
    }

    void readOnlyFolderKeepsTheOldFile_data() { addWriters(); }
    void readOnlyFolderKeepsTheOldFile() {
        QFETCH(Writer, writer);
        if (geteuid() == 0)
            QSKIP("running as root, a read-only folder can still be written");
        const QString folder = folderWithOldFile(QStringLiteral("readonly%1").arg(int(writer)));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY_THROWS_EXCEPTION(Failure, write(writer, folder + QStringLiteral("/target"), "300,"));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(bytesOf(folder + QStringLiteral("/target")), m_oldBytes);
        QCOMPARE(everythingIn(folder), QStringList({"target"}));
    }

    // The disk fills up: with a small text when the buffered bytes are flushed on commit, with a large one
    // in the middle of writing.
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("encrypted, fails on commit") << Writer::Encrypted << qsizetype(3000);
        QTest::newRow("encrypted, fails while writing") << Writer::Encrypted << qsizetype(4 << 20);
        QTest::newRow("text, fails on commit") << Writer::Plain << qsizetype(3000);
        QTest::newRow("text, fails while writing") << Writer::Plain << qsizetype(4 << 20);
    }
    void fullDiskKeepsTheOldFile() {
        QFETCH(Writer, writer);
        QFETCH(qsizetype, size);
        const QString folder = folderWithOldFile(QStringLiteral("full%1-%2").arg(int(writer)).arg(size));
        const QString target = folder + QStringLiteral("/target");
        const Text contents = Text("301,").repeated(size / 4);
        {
            FileSizeLimit limit(2048);
            if (!limit.active())
                QSKIP("cannot lower the file size limit here");
            QVERIFY_THROWS_EXCEPTION(Failure, write(writer, target, contents));
        }
        QCOMPARE(bytesOf(target), m_oldBytes);
        QCOMPARE(everythingIn(folder), QStringList({"target"}));
        // Once there is room again the same write goes through.
        write(writer, target, contents);
        QVERIFY(bytesOf(target).contains(contents));
    }

    // Both kinds of temporary file replace the earlier file with its mode and leave nothing else behind.
    void replacesKeepingTheMode_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("anonymous temporary file") << false;
        QTest::newRow("named temporary file") << true;
    }
    void replacesKeepingTheMode() {
        QFETCH(bool, named);
        const NamedTemporaryFiles temporaries(named);
        const QString folder = folderWithOldFile(QStringLiteral("mode%1").arg(named));
        const QString target = folder + QStringLiteral("/target");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        AtomicFileWriter writer(target);
        writer.write("new contents");
        QCOMPARE(everythingIn(folder).size(), named ? 2 : 1);
        QCOMPARE(bytesOf(target), m_oldBytes);
        writer.commit();
        QCOMPARE(bytesOf(target), QByteArray("new contents"));
        QCOMPARE(everythingIn(folder), QStringList({"target"}));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0640);
    }

    // A failure names what refused, the file or its folder, and gives the system's own reason.
    void failureSaysWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "target"
                                   << "target: cannot write: No space left on device";
        QTest::newRow("missing folder") << "missing/target"
                                        << "missing: cannot create a file in this folder: No "
                                           "such file or directory";
        QTest::newRow("a folder in the way") << "sub"
                                             << "sub: cannot write: Is a directory";
    }
    void failureSaysWhy() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TinyDisk disk;
        QString folder = m_dir.filePath(QStringLiteral("why-%1").arg(QTest::currentDataTag()));
        if (QTest::currentDataTag() == QLatin1String("full disk")) {
            if (const QString why = disk.mount(); !why.isEmpty())
                QSKIP(qPrintable(why));
            folder = disk.path();
        }
        QVERIFY(QDir(folder).mkpath(QStringLiteral("sub")));
        for (const bool named : {false, true}) {
            const NamedTemporaryFiles temporaries(named);
            const QString message = failureOf([&] {
                AtomicFileWriter writer(folder + QLatin1Char('/') + name);
                writer.write(QByteArray(256 * 1024, 'x'));
                writer.commit();
            });
            QCOMPARE(message, folder + QLatin1Char('/') + reason);
            QCOMPARE(everythingIn(folder), QStringList{"sub"});
        }
    }

    // SIGINT, SIGTERM or SIGHUP while a named temporary file exists: the file goes, the earlier file stays, and
    // the program still ends by the signal.
    void signalRemovesTheNamedTemporaryFile_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalRemovesTheNamedTemporaryFile() {
        QFETCH(int, signal);
        const QString folder = folderWithOldFile(QStringLiteral("signal%1").arg(signal));
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // As a program starts: the test runner's own handlers are not part of what is tested.
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
            AtomicFileWriter::setAnonymousTemporaryFiles(false);
            AtomicFileWriter writer(folder + QStringLiteral("/target"));
            writer.write(QByteArray(100'000, 'p'));
            (void)!::write(ready[1], "r", 1);
            for (;;)
                pause();
        }
        ::close(ready[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(everythingIn(folder).size(), 2); // the target and its named temporary file
        QCOMPARE(::kill(child, signal), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(everythingIn(folder), QStringList({"target"}));
        QCOMPARE(bytesOf(folder + QStringLiteral("/target")), m_oldBytes);
    }
};

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "tst_atomicwrite.moc"
