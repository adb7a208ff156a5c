#include "Application.h"

#include "AppIcon.h"
#include "CommonDialog.h"
#include "Form1.h"
#include "QtDialogService.h"
#include "QtMessageBoxService.h"
#include "QtPrinter.h"
#include "QtTranslation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>

#include <cstdio>
#include <cstring>

namespace {

void describeProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("krelvo5"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KRELVO_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Krelvo Software Company"));
}

void describeArguments(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Hides a text behind a keyword in an encrypted file."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("main", "An encrypted file to decrypt, or a text file to encrypt."),
        QStringLiteral("[FILE]"));
}

// --help and --version must work without a display, so they are answered before any window system is opened.
bool onlyAsksForHelpOrVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int runKrelvo(int argc, char* argv[]) {
    describeProgram();
    if (onlyAsksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        const QtTranslation qtTexts; // the parser's own headings and options
        QCommandLineParser parser;
        describeArguments(parser);
        parser.process(core); // prints the answer and ends the program
        return 0;
    }

    QApplication app(argc, argv);
    // Before any window or message: Qt's standard buttons and dialogs speak the desktop's language.
    const QtTranslation qtTexts;
    QCommandLineParser parser;
    describeArguments(parser);
    parser.process(app); // an unknown option ends the program with a message
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate("main", "Give at most one file; try --help.")));
        return 1;
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("krelvo5"));
    QApplication::setWindowIcon(AppIcon::icon());
    // Courier New is rarely installed on Linux; Liberation Mono has the same metrics.
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));

    QtMessageBoxService messageBox;
    QtDialogService dialogs;
    CommonDialog commonDialog(dialogs);
    QtPrinter printer;

    Form1 form1(messageBox, commonDialog, printer);
    form1.show();
    if (!files.isEmpty())
        form1.openWithFile(files.first());
    return QApplication::exec();
}
