#include "TextFile.h"

#include "AtomicFileWriter.h"
#include "Failure.h"
#include "LargeBuffer.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 BlockSize = qint64(8) << 20;

// Collects the loaded text in one buffer reserved from the file size. Lines ending in a lone LF or CR grow
// by a byte each: room for one such line per 8 bytes is reserved up front, so the buffer grows (a copy) only
// for files of very short lines, and is squeezed to the text's size at the end. It is never left with room
// for a growth that did not happen.
class LoadedText {
public:
    explicit LoadedText(qint64 fileSize) : m_unread(fileSize) { LargeBuffer::reserve(m_text, roomFor(fileSize)); }

    // Bytes of the file not yet appended, those of the block at hand included: the base for any growth.
    void setUnread(qint64 bytes) { m_unread = bytes; }

    void append(const char* from, const char* to) {
        if (to > from) {
            makeRoom(to - from);
            m_text.append(from, to - from);
        }
    }
    void append(const char* bytes) {
        const qint64 length = qint64(std::strlen(bytes));
        makeRoom(length);
        m_text.append(bytes, length);
    }

    Text take() {
        m_text.squeeze();
        return std::move(m_text);
    }

private:
    static qint64 roomFor(qint64 bytes) { return bytes + bytes / 8 + 2; }

    void makeRoom(qint64 length) {
        if (m_text.capacity() - m_text.size() < length)
            LargeBuffer::reserve(m_text, m_text.size() + length + roomFor(m_unread));
    }

    Text m_text;
    qint64 m_unread;
};

} // namespace

Text LoadTextFile(const QString& path, const TickOperation& tick) {
    if (path.isEmpty())
        throw Failure("no file name");
    if (QFileInfo(path).isDir())
        throw Failure("cannot read a folder: " + path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Failure("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());

    const qint64 fileSize = file.isSequential() ? 0 : file.size();
    qint64 consumed = 0;
    LoadedText result(fileSize);
    const qint64 blockSize = fileSize > 0 ? std::min(BlockSize, fileSize) : BlockSize;
    Text block(blockSize, Qt::Uninitialized);

    bool carriageReturnPending = false; // the previous block ended in CR: its LF, if any, starts this block
    char lastByte = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), blockSize);
        if (got < 0)
            throw Failure("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        if (got == 0)
            break;
        result.setUnread(std::max<qint64>(got, fileSize - consumed));
        consumed += got;

        const char* const begin = block.constData();
        const char* const end = begin + got;
        const char* p = begin;
        const char* run = begin; // bytes from here on are copied unchanged
        qint64 lines = 0;

        if (carriageReturnPending) {
            carriageReturnPending = false;
            ++lines;
            if (*p == '\n') {
                ++p;
            } else {
                result.append("\n");
            }
        }

        // Where the next CR and LF stand; each is looked up again only once the scan has passed it.
        const char* nextCr = nullptr;
        const char* nextLf = nullptr;
        while (p < end) {
            if (nextCr < p) {
                nextCr = static_cast<const char*>(std::memchr(p, '\r', end - p));
                if (!nextCr)
                    nextCr = end;
            }
            if (nextLf < p) {
                nextLf = static_cast<const char*>(std::memchr(p, '\n', end - p));
                if (!nextLf)
                    nextLf = end;
            }
            const char* const lineEnd = std::min(nextCr, nextLf);
            if (lineEnd == end)
                break;
            if (*lineEnd == '\n') {
                // A lone LF: the line gets CR LF instead.
                ++lines;
                result.append(run, lineEnd);
                result.append("\r\n");
                p = run = lineEnd + 1;
            } else if (lineEnd + 1 == end) {
                // A CR at the end of the block: the next block tells whether an LF follows it.
                carriageReturnPending = true;
                p = end;
            } else if (lineEnd[1] == '\n') {
                ++lines;
                p = lineEnd + 2; // CR LF stays as it is
            } else {
                ++lines;
                result.append(run, lineEnd + 1);
                result.append("\n");
                p = run = lineEnd + 1;
            }
        }
        result.append(run, end);
        lastByte = end[-1];
        if (lines > 0 && tick)
            tick(lines);
    }

    if (consumed == 0)
        throw Failure("reading past the end of the empty file " + path.toStdString());
    if (carriageReturnPending) {
        result.append("\n");
    } else if (lastByte != '\n') {
        result.append("\r\n"); // the last line had no line end of its own
    } else {
        return result.take();
    }
    if (tick)
        tick(1);
    return result.take();
}

void SaveTextFile(const QString& path, const Text& text) {
    AtomicFileWriter writer(path);
    writer.write(text);
    writer.write("\r\n");
    writer.commit();
}
