/*
 * Asks before going on with text that the code page cannot hold in full; text without such
 * characters passes with no question.
 */
#include "CodePageLossQuestion.h"

#include "Form1.h"

bool CodePageLossQuestion::allows(Form1& form, const QString& action) {
    const qint64 unmappable = form.text1Unmappable();
    if (unmappable == 0)
        return true;
    return form.messageBox().show(prompt(unmappable, action), MessageBoxService::OkCancel,
                                  QStringLiteral("Attention!")) != MessageBoxService::Cancel;
}

// With 3 and "save" it reads: 3 characters of your text cannot be stored, click OK to save anyway
// or click Cancel.
QString CodePageLossQuestion::prompt(qint64 unmappable, const QString& action) {
    const QString what = unmappable == 1 ? QStringLiteral("1 character of your text cannot")
                                         : QStringLiteral("%1 characters of your text cannot").arg(unmappable);
    return what +
           QStringLiteral(" be stored and would become \"?\".  Click OK to %1 anyway or click Cancel").arg(action);
}
