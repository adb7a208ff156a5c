#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <functional>

class CommandArguments;
class ProgressMeter;
struct CliContext;

// A command run over several input files, each on its own: its output is written beside it, a file that fails is
// reported on its own line and the others go on, and the run ends with the highest of the files' statuses. A run
// over one input (or standard input) is not a batch: it keeps the command's single-file behaviour.
class FileBatch {
public:
    // How a command names the output of an input: `from` replaced by `to` at the end of the name, `to` added to
    // any other name ("a.txt" to "a.kr5", "a" to "a.kr5"). An empty `to` for a command without output files.
    struct Naming {
        QByteArrayView from;
        QByteArrayView to;
    };

    // Whether `arguments` name more than one input.
    static bool isBatch(const CommandArguments& arguments);
    static QByteArray outputName(const QByteArray& input, const Naming& naming);

    // Refuses, before anything is read or opened, -o with several inputs and standard input or an empty name among
    // them. Throws CliError (status 2).
    FileBatch(const CommandArguments& arguments, CliContext& context, Naming naming);

    // The sum of the inputs' sizes, or -1 when one is not known in advance: for the progress bar.
    qint64 totalSize() const;

    // What a command does with one input: `input` and `output` are names as given and made; `before` is how much
    // of the run's inputs came before this one, for the progress bar. Throws CliError.
    using Step = std::function<void(const QByteArray& input, const QByteArray& output, qint64 before)>;
    // Runs `step` on every input in turn. An output that exists is reported and skipped unless --force was given.
    // `progress`, when given, has its bar cleared before a failure's line. Returns the highest status.
    int run(const Step& step, ProgressMeter* progress = nullptr);

private:
    void claimOutput(const QByteArray& output, const QByteArray& input);
    void report(const QString& message, ProgressMeter* progress);

    CliContext& m_context;
    QList<QByteArray> m_inputs;
    QList<qint64> m_sizes; // as the run began; -1 for an input that is no regular file
    Naming m_naming;
    bool m_force = false;
    QSet<QByteArray> m_written; // outputs of this run: another input may not replace one
};
