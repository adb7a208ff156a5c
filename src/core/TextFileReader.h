#pragma once

#include "ByteSink.h"
#include "SourcePasses.h"
#include "Text.h"
#include "TickOperation.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <optional>

// A plain text file loaded by LoadTextFile's rules (every line, the last one too, ended by CR LF), as often as a
// command needs its text and without holding it: each pass reads the file from its start, converts it a block at
// a time and hands the text to a sink. The file stays open from the first pass to the last, and every later pass
// must find the bytes the first one read (SourcePasses): a pass over a file changed meanwhile throws, at its end at
// the latest, so a caller that commits its result only after the pass never commits the text of a changed file. A
// file that cannot be read again (a pipe, a device, a file the kernel makes up as it is read) is copied into an
// unnamed temporary file when it is opened (SourceSpool), and the passes read the copy. The whole text is held only
// when the caller wants it (LoadTextFile).
class TextFileReader {
public:
    enum Holding { HoldWhatCannotBeReadAgain, HoldWholeText };

    // Opens the file, copying what cannot be read again; a set `stop` ends the opening. Throws Failure when it
    // cannot be opened or copied.
    explicit TextFileReader(const QString& path, Holding holding = HoldWhatCannotBeReadAgain,
                            const std::atomic<bool>* stop = nullptr);

    // The first pass: hands the text to `take` (if any) in pieces, in order, and ticks once per line. Throws
    // Failure for an empty or unreadable file.
    void load(const ByteSink& take, const TickOperation& lineTick);
    // A later pass: the same text again, without ticks. Throws Failure as load() does, and when the file no
    // longer holds what load() read.
    void readAgain(const ByteSink& take);

    // The length of the text, once load() has read it.
    qint64 length() const { return m_length; }
    // Whether the whole text is held.
    bool holdsText() const { return m_holding; }
    // Bytes the reader holds: its buffers, and the text when it holds it (never for HoldWhatCannotBeReadAgain).
    // May be asked from any thread, while a pass runs on another.
    qint64 heldBytes() const { return m_heldBytes.load(std::memory_order_relaxed); }
    // The whole text, when it is held; the reader holds it no more.
    Text takeText() {
        Text text = std::move(m_text);
        noteHeld();
        return text;
    }

private:
    // Raw bytes read at a time by a pass that does not hold the text: their text (twice as many bytes at most)
    // is handed over at once and the room used again.
    static constexpr qint64 PassBlockSize = qint64(1) << 20;

    void loadWhole(const ByteSink& take, const TickOperation& lineTick);
    void readPass(const ByteSink& take, const TickOperation& lineTick);
    qint64 read(char* into, qint64 size);
    void noteHeld() { m_heldBytes.store(m_block.capacity() + m_piece.capacity() + m_text.capacity()); }

    QFile m_file;
    std::optional<SourcePasses> m_passes; // from the opening on: the identity of what the first pass reads
    bool m_holding = false;
    qint64 m_length = 0;
    Text m_block; // raw bytes of a pass
    Text m_piece; // their text
    Text m_text;  // the whole text, when it is held
    std::atomic<qint64> m_heldBytes = 0;
};
