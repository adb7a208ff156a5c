#include "TextFileEncryption.h"

#include "CommandContext.h"
#include "CommandStop.h"

#include <algorithm>

TextFileEncryption::TextFileEncryption(const QString& path)
    : m_reader(path, TextFileReader::HoldWhatCannotBeReadAgain, &CommandStop::flag()) {}

void TextFileEncryption::load(const TickOperation& lineTick) {
    m_shown.clear();
    m_reader.load(
        [&](QByteArrayView piece) {
            // A file of few line ends ticks rarely: the stop is looked at for every piece all the same.
            CommandStop::poll();
            if (m_shown.size() < DisplayLimit)
                m_shown.append(piece.first(std::min(piece.size(), DisplayLimit - m_shown.size())));
        },
        lineTick);
    m_shown.squeeze();
}

TextPasses TextFileEncryption::passes() {
    return {m_reader.length(), [this](const ByteSink& take) { m_reader.readAgain(take); }};
}
