#include "PrintCommand.h"

#include "BusyPointer.h"
#include "CommandContext.h"
#include "Failure.h"
#include "FailureTrap.h"
#include "FontChoice.h"
#include "MessagePrompt.h"
#include "Printer.h"
#include "Prompts.h"

namespace {
// The font dialog's flags: 1 lists the screen fonts, 2 the printer fonts (together 3: both, as the text is
// chosen on screen and printed on paper), and 256 offers the effects, underline, strikethrough and colour, which
// the printout takes over.
constexpr int screenFonts = 1;
constexpr int printerFonts = 2;
constexpr int fontDialogFlags = screenFonts | printerFonts | FontEffectsFlag;
static_assert(fontDialogFlags == 259);
// The printer's highest quality.
constexpr int highestQuality = -4;
// Where the first line starts, in twips (1440 to the inch) from the top left corner of the printable area: a
// margin of about 1.75 mm, so that the text does not sit right on the edge of that area, where some printers lose
// a few dots. The one twip between the two is less than a dot on any printer.
constexpr double startX = 99;
constexpr double startY = 100;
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
        printer.setCurrentX(startX);
        printer.setCurrentY(startY);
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
