/*
 * Runs one step over the inputs of a batch, with a single keyword and a single progress meter
 * shared by the whole run. The keyword is settled before batch.run begins, so a refused one throws
 * before a file is set up.
 */
#include "KeywordBatch.h"

#include "CliContext.h"
#include "KeywordSource.h"
#include "ProgressMeter.h"
#include "StreamSetup.h"

int KeywordBatch::run(const CommandArguments& arguments, CliContext& context, FileBatch::Naming naming,
                      bool confirmKeyword, const Step& step) {
    FileBatch batch(arguments, context, naming);
    KeywordSource keywordSource(arguments, context);
    const Text keyword = keywordSource.keyword(confirmKeyword);
    // Every output is a file, never the terminal: the bar only needs a terminal to be drawn on.
    ProgressMeter progress(context.err, StreamSetup::showsProgress(arguments, context, false), batch.totalSize());
    const int status = batch.run(
        [&](const QByteArray& input, const QByteArray& output, qint64 before) {
            StreamSetup setup(arguments, context, keywordSource, input, output);
            // The offset makes the count run-wide: 50 bytes read with `before` at 300 report 350.
            step(setup, keyword, [&](qint64 read) { progress.update(before + read); });
        },
        &progress);
    progress.finish();
    return status;
}
