#pragma once

#include "TickOperation.h"

#include <QtTest>

// Records the ticks a loop hands over in batches.
struct TickLog {
    qint64 total = 0;
    qint64 calls = 0;
    TickOperation operation() {
        return [this](qint64 count) {
            QVERIFY(count > 0);
            total += count;
            ++calls;
        };
    }
};
