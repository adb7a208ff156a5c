// kr5: the command-line companion of the Krelvo 5 window, on the same engine and files.
#include "Kr5.h"
#include "StandardStreams.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // First of all, before anything can take a free number: which descriptors the caller handed over.
    StandardStreams streams;
    // The arguments as the system holds them: names are bytes, whatever they decode to.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kr5"));
    return streams.finish(Kr5::run(arguments, streams.context()));
}
