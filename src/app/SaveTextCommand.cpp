/*
 * Saves the text box to a file the user picks, after a question if characters would be lost. The
 * text is taken before the dialog opens, and the write runs in PaintedWait inside a FailureTrap.
 */
#include "SaveTextCommand.h"

#include "CodePageLossQuestion.h"
#include "FailureTrap.h"
#include "Form1.h"
#include "PaintedWait.h"
#include "TextFile.h"

void SaveTextCommand::run() {
    if (!CodePageLossQuestion::allows(m_form, QStringLiteral("save")))
        return;
    const Text text = m_form.text1();
    CommonDialog& dialog = m_form.commonDialog();
    FailureTrap trap(dialog);
    trap.run(
        [&] {
            // Armed before the dialog opens, so that a Failure from here on ends the command
            // without reaching the caller.
            trap.arm();
            dialog.FileName.clear();
            dialog.Filter = QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt");
            dialog.FilterIndex = 2;
            dialog.ShowSave();
            PaintedWait::run([&] { SaveTextFile(dialog.FileName, text); });
            m_form.messageBox().show(QStringLiteral("The file has been saved!"), MessageBoxService::OkOnly,
                                     QStringLiteral("Attention!"));
        },
        [] {
            // Files close with their owners; the pointer and the bar are not this command's to touch.
        });
}
