#include "AtomicFileWriter.h"

#include "Failure.h"

AtomicFileWriter::AtomicFileWriter(const QString& path) : m_file(path) {
    // Writing straight into the target when its folder forbids a temporary file would give up atomicity.
    m_file.setDirectWriteFallback(false);
    if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly))
        fail("cannot open for writing");
}

void AtomicFileWriter::write(QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            fail("cannot write");
        done += written;
    }
}

void AtomicFileWriter::commit() {
    // QSaveFile::commit() (Qt 6.4) renames the temporary file over the target even when flushing its
    // buffered last bytes fails, say on a full disk: that would report a cut-off file as saved. Flushing
    // first and checking catches that while the earlier file is still in place.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        fail("cannot write");
    if (!m_file.commit())
        fail("cannot save");
}

void AtomicFileWriter::fail(const char* what) {
    const std::string message =
        std::string(what) + " " + m_file.fileName().toStdString() + ": " + m_file.errorString().toStdString();
    // Whatever happens next, this file must never be committed; it is dropped when the writer goes away.
    m_file.cancelWriting();
    throw Failure(message);
}
