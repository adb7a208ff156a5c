#include "LargeBuffer.h"

#include <cstdint>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

constexpr qsizetype HugePage = qsizetype(2) << 20;
// Below this the advice is not worth a system call.
constexpr qsizetype Threshold = qsizetype(16) << 20;

} // namespace

Text LargeBuffer::uninitialized(qsizetype size) {
    Text text(size, Qt::Uninitialized);
    advise(text.data(), size);
    return text;
}

void LargeBuffer::reserve(Text& text, qsizetype capacity) {
    text.reserve(capacity);
    advise(text.data(), text.capacity());
}

void LargeBuffer::advise(char* data, qsizetype size) {
#ifdef MADV_HUGEPAGE
    if (size < Threshold)
        return;
    // Only whole huge pages inside the buffer can be advised; the ragged ends keep ordinary pages.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~std::uintptr_t(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only: failure is harmless
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
