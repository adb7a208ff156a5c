#pragma once

#include "BusyPointer.h"
#include "CommandButton.h"
#include "CommonDialog.h"
#include "EncryptedFileBytes.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "FileChoice.h"
#include "Form1.h"
#include "MainWindowContext.h"
#include "MessagePrompt.h"
#include "Prompts.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// A real main window on the doubles of the dialog services and the printer, with a temporary folder for the
// files a command reads and writes. Records the pointer, the text box and the bar while each message box is
// open, and the pointer while each dialog is open (a test that sets its own hook replaces the recording).
struct WindowFixture {
    FakeMessageBoxService messages;
    FakeDialogService dialogs;
    CommonDialog commonDialog{dialogs};
    FakePrinter printer;
    Form1 form{messages, commonDialog, printer};
    MainWindowContext& context = form.context();
    QTemporaryDir dir;
    QList<MousePointer> pointerAtMessage;
    QStringList text1AtMessage;
    QList<int> barAtMessage;
    QList<MousePointer> pointerAtDialog;

    WindowFixture() {
        messages.onShow([this](const FakeMessageBoxService::Call&) {
            pointerAtMessage.append(context.mousePointer());
            text1AtMessage.append(form.Text1()->toPlainText());
            barAtMessage.append(bar());
        });
        dialogs.onShow([this](const DialogRequest&) { pointerAtDialog.append(context.mousePointer()); });
    }

    void click(CommandButton command) { QTest::mouseClick(form.command(command), Qt::LeftButton); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Each answer is a file name in the temporary folder, or "cancel".
    void answerDialogs(const QStringList& answers) {
        for (const QString& answer : answers) {
            if (answer == QLatin1String("cancel"))
                dialogs.queueCancel();
            else
                dialogs.queuePath(path(answer));
        }
    }

    // Each answer is "ok" or "cancel".
    void answerMessages(const QStringList& answers) {
        for (const QString& answer : answers)
            messages.queueAnswer(answer == QLatin1String("cancel") ? MessageBoxService::Cancel : MessageBoxService::Ok);
    }

    // "title|OK|prompt" or "title|OKCancel|prompt" for every message box, in order.
    QStringList messageLog() const {
        QStringList log;
        for (const auto& call : messages.calls())
            log.append(call.title + (call.buttons == MessageBoxService::OkCancel ? "|OKCancel|" : "|OK|") +
                       call.prompt);
        return log;
    }

    // "open|<preset name>|<first filter shown>|<filters>" for every file dialog, in order.
    QStringList dialogLog() const {
        QStringList log;
        for (const DialogRequest& request : dialogs.requests()) {
            const QString kind = request.kind == DialogRequest::Open   ? "open"
                                 : request.kind == DialogRequest::Save ? "save"
                                                                       : "font";
            log.append(kind + '|' + request.fileName + '|' + QString::number(request.selectedFilter) + '|' +
                       request.nameFilters.join(';'));
        }
        return log;
    }

    static QString expectedDialog(const QString& kind, const QString& filter) {
        return kind + "||1|" + CommonDialog::nameFiltersOf(filter).join(';');
    }

    // Shows a value on the bar (370) that no command of this kind would leave there by itself.
    void presetBar(int lines = 37) {
        context.activity().reset();
        context.activity().lineTick(lines);
        context.activity().flush();
    }

    // The bar in tenths of its range: a counter at 40.4 shows 404.
    int bar() const {
        const QProgressBar* progress = form.ProgressBar1();
        return qRound(1000.0 * (progress->value() - progress->minimum()) / (progress->maximum() - progress->minimum()));
    }

    // A file command's starting point: `content` in the file `name`, "old" in the text box, the keyword in its box,
    // 370 on the bar, and the answers the message boxes and file dialogs will give.
    void prepareFileRun(const QString& name, const QByteArray& content, const QString& keyword,
                        const QStringList& messageAnswers, const QStringList& dialogAnswers) {
        write(name, content);
        context.setText("old");
        form.Text2()->setText(keyword);
        presetBar(37);
        answerMessages(messageAnswers);
        answerDialogs(dialogAnswers);
    }

    // The open dialog, then the save dialog, as many as were shown, each with its own filter; the common dialog
    // keeps the filter of the last one. Callers check QTest::currentTestFailed() afterwards.
    void verifyOpenThenSave(int shown, const QString& openFilter, const QString& saveFilter) const {
        const QStringList dialogs{expectedDialog("open", openFilter), expectedDialog("save", saveFilter)};
        QCOMPARE(dialogLog(), dialogs.first(shown));
        QCOMPARE(commonDialog.CancelError, shown > 0);
        if (shown > 0) {
            QCOMPARE(commonDialog.Filter, shown == 1 ? openFilter : saveFilter);
            QCOMPARE(commonDialog.FilterIndex, 2);
        }
    }

    bool exists(const QString& name) const { return QFile::exists(path(name)); }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll();
    }

    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
};

// The message boxes as messageLog() shows them, built from the program's own prompts and titles.
namespace Prompt {
inline const QString encryptQuestion = MessagePrompt::AttentionMark + "|OKCancel|" + Prompts::beginEncryption;
inline const QString decryptQuestion = MessagePrompt::AttentionMark + "|OKCancel|" + Prompts::beginDecryption;
inline const QString finishedEncrypting = MessagePrompt::AttentionMark + "|OK|" + Prompts::finishedEncrypting;
inline const QString finishedDecryption = MessagePrompt::AttentionMark + "|OK|" + Prompts::finishedDecryption;
inline const QString saved = MessagePrompt::AttentionMark + "|OK|" + Prompts::saved;
inline const QString quoteInKeyword = MessagePrompt::Attention + "|OK|" + Prompts::quoteInKeyword;
} // namespace Prompt

// The file dialogs' filters, as the commands hand them to the common dialog.
namespace Filters {
inline const QString& encrypted = FileChoice::EncryptedFiles;
inline const QString& text = FileChoice::TextFiles;
inline const QString& anyEncrypted = FileChoice::AnyEncrypted;
} // namespace Filters
