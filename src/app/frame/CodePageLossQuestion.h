#pragma once

#include <QString>

class CommandContext;

// Text1 holds Unicode, files hold Windows-1252: before a command writes characters the code page lacks as
// "?", it asks. Writing them silently would lose text while reporting success.
class CodePageLossQuestion {
public:
    // True when Text1 holds nothing the code page lacks, or the user chose OK; `action` completes "Click OK
    // to ... anyway" ("encrypt", "save").
    static bool allows(CommandContext& context, const QString& action);
    static QString prompt(qint64 unmappable, const QString& action);

    // Encryption refuses a keyword with characters the code page lacks: each would become "?", so any keyword
    // of as many such characters would open the file. Tells the user and returns true when it refuses.
    static bool refusesKeyword(CommandContext& context);

private:
    static QString keywordPrompt();
};
