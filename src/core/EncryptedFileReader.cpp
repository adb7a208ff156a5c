/*
 * Checks the signature field of an encrypted file, then delivers its cipher list in pieces through
 * a small state machine. The first readList call finds out whether the list is quoted; later calls
 * go on in that mode until the state is Done, when they return 0, or Failed, when they throw the
 * same exception again. A quoted list is read straight into the caller's buffer, an unquoted one
 * through m_chunk, because blanks at its end can be told from inner ones only by what follows.
 * bytesAfterListLine comes last, as it uses up the device.
 */
#include "EncryptedFileReader.h"

#include "CutShort.h"
#include "EncryptedFile.h"
#include "Failure.h"
#include "PastTheEnd.h"

#include <algorithm>
#include <cstring>

namespace {

// An unquoted list is read through a chunk of this size. Only hand-made files have one.
constexpr qint64 ChunkSize = 64 * 1024;
// Blanks that may be trailing ones are held up to this many; past it they are counted.
constexpr qint64 HeldBlanksLimit = 64 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool isDelimiter(char c) {
    return c == ',' || isLineEnd(c);
}

} // namespace

bool EncryptedFileReader::next(char& c) {
    return m_device.getChar(&c);
}

void EncryptedFileReader::failRead() {
    throw Failure("cannot read: " + m_device.errorString().toStdString());
}

void EncryptedFileReader::skipPastDelimiter() {
    char c;
    while (next(c)) {
        // c stays a CR whatever follows it, so the check below ends the skip; the byte after it is
        // put back unless it is the LF of the same line end.
        if (c == '\r') {
            char lineFeed;
            if (next(lineFeed) && lineFeed != '\n')
                m_device.ungetChar(lineFeed);
        }
        if (isDelimiter(c))
            return;
    }
}

// On true the device stands at the start of the next field. On false it may stand inside the first
// one, so the list cannot be read from there.
bool EncryptedFileReader::readSignature() {
    const QByteArrayView signature(SignatureLine);
    char c;
    do {
        if (!next(c))
            throw PastTheEnd();
    } while (isBlank(c));
    // The signature starts with a space, which an unquoted field never does: its leading blanks are skipped.
    if (c != '"')
        return false;
    Text value;
    while (next(c)) {
        if (c == '"') {
            skipPastDelimiter();
            return value == signature;
        }
        if (value.size() == signature.size())
            return false; // longer than the signature: no need to read it all
        value.append(c);
    }
    // The data ended before a closing quote. Only a complete signature counts as cut short; a part
    // of one is just not the signature.
    if (value == signature)
        throw CutShort();
    return false;
}

void EncryptedFileReader::startList() {
    char c;
    do {
        if (!next(c))
            throw PastTheEnd();
    } while (isBlank(c));
    if (c == '"') {
        m_quoted = true;
        m_state = State::Quoted;
        return;
    }
    // This byte already belongs to the value, or is the delimiter of an empty list, so
    // readUnquoted has to see it.
    m_device.ungetChar(c);
    m_state = State::Unquoted;
}

qint64 EncryptedFileReader::readList(char* into, qint64 maxSize) {
    if (m_state == State::Failed)
        std::rethrow_exception(m_failure);
    try {
        if (m_state == State::BeforeList)
            startList();
        if (m_state == State::Quoted)
            return readQuoted(into, maxSize);
        if (m_state == State::Unquoted)
            return readUnquoted(into, maxSize);
        return 0;
    } catch (...) {
        m_state = State::Failed;
        m_failure = std::current_exception();
        throw;
    }
}

// maxSize must be above 0: a read of 0 bytes is taken as the end of the data before the closing
// quote.
qint64 EncryptedFileReader::readQuoted(char* into, qint64 maxSize) {
    const qint64 got = m_device.read(into, maxSize);
    if (got < 0)
        failRead();
    if (got == 0)
        throw CutShort();
    const void* quote = std::memchr(into, '"', size_t(got));
    if (!quote) {
        m_listSize += got;
        return got;
    }
    // With 100 bytes read and the quote at index 90, 90 belong to the list and 9 came along after
    // the quote. A length of 0 is the normal end, when the quote is the first byte read.
    const qint64 length = static_cast<const char*>(quote) - into;
    // What came along past the quote stays in the caller's buffer: only its first bytes and its count are kept.
    m_afterQuoteTaken = got - length - 1;
    m_afterQuote = QByteArray(into + length + 1, std::min<qint64>(m_afterQuoteTaken, 2));
    char after;
    // The quote was the last byte read, so one more is taken to learn whether it ends its line;
    // the end of the data counts as a line end too.
    if (m_afterQuoteTaken == 0 && next(after)) {
        m_afterQuote.append(after);
        m_afterQuoteTaken = 1;
    }
    m_closingQuoteEndsLine = m_afterQuote.isEmpty() || isLineEnd(m_afterQuote[0]);
    m_state = State::Done;
    m_listSize += length;
    return length;
}

// Loops until it has at least one byte or the field ends, since the caller takes 0 for the end of
// the list. Blanks to replay come first, then blanks still undecided, then ordinary bytes.
qint64 EncryptedFileReader::readUnquoted(char* into, qint64 maxSize) {
    for (;;) {
        if (m_replay > 0)
            return replayBlanks(into, maxSize);
        if (m_at == m_chunk.size()) {
            // Taken before the read: holdBlanks and replayBlanks work out device positions from
            // the chunk's start.
            m_chunkOffset = m_device.pos();
            if (m_chunk.capacity() < ChunkSize)
                m_chunk = Text(ChunkSize, Qt::Uninitialized);
            m_chunk.resize(ChunkSize);
            const qint64 got = m_device.read(m_chunk.data(), ChunkSize);
            if (got < 0)
                failRead();
            m_chunk.truncate(got);
            m_at = 0;
            if (got == 0) {
                m_state = State::Done; // blanks held at the end of the data were trailing ones
                return 0;
            }
        }
        const char* const begin = m_chunk.constData();
        const char* const end = begin + m_chunk.size();
        const char* const from = begin + m_at;

        if (m_blanks > 0) {
            const char* const stop = std::find_if_not(from, end, isBlank);
            holdBlanks(from, stop - from, m_chunkOffset + (from - begin));
            m_at = stop - begin;
            if (stop == end)
                continue;
            if (isDelimiter(*stop)) {
                m_state = State::Done; // they were trailing ones
                return 0;
            }
            m_replay = m_blanks; // inside the field after all
            continue;
        }

        // If a chunk ends in "ab" and two blanks, "ab" is returned and the blanks are held. A "c"
        // at the start of the next chunk brings them back as part of the list; a comma there drops
        // them.
        const char* const stop = std::find_if(from, end, isDelimiter);
        const char* kept = stop;
        while (kept > from && isBlank(kept[-1]))
            --kept;
        const qint64 length = std::min<qint64>(kept - from, maxSize);
        std::memcpy(into, from, size_t(length));
        if (std::memchr(into, '"', size_t(length)))
            m_holdsQuote = true;
        m_at += length;
        m_listSize += length;
        // The caller's buffer filled up first; the next call goes on from m_at in the same chunk.
        if (from + length < kept)
            return length;
        if (stop != end) {
            m_state = State::Done; // blanks before the delimiter are trailing ones
            return length;
        }
        holdBlanks(kept, end - kept, m_chunkOffset + (kept - begin));
        m_at = m_chunk.size();
        if (length > 0)
            return length;
    }
}

// Adds to the current run of blanks, which may span chunks. With 60000 held, 10000 more make
// 70000, above the limit of 65536: the bytes are dropped and only the count and the offset of the
// first blank remain.
void EncryptedFileReader::holdBlanks(const char* from, qint64 count, qint64 offset) {
    if (count == 0)
        return;
    if (m_blanks == 0)
        m_blanksOffset = offset;
    m_blanks += count;
    if (m_blanks <= HeldBlanksLimit) {
        if (m_heldBlanks.capacity() < HeldBlanksLimit)
            m_heldBlanks.reserve(HeldBlanksLimit);
        m_heldBlanks.append(from, count);
        return;
    }
    if (m_device.isSequential())
        throw Failure("the cipher list holds a longer run of blanks than can be held");
    m_heldBlanks = Text(); // read again from the device if they turn out to be inside the field
}

qint64 EncryptedFileReader::replayBlanks(char* into, qint64 maxSize) {
    const qint64 done = m_blanks - m_replay;
    const qint64 length = std::min(m_replay, maxSize);
    // The sizes agree only while the whole run is in memory; otherwise it is read again from the
    // device.
    if (m_heldBlanks.size() == m_blanks) {
        std::memcpy(into, m_heldBlanks.constData() + done, size_t(length));
    } else {
        // Only the first call of a replay seeks. Later ones go on from where the device stands, so
        // nothing else may move it in between.
        if (done == 0 && !m_device.seek(m_blanksOffset))
            failRead();
        for (qint64 got = 0; got < length;) {
            const qint64 more = m_device.read(into + got, length - got);
            // These bytes were read once before, so the end of the data is a failure here as well.
            if (more <= 0)
                failRead();
            got += more;
        }
    }
    m_replay -= length;
    m_listSize += length;
    if (m_replay == 0) {
        // Back to just past the chunk, where the next chunk begins; m_at still points at the byte
        // after the blanks.
        if (m_heldBlanks.size() != m_blanks && !m_device.seek(m_chunkOffset + m_chunk.size()))
            failRead();
        m_blanks = 0;
        m_heldBlanks.clear();
    }
    return length;
}

// For a quoted list that has ended. The result is kept, because the device is at its end
// afterwards and a second count would find nothing.
qint64 EncryptedFileReader::bytesAfterListLine() {
    if (m_afterListLine >= 0)
        return m_afterListLine;
    // A CR may be the first half of a CR LF whose LF has not been taken yet.
    char c;
    if (m_afterQuote == "\r" && m_afterQuoteTaken == 1 && next(c)) {
        m_afterQuote.append(c);
        m_afterQuoteTaken = 2;
    }
    qint64 count = m_afterQuoteTaken;
    if (m_chunk.capacity() < ChunkSize)
        m_chunk = Text(ChunkSize, Qt::Uninitialized);
    m_chunk.resize(ChunkSize);
    for (;;) {
        const qint64 got = m_device.read(m_chunk.data(), m_chunk.size());
        if (got < 0)
            failRead();
        if (got == 0)
            break;
        count += got;
    }
    m_chunk.resize(0);
    m_at = 0;
    qint64 lineEnd = 0;
    if (m_afterQuote.startsWith("\r\n"))
        lineEnd = 2;
    else if (!m_afterQuote.isEmpty() && isLineEnd(m_afterQuote[0]))
        lineEnd = 1;
    // The line end was counted with the rest: CR LF and three more bytes give 5 - 2 = 3.
    m_afterListLine = count - lineEnd;
    return m_afterListLine;
}

// The size and flags are those reached so far, so they are final only once the list has ended.
EncryptedListEnd EncryptedFileReader::listEnd() const {
    return EncryptedListEnd{.listSize = m_listSize,
                            .quoted = m_quoted,
                            .holdsQuote = m_holdsQuote,
                            .closingQuoteEndsLine = m_closingQuoteEndsLine,
                            .byteAfterClosingQuote = byteAfterClosingQuote()};
}
