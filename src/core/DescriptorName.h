#pragma once

#include <QByteArray>
#include <optional>

// The descriptor of this process that `name` stands for, or nothing: /dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N and /proc/PID/task/TID/fd/N with this
// process's PID, and any name that leads to one of these through symbolic links or `..` (the folders are
// resolved as the system resolves them, never by cleaning the text). /proc stands for any procfs: one mounted or
// bound elsewhere (`mount -t proc proc DIR`, DIR/self/fd/N) reaches the same descriptors, and is known by what it
// is (its file system and its root), not by its name. The number is given whether or not that
// descriptor is open: a caller that takes only the descriptors it was handed checks the number against them.
// Another process's descriptor, a number with leading zeros or too large for an int (names the system does not
// have) and every other name give nothing.
//
// Opening such a name again would give a new open file description, for a regular file one at offset 0 without
// the O_APPEND of a `>>` redirection; a writer uses the descriptor instead.
std::optional<int> processDescriptorOf(const QByteArray& name);
