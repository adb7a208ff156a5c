#include "DelimitedFieldReader.h"

#include "Failure.h"
#include "LargeBuffer.h"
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

[[noreturn]] void failPastEnd() {
    throw PastTheEnd();
}

} // namespace

bool DelimitedFieldReader::next(char& c) {
    return m_device.getChar(&c);
}

void DelimitedFieldReader::skipLineFeedAfterCarriageReturn() {
    char c;
    if (next(c) && c != '\n')
        m_device.ungetChar(c);
}

void DelimitedFieldReader::skipPastDelimiter() {
    char c;
    while (next(c)) {
        if (c == '\r')
            skipLineFeedAfterCarriageReturn();
        if (isDelimiter(c))
            return;
    }
}

std::optional<Text> DelimitedFieldReader::readShortField(qsizetype maxLength) {
    char c;
    do {
        if (!next(c))
            failPastEnd();
    } while (isBlank(c));

    Text value;
    if (c == '"') {
        while (next(c)) {
            if (c == '"') {
                skipPastDelimiter();
                return value;
            }
            if (value.size() == maxLength)
                return std::nullopt;
            value.append(c);
        }
        return value;
    }

    // Blanks are held back until a later byte shows they are not trailing ones, so that `maxLength` is
    // compared with the value as it will be returned. Past maxLength their exact count no longer matters.
    Text blanks;
    do {
        if (isDelimiter(c)) {
            if (c == '\r')
                skipLineFeedAfterCarriageReturn();
            break;
        }
        if (isBlank(c)) {
            if (blanks.size() <= maxLength)
                blanks.append(c);
            continue;
        }
        if (value.size() + blanks.size() + 1 > maxLength)
            return std::nullopt;
        value.append(blanks);
        blanks.clear();
        value.append(c);
    } while (next(c));
    return value;
}

Text DelimitedFieldReader::readLastField() {
    Text data;
    if (m_device.isSequential()) {
        data = m_device.readAll();
    } else {
        const qint64 remaining = std::max<qint64>(0, m_device.size() - m_device.pos());
        data = LargeBuffer::uninitialized(remaining);
        qint64 done = 0;
        while (done < remaining) {
            const qint64 got = m_device.read(data.data() + done, remaining - done);
            if (got < 0)
                throw Failure("cannot read the file: " + m_device.errorString().toStdString());
            if (got == 0)
                break; // the file shrank since its size was taken
            done += got;
        }
        data.truncate(done);
    }

    const char* const begin = data.constData();
    const char* const end = begin + data.size();
    const char* start = std::find_if_not(begin, end, isBlank);
    if (start == end)
        failPastEnd();

    const char* stop;
    if (*start == '"') {
        ++start;
        stop = static_cast<const char*>(std::memchr(start, '"', end - start));
        if (!stop)
            stop = end;
    } else {
        stop = std::find_if(start, end, isDelimiter);
        while (stop > start && isBlank(stop[-1]))
            --stop;
    }

    const qsizetype from = start - begin;
    const qsizetype length = stop - start;
    // Dropping the tail and then the head keeps the bytes where they were read: no second buffer.
    data.truncate(from + length);
    data.remove(0, from);
    // Extra data after the field (a hand-made file) should not stay allocated behind a short value.
    if (data.capacity() - data.size() > qsizetype(1) << 20 && data.capacity() / 2 > data.size())
        data.squeeze();
    return data;
}
