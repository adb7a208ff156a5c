#include "TextFileEncryption.h"

#include "CommandContext.h"

#include <algorithm>

void TextFileEncryption::load(const TickOperation& lineTick) {
    m_shown.clear();
    m_reader.load(
        [&](QByteArrayView piece) {
            if (m_shown.size() < DisplayLimit)
                m_shown.append(piece.first(std::min(piece.size(), DisplayLimit - m_shown.size())));
        },
        lineTick);
    m_shown.squeeze();
}

TextPasses TextFileEncryption::passes() {
    return {m_reader.length(), [this](const ByteSink& take) { m_reader.readAgain(take); }};
}
