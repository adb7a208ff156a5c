#include "AtomicFileWriter.h"

#include "Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

// The named temporary files that exist, where a signal handler can read them: fixed buffers filled before
// the file is created, so the handler needs nothing but unlink().
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SlotCount = 16;
struct Slot {
    std::atomic<int> used{0};
    char path[PATH_MAX] = {};
};
Slot g_slots[SlotCount];
struct sigaction g_previous[std::size(Signals)];
bool g_installed[std::size(Signals)] = {};
int g_active = 0; // slots in use; g_mutex guards it, g_installed and the choice of a slot
std::mutex g_mutex;

void removeAndReraise(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : g_slots)
        if (slot.used.load() == 1)
            ::unlink(slot.path);
    // Whatever was there before decides what the signal does now: as a rule, end the program by it.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (Signals[i] == signal)
            sigaction(signal, &g_previous[i], nullptr);
    raise(signal);
    errno = savedErrno;
}

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while a temporary name is created, renamed or
// forgotten, so that the handler never sees a name half recorded.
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
        if (g_slots[i].used.load() != 0)
            continue;
        std::memcpy(g_slots[i].path, path.constData(), std::size_t(path.size()) + 1);
        g_slots[i].used.store(1);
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
    g_slots[slot].used.store(0);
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
    struct stat existing = {};
    // Through any links: /dev/stdout leads to a pipe or terminal by a name that is no path.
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
        m_slot = remember(name);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temporary = name;
            return;
        }
        const int error = errno;
        forget(m_slot);
        m_slot = -1;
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
            m_slot = remember(name);
            if (::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ||
                (errno != EEXIST &&
                 ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)) {
                m_temporary = name;
                break;
            }
            const int error = errno;
            forget(m_slot);
            m_slot = -1;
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
