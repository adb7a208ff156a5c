#include "DescriptorName.h"

#include <QList>

#include <climits>
#include <cstdlib>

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

bool isThisProcess(QByteArrayView id) {
    const std::optional<int> pid = numberOf(id);
    return pid && *pid == ::getpid();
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
    if (parts.size() < 5 || parts[1] != "proc" || parts[parts.size() - 2] != "fd")
        return std::nullopt;
    const bool process =
        parts.size() == 5 && (parts[2] == "self" || parts[2] == "thread-self" || isThisProcess(parts[2]));
    const bool thread = parts.size() == 7 && isThisProcess(parts[2]) && parts[3] == "task" && numberOf(parts[4]);
    if (!process && !thread)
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
