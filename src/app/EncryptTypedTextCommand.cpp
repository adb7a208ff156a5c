/*
 * Encrypts the typed text and saves the result, as one run of steps inside a FailureTrap. Text and
 * keyword are checked first, then the user confirms, the keyword is stretched for the text's
 * length, the text is encoded, and the list is written to the chosen file. Refusals and Cancel
 * return from the steps early, so they still reach the closing lines that clear the counter and
 * reset the pointer.
 */
#include "EncryptTypedTextCommand.h"

#include "Cipher.h"
#include "CodePageLossQuestion.h"
#include "EncryptedFile.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "Form1.h"
#include "PaintedWait.h"

void EncryptTypedTextCommand::run() {
    MessageBoxService& messageBox = m_form.messageBox();
    ActivityCounter& activity = m_form.activity();
    FailureTrap trap(m_form.commonDialog());

    // The hourglass stays on while every message box of this command is open.
    m_form.setMousePointer(11);
    activity.reset();

    const auto steps = [&] {
        const Text text = m_form.text1();
        const Text keyword = m_form.text2();
        if (keyword.isEmpty()) {
            messageBox.show(QStringLiteral("You must enter a keyword before you perform encryption."),
                            MessageBoxService::OkOnly, QStringLiteral("Attention"));
            return;
        }
        if (text.isEmpty()) {
            messageBox.show(QStringLiteral("Please enter some text to encrypt!."), MessageBoxService::OkOnly,
                            QStringLiteral("Attention"));
            return;
        }
        if (!CodePageLossQuestion::allows(m_form, QStringLiteral("encrypt")))
            return;
        if (messageBox.show(QStringLiteral("Click OK to begin encryption (takes a while) or click Cancel"),
                            MessageBoxService::OkCancel, QStringLiteral("Attention!")) == MessageBoxService::Cancel)
            return;

        const StretchedKeyword stretched = StretchKeyword(keyword, text.size(), activity.tenthTicks());
        m_form.setText2(Text());
        // Stretching has ticked the same counter, so encoding starts from a fresh count.
        activity.reset();
        const Text cipherList = EncodeText(text, stretched, activity.tenthTicks());
        activity.flush();
        messageBox.show(QStringLiteral("Finished encrypting.  Now choose a file name to save the encrypted text in!"),
                        MessageBoxService::OkOnly, QStringLiteral("Attention!"));

        // From here on a Failure thrown in the steps is caught and ends them quietly; before this
        // line it is rethrown to the caller.
        trap.arm();
        const QString path = FileChoice::save(m_form.commonDialog(), FileChoice::EncryptedFiles);
        // The locals captured by reference outlive the worker thread, since PaintedWait returns
        // only after the operation has ended.
        PaintedWait::run([&] { WriteEncryptedFile(path, cipherList); });
        messageBox.show(QStringLiteral("The file has been saved!"), MessageBoxService::OkOnly,
                        QStringLiteral("Attention!"));
    };

    // The end steps and the clean-up after a failure are the same here; the engine closes its own files.
    trap.run(steps, [] {});
    activity.clear();
    m_form.setMousePointer(0);
}
