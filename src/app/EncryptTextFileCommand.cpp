#include "EncryptTextFileCommand.h"

#include "Cipher.h"
#include "EncryptedFile.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "Form1.h"
#include "PaintedWait.h"
#include "TextFile.h"

void EncryptTextFileCommand::run() {
    MessageBoxService& messageBox = m_form.messageBox();
    ActivityCounter& activity = m_form.activity();
    CommonDialog& dialog = m_form.commonDialog();
    FailureTrap trap(dialog);

    const auto steps = [&] {
        if (m_form.text2().isEmpty()) {
            messageBox.show(QStringLiteral("You must enter a keyword before encryption can begin"),
                            MessageBoxService::OkOnly, QStringLiteral("Attention"));
            return;
        }
        trap.arm();
        const QString source = FileChoice::open(dialog, FileChoice::TextFiles);
        m_form.setMousePointer(11);
        activity.reset();
        // The whole file: only the display is cut, everything is encrypted.
        Text text = LoadTextFile(source, activity.lineTicks());
        activity.flush();
        if (text.size() > DisplayLimit)
            messageBox.show(QStringLiteral("Your text file is shown above (up to 30,000 characters)"),
                            MessageBoxService::OkOnly, QStringLiteral("Alert!"));
        m_form.setText1(text.left(DisplayLimit));
        m_form.setMousePointer(11);
        activity.reset();

        const Text keyword = m_form.text2();
        if (messageBox.show(QStringLiteral("Click OK to begin encryption (takes a while) or click Cancel"),
                            MessageBoxService::OkCancel, QStringLiteral("Attention!")) == MessageBoxService::Cancel)
            return;
        if (keyword.contains('"')) {
            messageBox.show(QStringLiteral("You must remove any quotation marks from your keyword string!"),
                            MessageBoxService::OkOnly, QStringLiteral("Attention"));
            return;
        }
        const StretchedKeyword stretched = StretchKeyword(keyword, text.size(), activity.tenthTicks());
        m_form.setText2(Text());
        activity.reset();
        const Text cipherList = EncodeText(text, stretched, activity.tenthTicks());
        // Text1 already shows the beginning; the text itself is not needed any more, and a big file is
        // better not held twice over while the list is written.
        text = Text();
        activity.flush();
        messageBox.show(QStringLiteral("Finished encrypting.  Now choose a file name to save the encrypted text in!"),
                        MessageBoxService::OkOnly, QStringLiteral("Attention!"));

        trap.arm();
        const QString target = FileChoice::save(dialog, FileChoice::EncryptedFiles);
        PaintedWait::run([&] { WriteEncryptedFile(target, cipherList); });
        messageBox.show(QStringLiteral("The file has been saved!"), MessageBoxService::OkOnly,
                        QStringLiteral("Attention!"));
    };

    // The end steps and the clean-up after a failure are the same here; the engine closes its own files.
    trap.run(steps, [] {});
    activity.clear();
    m_form.setMousePointer(0);
}
