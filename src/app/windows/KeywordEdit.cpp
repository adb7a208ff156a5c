#include "KeywordEdit.h"

#include "ReturnPressesButton.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <limits>

namespace {

// An eye, open or struck through, drawn here so that no icon theme is needed. The button QLineEdit makes for
// an action draws nothing but the icon, so a ring in the icon shows that the button has the focus.
QIcon eyeIcon(bool struck, const QColor& focusRing) {
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x30, 0x30, 0x30), 2.5);
    painter.setPen(pen);
    QPainterPath outline;
    outline.moveTo(3, 16);
    outline.quadTo(16, 2, 29, 16);
    outline.quadTo(16, 30, 3, 16);
    painter.drawPath(outline);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (struck) {
        pen.setWidthF(3.0);
        painter.setPen(pen);
        painter.drawLine(QPointF(5, 27), QPointF(27, 5));
    }
    if (focusRing.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(focusRing, 2.5));
        painter.drawRoundedRect(QRectF(1.25, 1.25, size - 2.5, size - 2.5), 5, 5);
    }
    return QIcon(pixmap);
}

} // namespace

KeywordEdit::KeywordEdit(QWidget* parent) : QLineEdit(parent), m_show(new QAction(this)) {
    // A keyword box sets no length limit of its own; QLineEdit would otherwise cut at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    m_show->setObjectName(QStringLiteral("showKeyword"));
    m_show->setCheckable(true);
    addAction(m_show, QLineEdit::TrailingPosition);
    if (QToolButton* button = showButton()) {
        button->setObjectName(QStringLiteral("showKeywordButton"));
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        ReturnPressesButton::attach(*button);
    }
    connect(m_show, &QAction::toggled, this, &KeywordEdit::setShown);
    setShown(false);
}

bool KeywordEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == showButton())
            updateIcon();
    }
    return QLineEdit::eventFilter(watched, event);
}

QToolButton* KeywordEdit::showButton() const {
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->defaultAction() == m_show)
            return button;
    }
    return nullptr;
}

void KeywordEdit::setShown(bool shown) {
    setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // Shown or not, the keyword stays out of input-method history and prediction.
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    updateIcon();
    m_show->setText(shown ? tr("Hide keyword") : tr("Show keyword"));
    m_show->setToolTip(m_show->text());
    // The button QLineEdit made for the action reads its name from the action's text.
    if (QToolButton* button = showButton()) {
        button->setAccessibleName(m_show->text());
        button->setAccessibleDescription(shown ? tr("The keyword is shown as typed; press to hide it again.")
                                               : tr("The keyword is hidden; press to show it as typed."));
    }
}

void KeywordEdit::updateIcon() {
    const QToolButton* button = showButton();
    const bool focused = button && button->hasFocus();
    m_show->setIcon(eyeIcon(m_show->isChecked(), focused ? palette().color(QPalette::Highlight) : QColor()));
}
