#pragma once

#include <QByteArray>

struct CliContext;

// Names of this process's descriptors on kr5's command line (/dev/stdin, /dev/stdout, /dev/fd/N,
// /proc/self/fd/N, or a link to one: the core's processDescriptorOf). Opened again by name such a file would be a
// new open file description (for a regular file one at offset 0, without the O_APPEND of a `>>`), so kr5 reads
// and writes these through the descriptor itself, as the caller set it up.
namespace NamedDescriptor {

// The descriptor `name` names, or -1 when it names none. One the caller did not hand kr5 open is refused with
// CliError (status 2), whatever kr5 may have opened there itself.
int callersOf(const QByteArray& name, const CliContext& context);

} // namespace NamedDescriptor
