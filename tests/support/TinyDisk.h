#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A tmpfs of 64 KiB mounted on a fresh folder for one test, unmounted when it goes out of scope: a disk that
// fills up part-way through a write.
class TinyDisk {
public:
    // Returns why it could not mount (the test then skips), or an empty string.
    QString mount() {
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        QProcess mount;
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", m_folder.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return QStringLiteral("cannot mount a tmpfs here (needs root and mount permission): ") +
                   QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
        m_mounted = true;
        return {};
    }
    ~TinyDisk() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder.path()});
    }
    TinyDisk() = default;
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    QStringList entries() const {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};
