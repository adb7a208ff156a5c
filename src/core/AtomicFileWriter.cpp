#include "AtomicFileWriter.h"

#include "Failure.h"

#include <QFileInfo>

AtomicFileWriter::AtomicFileWriter(const QString& path) {
    const QFileInfo target(path);
    if (!path.isEmpty() && target.exists() && !target.isFile() && !target.isDir()) {
        m_specialFile = std::make_unique<QFile>(path);
        m_file = m_specialFile.get();
        if (!m_specialFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail("cannot open for writing");
        return;
    }
    m_saveFile = std::make_unique<QSaveFile>(path);
    m_file = m_saveFile.get();
    // Writing straight into the target when its folder forbids a temporary file would give up atomicity.
    m_saveFile->setDirectWriteFallback(false);
    if (path.isEmpty() || !m_saveFile->open(QIODevice::WriteOnly))
        fail("cannot open for writing");
}

void AtomicFileWriter::write(QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_file->write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            fail("cannot write");
        done += written;
    }
}

void AtomicFileWriter::commit() {
    // QSaveFile::commit() (Qt 6.4) renames the temporary file over the target even when flushing its
    // buffered last bytes fails, say on a full disk: that would report a cut-off file as saved. Flushing
    // first and checking catches that while the earlier file is still in place.
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError)
        fail("cannot write");
    if (m_specialFile) {
        m_specialFile->close();
        if (m_specialFile->error() != QFileDevice::NoError)
            fail("cannot write");
        return;
    }
    if (!m_saveFile->commit())
        fail("cannot save");
}

void AtomicFileWriter::fail(const char* what) {
    const std::string message =
        std::string(what) + " " + m_file->fileName().toStdString() + ": " + m_file->errorString().toStdString();
    // Whatever happens next, this file must never be committed; it is dropped when the writer goes away.
    if (m_saveFile)
        m_saveFile->cancelWriting();
    throw Failure(message);
}
