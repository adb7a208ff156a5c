/*
 * Hands each fuzzer input unchanged to the chunkedEngine check through runForFuzzer.
 */
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzChecks::runForFuzzer(&FuzzChecks::chunkedEngine, data, size);
}
