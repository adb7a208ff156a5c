#include "SourcePasses.h"

#include "Failure.h"
#include "NameDisplay.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

[[noreturn]] void changed(const QFile& file) {
    throw Failure(displayName(QFile::encodeName(file.fileName())).toStdString() + ": changed while it was read");
}

bool nameLeadsNowhere(const QFile& file) {
    struct stat status = {};
    return ::stat(QFile::encodeName(file.fileName()).constData(), &status) != 0 && errno == ENOENT;
}

} // namespace

SourcePasses::SourcePasses(const QFile& file) : m_file(file), m_identity(FileIdentity::of(file.handle())) {}

void SourcePasses::checkUnchanged() const {
    const FileIdentity now = FileIdentity::of(m_file.handle());
    if (now == m_identity)
        return;
    // Taking the name away changes the inode time alone; a name that leads nowhere now means that no other file
    // took the place of the one still open.
    const bool onlyNameGone = now.sameFile(m_identity) && now.size == m_identity.size &&
                              now.modifiedNs == m_identity.modifiedNs && nameLeadsNowhere(m_file);
    if (!onlyNameGone)
        changed(m_file);
}

void SourcePasses::failChanged() const {
    changed(m_file);
}

void SourcePasses::startPass() {
    checkUnchanged();
    m_current = ContentChecksum();
}

void SourcePasses::endPass() {
    checkUnchanged();
    if (!m_first) {
        m_first = m_current;
        return;
    }
    if (m_first->size() != m_current.size() || m_first->value() != m_current.value())
        changed(m_file);
}
