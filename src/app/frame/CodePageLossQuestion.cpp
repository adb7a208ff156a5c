/*
 * Guards against text being lost in the conversion to Windows-1252. For the text box the user may
 * accept the loss, while a keyword that would lose characters is refused outright. Both checks
 * rest on the counts the context supplies and pass without a message when the count is zero.
 */
#include "CodePageLossQuestion.h"

#include "CommandContext.h"
#include "MessagePrompt.h"

bool CodePageLossQuestion::allows(CommandContext& context, const QString& action) {
    const qint64 unmappable = context.textUnmappable();
    if (unmappable == 0)
        return true;
    return MessagePrompt::confirm(context.messageBox(), prompt(unmappable, action), MessagePrompt::AttentionMark);
}

QString CodePageLossQuestion::prompt(qint64 unmappable, const QString& action) {
    // For 3 and "save" the prompt begins "3 characters of your text cannot be stored" and offers
    // "Click OK to save anyway".
    const QString what = unmappable == 1 ? QStringLiteral("1 character of your text cannot")
                                         : QStringLiteral("%1 characters of your text cannot").arg(unmappable);
    return what +
           QStringLiteral(" be stored and would become \"?\".  Click OK to %1 anyway or click Cancel").arg(action);
}

bool CodePageLossQuestion::refusesKeyword(CommandContext& context) {
    if (context.keywordUnmappable() == 0)
        return false;
    MessagePrompt::tell(context.messageBox(), keywordPrompt(), MessagePrompt::Attention);
    return true;
}

QString CodePageLossQuestion::keywordPrompt() {
    return QStringLiteral("You must remove any characters other than Western European letters, digits and signs from "
                          "your keyword string!");
}
