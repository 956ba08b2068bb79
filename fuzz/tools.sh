# The fuzzed tools: name, source folder, and how the fuzz input reaches the tool
# (stdin: as standard input; args: as the argument list; judge: split into run name, files
# and standard input). Sourced by build, run and run-all.
FUZZ_TOOLS="ttt_reach:ttt:stdin ttt_rules:ttt:stdin ttt_gen:ttt:args0 walk_count:walk:stdin
walk_gen:walk:args crossing_judge:crossing:judge crossing_solve:crossing:stdin tiling_dp:tiling:stdin
tiling_rec:tiling:stdin fact_table:fact:stdin fact_scan:fact:stdin quota_check:quota:stdin
span_extremes:span:stdin power_divide:power:stdin power_search:power:stdin"

# Per-run time limit in ms. Most tools answer in microseconds; power_search and fact_scan pay
# up to a second or two for one value far out (the search past 2^50, the 2^30-bit years),
# walk_gen writes up to half a million edges.
fuzz_timeout() {
    case "$1" in
        power_search|fact_scan|walk_gen) echo 3000 ;;
        *) echo 1000 ;;
    esac
}
