#include "Cipher.h"

#include "Failure.h"

#include <algorithm>

StretchedKeyword StretchKeyword(const Text& keyword, qint64 coveredLength, const TickOperation& tick) {
    if (keyword.isEmpty())
        throw Failure("empty keyword"); // stretching an empty keyword would never end
    const qint64 k = keyword.size();
    const qint64 needed = coveredLength + 5;
    const qint64 copies = std::max<qint64>(1, (needed + k - 1) / k);
    // One pass when the keyword alone is long enough, else one pass per appended copy.
    const qint64 passes = copies == 1 ? 1 : copies - 1;
    if (tick)
        tick(passes);
    return StretchedKeyword(keyword, copies);
}
