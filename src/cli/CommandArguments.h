#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A command's arguments once parsed: its options by name and its positional arguments, each value the exact
// bytes the program was given, however they decode. Plain data, made by CommandLine::parse.
class CommandArguments {
public:
    // By any of the option's names.
    bool isSet(const QString& option) const { return m_values.contains(option); }
    // The value of an option with a value; std::nullopt when it was not given.
    std::optional<QByteArray> value(const QString& option) const;
    const QList<QByteArray>& positional() const { return m_positional; }

    void set(const QStringList& names, const QByteArray& value);
    void addPositional(const QByteArray& argument) { m_positional.append(argument); }

private:
    QHash<QString, QByteArray> m_values; // every name of every option given; an empty value for one without
    QList<QByteArray> m_positional;
};
