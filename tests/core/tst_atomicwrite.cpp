// Both writers replace a file all at once or not at all: a write that fails leaves the earlier file byte for
// byte as it was and no temporary file behind.
#include "AtomicFileWriter.h"
#include "DescriptorName.h"
#include "EncryptedFile.h"
#include "Failure.h"
#include "FileAccess.h"
#include "FixtureFolder.h"
#include "MountedFolder.h"
#include "NameDisplay.h"
#include "RawFile.h"
#include "TextFile.h"
#include "TinyDisk.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// Enters a folder while it lives, as a user's shell would before giving relative names.
class WorkingFolder {
public:
    explicit WorkingFolder(const QByteArray& path) : m_old(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        m_entered = m_old >= 0 && ::chdir(path.constData()) == 0;
    }
    ~WorkingFolder() {
        if (m_old < 0)
            return;
        if (::fchdir(m_old) != 0)
            qFatal("cannot return to the working folder");
        ::close(m_old);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    bool entered() const { return m_entered; }

private:
    int m_old;
    bool m_entered = false;
};

// Everything below a folder by its path from there: a file's bytes, a link's target or "folder". Read with the
// system's own calls, so that names that are no UTF-8 stay as they are.
using Tree = QMap<QByteArray, QByteArray>;

void addTree(int folder, const QByteArray& prefix, Tree& tree) {
    DIR* dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir == nullptr)
        qFatal("cannot list a folder");
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            qFatal("cannot look at a file");
        if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t size = ::readlinkat(folder, entry->d_name, target, sizeof target);
            tree[prefix + name] = "link to " + QByteArray(target, int(std::max<ssize_t>(size, 0)));
        } else if (S_ISDIR(info.st_mode)) {
            tree[prefix + name] = "folder";
            const int inner = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            addTree(inner, prefix + name + '/', tree);
            ::close(inner);
        } else if (S_ISFIFO(info.st_mode)) {
            tree[prefix + name] = "named pipe"; // opening it to read would wait for a writer
        } else {
            tree[prefix + name] = rawBytesAt(name, folder);
        }
    }
    ::closedir(dir);
}

Tree treeOf(const char* path) {
    Tree tree;
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    addTree(folder, QByteArray(), tree);
    ::close(folder);
    return tree;
}

// One line per entry, for a comparison that shows what differs.
QString shown(const Tree& tree) {
    QStringList lines;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        lines << displayName(it.key()) + QLatin1String(": ") + displayName(it.value());
    return lines.join(QLatin1Char('\n'));
}

// The error open() gives for writing a new file under `name`, or 0 when it opens one.
int refusalOf(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

void putFile(const char* name, QByteArrayView bytes) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), size_t(bytes.size())) != ssize_t(bytes.size()))
        qFatal("cannot write a fixture");
    ::close(fd);
}

// In the working folder: a link `lnk` to far/inner, links whose targets hold `..` after that link, links to a
// file, a link to a link, a dangling link, two links in a loop, a name that is no UTF-8 and beside it the name
// that reading it as UTF-8 would give. ./x is where `twisted` would lead if its `..` were taken by its text.
void makeLinksAndNames() {
    for (const char* folder : {"far", "far/inner", "far/x", "x"})
        if (::mkdir(folder, 0755) != 0)
            qFatal("cannot make a folder");
    putFile("t.kr5", "old top");
    putFile("far/inner/existing.kr5", "old existing");
    putFile("x\xe9.kr5", "old Latin-1 name");
    putFile("x\xef\xbf\xbd.kr5", "old replacement character");
    const std::pair<const char*, const char*> links[] = {{"far/inner", "lnk"},
                                                         {"lnk/../x", "twisted"},
                                                         {"lnk/../t2.kr5", "final"},
                                                         {"tofile", "chain"},
                                                         {"far/inner/existing.kr5", "tofile"},
                                                         {"inner/existing.kr5", "far/rel"},
                                                         {"far/made.kr5", "dangling"},
                                                         {"loop2", "loop1"},
                                                         {"loop1", "loop2"}};
    for (const auto& [target, link] : links)
        if (::symlink(target, link) != 0)
            qFatal("cannot make a link");
}

// What a signal did in the process before the writers opened their files.
enum class Before { Default, Handler, Ignored };
// How the process gets the signal: from another process, or by its own doing.
enum class Cause { Sent, Abort, FileSizeLimit, BrokenPipe };

volatile sig_atomic_t g_markFd = -1;

// A handler as a sanitizer or a terminal prompt installs: it leaves a mark and ends the program by the signal.
void earlierHandler(int signal) {
    (void)!::write(g_markFd, "h", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The child of the signal test: two writers with named temporary files in `folder`, and the signal.
[[noreturn]] void runSignalledWriter(const QByteArray& folder, int signal, Before before, Cause cause,
                                     const QByteArray& contents, int ready, int go, int mark) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    g_markFd = mark;
    // As a program starts: the test runner's own handlers are not part of what is tested.
    std::signal(signal, before == Before::Default ? SIG_DFL : before == Before::Ignored ? SIG_IGN : earlierHandler);
    AtomicFileWriter::setAnonymousTemporaryFiles(false);
    if (::chdir(folder.constData()) != 0)
        _exit(100);
    try {
        AtomicFileWriter target("target");
        AtomicFileWriter second("second");
        target.write(contents);
        second.write("second");
        if (::chdir("/") != 0)
            _exit(101);
        (void)!::write(ready, "r", 1);
        char c = 0;
        (void)!::read(go, &c, 1);
        if (cause == Cause::Abort) {
            std::abort();
        } else if (cause == Cause::FileSizeLimit) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(contents.size());
            setrlimit(RLIMIT_FSIZE, &limit);
            target.write("past the limit");
        } else if (cause == Cause::BrokenPipe) {
            int pipe[2];
            if (::pipe(pipe) != 0)
                _exit(102);
            ::close(pipe[0]);
            (void)!::write(pipe[1], "x", 1);
        }
        target.commit();
        second.commit();
    } catch (const Failure&) {
        _exit(103);
    }
    _exit(0);
}

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Cause)

class TestAtomicWrite : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    const QByteArray m_oldBytes = QByteArray("the earlier file\r\n").repeated(100);
    int m_rows = 0;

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
        AtomicFileWriter writer(QFile::encodeName(target));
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
                AtomicFileWriter writer(QFile::encodeName(folder + QLatin1Char('/') + name));
                writer.write(QByteArray(256 * 1024, 'x'));
                writer.commit();
            });
            QCOMPARE(message, folder + QLatin1Char('/') + reason);
            QCOMPARE(everythingIn(folder), QStringList{"sub"});
        }
    }

    // A name is bytes that the system resolves: `..` after a symbolic link goes up from where the link leads, a
    // link's target is read from the link's own folder, and what is replaced is the file open() of the name opens.
    // A name the system refuses fails with the system's reason, naming the file as it was given. Everything else
    // in the folder stays as it was, with either kind of temporary file.
    void namesAreResolvedByTheSystem_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("written"); // the file that gets the new bytes, from the working folder
        QTest::addColumn<QString>("message");    // %1 is the reason open() gives; empty when the write succeeds
        QTest::newRow("plain name") << QByteArray("t.kr5") << QByteArray("t.kr5") << QString();
        QTest::newRow("dot-dot after a link") << QByteArray("lnk/../t.kr5") << QByteArray("far/t.kr5") << QString();
        QTest::newRow("through a link whose target holds dot-dot")
            << QByteArray("twisted/t.kr5") << QByteArray("far/x/t.kr5") << QString();
        QTest::newRow("a link whose target holds dot-dot")
            << QByteArray("final") << QByteArray("far/t2.kr5") << QString();
        QTest::newRow("a link to a file elsewhere")
            << QByteArray("tofile") << QByteArray("far/inner/existing.kr5") << QString();
        QTest::newRow("a relative link in another folder")
            << QByteArray("far/rel") << QByteArray("far/inner/existing.kr5") << QString();
        QTest::newRow("a link to a link") << QByteArray("chain") << QByteArray("far/inner/existing.kr5") << QString();
        QTest::newRow("a dangling link") << QByteArray("dangling") << QByteArray("far/made.kr5") << QString();
        QTest::newRow("a name that is no UTF-8") << QByteArray("x\xe9.kr5") << QByteArray("x\xe9.kr5") << QString();
        QTest::newRow("missing folder before dot-dot")
            << QByteArray("nosuchdir/../x") << QByteArray()
            << QStringLiteral("nosuchdir/..: cannot create a file in this folder: %1");
        QTest::newRow("new name ending in a slash")
            << QByteArray("new.kr5/") << QByteArray() << QStringLiteral("new.kr5/: cannot write: %1");
        QTest::newRow("file name ending in a slash")
            << QByteArray("t.kr5/") << QByteArray() << QStringLiteral("t.kr5/: cannot write: %1");
        QTest::newRow("folder name ending in a slash")
            << QByteArray("far/") << QByteArray() << QStringLiteral("far/: cannot write: %1");
        QTest::newRow("links in a loop") << QByteArray("loop1") << QByteArray()
                                         << QStringLiteral("loop1: cannot write: %1");
        QTest::newRow("missing folder named with a stray byte and a line end")
            << QByteArray("no\xe9\ndir/t.kr5") << QByteArray()
            << QStringLiteral("no\\xe9\\x0adir: cannot create a file in this folder: %1");
    }
    void namesAreResolvedByTheSystem() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, written);
        QFETCH(QString, message);
        for (const bool named : {false, true}) {
            const NamedTemporaryFiles temporaries(named);
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const WorkingFolder working(QFile::encodeName(dir.path()));
            QVERIFY(working.entered());
            makeLinksAndNames();
            const Tree before = treeOf(".");

            const QString failure = failureOf([&] {
                AtomicFileWriter writer(name);
                writer.write("new bytes");
                writer.commit();
            });
            const Tree after = treeOf(".");
            if (message.isEmpty()) {
                QCOMPARE(failure, QStringLiteral("(no failure)"));
                Tree expected = before;
                expected[written] = "new bytes";
                QCOMPARE(shown(after), shown(expected));
                QCOMPARE(rawBytesAt(name), QByteArray("new bytes"));
            } else {
                const int refusal = refusalOf(name);
                QVERIFY(refusal != 0);
                QCOMPARE(failure, message.arg(QString::fromLocal8Bit(std::strerror(refusal))));
                QCOMPARE(shown(after), shown(before));
            }
        }
    }

    // In a sticky folder everybody may write in (/tmp), the kernel follows a symbolic link only when it belongs to
    // the caller or to the folder's owner, and opens an earlier file to replace it only when it belongs to one of
    // them; the writer, which follows links and replaces files by its own calls, keeps the same rules. A link or
    // file refused there is left as it was, with what it leads to, and nothing is made.
    void sharedFolderRules_data() {
        QTest::addColumn<bool>("folderIsOthers"); // the folder belongs to another user, else to the caller
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<char>("kind"); // 'l' a link to a file outside the folder, 'f' a file, 'p' a named pipe
        QTest::addColumn<bool>("entryIsOthers"); // the link or file belongs to the other user
        QTest::addColumn<bool>("replaced");
        QTest::newRow("another user's link in a sticky shared folder") << false << 01777 << 'l' << true << false;
        QTest::newRow("own link in a sticky shared folder") << false << 01777 << 'l' << false << true;
        QTest::newRow("the folder owner's link") << true << 01777 << 'l' << true << true;
        QTest::newRow("another user's link, folder not sticky") << false << 0777 << 'l' << true << true;
        QTest::newRow("another user's link, sticky folder others cannot write")
            << false << 01775 << 'l' << true << true;
        QTest::newRow("another user's file in a sticky shared folder") << false << 01777 << 'f' << true << false;
        QTest::newRow("own file in a sticky shared folder") << false << 01777 << 'f' << false << true;
        QTest::newRow("the folder owner's file") << true << 01777 << 'f' << true << true;
        QTest::newRow("another user's named pipe in a sticky shared folder") << false << 01777 << 'p' << true << false;
        QTest::newRow("another user's file, folder not sticky") << false << 0777 << 'f' << true << true;
    }
    void sharedFolderRules() {
        QFETCH(bool, folderIsOthers);
        QFETCH(int, folderMode);
        QFETCH(char, kind);
        QFETCH(bool, entryIsOthers);
        QFETCH(bool, replaced);
        if (geteuid() != 0)
            QSKIP("needs root, to make folders, links and files of another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray top = QFile::encodeName(dir.path());
        const QByteArray shared = top + "/pub";
        const QByteArray victim = top + "/victim";
        const QByteArray name = shared + "/out.kr5";
        QCOMPARE(::mkdir(shared.constData(), 0700), 0);
        QCOMPARE(::chmod(shared.constData(), mode_t(folderMode)), 0);
        QCOMPARE(::chown(shared.constData(), folderIsOthers ? nobodyUser() : 0, 0), 0);
        putFile(victim.constData(), "victim");
        const bool link = kind == 'l';
        if (link)
            QCOMPARE(::symlink(victim.constData(), name.constData()), 0);
        else if (kind == 'p')
            QCOMPARE(::mkfifo(name.constData(), 0666), 0);
        else
            putFile(name.constData(), "planted");
        QCOMPARE(::lchown(name.constData(), entryIsOthers ? nobodyUser() : 0, 0), 0);
        const Tree before = treeOf(top.constData());
        // A reader at the pipe's other end, as the user who planted it would be: a writer would not wait.
        const int reader = kind == 'p' ? ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

        const QString failure = failureOf([&] {
            AtomicFileWriter writer(name);
            writer.write("new bytes");
            writer.commit();
        });
        if (reader >= 0)
            ::close(reader);
        if (replaced) {
            QCOMPARE(failure, QStringLiteral("(no failure)"));
            QCOMPARE(rawBytesAt(name), QByteArray("new bytes"));
            QCOMPARE(rawBytesAt(victim), link ? QByteArray("new bytes") : QByteArray("victim"));
        } else {
            QCOMPARE(failure, QString::fromLocal8Bit(name) + QStringLiteral(": cannot write: Permission denied"));
            QCOMPARE(shown(treeOf(top.constData())), shown(before));
        }
    }

    // A replaced file keeps who may use it: its owner and group, its mode with the setuid and setgid bits, its
    // access control list (which here narrows the group below what the mode's group bits show) and its other
    // extended attributes, with either kind of temporary file.
    void replacedFileKeepsWhoMayUseIt_data() {
        QTest::addColumn<bool>("othersFile"); // the file belongs to another user and group
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("acl");          // for setfacl -m; empty: none
        QTest::addColumn<QStringList>("setfattr"); // name=value pairs
        QTest::addColumn<QString>("folderAcl");    // the folder's default ACL, for setfacl -d -m; empty: none
        QTest::newRow("another user's setuid file") << true << 06755 << QString() << QStringList() << QString();
        QTest::newRow("an ACL that narrows the group")
            << false << 0660 << "u:nobody:rw,g::---" << QStringList() << QString();
        QTest::newRow("extended attributes")
            << false << 0644 << QString() << QStringList{"user.origin=letter", "trusted.note=kept"} << QString();
        QTest::newRow("all of it, another user's")
            << true << 0640 << "u:daemon:r,g::r" << QStringList{"user.x=1"} << QString();
        // A new file in the folder would take the default list; the earlier file has none, and the new one may
        // not give the users it names more than the mode gave them.
        QTest::newRow("no ACL in a folder with a default ACL")
            << false << 0640 << QString() << QStringList() << "u:daemon:rw";
    }
    void replacedFileKeepsWhoMayUseIt() {
        QFETCH(bool, othersFile);
        QFETCH(int, mode);
        QFETCH(QString, acl);
        QFETCH(QStringList, setfattr);
        QFETCH(QString, folderAcl);
        if (geteuid() != 0)
            QSKIP("needs root, to give a file to another user and set trusted attributes");
        for (const bool named : {false, true}) {
            const NamedTemporaryFiles temporaries(named);
            const QString folder = folderWithOldFile(QStringLiteral("keeps-%1-%2").arg(m_rows++).arg(named));
            const QByteArray target = QFile::encodeName(folder + QStringLiteral("/target"));
            if (othersFile)
                QCOMPARE(::chown(target.constData(), nobodyUser(), nobodyGroup()), 0);
            QCOMPARE(::chmod(target.constData(), mode_t(mode)), 0);
            if (!acl.isEmpty())
                if (const QString why = runAttributeTool("setfacl", {"-m", acl, QFile::decodeName(target)});
                    !why.isEmpty())
                    QSKIP(qPrintable(why));
            if (!folderAcl.isEmpty())
                if (const QString why = runAttributeTool("setfacl", {"-d", "-m", folderAcl, folder}); !why.isEmpty())
                    QSKIP(qPrintable(why));
            for (const QString& attribute : setfattr)
                if (const QString why =
                        runAttributeTool("setfattr", {"-n", attribute.section('=', 0, 0), "-v",
                                                      attribute.section('=', 1), QFile::decodeName(target)});
                    !why.isEmpty())
                    QSKIP(qPrintable(why));
            const FileAccess before = accessOf(target);
            QCOMPARE(before.attributes.size(), setfattr.size() + (acl.isEmpty() ? 0 : 1));

            AtomicFileWriter writer(target);
            writer.write("new contents");
            writer.commit();
            QCOMPARE(rawBytesAt(target), QByteArray("new contents"));
            QCOMPARE(accessOf(target).shown(), before.shown());
            QCOMPARE(everythingIn(folder), QStringList({"target"}));
        }
    }

    // A procfs mounted or bound anywhere reaches this process's descriptors as /proc does: such a name is written
    // through the descriptor, as /proc/self/fd/N is, instead of replacing the file that the descriptor's link
    // names.
    void descriptorsThroughAnotherProcfs_data() {
        QTest::addColumn<QStringList>("mount"); // the mount command's arguments before the folder
        QTest::addColumn<QByteArray>("name");   // below the mounted folder; %1 is the descriptor, %2 the PID
        QTest::newRow("procfs mounted, self/fd/N") << QStringList{"-t", "proc", "proc"} << QByteArray("self/fd/%1");
        QTest::newRow("procfs mounted, PID/fd/N") << QStringList{"-t", "proc", "proc"} << QByteArray("%2/fd/%1");
        QTest::newRow("procfs mounted, thread-self/fd/N")
            << QStringList{"-t", "proc", "proc"} << QByteArray("thread-self/fd/%1");
        QTest::newRow("/proc bound, self/fd/N") << QStringList{"--bind", "/proc"} << QByteArray("self/fd/%1");
    }
    void descriptorsThroughAnotherProcfs() {
        QFETCH(QStringList, mount);
        QFETCH(QByteArray, name);
        MountedFolder mounted;
        if (const QString why = mounted.mount(mount); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QByteArray file = QFile::encodeName(m_dir.filePath(QStringLiteral("procfs-%1").arg(m_rows++)));
        putFile(file.constData(), "earlier");
        const int fd = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
        struct stat before {};
        QCOMPARE(::fstat(fd, &before), 0);
        const QByteArray path =
            QFile::encodeName(mounted.path()) + '/' +
            QByteArray(name).replace("%1", QByteArray::number(fd)).replace("%2", QByteArray::number(::getpid()));
        const std::optional<int> named = processDescriptorOf(path);
        const QString failure = failureOf([&] {
            AtomicFileWriter writer(path);
            writer.write("through");
            writer.commit();
        });
        ::close(fd);
        QCOMPARE(named.value_or(-1), fd);
        QCOMPARE(failure, QStringLiteral("(no failure)"));
        struct stat after {};
        QCOMPARE(::stat(file.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino); // written into, not replaced
        QCOMPARE(rawBytesAt(file), QByteArray("through"));
    }

    // Which descriptor of this process a name stands for, through links and `..`; the number whether or not it
    // is open, and nothing for every other name.
    void descriptorNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<int>("descriptor"); // -1: none
        const QByteArray pid = QByteArray::number(::getpid());
        QTest::newRow("/dev/stdin") << QByteArray("/dev/stdin") << false << 0;
        QTest::newRow("/dev/stdout") << QByteArray("/dev/stdout") << false << 1;
        QTest::newRow("/dev/stderr") << QByteArray("/dev/stderr") << false << 2;
        QTest::newRow("/dev/fd/N") << QByteArray("/dev/fd/5") << false << 5;
        QTest::newRow("/proc/self/fd/N") << QByteArray("/proc/self/fd/7") << false << 7;
        QTest::newRow("/proc/thread-self/fd/N") << QByteArray("/proc/thread-self/fd/7") << false << 7;
        QTest::newRow("/proc/PID/fd/N") << "/proc/" + pid + "/fd/3" << false << 3;
        QTest::newRow("/proc/PID/task/TID/fd/N") << "/proc/" + pid + "/task/" + pid + "/fd/3" << false << 3;
        QTest::newRow("a large number") << QByteArray("/dev/fd/2147483647") << false << 2147483647;
        QTest::newRow("dot-dot inside") << QByteArray("/dev/fd/../fd/4") << false << 4;
        QTest::newRow("a link to /dev/fd/N") << QByteArray("/dev/fd/6") << true << 6;
        QTest::newRow("a link to /dev/stdout") << QByteArray("/dev/stdout") << true << 1;
        QTest::newRow("another process's descriptor")
            << "/proc/" + QByteArray::number(::getppid()) + "/fd/3" << false << -1;
        QTest::newRow("a leading zero") << QByteArray("/dev/fd/03") << false << -1;
        QTest::newRow("a number beyond int") << QByteArray("/dev/fd/2147483648") << false << -1;
        QTest::newRow("no number") << QByteArray("/dev/fd/") << false << -1;
        QTest::newRow("a sign") << QByteArray("/dev/fd/+3") << false << -1;
        QTest::newRow("below a descriptor") << QByteArray("/dev/fd/3/x") << false << -1;
        QTest::newRow("a device") << QByteArray("/dev/null") << false << -1;
        QTest::newRow("a relative name") << QByteArray("fd/3") << false << -1;
    }
    void descriptorNames() {
        QFETCH(QByteArray, name);
        QFETCH(bool, throughLink);
        QFETCH(int, descriptor);
        QByteArray asked = name;
        if (throughLink) {
            asked = QFile::encodeName(m_dir.filePath(QStringLiteral("link-%1").arg(descriptor)));
            ::unlink(asked.constData());
            QCOMPARE(::symlink(name.constData(), asked.constData()), 0);
        }
        QCOMPARE(processDescriptorOf(asked).value_or(-1), descriptor);
    }

    // Every signal whose default action ends the program, while named temporary files exist: the files go, the
    // earlier file stays, and the program still ends by the signal. The files are found by their folder, not by
    // a name relative to the working folder, which the program has left. A handler installed before still runs
    // after the clean-up; an ignored signal stays ignored and the files are committed as usual.
    void everyTerminatingSignalRemovesTheNamedTemporaryFiles_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<Before>("before");
        QTest::addColumn<Cause>("cause");
        const std::pair<const char*, int> sent[] = {
            {"SIGHUP", SIGHUP},    {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT},     {"SIGILL", SIGILL},
            {"SIGTRAP", SIGTRAP},  {"SIGABRT", SIGABRT},     {"SIGBUS", SIGBUS},       {"SIGFPE", SIGFPE},
            {"SIGSEGV", SIGSEGV},  {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},     {"SIGPIPE", SIGPIPE},
            {"SIGALRM", SIGALRM},  {"SIGTERM", SIGTERM},     {"SIGSTKFLT", SIGSTKFLT}, {"SIGXCPU", SIGXCPU},
            {"SIGXFSZ", SIGXFSZ},  {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},     {"SIGIO", SIGIO},
            {"SIGPWR", SIGPWR},    {"SIGSYS", SIGSYS},       {"SIGRTMIN", SIGRTMIN},   {"SIGRTMIN+1", SIGRTMIN + 1},
            {"SIGRTMAX", SIGRTMAX}};
        for (const auto& [tag, signal] : sent)
            QTest::newRow(tag) << signal << Before::Default << Cause::Sent;
        QTest::newRow("SIGABRT from abort()") << SIGABRT << Before::Default << Cause::Abort;
        QTest::newRow("SIGXFSZ past the file size limit") << SIGXFSZ << Before::Default << Cause::FileSizeLimit;
        QTest::newRow("SIGPIPE from a pipe nobody reads") << SIGPIPE << Before::Default << Cause::BrokenPipe;
        QTest::newRow("SIGTERM, handled before") << SIGTERM << Before::Handler << Cause::Sent;
        QTest::newRow("SIGSEGV, handled before") << SIGSEGV << Before::Handler << Cause::Sent;
        QTest::newRow("SIGHUP, ignored") << SIGHUP << Before::Ignored << Cause::Sent;
        QTest::newRow("SIGUSR1, ignored") << SIGUSR1 << Before::Ignored << Cause::Sent;
    }
    void everyTerminatingSignalRemovesTheNamedTemporaryFiles() {
        QFETCH(int, signal);
        QFETCH(Before, before);
        QFETCH(Cause, cause);
        const QString folder = folderWithOldFile(QStringLiteral("signal-%1").arg(QTest::currentDataTag()));
        const QByteArray contents(100'000, 'p');
        int ready[2], go[2], mark[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(go), 0);
        QCOMPARE(::pipe(mark), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0)
            runSignalledWriter(QFile::encodeName(folder), signal, before, cause, contents, ready[1], go[0], mark[1]);
        ::close(ready[1]);
        ::close(mark[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        // The target and the named temporary files of both writers.
        QCOMPARE(everythingIn(folder).size(), 3);
        if (cause == Cause::Sent)
            QCOMPARE(::kill(child, signal), 0);
        // go[0] stays open here, so this write cannot raise SIGPIPE in the test even once the child is gone.
        QCOMPARE(::write(go[1], "g", 1), ssize_t(1));
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        const ssize_t marked = ::read(mark[0], &c, 1);
        for (int fd : {ready[0], go[0], go[1], mark[0]})
            ::close(fd);
        if (before == Before::Ignored) {
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
            QCOMPARE(everythingIn(folder), QStringList({"second", "target"}));
            QCOMPARE(bytesOf(folder + QStringLiteral("/target")), contents);
            return;
        }
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(everythingIn(folder), QStringList({"target"}));
        QCOMPARE(bytesOf(folder + QStringLiteral("/target")), m_oldBytes);
        QCOMPARE(marked, ssize_t(before == Before::Handler ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "tst_atomicwrite.moc"
