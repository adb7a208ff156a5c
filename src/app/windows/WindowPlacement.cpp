#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect WindowPlacement::fromTwips(const QRect& twips) {
    return {fromTwips(twips.x()), fromTwips(twips.y()), fromTwips(twips.width()), fromTwips(twips.height())};
}

void WindowPlacement::centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    window.move(area.center() - QRect(QPoint(0, 0), window.size()).center());
}

QFont WindowPlacement::defaultFont() {
    // Given in pixels: the controls are laid out in pixels, so the captions must not grow with the font DPI.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(12);
    return font;
}

QFont WindowPlacement::textBoxFont() {
    return QFont(QStringLiteral("Courier New"), 9);
}
