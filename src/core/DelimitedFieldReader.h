#pragma once

#include "Text.h"

#include <QIODevice>
#include <optional>

// Reads comma- or line-delimited fields from a device, the way an encrypted file is read back:
// - spaces and tabs before a field are skipped;
// - a field that starts with a double quote runs to the next double quote (commas, spaces and line ends
//   inside belong to the value; a quote that is never closed runs to the end of the data), and everything
//   after the closing quote up to and including the next comma or line end is skipped;
// - any other field runs to the next comma or line end, which is consumed; spaces and tabs at its end are
//   dropped;
// - a line end is CR LF, a lone CR or a lone LF; every other byte, NUL included, is an ordinary byte;
// - reading a field when nothing but spaces and tabs is left throws Failure.
class DelimitedFieldReader {
public:
    explicit DelimitedFieldReader(QIODevice& device) : m_device(device) {}

    // Reads the next field, or returns std::nullopt, leaving the position inside the field, as soon as the
    // value turns out to be longer than `maxLength`: a long field costs no more than maxLength bytes.
    std::optional<Text> readShortField(qsizetype maxLength);

    // Reads the next field to the end of the device. All remaining data is read at once into the buffer
    // that becomes the value, so a value of N bytes costs the size of the remaining data, with no copy.
    Text readLastField();

private:
    bool next(char& c);
    void skipPastDelimiter();
    void skipLineFeedAfterCarriageReturn();

    QIODevice& m_device;
};
