#include "DecryptFileCommand.h"

#include "Cipher.h"
#include "EncryptedFile.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "Form1.h"
#include "PaintedWait.h"
#include "TextFile.h"

void DecryptFileCommand::run() {
    MessageBoxService& messageBox = m_form.messageBox();
    ActivityCounter& activity = m_form.activity();
    CommonDialog& dialog = m_form.commonDialog();
    FailureTrap trap(dialog);

    const auto refuse = [&](const char* prompt) {
        messageBox.show(QString::fromLatin1(prompt), MessageBoxService::OkOnly, QStringLiteral("Attention"));
    };

    // While the loops run the bar may lag behind the counter; a failure in them leaves the bar at the counter's
    // value, as if every tick had been shown.
    bool decoding = false;

    const auto steps = [&] {
        if (m_form.text2().isEmpty()) {
            refuse("A keyword must be entered first!");
            return;
        }
        trap.arm();
        const QString source = FileChoice::open(dialog, FileChoice::AnyEncrypted);
        std::optional<Text> read;
        PaintedWait::run([&] { read = ReadEncryptedFile(source); });
        if (read == NotEncrypted) {
            messageBox.show(QStringLiteral("This file is not a KRELVO5 encrypted file or it has been modified!"),
                            MessageBoxService::OkOnly, QStringLiteral("Attention!"));
            return;
        }
        Text cipherList = std::move(*read);
        read.reset();
        m_form.setText1(Text());
        m_form.setMousePointer(11);
        activity.reset();

        const Text keyword = m_form.text2();
        if (messageBox.show(QStringLiteral("Click OK to begin decryption (takes a while) or click Cancel"),
                            MessageBoxService::OkCancel, QStringLiteral("Attention!")) == MessageBoxService::Cancel)
            return;
        if (cipherList.contains('"')) {
            refuse("You must remove any quotation marks from text you want to decrypt!");
            return;
        }
        if (keyword.contains('"')) {
            refuse("You must remove any quotation marks from your keyword string!");
            return;
        }
        if (cipherList.isEmpty()) {
            refuse("Please load a .KR5 file to decrypt first!.");
            return;
        }
        // The counter is not reset between stretching and decoding: the bar carries on from where it was.
        decoding = true;
        const StretchedKeyword stretched = StretchKeyword(keyword, cipherList.size(), activity.tenthTicks());
        m_form.setText1(Text());
        const Text decoded = DecodeText(cipherList, stretched, activity.tenthTicks());
        // Four bytes of list per character: not worth holding while the user picks a name and the text is saved.
        cipherList = Text();
        decoding = false;
        m_form.setText1(decoded.left(DisplayLimit));
        m_form.setMousePointer(0);
        activity.flush();
        messageBox.show(QStringLiteral("Finished decryption!"), MessageBoxService::OkOnly,
                        QStringLiteral("Attention!"));
        m_form.setMousePointer(0);
        activity.clear();

        trap.arm();
        const QString target = FileChoice::save(dialog, FileChoice::TextFiles);
        PaintedWait::run([&] { SaveTextFile(target, decoded); });
        messageBox.show(QStringLiteral("The file has been saved!"), MessageBoxService::OkOnly,
                        QStringLiteral("Attention!"));
    };

    // The engine closes its own files, so the end steps and the clean-up both come down to the pointer; the bar
    // keeps its value.
    trap.run(steps, [&] {
        if (decoding)
            activity.flush();
    });
    m_form.setMousePointer(0);
}
