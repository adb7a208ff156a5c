#pragma once

#include "ByteSink.h"
#include "SourcePasses.h"
#include "Text.h"
#include "TickOperation.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// A plain text file loaded by LoadTextFile's rules (every line, the last one too, ended by CR LF), as often as a
// command needs its text and without holding it: each pass reads the file from its start, converts it a block at
// a time and hands the text to a sink. The file stays open from the first pass to the last, and every later pass
// must find the bytes the first one read (SourcePasses): a pass over a file changed meanwhile throws, at its end at
// the latest, so a caller that commits its result only after the pass never commits the text of a changed file. A
// file that cannot be read again (a pipe, a device, a file the kernel makes up as it is read) is copied into an
// unnamed temporary file when it is opened (SourceSpool), and the passes read the copy.
// Given a device, the text is read once, from where the device stands, by load(): kr5's input. Nothing is copied,
// held or sought, and there is no later pass to check.
class TextFileReader {
public:
    // What load() hands over from a device: the text, its line ends converted, or the device's bytes unchanged.
    enum DeviceBytes { ConvertLineEnds, KeepBytes };
    // Told the bytes read so far after each block's text has been handed over: for a progress bar.
    using ReadProgress = std::function<void(qint64 bytesRead)>;

    // Opens the file, copying what cannot be read again; a set `stop` ends the opening. Throws Failure when it
    // cannot be opened or copied.
    explicit TextFileReader(const QString& path, const std::atomic<bool>* stop = nullptr);
    // Reads `device` (open for reading) from where it stands, `blockSize` bytes at a time. Reads nothing yet.
    // With KeepBytes an empty device is no failure, and there are no lines to tick.
    TextFileReader(QIODevice& device, DeviceBytes bytes, qint64 blockSize = PassBlockSize);

    // The first pass: hands the text to `take` (if any) in pieces, in order, and ticks once per line. Throws
    // Failure for an empty or unreadable file (PastTheEnd when it is empty).
    void load(const ByteSink& take, const TickOperation& lineTick, const ReadProgress& progress = {});
    // A later pass: the same text again, without ticks. Throws Failure as load() does, and when the file no
    // longer holds what load() read; a device cannot be read again.
    void readAgain(const ByteSink& take);

    // The length of the text, once load() has read it.
    qint64 length() const { return m_length; }
    // Bytes the reader holds: its buffers. May be asked from any thread, while a pass runs on another.
    qint64 heldBytes() const { return m_heldBytes.load(std::memory_order_relaxed); }

private:
    // Raw bytes read at a time by a pass: their text (twice as many bytes at most) is handed over at once and the
    // room used again.
    static constexpr qint64 PassBlockSize = qint64(1) << 20;

    void readPass(const ByteSink& take, const TickOperation& lineTick, const ReadProgress& progress);
    qint64 read(char* into, qint64 size);
    void noteHeld() { m_heldBytes.store(m_block.capacity() + m_piece.capacity()); }

    QFile m_file;                         // opened by name
    QIODevice& m_device;                  // what is read: the file, or the device given
    std::optional<SourcePasses> m_passes; // a file opened by name, from the opening on: what the first pass reads
    bool m_keepBytes = false;
    qint64 m_blockSize = 0; // a device's
    qint64 m_length = 0;
    Text m_block; // raw bytes of a pass
    Text m_piece; // their text
    std::atomic<qint64> m_heldBytes = 0;
};
