// A pool of worker threads for the command's runs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Runs tasks 0..count-1 on `jobs` threads; `label` names the work for the progress line.
void parallel_for(size_t count, unsigned jobs, const std::function<void(size_t)> &task, bool progress,
                  const std::string &label);

