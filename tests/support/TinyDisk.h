#pragma once

#include "MountedFolder.h"

#include <QDir>
#include <QString>
#include <QStringList>

// A tmpfs of 64 KiB mounted on a fresh folder for one test, unmounted when it goes out of scope: a disk that
// fills up part-way through a write.
class TinyDisk {
public:
    // Returns why it could not mount (the test then skips), or an empty string.
    QString mount() {
        return m_folder.mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k,mode=0700"), QStringLiteral("tmpfs")});
    }

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    QStringList entries() const {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    MountedFolder m_folder;
};
