// Random inputs of a problem's stress plan and their shrinking, shared by stress and mutants.
#pragma once

#include "core/context.h"

#include <functional>

// splitmix64's finaliser: a round's seed from the run's seed, the same on every platform.
uint64_t mix(uint64_t x);
// The blank-separated words of a text.
std::vector<std::string> tokens_of(const std::string &text);
// The plan's stress command with its seed and case count put in.
std::vector<std::string> stress_command(const Problem &p, uint64_t seed, long count);
// A generator command with {seed} and {count} put in.
std::vector<std::string> with_seed(std::vector<std::string> cmd, uint64_t seed, long count);

// The run of a generator command.
RunRequest generator_request(const Context &ctx, const Problem &p, const std::vector<std::string> &cmd);

// The smallest input found that the validator accepts and on which `differs` holds: fewer
// cases from the generator, then fewer lines, then simpler tokens.
std::string shrink_input(const Context &ctx, const Problem &p, const std::string &input, uint64_t seed, long count,
                         const std::function<bool(const std::string &)> &differs);
