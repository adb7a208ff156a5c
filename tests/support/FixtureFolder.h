#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A byte string from a literal, NUL bytes included.
template <qsizetype N> QByteArray raw(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// The whole file, or nothing when it cannot be read.
inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes `name` (in the folder `parent`) and everything below it, by the bytes of the names: QDir's removal goes
// through QString and cannot name a file whose name is no UTF-8. Folders a test left unreadable are opened up first.
// Links are removed, never followed.
inline bool removeTreeAt(int parent, const char* name) {
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parent, name, 0) == 0;
    ::fchmodat(parent, name, 0700, 0);
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return false;
    }
    QByteArrayList names;
    while (const dirent* entry = ::readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    bool removed = true;
    for (const QByteArray& entry : names)
        removed = removeTreeAt(::dirfd(folder), entry.constData()) && removed;
    ::closedir(folder);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && removed;
}

// A QTemporaryDir that removes itself by the bytes of its names, so that a run leaves nothing behind.
class TemporaryFolder : public QTemporaryDir {
public:
    TemporaryFolder() { setAutoRemove(false); }
    ~TemporaryFolder() {
        if (isValid())
            removeTreeAt(AT_FDCWD, QFile::encodeName(path()).constData());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
};

// A temporary folder that hands out a new numbered file for each set of bytes, so no test reads another's file.
class FixtureFolder {
public:
    explicit FixtureFolder(QString suffix) : m_suffix(std::move(suffix)) {}

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    QString fixture(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("fixture%1").arg(++m_fileCount) + m_suffix);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

private:
    TemporaryFolder m_dir;
    QString m_suffix;
    int m_fileCount = 0;
};
