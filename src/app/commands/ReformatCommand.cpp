#include "ReformatCommand.h"

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "CommandContext.h"
#include "Reformatter.h"

#include <QList>

namespace {

// The re-wrapper works on bytes, where only CR and the space mean anything. Running it on a stand-in with
// one byte per character and then merging the breaks back keeps every character of the box, including
// those Windows-1252 cannot hold, which a round trip through a Text would turn into "?".
QString reformatKeepingCharacters(const QString& text, const TickOperation& tick) {
    Text standIn;
    standIn.reserve(text.size());
    QList<qsizetype> starts; // index in `text` where each stand-in character begins
    starts.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.append(i);
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        standIn.append(c == u'\r' || c == u'\n' || c == u' ' ? char(c.unicode()) : 'x');
    }
    starts.append(text.size());

    const Text wrapped = Reformatter::reformat(standIn, tick);

    // Inserted breaks are CR LF; where the text holds CR or LF itself the characters are the same, so matching
    // greedily gives the right result either way.
    QString result;
    result.reserve(text.size() + (wrapped.size() - standIn.size()));
    qsizetype next = 0;
    for (const char c : wrapped) {
        if (next < standIn.size() && standIn.at(next) == c) {
            result.append(QStringView(text).mid(starts[next], starts[next + 1] - starts[next]));
            ++next;
        } else {
            result.append(QChar(uchar(c)));
        }
    }
    return result;
}

} // namespace

void ReformatCommand::run() {
    m_context.setMousePointer(BusyPointer::Hourglass);
    const QString text = m_context.textString();
    ActivityCounter& activity = m_context.activity();
    activity.reset();
    // Deliberate: the box is emptied before the loop, as this command always has, so that while the re-wrap runs
    // (the window repaints meanwhile) it shows no text that is about to be replaced; the result then fills it.
    m_context.setTextString(QString());
    m_context.setTextString(reformatKeepingCharacters(text, activity.tenthTicks()));
    m_context.setMousePointer(BusyPointer::Default);
    activity.clear();
}
