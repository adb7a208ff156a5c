#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Asks for a line on the terminal without showing what is typed.
class KeywordTerminal {
public:
    // The longest line a terminal in its usual line-by-line mode hands over; it drops what is typed beyond it.
    static constexpr qsizetype LineLimit = 4095;

    virtual ~KeywordTerminal() = default;
    // The line typed after `prompt`, without its line end; std::nullopt when the terminal is gone or the input
    // ended first.
    virtual std::optional<QByteArray> askHidden(const QString& prompt) = 0;
};
