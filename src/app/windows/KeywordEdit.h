#pragma once

#include <QLineEdit>

class QAction;
class QToolButton;

// The keyword box: echoes like a password field, with a toggle inside the box that shows or hides the
// keyword. Being a password field it also refuses to copy or cut its text to the clipboard. The toggle is the
// tab stop right after the box, so the keyboard reaches it too (Space, Return and Enter press it); a click on it
// leaves the focus in the box.
class KeywordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordEdit(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The show/hide button inside the box.
    QToolButton* showButton() const;
    void setShown(bool shown);
    void updateIcon();

    QAction* m_show;
};
