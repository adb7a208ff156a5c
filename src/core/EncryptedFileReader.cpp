#include "EncryptedFileReader.h"

#include "DelimitedFieldReader.h"
#include "EncryptedFile.h"
#include "Failure.h"
#include "PastTheEnd.h"

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDelimiter(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

} // namespace

bool EncryptedFileReader::readSignature() {
    const qsizetype signatureLength = qsizetype(std::strlen(SignatureLine));
    const std::optional<Text> first = DelimitedFieldReader(m_device).readShortField(signatureLength);
    return first && *first == QByteArrayView(SignatureLine, signatureLength);
}

void EncryptedFileReader::failRead() {
    throw Failure("cannot read: " + m_device.errorString().toStdString());
}

void EncryptedFileReader::startList() {
    char c;
    do {
        if (!m_device.getChar(&c))
            throw PastTheEnd();
    } while (isBlank(c));
    if (c == '"') {
        m_state = State::Quoted;
        m_quoted = true;
    } else {
        m_device.ungetChar(c);
        m_state = State::Unquoted;
    }
}

Text EncryptedFileReader::readList(qint64 maxSize) {
    if (m_state == State::BeforeList)
        startList();
    while (m_state != State::Done) {
        m_buffer.resize(maxSize);
        qint64 got = m_device.read(m_buffer.data(), maxSize);
        if (got < 0)
            failRead();
        if (got == 0) {
            m_state = State::Done; // an unclosed quote runs to the end of the data; trailing blanks go
            break;
        }
        const char* const begin = m_buffer.constData();
        if (m_state == State::Quoted) {
            if (const void* quote = std::memchr(begin, '"', size_t(got))) {
                got = static_cast<const char*>(quote) - begin;
                m_state = State::Done;
            }
            m_buffer.truncate(got);
            if (got > 0)
                return m_buffer;
            continue;
        }
        const char* const stop = std::find_if(begin, begin + got, isDelimiter);
        if (stop != begin + got)
            m_state = State::Done;
        const char* kept = stop;
        while (kept > begin && isBlank(kept[-1]))
            --kept;
        if (kept == begin) {
            if (m_state != State::Done)
                m_heldBlanks.append(begin, stop - begin);
            continue;
        }
        Text piece = m_heldBlanks;
        piece.append(begin, kept - begin);
        m_heldBlanks = m_state == State::Done ? Text() : Text(kept, stop - kept);
        return piece;
    }
    return Text();
}
