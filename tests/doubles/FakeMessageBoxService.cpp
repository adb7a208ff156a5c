/*
 * Replaces real message boxes with a scripted exchange: show() logs the call, runs the hook, then
 * uses up one queued answer.
 */
#include "FakeMessageBoxService.h"

MessageBoxService::Answer FakeMessageBoxService::show(const QString& prompt, Buttons buttons, const QString& title) {
    const Call call{prompt, buttons, title};
    m_calls.append(call);
    if (m_hook)
        m_hook(call);
    return m_answers.isEmpty() ? Ok : m_answers.takeFirst();
}

QStringList FakeMessageBoxService::prompts() const {
    QStringList result;
    for (const Call& call : m_calls)
        result.append(call.prompt);
    return result;
}

// The hook stays set.
void FakeMessageBoxService::clear() {
    m_answers.clear();
    m_calls.clear();
}
