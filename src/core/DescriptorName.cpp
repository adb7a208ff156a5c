#include "DescriptorName.h"

#include <QList>

#include <climits>
#include <cstdlib>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// A number as the system writes it in /proc: digits, no sign, no leading zero, within an int.
std::optional<int> numberOf(QByteArrayView digits) {
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    long long value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    if (value > INT_MAX)
        return std::nullopt;
    return int(value);
}

// The root folder of a procfs: /proc, or a procfs mounted or bound anywhere else.
bool isProcRoot(const QByteArray& folder) {
    constexpr ino_t ProcRootInode = 1;
    struct statfs system = {};
    struct stat info = {};
    return ::statfs(folder.constData(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC &&
           ::stat(folder.constData(), &info) == 0 && info.st_ino == ProcRootInode;
}

bool sameFile(const char* first, const char* second) {
    struct stat a = {};
    struct stat b = {};
    return ::stat(first, &a) == 0 && ::stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `folder` (resolved) is this process's folder of a procfs, by what it is rather than by how it is spelt:
// PID in a procfs root whose `self` is PID (a procfs of this process's PID namespace, wherever it is mounted), or
// the folder /proc/self opens, bound elsewhere.
bool isThisProcessFolder(const QByteArray& folder) {
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash < 0)
        return false;
    const QByteArray root = slash == 0 ? QByteArray("/") : folder.left(slash);
    if (numberOf(QByteArrayView(folder).sliced(slash + 1)) && isProcRoot(root)) {
        char self[32];
        const ssize_t size = ::readlink((root + "/self").constData(), self, sizeof self);
        return size > 0 && QByteArrayView(self, size) == QByteArrayView(folder).sliced(slash + 1);
    }
    struct statfs system = {};
    return ::statfs(folder.constData(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC &&
           sameFile(folder.constData(), "/proc/self");
}

// The descriptor that `path` names when its folders have been resolved, or nothing.
std::optional<int> descriptorOfResolved(const QByteArray& path) {
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    const QList<QByteArray> parts = path.split('/'); // an absolute path: parts[0] is empty
    if (parts.size() == 4 && parts[1] == "dev" && parts[2] == "fd")
        return numberOf(parts[3]);
    // FOLDER/fd/N or FOLDER/task/TID/fd/N, where FOLDER is this process's folder of a procfs.
    if (parts.size() < 4 || parts[parts.size() - 2] != "fd" || !numberOf(parts.back()))
        return std::nullopt;
    const qsizetype fdFolder = path.lastIndexOf("/fd/");
    const QByteArray folder = path.left(fdFolder);
    const qsizetype n = parts.size();
    bool ours = isThisProcessFolder(folder);
    if (!ours && n >= 6 && parts[n - 4] == "task" && numberOf(parts[n - 3]))
        ours = isThisProcessFolder(path.left(path.lastIndexOf("/task/", fdFolder)));
    if (!ours)
        return std::nullopt;
    return numberOf(parts.back());
}

} // namespace

std::optional<int> processDescriptorOf(const QByteArray& name) {
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    QByteArray path = name;
    // /dev/fd, /dev/stdout and /proc/self are links themselves; past 40 the system gives up too (ELOOP).
    for (int hops = 0; hops < 40; ++hops) {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray base = path.mid(slash + 1);
        if (base.isEmpty() || base == "." || base == "..")
            return std::nullopt;
        // realpath() resolves each link before the `..` that follows it, as the system does.
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        char resolved[PATH_MAX];
        if (::realpath(folder.constData(), resolved) == nullptr)
            return std::nullopt;
        const QByteArray resolvedFolder(resolved);
        path = (resolvedFolder == "/" ? QByteArray() : resolvedFolder) + '/' + base;
        if (const std::optional<int> fd = descriptorOfResolved(path))
            return fd;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(path.constData(), target, sizeof target);
        if (size < 0 || size == ssize_t(sizeof target))
            return std::nullopt;
        // A relative target starts from the link's own folder, which is resolved here already.
        const QByteArray link(target, size);
        path = link.startsWith('/') ? link : path.left(path.lastIndexOf('/') + 1) + link;
    }
    return std::nullopt;
}
