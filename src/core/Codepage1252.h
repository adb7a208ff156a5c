#pragma once

#include "Text.h"

#include <QString>

// The bridge between a Text and Qt's strings: Windows-1252, all 256 codes both ways. The five codes
// Windows-1252 leaves undefined map to U+0081, U+008D, U+008F, U+0090, U+009D and back.
class Codepage1252 {
public:
    static QString toUnicode(const Text& text);
    // A character outside the code page becomes "?" (63); `unmappable`, when given, receives how many did.
    static Text fromUnicode(const QString& string, qint64* unmappable = nullptr);
    static qint64 countUnmappable(const QString& string);
};
