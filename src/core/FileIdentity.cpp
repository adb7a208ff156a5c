/*
 * Takes an open descriptor's identity with one fstat(), leaving known false when that fails.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

FileIdentity FileIdentity::of(int fd) {
    FileIdentity identity;
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    identity.regular = S_ISREG(status.st_mode);
    identity.known = true;
    return identity;
}
