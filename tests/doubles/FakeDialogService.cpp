/*
 * Feeds scripted answers to code that opens dialogs. The choosers all go through next(), which
 * uses up one queued answer per dialog, so an answer of the wrong kind is spent and reads as
 * Cancel.
 */
#include "FakeDialogService.h"

FakeDialogService::Answer FakeDialogService::next(const DialogRequest& request) {
    m_requests.append(request);
    if (m_hook)
        m_hook(request);
    // Taken after the hook has run, so an answer queued by the hook can serve this dialog.
    return m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();
}

std::optional<QString> FakeDialogService::openFile(const DialogRequest& request) {
    const Answer answer = next(request);
    if (const auto* path = std::get_if<QString>(&answer))
        return *path;
    return std::nullopt;
}

std::optional<QString> FakeDialogService::saveFile(const DialogRequest& request) {
    return openFile(request);
}

std::optional<FontChoice> FakeDialogService::chooseFont(const DialogRequest& request) {
    const Answer answer = next(request);
    if (const auto* font = std::get_if<FontChoice>(&answer))
        return *font;
    return std::nullopt;
}

void FakeDialogService::clear() {
    m_answers.clear();
    m_requests.clear();
}
