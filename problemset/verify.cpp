// `problemset verify`: the packages in the output folder checked against their folders' plans:
// every test against every solution, the validators, the judge, the submissions' verdicts, the
// package rules and the time limit. Runs are planned first, made in parallel (or taken from
// the kept results), then judged in plan order; a judgement may plan further runs.
#include "commands.h"
#include "output.h"
#include "package.h"
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The legacy format's multipliers: a limit at least 5 times the slowest accepted run, and a
// slow submission judged up to twice the limit.
const double ac_to_time_limit = 5, time_limit_to_tle = 2;

// The stems of the .in files, sorted because a directory is listed in no fixed order and the tests
// must run in a repeatable one. A folder that does not exist gives an empty list, so callers may
// ask for optional folders.
std::vector<std::string> tests_in(const fs::path &dir) {
    std::vector<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".in") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Adds the first line of standard error, shortened, to the way a run ended, so that a failure
// stays on one line of the report.
std::string why(const RunResult &r) {
    return r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err)));
}

// One test of a built package: `id` carries its group and is what reports show, while `in` and
// `ans` are paths, read only when a check needs the contents.
struct PackageTest {
    std::string id;  // "secret/name"
    std::string name, in, ans;
};

// Works in two phases. The check_ methods called while planning queue runs with plan() and record
// at once what needs no run; run_all() then makes the runs and calls each one's `then`, which
// records its checks and may queue more. The time limit and the bounds are checked last, since
// they need the results gathered by then.
class Verifier {
public:
    explicit Verifier(const Context &ctx) : ctx_(ctx) {}
    int run();

private:
    using Then = std::function<void(const RunResult &)>;

    // A run to make, and what to conclude from it once it is made.
    struct Slot {
        RunRequest req;
        // The folder that the run writes files into, handed to ctx_.run with the request; empty
        // when its status and streams are enough.
        std::string produced;
        Then then;
        // The report row of the problem that planned the run, because row_ has moved on to other
        // problems by the time the run is judged.
        Row *row;
        CachedRun done;
    };

    // Queues a run and remembers the current row_ with it. Nothing is started here, so `then` must
    // hold copies of the caller's locals, or references to things that outlive the call, such as a
    // Problem of the context.
    void plan(RunRequest req, Then then, const std::string &produced = "") {
        pending_.push_back({std::move(req), produced, std::move(then), row_, {}});
    }
    // Counts one check on the current row and, if it failed, also adds it to the report's list of
    // failures, which decides the exit status. row_ must be set first.
    void check(const std::string &test, bool ok, const std::string &detail) {
        ++row_->checks;
        if (!ok) {
            ++row_->failures;
            report_.failures.push_back({row_->problem, test, detail});
        }
    }
    // Makes a new folder under scratch_. The counter keeps names apart, as in "1-bounds" and
    // "2-feedback", so that parallel runs never write into each other's files. It has no lock:
    // call this while planning or judging, not from a worker.
    std::string scratch(const std::string &what) {
        std::string d = scratch_ + "/" + std::to_string(++scratches_) + "-" + what;
        make_dirs(d);
        return d;
    }
    void run_all();

    // One small function per kind of check.
    void check_rules(const std::string &pkg);
    void check_sources(const Problem &p, const std::string &pkg);
    void check_test_list(const Problem &p);
    void check_tests(const Problem &p);
    void check_judge_files(const Problem &p);
    void check_outputs(const Problem &p);
    void check_invalid(const Problem &p);
    void check_probes(const Problem &p);
    void check_validator_tests(const Problem &p);
    void check_submissions(const Problem &p);
    void next_test(const Problem &p, const std::string &verdict, const std::string &name, size_t k, double limit);
    void check_time_limit(const Problem &p);
    void check_bounds(const Problem &p);

    // The output validator on `out_file` for a test; `then` gets its status and judge message.
    void validate_output(const Problem &p, const std::string &in, const std::string &ans, const std::string &out_file,
                         const std::function<void(const RunResult &, const std::string &message)> &then);

    const Context &ctx_;
    VerifyReport report_;
    // Where check() counts. run() sets it while planning and for the last checks, run_all() before
    // each judgement.
    Row *row_ = nullptr;
    std::vector<Slot> pending_;
    std::string scratch_;
    size_t scratches_ = 0;
    // Folders of the problem being planned; a `then` must not read them, as they name the last
    // problem by the time it is called.
    std::string pkg_, work_;
    std::vector<PackageTest> tests_;       // of the problem being planned
    std::map<std::string, std::vector<PackageTest>> tests_of_;  // of every problem
    std::map<std::string, std::vector<std::string>> bounds_;  // problem -> figure files
};

// Works in rounds: all that is pending runs as one batch, and what its judgements plan forms the
// next batch, until a round plans nothing.
void Verifier::run_all() {
    while (!pending_.empty()) {
        std::vector<Slot> batch;
        // Taking the batch out first leaves pending_ free to grow while the judgements below go
        // through the batch; adding to the vector being walked would invalidate the loop.
        batch.swap(pending_);
        // Longest inputs first, so that the big runs do not end up last on one core.
        std::vector<size_t> order(batch.size());
        std::vector<size_t> sizes(batch.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
            std::error_code ec;
            auto &r = batch[i].req;
            // With an error code, file_size does not throw on a file it cannot read but returns
            // the largest value, which puts that run first.
            sizes[i] = r.input_file.empty() ? r.input.size() : static_cast<size_t>(fs::file_size(r.input_file, ec));
        }
        // Only the order of starting is sorted, through indices, so that the batch itself keeps
        // plan order. Runs of equal size stay in the order they were planned.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
        // Each index reaches a different slot, so the workers share no result they write; counting
        // and judging wait until they are done.
        parallel_for(order.size(), ctx_.opt.jobs, [&](size_t k) {
            Slot &s = batch[order[k]];
            s.done = ctx_.run(s.req, s.produced);
        }, ctx_.opt.progress, "verify");
        // Judged one at a time and in plan order, which check_tests relies on: the first
        // solution's result must be stored before the others are compared with it.
        for (auto &s : batch) {
            row_ = s.row;
            ++(s.done.reused ? row_->reused : row_->runs);
            s.then(s.done.result);
        }
    }
}

// Each broken rule becomes one failed check; a package that keeps the rules adds nothing to the
// count.
void Verifier::check_rules(const std::string &pkg) {
    for (auto &f : check_package_rules(pkg)) check("package", false, f.file + " " + f.what);
}

// Compares each packaged source with the file it comes from, byte for byte. The pairs give the
// path inside the package first and the source second; a file absent on either side fails the
// check instead of being read.
void Verifier::check_sources(const Problem &p, const std::string &pkg) {
    for (auto &s : package_sources(ctx_, p, package_format(pkg))) {
        fs::path a = fs::path(pkg) / s.first;
        bool same = fs::is_regular_file(a) && fs::is_regular_file(s.second) && read_file(a.string()) == read_file(s.second);
        check("package", same, s.first + " is not " + fs::relative(s.second, ctx_.source).string());
    }
}

// The package holds the plan's tests: each one that the plan may leave out, and no other.
void Verifier::check_test_list(const Problem &p) {
    // Keyed by "group/name", the form of PackageTest::id, so that both directions can be compared:
    // package tests unknown to the plan first, then planned tests the package lacks.
    std::map<std::string, const TestPlan *> planned;
    for (auto &t : p.tests) planned[t.group + "/" + t.name] = &t;
    for (auto &t : tests_) check(t.id, planned.count(t.id) > 0, "is not a test of " + p.name + "/" + p.plan_file);
    for (auto &t : p.tests) {
        bool there = false;
        for (auto &pt : tests_) there |= pt.id == t.group + "/" + t.name;
        if (!t.optional) check(t.group + "/" + t.name, there, "the package lacks this test of the plan");
    }
}

// Plans one validator run with the contestant's output on standard input and a feedback folder of
// its own. `then` is called when that run is judged, not before this returns, and gets an empty
// message if the validator wrote none.
void Verifier::validate_output(const Problem &p, const std::string &in, const std::string &ans, const std::string &out_file,
                               const std::function<void(const RunResult &, const std::string &)> &then) {
    std::string feedback = scratch("feedback");
    RunRequest r = ctx_.request(p.output_validator, "", {in, ans, feedback});
    r.input_file = out_file;
    // It may start other programs of the folder that it is built from (crossing's, the judge).
    for (auto &f : p.output_validator_files) {
        // Allows only those other .cpp files of the folder that exist as built tools; the
        // validator itself is left out.
        std::string stem = fs::path(f).stem().string();
        if (fs::path(f).extension() == ".cpp" && stem != p.output_validator && file_exists(ctx_.tool(stem)))
            r.starts.push_back(ctx_.tool(stem));
    }
    plan(r, [then, feedback](const RunResult &res) {
        std::string message;
        if (fs::is_regular_file(feedback + "/judgemessage.txt")) message = first_line(read_file(feedback + "/judgemessage.txt"));
        then(res, message);
    }, feedback);
}

void Verifier::check_tests(const Problem &p) {
    // One result per test and solution, shared by the callbacks below, which run long after this
    // method has returned and its locals are gone.
    auto rows = std::make_shared<std::vector<std::vector<RunResult>>>(tests_.size(), std::vector<RunResult>(p.solutions.size()));
    for (size_t ti = 0; ti < tests_.size(); ++ti) {
        const PackageTest t = tests_[ti];
        RunRequest v = ctx_.request(p.validator);
        v.input_file = t.in;
        std::string figures = scratch("bounds");
        // The validator writes its figures to this file; the callback keeps the text in bounds_
        // for check_bounds, because the scratch folders do not outlast the run.
        v.args = {"--constraints_file", figures + "/figures"};
        plan(v, [this, t, &p, figures](const RunResult &r) {
            check(t.id, r.status == 42, p.validator + " ended with " + why(r) + " (42 expected)");
            if (fs::is_regular_file(figures + "/figures")) bounds_[p.name].push_back(read_file(figures + "/figures"));
        }, figures);
        // Solution 0 is the reference: without an output validator its output must equal the .ans,
        // and the others are compared with it.
        for (size_t si = 0; si < p.solutions.size(); ++si) {
            RunRequest s = ctx_.request(p.solutions[si]);
            s.input_file = t.in;
            plan(s, [this, t, &p, si, ti, rows](const RunResult &r) {
                (*rows)[ti][si] = r;
                const std::string &tool = p.solutions[si];
                Slowest &slow = row_->slowest[si];
                bool ended = r.status == 0 && !r.timed_out && !r.flooded;
                // Keeps the slowest good run of each solution over the tests, for
                // check_time_limit; a tie keeps the earlier test.
                if (ended && r.cpu > slow.cpu) slow = {tool, t.id, r.cpu};  // a failed run is its own fault
                check(t.id, ended, tool + " ended with " + why(r));
                // With an output validator more than one answer may be right, so outputs are not
                // compared as text; the way the runs ended still is.
                if (si == 0 && ended && p.output_validator.empty()) {
                    std::string d = first_difference(read_file(t.ans), r.out, ".ans", tool);
                    check(t.id, d.empty(), tool + " differs from the .ans: " + d);
                }
                // Solution 0 was planned earlier in the same batch, so its result is already
                // stored. If it never started, there is nothing to compare with.
                if (si > 0 && (*rows)[ti][0].started) {
                    const RunResult &r1 = (*rows)[ti][0];
                    std::string d = first_difference(r1.out, r.out, p.first(), tool);
                    if (p.output_validator.empty()) check(t.id, d.empty(), tool + " differs from " + p.first() + ": " + d);
                    check(t.id, r1.ending() == r.ending(), p.first() + " ended with " + r1.ending() + ", " + tool + " with " + r.ending());
                }
            });
        }
        if (!p.output_validator.empty()) {
            // The answer is a contestant output too: the validator must accept it.
            validate_output(p, t.in, t.ans, t.ans, [this, t, &p](const RunResult &r, const std::string &message) {
                check(t.id, r.status == 42, p.output_validator + " ended with " + why(r) + " on the .ans (42 expected): " + message);
            });
        }
        if (!p.judge.program.empty()) {
            RunRequest j = ctx_.request(p.judge.program);
            // The judge is started under the name that judge_name makes for this test, in the
            // working folder where check_judge_files looks for the test's own files under names
            // made the same way.
            j.argv0 = "./" + judge_name(p.judge.run_as, t.name);
            j.cwd = work_ + "/judge";
            j.input_file = t.ans;
            plan(j, [this, t, &p](const RunResult &r) {
                check(t.id, r.status == 0, "./" + judge_name(p.judge.run_as, t.name) + " on the .ans answered '" +
                                               shorten(first_line(r.out)) + "' with " + r.ending());
            });
        }
    }
}

// Needs no runs: the judge's files in the working folder must hold the same bytes as the package's
// test. A file marked "input" is compared with the .in, one marked otherwise with the .ans.
void Verifier::check_judge_files(const Problem &p) {
    if (p.judge.program.empty()) return;
    for (auto &t : tests_)
        for (auto &f : p.judge.files) {
            std::string path = work_ + "/judge/" + judge_name(f.first, t.name);
            std::string want = read_file(f.second == "input" ? t.in : t.ans);
            check(t.id, file_exists(path) && read_file(path) == want,
                  judge_name(f.first, t.name) + " is not the test's " + f.second);
        }
}

// Each contestant output of the working folder gets its stored verdicts from the judge and
// from the output validator.
void Verifier::check_outputs(const Problem &p) {
    if (p.outputs.empty()) return;
    fs::path dir = fs::path(work_) / "outputs";
    auto names = tests_in(dir);
    check("outputs", !names.empty(), "the working folder holds no contestant outputs");
    for (auto &name : names) {
        std::string stem = (dir / name).string(), id = "outputs/" + name;
        if (!file_exists(stem + ".out") || !file_exists(stem + ".expect") || !file_exists(stem + ".ans")) {
            check(id, false, "lacks its .ans, .out or .expect");
            continue;
        }
        // The .expect holds the judge's line, the judge's status and the output validator's
        // status, one to a line. A missing line reads as an empty text, a missing status as -1.
        auto expect = split_lines(read_file(stem + ".expect"));
        std::string line = expect.size() > 0 ? expect[0] : "";
        int judge_status = expect.size() > 1 ? std::atoi(expect[1].c_str()) : -1;
        int validator_status = expect.size() > 2 ? std::atoi(expect[2].c_str()) : -1;
        if (!p.judge.program.empty()) {
            std::string run = scratch("judge");
            // Drops the last dash and what follows, so "big-2-short" belongs to test "big-2"; a
            // name without a dash is kept whole.
            std::string test = name.substr(0, name.rfind('-'));
            for (auto &f : p.judge.files)
                write_atomic(run + "/" + judge_name(f.first, test), read_file(stem + (f.second == "input" ? ".in" : ".ans")));
            RunRequest j = ctx_.request(p.judge.program);
            j.argv0 = "./" + judge_name(p.judge.run_as, test);
            j.cwd = run;
            j.input_file = stem + ".out";
            plan(j, [this, id, line, judge_status, &p](const RunResult &r) {
                // The whole output must be the expected line and one newline; extra lines fail
                // even when the status is right.
                check(id, r.out == line + "\n" && r.status == judge_status,
                      p.judge.program + " answered '" + shorten(first_line(r.out)) + "' with " + r.ending() +
                          ", expected '" + line + "' with status " + std::to_string(judge_status));
            });
        }
        if (!p.output_validator.empty()) {
            // The two use different codes for acceptance, 0 for the judge and 42 for the
            // validator. Stored statuses 0 and 42 agree, and so do 1 and 43; 0 and 43 do not, and
            // then the message must begin with "line " instead of matching the judge's.
            bool judge_agrees = (judge_status == 0) == (validator_status == 42);
            validate_output(p, stem + ".in", stem + ".ans", stem + ".out",
                            [this, id, line, validator_status, judge_agrees, &p](const RunResult &r, const std::string &message) {
                // Where the validator judges the layout itself, its message names the line instead.
                bool said = judge_agrees ? message == line : message.rfind("line ", 0) == 0;
                check(id, r.status == validator_status && said,
                      p.output_validator + " ended with " + r.ending() + " and said '" + shorten(message) +
                          "', expected status " + std::to_string(validator_status) +
                          (judge_agrees ? " and '" + line + "'" : " and a message naming the line"));
            });
        }
    }
}

// Each broken input must make the validator end with 43 and one line of explanation. An input is
// either taken from its source or made by editing a test that the package holds.
void Verifier::check_invalid(const Problem &p) {
    // The planned tests paired with the inputs the package really has, so that edits start from
    // the packaged text.
    std::vector<Made> made;
    for (auto &t : p.tests)
        for (auto &pt : tests_)
            if (pt.id == t.group + "/" + t.name) made.push_back({&t, read_file(pt.in), {}});
    for (auto &inv : p.invalid) {
        std::string id = "invalid/" + inv.name, input;
        if (inv.edits.empty()) {
            input = input_of(ctx_, p, inv.source, inv.line);
        } else {
            bool have = false;
            for (auto &m : made) have |= m.test->name == inv.base;
            check(id, have, "the package lacks " + inv.base + ", whose input it edits");
            // Without the base test there is nothing to edit; the failed check above already
            // reports it.
            if (!have) continue;
            input = invalid_input(p, inv, made);
        }
        plan(ctx_.request(p.validator, input), [this, id, &p](const RunResult &r) {
            check(id, r.status == 43, p.validator + " ended with " + r.ending() + " (43 expected)");
            // The first newline must be the last character: "bad n\n" has it at 5 and a size of 6.
            // Text without a newline gives npos + 1, which is 0, and fails. A run that did not end
            // with 43 passes here, so that one fault is not reported twice.
            check(id, r.status != 43 || (r.err.size() > 1 && r.err.find('\n') + 1 == r.err.size()),
                  p.validator + " did not say what is wrong in one line");
        });
    }
}

// The validators' own tests that a 2025-09 package holds, as they stand in the package.
void Verifier::check_validator_tests(const Problem &p) {
    fs::path data = fs::path(pkg_) / "data";
    // Packages without these folders simply plan nothing, since tests_in returns an empty list for
    // them.
    for (auto &name : tests_in(data / "invalid_input")) {
        RunRequest v = ctx_.request(p.validator);
        v.input_file = (data / "invalid_input" / (name + ".in")).string();
        std::string id = "invalid_input/" + name;
        plan(v, [this, id, &p](const RunResult &r) { check(id, r.status == 43, p.validator + " ended with " + r.ending() + " (43 expected)"); });
    }
    if (p.output_validator.empty()) return;
    for (std::string group : {"valid_output", "invalid_output"})
        for (auto &name : tests_in(data / group)) {
            std::string stem = (data / group / name).string(), id = group + "/" + name;
            int want = group == "valid_output" ? 42 : 43;
            validate_output(p, stem + ".in", stem + ".ans", stem + ".out", [this, id, want, &p](const RunResult &r, const std::string &) {
                check(id, r.status == want, p.output_validator + " ended with " + r.ending() + " (" + std::to_string(want) + " expected)");
            });
        }
}

// Runs a tool on a chosen input and compares how it ends, what it prints and what its standard
// error contains with the plan's expectations.
void Verifier::check_probes(const Problem &p) {
    for (auto &pr : p.probes) {
        std::string id = "probe/" + pr.tool + "/" + pr.name;
        plan(ctx_.request(pr.tool, input_of(ctx_, p, pr.source, pr.line)), [this, id, pr](const RunResult &r) {
            // A status of 0 or more is what the probe expects; a negative one means that it
            // expects the signal instead. With status 3, only an ending with 3 passes.
            bool ends = pr.status >= 0 ? r.status == pr.status : r.signal == pr.signal;
            std::string want = pr.status >= 0 ? "status " + std::to_string(pr.status) : "signal " + std::to_string(pr.signal);
            check(id, ends && !r.timed_out, "ended with " + r.ending() + ", " + want + " expected");
            if (pr.has_stdout) {
                std::string d = first_difference(pr.stdout_text, r.out, "expected", pr.tool);
                check(id, d.empty(), "output differs: " + d);
            }
            // Standard error needs only to contain the text, while standard output, where given,
            // must match in full.
            check(id, r.err.find(pr.stderr_has) != std::string::npos,
                  "standard error lacks '" + pr.stderr_has + "': '" + shorten(first_line(r.err)) + "'");
        });
    }
}

// Every submission on the tests in order, judged as a judging system would: a rejected one is
// stopped at its first failing test, whose verdict must be the one its folder names.
void Verifier::check_submissions(const Problem &p) {
    // A package that states no limit is judged with one second here; check_time_limit reports the
    // missing limit.
    double limit = p.time_limit > 0 ? p.time_limit : 1;
    for (auto &folder : p.submissions)
        for (auto &name : folder.second) next_test(p, folder.first, name, 0, limit);
}

// Plans test k alone; its judgement either rejects the submission or plans test k + 1 in a later
// round. Tests of one submission therefore run one after another, and different submissions run
// side by side.
void Verifier::next_test(const Problem &p, const std::string &verdict, const std::string &name, size_t k, double limit) {
    std::string id = "submission/" + verdict + "/" + name;
    // Reads tests_of_ and not tests_, because calls from a judgement come after all problems are
    // planned, when tests_ holds only the last one's.
    if (k == tests_of_[p.name].size()) {
        // It passed every test.
        row_->submissions[name] = "accepted";
        check(id, verdict == "accepted", "passes every test");
        return;
    }
    const PackageTest t = tests_of_[p.name][k];
    auto rejected = [this, id, verdict, name, t](const std::string &how) {
        row_->submissions[name] = how + " on " + t.id;
        // A folder name that is none of the three maps to "accepted", which no rejection equals,
        // so an accepted submission that fails a test fails this check. "between the limit and
        // twice it" matches no folder either.
        std::string want = verdict == "wrong_answer" ? "wrong answer" : verdict == "time_limit_exceeded" ? "past the limit"
                           : verdict == "run_time_error" ? "crash" : "accepted";
        check(id, how == want, "its first failing test, " + t.id + ", gives " + how + " where " + want + " is expected");
    };
    RunRequest s = ctx_.request(name);
    s.input_file = t.in;
    // One second beyond the doubled limit, so a limit of 3 gives a timeout of 7: a run just past
    // the doubled limit can still end and have its processor time compared.
    s.timeout = limit * time_limit_to_tle + 1;
    plan(s, [this, &p, verdict, name, k, limit, t, rejected](const RunResult &r) {
        // Well past the limit, as a judging system's second, doubled limit sees it too. A slow
        // submission is judged at that doubled limit, as the verifier judges it: a run between
        // the limit and twice it goes on to the next test.
        if (r.timed_out || r.cpu > limit * time_limit_to_tle) return rejected("past the limit");
        if (r.cpu > limit && verdict != "time_limit_exceeded") return rejected("between the limit and twice it");
        if (r.status != 0 || r.signal || r.flooded) return rejected("crash");
        if (p.output_validator.empty()) {
            // Without an output validator the output must equal the .ans byte for byte, its line
            // ends included.
            if (r.out != read_file(t.ans)) return rejected("wrong answer");
            return next_test(p, verdict, name, k + 1, limit);
        }
        // The validator reads the output from a file, so the captured text is written to a folder
        // of its own first.
        std::string out = scratch("output") + "/out";
        write_atomic(out, r.out);
        validate_output(p, t.in, t.ans, out, [this, &p, verdict, name, k, limit, rejected](const RunResult &v, const std::string &) {
            if (v.status != 42) return rejected("wrong answer");
            next_test(p, verdict, name, k + 1, limit);
        });
    });
}

// The limit the package states holds the slowest accepted run with the format's margin.
void Verifier::check_time_limit(const Problem &p) {
    row_->time_limit = p.time_limit;
    double slowest = 0;
    std::string where;
    // Called again after the new timings, since lowering one time may make another solution the
    // slowest.
    auto find_slowest = [&] {
        slowest = 0;
        for (auto &s : row_->slowest)
            if (s.cpu > slowest) {
                slowest = s.cpu;
                where = s.tool + " on " + s.test;
            }
    };
    find_slowest();
    check("time-limit", p.time_limit > 0, "problem.yaml states no time limit");
    // Rounds up to whole seconds, at least one: 0.41s times 5 is 2.05 and gives 3, while 0.05s
    // gives 0.25 and so 1.
    auto derive = [](double cpu) { return std::max(1, static_cast<int>(std::ceil(cpu * ac_to_time_limit))); };
    if (p.time_limit > 0 && derive(slowest) > p.time_limit) {
        // Runs timed while every core ran others take longer than alone: before the limit is
        // called too small, its slowest run is timed again with nothing beside it, best of three.
        for (auto &s : row_->slowest) {
            // Only solutions that break the margin are timed again: under a limit of 2, one at
            // 0.3s needs 1.5 and is skipped, one at 0.5s needs 2.5 and is run.
            if (s.cpu * ac_to_time_limit <= p.time_limit) continue;
            RunRequest again = ctx_.request(s.tool);
            again.input_file = ctx_.package(p) + "/data/" + s.test + ".in";
            for (int i = 0; i < 3; ++i) {
                // Goes straight to run_process, because ctx_.run may return a kept result with its
                // old time.
                RunResult r = run_process(again);
                // The earlier time takes part in the minimum, so a new run can only lower it; one
                // that fails or times out is ignored.
                if (r.status == 0 && !r.timed_out) s.cpu = std::min(s.cpu, r.cpu);
            }
        }
        find_slowest();
    }
    int derived = derive(slowest);
    char buf[200];
    std::snprintf(buf, sizeof buf, "the limit %ds is below %g times the slowest accepted run (%s, %.3fs): at least %ds",
                  p.time_limit, ac_to_time_limit, where.c_str(), slowest, derived);
    // A missing limit passes here, as the check above has already failed for it.
    check("time-limit", p.time_limit <= 0 || p.time_limit >= derived, buf);
}

// The validator's figures summed over the tests: every limit reached at both ends.
void Verifier::check_bounds(const Problem &p) {
    // One limit's figures merged over the tests: `lo` and `hi` tell whether a test reached each
    // end, `min` and `max` are the extremes met, `low` and `high` the limits themselves.
    struct Sum {
        bool lo = false, hi = false;
        long long min = 0, max = 0, low = 0, high = 0;
        bool seen = false;
    };
    std::map<std::string, Sum> sums;
    for (auto &text : bounds_[p.name])
        for (auto &line : split_lines(text)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            for (std::string part; std::getline(ss, part, '\t');) f.push_back(part);
            // A line holds seven fields split by tabs: name, two flags, smallest and largest
            // value, lower and upper limit. Lines of another shape are passed over.
            if (f.size() != 7) continue;
            Sum &s = sums[f[0]];
            long long mn = std::atoll(f[3].c_str()), mx = std::atoll(f[4].c_str());
            long long lo = std::atoll(f[5].c_str()), hi = std::atoll(f[6].c_str());
            s.lo |= f[1] == "1";
            s.hi |= f[2] == "1";
            // The first line for a name sets the value; starting from the zeros of Sum would give
            // a false minimum of 0. With "n 1 0 1 50 1 100" and "n 0 0 7 80 1 100", n spans 1 to
            // 80, and its upper end, 100, is unreached.
            s.min = s.seen ? std::min(s.min, mn) : mn;
            s.max = s.seen ? std::max(s.max, mx) : mx;
            s.low = s.seen ? std::min(s.low, lo) : lo;
            s.high = s.seen ? std::max(s.high, hi) : hi;
            s.seen = true;
        }
    for (auto &kv : sums) {
        bool lower_ok = kv.second.lo, upper_ok = kv.second.hi;
        // The plan may excuse an end by name, as "n upper"; its reason is listed in the report
        // below.
        for (auto &u : p.unreached) {
            if (u.first == kv.first + " lower") lower_ok = true;
            if (u.first == kv.first + " upper") upper_ok = true;
        }
        if (!lower_ok) row_->unreached.push_back({kv.first, "lower", kv.second.low, kv.second.min});
        if (!upper_ok) row_->unreached.push_back({kv.first, "upper", kv.second.high, kv.second.max});
    }
    for (auto &u : p.unreached) row_->unreached_why.push_back(u.first + ": " + u.second);
    // One check for the whole problem, however many ends are missed; the row lists them one by
    // one.
    check("bounds", row_->unreached.empty(), std::to_string(row_->unreached.size()) + " ends of limits are reached by no test");
}

// Plans all problems before running anything, so that their runs share one batch. Returns 0 when
// the report has no failures and 1 otherwise.
int Verifier::run() {
    scratch_ = aside(ctx_.opt.out + "/.verify");
    // Sized once, before any pointer is taken: row_ and the slots point into this vector, and
    // growing it would leave them dangling.
    report_.rows.resize(ctx_.problems.size());
    try {
        for (size_t pi = 0; pi < ctx_.problems.size(); ++pi) {
            const Problem &p = ctx_.problems[pi];
            row_ = &report_.rows[pi];
            row_->problem = p.name;
            // One entry per solution, as check_tests indexes it by the solution's number.
            row_->slowest.resize(p.solutions.size());
            pkg_ = ctx_.package(p);
            work_ = ctx_.work(p);
            tests_.clear();
            // Samples come first, then the secret tests by name; submissions meet the tests in
            // this order, which decides what their first failing test is.
            for (std::string group : {"sample", "secret"})
                for (auto &name : tests_in(fs::path(pkg_) / "data" / group)) {
                    std::string stem = pkg_ + "/data/" + group + "/" + name;
                    tests_.push_back({group + "/" + name, name, stem + ".in", stem + ".ans"});
                }
            // A test without its answer is a fault of the package rules; it is not run.
            tests_.erase(std::remove_if(tests_.begin(), tests_.end(), [](const PackageTest &t) { return !file_exists(t.ans); }),
                         tests_.end());
            row_->tests = tests_.size();
            // A copy that stays after tests_ is refilled for the next problem.
            tests_of_[p.name] = tests_;
            check_rules(pkg_);
            check_sources(p, pkg_);
            check_test_list(p);
            check_tests(p);
            check_judge_files(p);
            check_outputs(p);
            check_invalid(p);
            check_probes(p);
            check_validator_tests(p);
            check_submissions(p);
        }
        run_all();
        for (size_t pi = 0; pi < ctx_.problems.size(); ++pi) {
            row_ = &report_.rows[pi];
            check_time_limit(ctx_.problems[pi]);
            check_bounds(ctx_.problems[pi]);
        }
    } catch (...) {
        // The scratch folders go on failure too, and the error then reaches the caller unchanged.
        fs::remove_all(scratch_);
        throw;
    }
    fs::remove_all(scratch_);
    print_verify(report_);
    write_json(ctx_.opt.json, verify_json(report_));
    return report_.failures.empty() ? 0 : 1;
}

}  // namespace

// Builds only the packages whose secret tests or working folder are absent; those present are
// verified as they stand.
int run_verify(const Context &ctx) {
    std::vector<const Problem *> missing;
    for (auto &p : ctx.problems)
        if (!fs::is_directory(ctx.package(p) + "/data/secret") || !fs::is_directory(ctx.work(p))) missing.push_back(&p);
    int built = missing.empty() ? 0 : build_packages(ctx, missing, nullptr);
    int verified = Verifier(ctx).run();
    // Verification runs even after a failed build, so its report is still printed; a failure of
    // either gives 1.
    return built || verified ? 1 : 0;
}
