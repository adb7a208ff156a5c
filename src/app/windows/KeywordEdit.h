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
    // Watches the toggle's focus, which its icon shows as a ring.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The show/hide button inside the box: the one QLineEdit made for m_show.
    QToolButton* showButton() const;
    // Echoes the keyword as typed or as a password field, and names the toggle for what a press would do.
    void setShown(bool shown);
    // The eye, struck through while the keyword is shown (a press hides it), ringed while the toggle has the focus.
    void updateIcon();

    QAction* m_show; // checked while the keyword is shown
};
