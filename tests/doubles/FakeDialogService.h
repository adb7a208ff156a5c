#pragma once

#include "DialogService.h"

#include <QList>
#include <functional>
#include <optional>
#include <variant>

// Records every dialog it is asked to show and answers from a queue: a path, a font, or Cancel.
// An empty queue answers Cancel.
class FakeDialogService : public DialogService {
public:
    std::optional<QString> openFile(const DialogRequest& request) override;
    std::optional<QString> saveFile(const DialogRequest& request) override;
    std::optional<FontChoice> chooseFont(const DialogRequest& request) override;

    void queuePath(const QString& path) { m_answers.append(path); }
    void queueFont(const FontChoice& font) { m_answers.append(font); }
    void queueCancel() { m_answers.append(std::monostate{}); }
    // Called during a dialog, before it answers.
    void onShow(std::function<void(const DialogRequest&)> hook) { m_hook = std::move(hook); }

    const QList<DialogRequest>& requests() const { return m_requests; }
    void clear();

private:
    using Answer = std::variant<std::monostate, QString, FontChoice>;
    Answer next(const DialogRequest& request);

    QList<Answer> m_answers;
    QList<DialogRequest> m_requests;
    std::function<void(const DialogRequest&)> m_hook;
};
