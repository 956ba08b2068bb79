# The fuzzed tools: name, source folder, and how the fuzz input reaches the tool
# (stdin: as standard input; args: as the argument list; judge: split into run name, files
# and standard input; plan: a plan of the fixture problem, read by the command's plan reader).
# Sourced by build, run, run-all, ci and save-corpus.
FUZZ_TOOLS="ttt_reach:ttt:stdin ttt_rules:ttt:stdin ttt_gen:ttt:args0 walk_count:walk:stdin
walk_gen:walk:args crossing_judge:crossing:judge crossing_solve:crossing:stdin tiling_dp:tiling:stdin
tiling_rec:tiling:stdin fact_table:fact:stdin fact_scan:fact:stdin quota_check:quota:stdin
span_extremes:span:stdin power_divide:power:stdin power_search:power:stdin plan_reader:problemset:plan"

# Per-run time limit in ms. Most tools answer in microseconds; power_search and fact_scan pay
# up to a second or two for one value far out (the search past 2^50, the 2^30-bit years),
# walk_gen writes up to half a million edges, and the plan reader under the sanitizers takes
# a second or so for a plan at its bound of 16 MiB of text.
fuzz_timeout() {
    case "$1" in
        power_search|fact_scan|walk_gen|plan_reader) echo 3000 ;;
        *) echo 1000 ;;
    esac
}

# Where a tool's saved corpus lives. The plan reader's stands apart: corpus_test replays each
# folder of fuzz/corpus on the tool of its name, and plan_test replays this one.
fuzz_corpus() {
    if [ "$1" = plan_reader ]; then echo fuzz/plan-corpus; else echo "fuzz/corpus/$1"; fi
}
