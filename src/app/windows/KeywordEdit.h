#pragma once

#include <QLineEdit>

class QAction;
class QToolButton;

// The keyword box: echoes like a password field, with a toggle inside the box that shows or hides the
// keyword. Being a password field it also refuses to copy or cut its text to the clipboard.
class KeywordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordEdit(QWidget* parent = nullptr);

private:
    // The show/hide button inside the box.
    QToolButton* showButton() const;
    void setShown(bool shown);

    QAction* m_show;
};
