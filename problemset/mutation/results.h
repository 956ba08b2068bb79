// The results of a mutants run: its JSON, the text table with its survivors, and the merge of
// the shards of one run into the whole run.
#pragma once

#include "core/context.h"
#include "mutation/analysis.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace mutation {

// The JSON's shape: merge takes shards of this one alone.
const int schema = 1;

// The JSON of a run: per source its mutants by fate; the survivors, live ones first, each with
// the command that replays it; every result of this run's share.
nlohmann::json results_of(const Context &ctx, const std::vector<Target> &targets, double seconds, size_t programs_run,
                          size_t kept, const std::vector<std::string> &whole);

// An input as the table shows it: its first lines, each cut short.
void print_input(const std::string &input, FILE *out = stdout, bool escaped = false);

// The table and the survivors, from the JSON of a run or of shards merged.
void print_results(const nlohmann::json &j, FILE *out = stdout, bool escaped = false);

// The shards of one run (--json of each) as the whole run, printed and written to `json_out`:
// refused unless they are every shard of one run, each once, of one set and its data, with
// each mutant in one of them. The command's status: 1 when a mutant lives.
int merge_shards(const std::vector<std::string> &files, const std::string &json_out);

}  // namespace mutation
