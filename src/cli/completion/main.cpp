// Writes a program's bash completion, made from the tables its --help is made from; run when kr5 is built.
//   kr5-completion kr5 OUTPUT                  kr5's, from its command table
//   kr5-completion PROGRAM PROGRAM_PATH OUTPUT  that of a program without commands, from what its --help prints
#include "BashCompletion.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>

namespace {

// What `path --help` prints, with no display to open; empty when it fails.
QString helpOf(const QString& path) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The help the user reads: in English, whatever the language of the build machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start(path, {QStringLiteral("--help")});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QString text;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("kr5")) {
        text = BashCompletion::kr5();
    } else if (arguments.size() == 3) {
        const QString help = helpOf(arguments[1]);
        if (!help.contains(QLatin1String("Options:"))) {
            std::fprintf(stderr, "kr5-completion: %s --help printed no options\n", qPrintable(arguments[1]));
            return 1;
        }
        text = BashCompletion::fromHelp(arguments[0], help);
    } else {
        std::fprintf(stderr, "usage: kr5-completion kr5 OUTPUT | kr5-completion PROGRAM PROGRAM_PATH OUTPUT\n");
        return 2;
    }
    QSaveFile file(arguments.last());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "kr5-completion: %s: %s\n", qPrintable(arguments.last()), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
