#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMimeData;

// Takes a single local file dropped onto the widgets it watches (the main window and its text boxes); any other
// drop, text among them, goes on to the widget as before. While `accepting` says no, a file is refused.
class FileDropFilter : public QObject {
public:
    FileDropFilter(std::function<bool()> accepting, std::function<void(const QString& path)> dropped,
                   QObject* parent = nullptr);

    // The one local file the data names, or an empty string.
    static QString droppedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_accepting;
    std::function<void(const QString&)> m_dropped;
};
