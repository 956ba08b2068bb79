// The command's refusals: main prints "problemset: what" and exits with status 2.
#pragma once

#include <stdexcept>

// A refusal of bad use: main prints "problemset: what" and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A refusal of a plan or another file of a problem folder; also status 2.
struct PlanError : UsageError {
    using UsageError::UsageError;
};

