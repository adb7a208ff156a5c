#pragma once

#include "FileBatch.h"
#include "Text.h"

#include <functional>

class CommandArguments;
struct CliContext;
struct StreamSetup;

// The run of encrypt or decrypt over several inputs: the keyword read (or asked) once before the first file, each
// file set up on its own (StreamSetup) with its output named beside it, one progress bar over the whole run.
class KeywordBatch {
public:
    // What a command does with one file once it is set up: `progress` is told how much of it has been read.
    using Step =
        std::function<void(StreamSetup& setup, const Text& keyword, const std::function<void(qint64)>& progress)>;

    // `confirmKeyword` as KeywordSource::keyword has it. Returns the highest of the files' statuses; throws CliError
    // for what ends the run before its first file.
    static int run(const CommandArguments& arguments, CliContext& context, FileBatch::Naming naming,
                   bool confirmKeyword, const Step& step);
};
