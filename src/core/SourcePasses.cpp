#include "SourcePasses.h"

#include "Failure.h"
#include "NameDisplay.h"

namespace {

[[noreturn]] void changed(const QFile& file) {
    throw Failure(displayName(QFile::encodeName(file.fileName())).toStdString() + ": changed while it was read");
}

} // namespace

SourcePasses::SourcePasses(const QFile& file) : m_file(file), m_identity(FileIdentity::of(file.handle())) {}

void SourcePasses::checkUnchanged() const {
    if (!(FileIdentity::of(m_file.handle()) == m_identity))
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
