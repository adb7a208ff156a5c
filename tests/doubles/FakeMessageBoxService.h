#pragma once

#include "MessageBoxService.h"

#include <QList>
#include <QString>
#include <functional>

// Records every message box and answers from a queue (OK once the queue is empty).
class FakeMessageBoxService : public MessageBoxService {
public:
    struct Call {
        QString prompt;
        Buttons buttons;
        QString title;
    };

    Answer show(const QString& prompt, Buttons buttons, const QString& title) override;

    void queueAnswer(Answer answer) { m_answers.append(answer); }
    // Called during show(), before it answers: lets a test look at the window while the box is "open".
    void onShow(std::function<void(const Call&)> hook) { m_hook = std::move(hook); }
    const QList<Call>& calls() const { return m_calls; }
    QStringList prompts() const;
    void clear();

private:
    QList<Answer> m_answers;
    QList<Call> m_calls;
    std::function<void(const Call&)> m_hook;
};
