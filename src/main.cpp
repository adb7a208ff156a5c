/*
 * Hands the command line to runKrelvo() and returns its result as the exit code.
 */
#include "Application.h"

int main(int argc, char* argv[]) {
    return runKrelvo(argc, argv);
}
