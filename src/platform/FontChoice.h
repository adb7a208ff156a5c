#pragma once

#include <QColor>
#include <QString>

// The font dialog's flag that offers the effects (underline, strikethrough, colour) beside the font.
inline constexpr int FontEffectsFlag = 256;

// What the font dialog returns, and what it starts from.
struct FontChoice {
    QString name;
    double size = 0.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    QColor color = Qt::black;
};
