#include "PrintCommand.h"

#include "Failure.h"
#include "FailureTrap.h"
#include "Form1.h"

namespace {
// Screen and printer fonts, with the effects (underline, strikethrough, colour).
constexpr int fontDialogFlags = 259;
constexpr int highestQuality = -4;
} // namespace

void PrintCommand::run() {
    Printer& printer = m_form.printer();
    CommonDialog& dialog = m_form.commonDialog();
    FailureTrap trap(dialog);

    const auto cleanUp = [&] {
        printer.abandon();
        m_form.setMousePointer(0);
    };

    // Setting up the printer fails when there is none: that ends in the same silent clean-up as a failure
    // once the trap is armed.
    try {
        printer.setCurrentX(99);
        printer.setCurrentY(100);
        printer.setPrintQuality(highestQuality);
    } catch (const Failure&) {
        cleanUp();
        return;
    }

    m_form.setMousePointer(11);
    trap.run(
        [&] {
            trap.arm();
            dialog.Flags = fontDialogFlags;
            dialog.ShowFont();
            printer.setFont(dialog.FontName, dialog.FontSize, dialog.FontBold, dialog.FontItalic, dialog.FontUnderline);
            printer.setFontStrikethru(dialog.FontStrikethru);
            printer.setForeColor(dialog.Color);
            const QString text = m_form.text1String();
            printer.Print(QStringLiteral("   "));
            printer.Print(text);
            printer.Print(QStringLiteral(" "));
            printer.EndDoc();
            m_form.setMousePointer(0);
            m_form.messageBox().show(QStringLiteral("Printing complete!"), MessageBoxService::OkOnly,
                                     QStringLiteral("Attention!"));
            m_form.setMousePointer(0);
        },
        cleanUp);
}
