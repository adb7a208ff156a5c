/*
 * Feeds a text file to encryption piece by piece. load() makes the first reading and keeps only
 * the start for display; passes() then hands out the length with a closure that reads the file
 * again, so load() has to come first.
 */
#include "TextFileEncryption.h"

#include "CommandContext.h"
#include "CommandStop.h"
#include "PassAhead.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

TextFileEncryption::TextFileEncryption(const QString& path) : m_reader(path, &CommandStop::flag()) {}

void TextFileEncryption::load(const TickOperation& lineTick) {
    m_shown.clear();
    PassAhead::run([this](const ByteSink& take, const TickOperation& tick) { m_reader.load(take, tick); },
                   [&](QByteArrayView piece) {
                       // With 29000 bytes held, a piece of 4096 adds only its first 1000; later
                       // pieces add nothing but are still read.
                       if (m_shown.size() < DisplayLimit)
                           m_shown.append(piece.first(std::min(piece.size(), DisplayLimit - m_shown.size())));
                   },
                   lineTick);
    // Gives back spare capacity, which heldBytes() would otherwise count.
    m_shown.squeeze();
}

TextPasses TextFileEncryption::passes() {
    return {m_reader.length(), [this](const ByteSink& take) {
                // On the window's thread the file is read on a worker; a worker (the save) reads it itself.
                const QCoreApplication* application = QCoreApplication::instance();
                if (application && QThread::currentThread() == application->thread())
                    PassAhead::run([this](const ByteSink& pieces, const TickOperation&) { m_reader.readAgain(pieces); },
                                   take, {});
                else
                    m_reader.readAgain(take);
            }};
}
