#pragma once

#include "CipherDecoder.h"

#include <QString>

// How kr5 words what is wrong with a number of the list, after "number N (byte B of the list) ".
QString describeProblem(CipherDecoder::Problem problem);

// "1 byte", "2 bytes": a count and its noun, singular for one.
QString quantity(qint64 count, const QString& noun);
