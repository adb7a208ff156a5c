#pragma once

#include <QFile>
#include <QString>
#include <memory>

struct CliContext;

// The input of a command: the named file, or standard input for "-".
class InputSource {
public:
    // Bytes read from the input per step. Big enough that the per-step costs (a read and a write call, the
    // progress check) vanish next to the work; small enough that the step's input, its converted text and its
    // list (4 bytes per character) stay inside the processor's caches on their way to the output.
    static constexpr qint64 StepSize = 256 * 1024;

    // Throws CliError: status 1 when the file cannot be opened, 2 for an empty name.
    InputSource(const QString& path, CliContext& context);

    QIODevice& device() { return *m_device; }
    // How messages name it.
    const QString& name() const { return m_name; }
    // Its size in bytes, or -1 when it is not known in advance (a pipe, a terminal).
    qint64 size() const;

private:
    std::unique_ptr<QFile> m_file;
    QIODevice* m_device = nullptr;
    QString m_name;
};
