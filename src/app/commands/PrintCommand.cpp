#include "PrintCommand.h"

#include "BusyPointer.h"
#include "CommandContext.h"
#include "Failure.h"
#include "FailureTrap.h"
#include "MessagePrompt.h"
#include "Printer.h"
#include "Prompts.h"

namespace {
// Screen and printer fonts, with the effects (underline, strikethrough, colour).
constexpr int fontDialogFlags = 259;
constexpr int highestQuality = -4;
} // namespace

void PrintCommand::run() {
    Printer& printer = m_context.printer();
    CommonDialog& dialog = m_context.commonDialog();
    FailureTrap trap(dialog);

    const auto cleanUp = [&] {
        printer.abandon();
        m_context.setMousePointer(BusyPointer::Default);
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

    m_context.setMousePointer(BusyPointer::Hourglass);
    trap.run(
        [&] {
            trap.arm();
            dialog.Flags = fontDialogFlags;
            dialog.ShowFont();
            printer.setFont(dialog.FontName, dialog.FontSize, dialog.FontBold, dialog.FontItalic, dialog.FontUnderline);
            printer.setFontStrikethru(dialog.FontStrikethru);
            printer.setForeColor(dialog.Color);
            const QString text = m_context.textString();
            printer.Print(QStringLiteral("   "));
            printer.Print(text);
            printer.Print(QStringLiteral(" "));
            printer.EndDoc();
            m_context.setMousePointer(BusyPointer::Default);
            MessagePrompt::tell(m_context.messageBox(), Prompts::printingComplete, MessagePrompt::AttentionMark);
            // Set again on purpose after the message: the user gets the normal pointer back whatever happened
            // while the message box was open.
            m_context.setMousePointer(BusyPointer::Default);
        },
        cleanUp);
}
