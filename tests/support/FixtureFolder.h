#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A byte string from a literal, NUL bytes included.
template <qsizetype N> QByteArray raw(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// The whole file, or nothing when it cannot be read.
inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    QTemporaryDir m_dir;
    QString m_suffix;
    int m_fileCount = 0;
};
