#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh folder with something mounted on it for one test (`mount -t proc proc`, `mount --bind /proc`, a tmpfs),
// unmounted when it goes out of scope.
class MountedFolder {
public:
    // `arguments` are mount(8)'s before the folder. Returns why it could not mount (the test then skips), or an
    // empty string.
    QString mount(const QStringList& arguments) {
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        QProcess mount;
        mount.start(QStringLiteral("mount"), arguments + QStringList{m_folder.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return QStringLiteral("cannot mount here (needs root and mount permission): ") +
                   QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
        m_mounted = true;
        return {};
    }
    ~MountedFolder() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder.path()});
    }
    MountedFolder() = default;
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};
