#include "NamedDescriptor.h"

#include "CliContext.h"
#include "CliError.h"
#include "NameDisplay.h"

#include <QRegularExpression>

#include <climits>
#include <cstdlib>
#include <unistd.h>

// The rule is the atomic writer's for the names it writes through a descriptor; both must agree on what a name
// of a descriptor is.
int NamedDescriptor::of(const QByteArray& name) {
    static const QRegularExpression Pattern(QStringLiteral("^/(?:dev/(std(?:in|out|err))|(?:dev|proc/(?:self|"
                                                           "thread-self|(\\d+)(?:/task/\\d+)?))/fd/(\\d+))$"));
    QByteArray path = name;
    for (int hops = 0; hops < 40; ++hops) {
        // The folder's own links first: /dev/fd and /proc/self are links themselves.
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        char resolved[PATH_MAX];
        if (::realpath(folder.constData(), resolved) == nullptr)
            return -1;
        const QByteArray base = path.mid(slash + 1);
        path = (QByteArray(resolved) == "/" ? QByteArray() : QByteArray(resolved)) + '/' + base;
        const QRegularExpressionMatch match = Pattern.match(QString::fromLatin1(path));
        if (match.hasMatch()) {
            const QString standard = match.captured(1);
            if (!standard.isEmpty())
                return standard == QLatin1String("stdin") ? 0 : standard == QLatin1String("stdout") ? 1 : 2;
            if (!match.captured(2).isEmpty() && match.captured(2).toLongLong() != ::getpid())
                return -1; // another process's descriptor is none of this one's
            bool ok = false;
            const int fd = match.captured(3).toInt(&ok);
            return ok ? fd : -1;
        }
        char link[PATH_MAX];
        const ssize_t size = ::readlink(path.constData(), link, sizeof link - 1);
        if (size < 0)
            return -1;
        const QByteArray target(link, size);
        path = target.startsWith('/') ? target : path.left(path.lastIndexOf('/') + 1) + target;
    }
    return -1;
}

int NamedDescriptor::callersOf(const QByteArray& name, const CliContext& context) {
    const int fd = of(name);
    if (fd >= 0 && !context.callerOpened(fd))
        throw CliError(
            ExitUsage,
            QStringLiteral("%1: names file descriptor %2, which is not open").arg(displayName(name)).arg(fd));
    return fd;
}
