// `problemset mutants`: mutation analysis of the solutions.
#include "commands.h"

int run_mutants(const Context &) { throw UsageError("mutants is not built yet"); }
