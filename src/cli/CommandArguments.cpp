/*
 * Stores an option's value under each of its names, so a lookup by any of them finds it.
 */
#include "CommandArguments.h"

#include <QStringList>

std::optional<QByteArray> CommandArguments::value(const QString& option) const {
    const auto found = m_values.constFind(option);
    // Keeps an option not given apart from one given with an empty value.
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void CommandArguments::set(const QStringList& names, const QByteArray& value) {
    for (const QString& name : names)
        m_values.insert(name, value);
}
