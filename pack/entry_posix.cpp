/*
 * Hands the POSIX command line unchanged to RunSfxpack, returning its result.
 */
#include "pack/platform.h"

int main(int argc, char** argv) { return RunSfxpack(argc, argv); }
