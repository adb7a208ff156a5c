#pragma once

#include "CommandLine.h"
#include "InputSource.h"
#include "KeywordSource.h"
#include "OutputSink.h"

#include <QString>
#include <optional>

struct CliContext;

// What encrypt and decrypt share: their options and argument, and the set-up before their loops, made in one
// order: the output looked at (nothing created), the keyword read when a file or descriptor gives it, the input
// opened, then the three checked against each other. What is left to a command: reading its input's first
// bytes, asking the keyword on the terminal, and only then creating the output.
struct StreamSetup {
    // The options' names, so that a misspelt one does not compile.
    static inline const QString BinaryOption = QStringLiteral("binary");
    static inline const QString OutputOption = QStringLiteral("output");
    static inline const QString ForceOption = QStringLiteral("force");
    static inline const QString QuietOption = QStringLiteral("quiet");

    // Every option of encrypt and decrypt, in the order --help shows them; `binary` is what --binary does.
    static QList<OptionDefinition> options(const QString& binary);
    // INPUT; `help` is its line in --help, `ending` that of the files it is mostly given (for completion).
    static ArgumentDefinition inputArgument(const QString& help, const QString& ending = {});

    // `what` names the output in the refusal of a terminal. Throws CliError.
    StreamSetup(const CommandArguments& arguments, CliContext& context, const QString& what);
    // One file of a run over several: `input` written to the file `output`, the keyword taken from `keywordSource`,
    // which the run read before opening anything. Throws CliError.
    StreamSetup(const CommandArguments& arguments, CliContext& context, KeywordSource& keywordSource,
                const QByteArray& input, const QByteArray& output);
    StreamSetup(const StreamSetup&) = delete;
    StreamSetup& operator=(const StreamSetup&) = delete;

    // Whether the progress bar may be drawn: on a terminal, and not over the output itself.
    bool showsProgress() const;
    // The same rule before an output is set up: unless --quiet, on a terminal that is not the output.
    static bool showsProgress(const CommandArguments& arguments, const CliContext& context, bool outputIsTerminal);

    CliContext& context;
    bool binary = false;
    bool quiet = false;
    OutputSink output;
    std::optional<KeywordSource> ownKeywordSource; // a single file's; a run over several files shares its own
    KeywordSource& keywordSource;
    InputSource input;
};
