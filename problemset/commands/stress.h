// The stress command's random inputs and their shrinking: below the commands, since mutants
// decide survivors with them too.
#pragma once

#include "mutation/inputs.h"
