#pragma once

#include "CipherDecoder.h"

#include <QString>

// How kr5 words what is wrong with a number of the list, after "number N of the list (byte B) ".
QString describeProblem(CipherDecoder::Problem problem);
