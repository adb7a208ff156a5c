/*
 * Starts the Qt application, builds the services and the main window on the stack, and runs the
 * event loop until it ends, returning its exit code.
 */
#include "Application.h"

#include "AppIcon.h"
#include "CommonDialog.h"
#include "Form1.h"
#include "QtDialogService.h"
#include "QtMessageBoxService.h"
#include "QtPrinter.h"

#include <QApplication>
#include <QFont>

int runKrelvo(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("krelvo5"));
    QApplication::setApplicationVersion(QStringLiteral("5.0"));
    QApplication::setOrganizationName(QStringLiteral("Krelvo Software Company"));
    QGuiApplication::setDesktopFileName(QStringLiteral("krelvo5"));
    QApplication::setWindowIcon(AppIcon::icon());
    // Courier New is rarely installed on Linux; Liberation Mono has the same metrics.
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));

    // What Form1 is handed by reference is declared before it: locals are destroyed in reverse
    // order, so the window goes first.
    QtMessageBoxService messageBox;
    QtDialogService dialogs;
    CommonDialog commonDialog(dialogs);
    QtPrinter printer;

    Form1 form1(messageBox, commonDialog, printer);
    form1.show();
    return QApplication::exec();
}
