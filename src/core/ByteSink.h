#pragma once

#include <QByteArrayView>
#include <functional>

// Takes the next bytes of a stream: all of them, or it throws. The view is valid only during the call, so a sink
// that keeps bytes copies them. A file being written, standard output and a reader's caller are all sinks.
using ByteSink = std::function<void(QByteArrayView bytes)>;
