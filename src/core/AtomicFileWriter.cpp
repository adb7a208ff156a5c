#include "AtomicFileWriter.h"

#include "Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_anonymousAllowed{true};

// The named temporary files that exist, where a signal handler can read them: fixed buffers, so the handler
// needs nothing but unlink(). A name is recorded only once its file exists, so that a name another program
// took first is never removed. The signal may be taken by any thread, even while another thread rewrites a
// slot: each rewrite makes `version` odd while it lasts and even again after, and the handler removes a name
// only when the version it read before copying the name is the one it reads after.
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SlotCount = 16;
struct Slot {
    std::atomic<bool> used{false};         // changed only under g_mutex
    std::atomic<unsigned> version{0};      // odd while `path` is being rewritten
    std::atomic<char> path[PATH_MAX] = {}; // one char at a time, which a handler may read while it changes
};
Slot g_slots[SlotCount];
struct sigaction g_previous[std::size(Signals)];
bool g_installed[std::size(Signals)] = {};
int g_active = 0; // slots in use; g_mutex guards it, g_installed and the choice of a slot
std::mutex g_mutex;

void removeAndReraise(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : g_slots) {
        const unsigned before = slot.version.load(std::memory_order_acquire);
        if (before % 2 != 0 || !slot.used.load(std::memory_order_acquire))
            continue;
        char path[PATH_MAX];
        for (int i = 0; i < PATH_MAX; ++i)
            if ((path[i] = slot.path[i].load(std::memory_order_relaxed)) == '\0')
                break;
        path[PATH_MAX - 1] = '\0'; // a copy torn by a rewrite is dropped below, but must end all the same
        std::atomic_thread_fence(std::memory_order_acquire);
        // A slot rewritten meanwhile belonged to a file whose owner has already renamed or removed it.
        if (slot.version.load(std::memory_order_relaxed) == before)
            ::unlink(path);
    }
    // Whatever was there before decides what the signal does now: as a rule, end the program by it.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (Signals[i] == signal)
            sigaction(signal, &g_previous[i], nullptr);
    raise(signal);
    errno = savedErrno;
}

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while a temporary file is created and its name recorded,
// or renamed or removed and its name forgotten, so that a signal taken by this thread finds the file and its
// record in step. Another thread may still take the signal in between: it then finds a file not yet recorded
// (left behind) or a record whose file is gone (nothing to remove), never someone else's file.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : Signals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_old);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_old;
};

// Records `path` for the handlers (installing them with the first name); -1 when every slot is taken or the
// path is too long, and the file then goes unprotected.
int remember(const QByteArray& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < SlotCount; ++i) {
        Slot& slot = g_slots[i];
        if (slot.used.load(std::memory_order_relaxed))
            continue;
        slot.version.fetch_add(1, std::memory_order_relaxed); // odd: being rewritten
        std::atomic_thread_fence(std::memory_order_release);
        for (qsizetype c = 0; c <= path.size(); ++c)
            slot.path[c].store(path.constData()[c], std::memory_order_relaxed);
        slot.version.fetch_add(1, std::memory_order_release); // even again: the name is whole
        slot.used.store(true, std::memory_order_release);
        if (g_active++ == 0) {
            for (std::size_t s = 0; s < std::size(Signals); ++s) {
                sigaction(Signals[s], nullptr, &g_previous[s]);
                // An ignored signal (nohup, a background job) stays ignored.
                g_installed[s] = g_previous[s].sa_handler != SIG_IGN;
                if (!g_installed[s])
                    continue;
                struct sigaction action = {};
                action.sa_handler = removeAndReraise;
                sigemptyset(&action.sa_mask);
                for (int other : Signals)
                    sigaddset(&action.sa_mask, other);
                sigaction(Signals[s], &action, nullptr);
            }
        }
        return i;
    }
    return -1;
}

void forget(int slot) {
    if (slot < 0)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_slots[slot].used.store(false, std::memory_order_release);
    if (--g_active > 0)
        return;
    for (std::size_t s = 0; s < std::size(Signals); ++s) {
        if (!g_installed[s])
            continue;
        // Put back what was there, unless someone has installed a handler of their own since.
        struct sigaction current = {};
        sigaction(Signals[s], nullptr, &current);
        if (current.sa_handler == removeAndReraise)
            sigaction(Signals[s], &g_previous[s], nullptr);
        g_installed[s] = false;
    }
}

QByteArray temporaryName(const QByteArray& target) {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

// The descriptor of this process that `path` names, through its links, or -1: /dev/stdout, /dev/fd/N,
// /proc/self/fd/N and the like. Opening such a name again would give a new open file description: for a
// regular file one at offset 0 without the O_APPEND of a `>>` redirection, so the writer uses the descriptor.
int descriptorNamed(const QByteArray& path) {
    static const QRegularExpression Pattern(QStringLiteral("^/(?:dev/(std(?:in|out|err))|(?:dev|proc/(?:self|"
                                                           "thread-self|(\\d+)(?:/task/\\d+)?))/fd/(\\d+))$"));
    QByteArray name = path;
    for (int hops = 0; hops < 40; ++hops) {
        // The folder's own links first: /dev/fd and /proc/self are links themselves.
        const qsizetype slash = name.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
        char resolved[PATH_MAX];
        if (::realpath(folder.constData(), resolved) == nullptr)
            return -1;
        const QByteArray base = name.mid(slash + 1);
        name = (QByteArray(resolved) == "/" ? QByteArray() : QByteArray(resolved)) + '/' + base;
        const QRegularExpressionMatch match = Pattern.match(QString::fromLocal8Bit(name));
        if (match.hasMatch()) {
            const QString standard = match.captured(1);
            if (!standard.isEmpty())
                return standard == QLatin1String("stdin") ? 0 : standard == QLatin1String("stdout") ? 1 : 2;
            if (!match.captured(2).isEmpty() && match.captured(2).toLongLong() != ::getpid())
                return -1; // another process's descriptor is none of this one's
            return match.captured(3).toInt();
        }
        char link[PATH_MAX];
        const ssize_t size = ::readlink(name.constData(), link, sizeof link - 1);
        if (size < 0)
            return -1;
        const QByteArray target(link, size);
        name = target.startsWith('/') ? target : name.left(name.lastIndexOf('/') + 1) + target;
    }
    return -1;
}

QByteArray systemReason(int error) {
    char buffer[256];
    return QByteArray(strerror_r(error, buffer, sizeof buffer));
}

} // namespace

void AtomicFileWriter::setAnonymousTemporaryFiles(bool allowed) {
    g_anonymousAllowed.store(allowed);
}

AtomicFileWriter::AtomicFileWriter(const QString& path) {
    if (path.isEmpty())
        throw Failure("no file name");
    const QByteArray encoded = QFile::encodeName(path);
    if (const int fd = descriptorNamed(encoded); fd >= 0) {
        m_special = true;
        m_target = encoded;
        m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_fd < 0)
            fail(m_target, "cannot open for writing", errno);
        return;
    }
    struct stat existing = {};
    // Through any links: a pipe or terminal may have a name that is no path.
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
        m_special = true;
        m_target = QFile::encodeName(path);
        m_fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(m_target, "cannot open for writing", errno);
        return;
    }
    // A symbolic link stays a link: its target is what gets replaced.
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    m_target = QFile::encodeName(info.absoluteFilePath());
    m_folder = QFile::encodeName(info.absolutePath());

    if (::stat(m_target.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            fail(m_target, "cannot write", EISDIR);
        // A file its owner made read-only is not replaced behind their back.
        if (::access(m_target.constData(), W_OK) != 0)
            fail(m_target, "cannot write", errno);
        m_exists = true;
        m_mode = int(existing.st_mode & 07777);
    }
    // Until the mode of the earlier file is copied, nobody else may read what is written.
    openTemporary(m_exists ? 0600 : 0666);
    if (m_exists)
        ::fchmod(m_fd, mode_t(m_mode)); // some file systems keep no modes: not worth failing for
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

void AtomicFileWriter::openTemporary(int mode) {
    if (g_anonymousAllowed.load()) {
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0)
            return;
    }
    const SignalsHeld held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(m_target);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temporary = name;
            m_slot = remember(name);
            return;
        }
        const int error = errno;
        if (error != EEXIST)
            fail(m_folder, "cannot create a file in this folder", error);
    }
    fail(m_folder, "cannot create a file in this folder", EEXIST);
}

void AtomicFileWriter::write(QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(m_target, "cannot write", errno);
        if (written == 0)
            fail(m_target, "cannot write", ENOSPC);
        done += written;
    }
}

void AtomicFileWriter::commit() {
    if (m_special) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(m_target, "cannot write", errno);
        return;
    }
    // The contents first, so that the name never points at a file whose data a crash could still lose.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL)
        fail(m_target, "cannot write", errno);
    if (m_temporary.isEmpty()) {
        // An anonymous file gets a name of its own first: a link cannot replace an existing file, a rename can.
        const SignalsHeld held;
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100 && m_temporary.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName(m_target);
            if (::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ||
                (errno != EEXIST &&
                 ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)) {
                m_temporary = name;
                m_slot = remember(name);
                break;
            }
            const int error = errno;
            if (error != EEXIST)
                fail(m_folder, "cannot create a file in this folder", error);
        }
        if (m_temporary.isEmpty())
            fail(m_folder, "cannot create a file in this folder", EEXIST);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(m_target, "cannot write", errno);
    {
        const SignalsHeld held;
        if (::rename(m_temporary.constData(), m_target.constData()) != 0)
            fail(m_target, "cannot replace", errno);
        m_temporary.clear();
        forget(m_slot);
        m_slot = -1;
    }
    // The new name itself is durable only once its folder is.
    const int folder = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return; // a folder that cannot be opened for reading cannot be synced either; the file is in place
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    ::close(folder);
    if (!synced)
        fail(m_folder, "cannot sync the folder", error);
}

void AtomicFileWriter::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        const SignalsHeld held;
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        forget(m_slot);
        m_slot = -1;
    }
}

void AtomicFileWriter::fail(const QByteArray& name, const char* problem, int error) {
    const std::string message = (name + ": " + problem + ": " + systemReason(error)).toStdString();
    // Whatever happens next, this file must never be committed: its temporary file goes now.
    discard();
    throw Failure(message);
}
