/*
 * Hands the arguments to RunZeqProgram, whose result becomes the exit status.
 */
#include "app/zeq_program.h"

int main(int argc, char** argv) { return RunZeqProgram(argc, argv); }
