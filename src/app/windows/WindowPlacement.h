#pragma once

#include <QFont>
#include <QRect>

class QWidget;

// Window layout helpers: form designs are given in twips, 15 to a logical pixel.
class WindowPlacement {
public:
    static constexpr int TwipsPerPixel = 15;

    static int fromTwips(int twips) { return twips / TwipsPerPixel; }
    static QRect fromTwips(const QRect& twips);
    // Puts the window's frame in the middle of the screen the window is on.
    static void centreOnScreen(QWidget& window);
    // The font of labels and buttons: small enough that every caption fits its control.
    static QFont defaultFont();
    // The font of the main text box.
    static QFont textBoxFont();
};
