#pragma once

#include <QObject>

class QAbstractButton;

// Return and Enter press the focused button, as Space does. Qt's way to get that, auto-default buttons, would
// also make the focused button the window's default button and draw it so; this filter leaves every button
// looking as it does and none of them the default.
class ReturnPressesButton : public QObject {
public:
    // The filter lives as long as the button.
    static void attach(QAbstractButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReturnPressesButton(QObject* parent) : QObject(parent) {}
};
