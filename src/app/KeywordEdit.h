#pragma once

#include <QLineEdit>

class QAction;

// The keyword box: echoes like a password field, with a toggle inside the box that shows or hides the
// keyword. Being a password field it also refuses to copy or cut its text to the clipboard.
class KeywordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordEdit(QWidget* parent = nullptr);

    QAction* showAction() const { return m_show; }
    bool isShown() const;

private:
    void setShown(bool shown);

    QAction* m_show;
};
