#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Who may use a file: its owner, group and mode, and every extended attribute (its access control list among
// them, as the system stores it), read without following a final link.
struct FileAccess {
    uid_t owner = 0;
    gid_t group = 0;
    int mode = 0;
    QMap<QByteArray, QByteArray> attributes;

    bool operator==(const FileAccess&) const = default;
    QString shown() const {
        QStringList names;
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            names.append(QString::fromLatin1(it.key() + '=' + it.value().toHex()));
        return QStringLiteral("%1:%2 %3 {%4}")
            .arg(owner)
            .arg(group)
            .arg(mode, 4, 8, QLatin1Char('0'))
            .arg(names.join(QLatin1Char(' ')));
    }
};

inline FileAccess accessOf(const QByteArray& path) {
    FileAccess access;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return access;
    access.owner = info.st_uid;
    access.group = info.st_gid;
    access.mode = int(info.st_mode & 07777);
    char names[4096];
    const ssize_t size = ::llistxattr(path.constData(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const QByteArray name(names + at);
        at += name.size() + 1;
        char value[4096];
        const ssize_t length = ::lgetxattr(path.constData(), name.constData(), value, sizeof value);
        access.attributes.insert(name, length < 0 ? QByteArray("(unreadable)") : QByteArray(value, length));
    }
    return access;
}

// The user and group ids of `nobody`, the other user of tests that run as root.
inline uid_t nobodyUser() {
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}
inline gid_t nobodyGroup() {
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_gid : 65534;
}

// Runs setfacl or setfattr on `path`; returns why it could not (the test then skips), or an empty string.
inline QString runAttributeTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return tool +
               QStringLiteral(" failed (the acl and attr packages bring it; the file system must keep "
                              "access control lists and extended attributes): ") +
               QString::fromLocal8Bit(process.readAllStandardError()).trimmed() +
               (process.error() == QProcess::FailedToStart ? process.errorString() : QString());
    return {};
}
