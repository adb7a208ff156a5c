#pragma once

#include <QtGlobal>
#include <functional>

// The progress step an engine loop calls. One call with `count` stands for `count` single ticks in a row,
// and must leave the counter exactly where that many single ticks would; loops batch their ticks so that
// ticking costs next to nothing per character.
using TickOperation = std::function<void(qint64 count)>;
