/*
 * Turns a name into the number of a descriptor the caller opened; -1 marks any other name, since 0
 * is a descriptor too.
 */
#include "NamedDescriptor.h"

#include "CliContext.h"
#include "CliError.h"
#include "DescriptorName.h"
#include "NameDisplay.h"

int NamedDescriptor::callersOf(const QByteArray& name, const CliContext& context) {
    const std::optional<int> fd = processDescriptorOf(name);
    if (!fd)
        return -1;
    if (!context.callerOpened(*fd))
        throw CliError(
            ExitUsage,
            QStringLiteral("%1: names file descriptor %2, which is not open").arg(displayName(name)).arg(*fd));
    return *fd;
}
