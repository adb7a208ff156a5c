#pragma once

#include "CipherDecoder.h"

#include <QString>

// How kr5 words what is wrong with a number of the list, after "number N (byte B of the list) ".
QString describeProblem(CipherDecoder::Problem problem);
