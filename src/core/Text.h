#pragma once

#include <QByteArray>

// A Text is a string of 8-bit character codes (0 to 255) in Windows-1252, not a Unicode string.
// Line breaks inside a Text are CR LF. QByteArray sizes are 64-bit, so gigabyte texts are fine.
using Text = QByteArray;
