/*
 * Converts between a text box's Unicode contents and Windows-1252 bytes. Reading and counting
 * share the same line-break conversion, so unmappable() judges exactly the characters that text()
 * encodes.
 */
#include "TextBoxBridge.h"

#include "Codepage1252.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

bool isLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

// toPlainText() would turn no-break spaces into spaces; the raw text keeps them and marks every paragraph
// break with U+2029.
QString rawText(const QPlainTextEdit& box) {
    return box.document()->toRawText();
}

} // namespace

QString TextBoxBridge::withCrLf(const QString& raw) {
    QString out;
    // Each paragraph separator grows from one character to two, hence one extra place for each.
    out.reserve(raw.size() + raw.count(QChar::ParagraphSeparator));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (!isLineBreak(c)) {
            out.append(c);
            continue;
        }
        // CR LF is one break: "a\r\nb" keeps a single CR LF, while "a\n\rb" gets two.
        if (c == u'\r' && i + 1 < raw.size() && raw.at(i + 1) == u'\n') {
            ++i;
        }
        out.append(u"\r\n");
    }
    return out;
}

Text TextBoxBridge::text(const QPlainTextEdit& box) {
    return Codepage1252::fromUnicode(withCrLf(rawText(box)));
}

void TextBoxBridge::setText(QPlainTextEdit& box, const Text& text) {
    box.setPlainText(Codepage1252::toUnicode(text));
}

qint64 TextBoxBridge::unmappable(const QPlainTextEdit& box) {
    return Codepage1252::countUnmappable(withCrLf(rawText(box)));
}
