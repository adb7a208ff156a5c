#pragma once

#include "Text.h"

#include <QString>

class QPlainTextEdit;

// Moves a Text in and out of a multi-line text box: Windows-1252 codes, CR LF for every line break.
// A Text of printable characters, tabs, no-break spaces and CR LF line ends comes back byte for byte. A lone
// CR or LF shows as a line break and comes back as CR LF; a character outside the code page comes back as "?".
class TextBoxBridge {
public:
    static Text text(const QPlainTextEdit& box);
    static void setText(QPlainTextEdit& box, const Text& text);
    static qint64 unmappable(const QPlainTextEdit& box);

    // The box's raw contents with every line break written as CR LF.
    static QString withCrLf(const QString& raw);
};
