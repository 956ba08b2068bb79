// `problemset verify`: the packages in the output folder checked against their folders' plans:
// every test against every solution, the validators, the judge, the submissions' verdicts, the
// package rules and the time limit. Runs are planned first, made in parallel (or taken from
// the kept results), then judged in plan order; a judgement may plan further runs.
#include "commands/commands.h"
#include "package/planning.h"
#include "judging/judging.h"
#include "out/output.h"
#include "package/package.h"
#include "report/report.h"
#include "run/pool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A slow submission's tests judged ahead of its walk: each test is judged once, by the walk or
// ahead of it, and the walk waits for one that is being judged ahead. Once the walk has its
// verdict, what is still judged ahead is stopped and nothing more starts.
class Ahead {
public:
    explicit Ahead(size_t tests) : state_(tests, State::waiting), got_(tests) {}
    const std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

    Judged take(size_t k, const std::function<Judged()> &judge) {
        std::unique_lock<std::mutex> lock(mu_);
        if (state_[k] == State::waiting) {
            state_[k] = State::judging;
            lock.unlock();
            Judged j = judge();
            lock.lock();
            got_[k] = j;
            state_[k] = State::judged;
            changed_.notify_all();
            return j;
        }
        changed_.wait(lock, [&] { return state_[k] == State::judged; });
        return got_[k];
    }
    void run_ahead(size_t k, const std::function<Judged()> &judge) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (*stop || state_[k] != State::waiting) return;
            state_[k] = State::judging;
        }
        Judged j = judge();
        std::lock_guard<std::mutex> lock(mu_);
        got_[k] = j;
        state_[k] = State::judged;
        changed_.notify_all();
    }
    void decided() { *stop = true; }

private:
    enum class State { waiting, judging, judged };
    std::mutex mu_;
    std::condition_variable changed_;
    std::vector<State> state_;
    std::vector<Judged> got_;
};

std::string why(const RunResult &r) {
    return r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err)));
}

class Verifier {
public:
    Verifier(const Context &ctx, std::vector<const Problem *> problems, const std::vector<Planned> *planned)
        : ctx_(ctx), problems_(std::move(problems)), planned_(planned) {}
    VerifyReport run();

private:
    using Then = std::function<void(const RunResult &)>;

    // Work for the pool of runners, and what to conclude from it once it is done, in plan order.
    struct Slot {
        std::function<void(const Runner &)> work;
        std::function<void()> then;
        Row *row;
        double weight;      // what it is expected to cost: the costly runs start first
        std::string label;  // "problem program test", for the progress line
        size_t runs = 0, reused = 0;
    };

    // `weight` in bytes of input; a slow submission's run weighs as its time limit.
    void task(double weight, std::function<void(const Runner &)> work, std::function<void()> then,
              const std::string &label = "") {
        pending_.push_back({std::move(work), std::move(then), row_, weight, row_->problem + (label.empty() ? "" : " " + label)});
    }
    // One run of a tool, and what follows from it.
    void plan(RunRequest req, Then then, const std::string &produced = "") {
        std::error_code ec;
        size_t weight = req.input_file.empty() ? req.input.size() : static_cast<size_t>(fs::file_size(req.input_file, ec));
        auto result = std::make_shared<RunResult>();
        task(static_cast<double>(weight), [req, produced, result](const Runner &run) { *result = run(req, produced); },
             [then, result] { then(*result); }, fs::path(req.path).filename().string());
    }
    // `cause` groups failures that one fault explains; `context` shows what to fix.
    void check(const std::string &test, bool ok, const std::string &detail, const std::string &cause = "",
               std::vector<std::string> context = {}) {
        ++row_->checks;
        if (!ok) {
            ++row_->failures;
            report_.failures.push_back({row_->problem, test, detail, cause, std::move(context)});
        }
    }
    // The command that runs `program` on test `t` again, as this command was run.
    std::string repeat(const std::string &program, const std::string &test) const {
        std::vector<std::string> w = {"problemset", "run", program};
        if (!test.empty()) w.push_back(test);
        w.insert(w.end(), {"--out", ctx_.opt.out});
        if (!ctx_.opt.tools.empty()) w.insert(w.end(), {"--tools", ctx_.tools});
        if (!ctx_.opt.source.empty()) w.insert(w.end(), {"--source", ctx_.source});
        return show_command(w);
    }
    std::string scratch(const std::string &what) {
        std::string d = scratch_ + "/" + std::to_string(++scratches_) + "-" + what;
        make_dirs(d);
        return d;
    }
    std::string rebuild_command(const Problem &p) const {
        std::vector<std::string> w = {"problemset", "build", "--out", ctx_.opt.out, "--problems", p.name};
        if (ctx_.opt.format == Format::current) w.insert(w.end(), {"--format", "2025-09"});
        return show_command(w);
    }
    void run_all();
    // --programs and --tests: a part of the set is judged.
    bool judged(const std::string &program) const {
        auto &ps = ctx_.opt.verify.programs;
        return ps.empty() || std::find(ps.begin(), ps.end(), program) != ps.end();
    }
    bool part() const { return !ctx_.opt.verify.tests.empty(); }
    void keep_result(const std::string &program, const PackageCase &t, const Judged &j) {
        row_->results.push_back(
            {program, t.id, verdict_word(j.verdict), j.run.cpu, j.run.wall, j.run.ending(), j.run.out.size(), j.run.peak});
    }

    // One small function per kind of check.
    bool check_rules(const Problem &p);
    void check_made(const Problem &p, const std::string &what, const std::string &dir, const std::vector<PackageFile> &want,
                    const std::string &unheld = "");
    void check_built(const Problem &p);
    void check_tests(const Problem &p);
    void check_outputs(const Problem &p);
    void check_invalid(const Problem &p, const Planned &planned);
    void check_probes(const Problem &p);
    void check_validator_tests(const Problem &p);
    void check_submissions(const Problem &p);
    void walk_submission(const Problem &p, const std::string &folder, const std::string &name);
    void check_time_limit(const Problem &p);
    void check_bounds(const Problem &p);

    const Context &ctx_;
    std::vector<const Problem *> problems_;
    const std::vector<Planned> *planned_;  // what the plans make, when the caller has it
    VerifyReport report_;
    Row *row_ = nullptr;
    std::vector<Slot> pending_;
    std::string scratch_;
    size_t scratches_ = 0;
    std::string pkg_, work_;
    std::vector<PackageCase> tests_;                            // of the problem being planned
    std::map<std::string, std::vector<PackageCase>> tests_of_;  // of every problem
    std::map<std::string, std::vector<std::string>> bounds_;    // problem -> figure files
};

// A work queue rather than waves: each task starts as soon as a runner is free, the costliest
// first, and what follows from it (a submission's next test) joins the queue the moment it is
// known. What a task concludes is taken under one lock, in the order the tasks end.
void Verifier::run_all() {
    Scheduler scheduler(ctx_.opt.jobs, "verify", ctx_.opt.progress);
    std::map<Row *, size_t> open;  // per problem: its tasks not yet concluded
    auto start = std::chrono::steady_clock::now();
    std::function<void()> take = [&] {  // before the run, then under the scheduler's lock
        for (auto &slot : pending_) {
            ++open[slot.row];
            auto s = std::make_shared<Slot>(std::move(slot));
            auto work = [this, s] {
                s->work([this, s](const RunRequest &req, const std::string &produced) {
                    CachedRun c = ctx_.run(req, produced);
                    ++(c.reused ? s->reused : s->runs);
                    return c.result;
                });
            };
            auto then = [this, s, &open, &take, start] {
                row_ = s->row;
                row_->runs += s->runs;
                row_->reused += s->reused;
                s->then();
                take();
                if (--open[s->row] == 0 && !ctx_.opt.progress && ctx_.opt.progress_lines)
                    std::fprintf(stderr, "verify %s: %zu checks, %zu failures, %.1f s\n", s->row->problem.c_str(), s->row->checks,
                                 s->row->failures, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            };
            scheduler.add(s->weight, std::move(work), std::move(then), s->label);
        }
        pending_.clear();
    };
    take();
    scheduler.run();
}

// The package's own format rules, and the format asked for: a package of the other one is
// one failure, not a list of every file that differs.
bool Verifier::check_rules(const Problem &p) {
    for (auto &fault : check_package_rules(pkg_)) check("package", false, fault.file + " " + fault.what);
    Format f = package_format(pkg_);
    check("package", f == ctx_.opt.format, std::string("is a package of the ") + version_text(f) + " format, not " +
                                               version_text(ctx_.opt.format) + ": " + rebuild_command(p) + " writes it anew");
    return f == ctx_.opt.format;
}

// The folder as it stands against what the plan makes of it: the same files, byte for byte.
void Verifier::check_made(const Problem &p, const std::string &what, const std::string &dir,
                          const std::vector<PackageFile> &want, const std::string &unheld) {
    for (auto &d : differences(dir, want, unheld)) check(what, false, d + ": " + rebuild_command(p) + " writes it anew");
}

// Each program was built from the source in the folder, which is the source the package ships:
// the build keeps a copy of the sources of every program beside it.
void Verifier::check_built(const Problem &p) {
    for (auto &b : built_from(ctx_, p)) check("tools", b.fault.empty(), b.fault);
}

void Verifier::check_tests(const Problem &p) {
    double limit = time_limit_of(p);
    auto rows = std::make_shared<std::vector<std::vector<Judged>>>(tests_.size(), std::vector<Judged>(p.solutions.size()));
    for (size_t ti = 0; ti < tests_.size(); ++ti) {
        const PackageCase t = tests_[ti];
        std::error_code ec;
        size_t weight = static_cast<size_t>(fs::file_size(t.in, ec));
        std::string figures = scratch("bounds");
        RunRequest v = validator_request(ctx_, p, figures);
        v.input_file = t.in;
        plan(v, [this, t, &p, figures](const RunResult &r) {
            std::string fault = acceptance_fault(r, p.validator);
            check(t.id, fault.empty(), fault);
            if (fs::is_regular_file(figures + "/figures")) bounds_[p.name].push_back(read_file(figures + "/figures"));
            else check(t.id, false, p.validator + " wrote no figures of the limits it checks");
        }, figures);
        // The solutions' runs on one test end in any order: the last to end compares them.
        size_t chosen = 0;
        for (auto &sol : p.solutions) chosen += judged(sol);
        auto left = std::make_shared<size_t>(chosen);
        for (size_t si = 0; si < p.solutions.size(); ++si) {
            if (!judged(p.solutions[si])) continue;
            std::string out = scratch("output");
            task(weight, [this, &p, t, si, ti, rows, limit, out](const Runner &run) {
                (*rows)[ti][si] = judge(ctx_, run, p, t, solution_request(ctx_, p, p.solutions[si]),
                                     limits_of(RunKind::solution, p, ctx_.opt.timeout), out);
            }, [this, &p, t, si, ti, rows, left] {
                const Judged &j = (*rows)[ti][si];
                const std::string &tool = p.solutions[si];
                keep_result(tool, t, j);
                row_->peak = std::max(row_->peak, j.run.peak);
                Slowest &slow = row_->slowest[si];
                if (j.verdict == Verdict::accepted && j.cpu > slow.cpu) slow = {tool, t.id, j.cpu};  // a failed run is its own fault
                // The second solution is held to the first's output: one line says where they part.
                bool compared = si > 0 && p.output_validator.empty() && j.verdict == Verdict::wrong_answer;
                bool ok = j.verdict == Verdict::accepted || compared;
                check(t.id, ok, tool + " " + j.message, "solution " + tool, ok ? std::vector<std::string>{} : failure_context(t, j, repeat(tool, t.id)));
                if (--*left || !judged(p.first())) return;
                const Judged &j1 = (*rows)[ti][0];
                // A run that did not end normally is told by its own check: nothing to compare.
                auto ended = [](const Judged &j) { return j.verdict == Verdict::accepted || j.verdict == Verdict::wrong_answer; };
                if (!ended(j1)) return;
                for (size_t other = 1; other < p.solutions.size(); ++other) {
                    const Judged &jo = (*rows)[ti][other];
                    const std::string &name = p.solutions[other];
                    if (!judged(name) || !ended(jo)) continue;
                    Agreement a = compare_runs(j1.run, jo.run, p.first(), name, p.output_validator.empty());
                    if (p.output_validator.empty())
                        check(t.id, a.output.empty(), name + " differs from " + p.first() + ": " + a.output, "solution " + name,
                              a.output.empty() ? std::vector<std::string>{} : failure_context(t, jo, repeat(name, t.id)));
                    check(t.id, a.ending.empty(), a.ending);
                }
            }, p.solutions[si] + " " + t.id);
        }
        if (!p.output_validator.empty()) {
            // The answer is a contestant output too: the validator must accept it.
            auto v2 = std::make_shared<Judged>();
            std::string dir = scratch("feedback");
            task(weight, [this, &p, t, v2, dir](const Runner &run) { *v2 = validate_output(ctx_, run, p, t.in, t.ans, t.ans, dir); },
                 [this, &p, t, v2] {
                     check(t.id, v2->verdict == Verdict::accepted,
                           p.output_validator + " ended with " + why(v2->run) + " on the .ans (42 expected): " + v2->message);
                 });
        }
        if (!p.judge.program.empty()) {
            plan(judge_request(ctx_, p, p.judge.program, layout::judge_folder(work_), t.name, t.ans), [this, t, &p](const RunResult &r) {
                check(t.id, r.status == 0, judge_run_name(p, t.name) + " on the .ans answered '" + shorten(first_line(r.out)) +
                                               "' with " + r.ending());
            });
        }
    }
}

// Each contestant output of the working folder gets its stored verdicts from the judge and
// from the output validator.
void Verifier::check_outputs(const Problem &p) {
    if (p.outputs.empty()) return;
    std::vector<std::string> faults;
    auto outputs = stored_outputs(layout::outputs_folder(work_), &faults);
    for (auto &f : faults) check(f.substr(0, f.find(':')), false, f.substr(f.find(':') + 2));
    check("outputs", !outputs.empty(), "the working folder holds no contestant outputs");
    for (auto &o : outputs) {
        if (!p.judge.program.empty()) {
            std::string dir = scratch("judge");
            stage_judge(p, dir, o.test, read_file(o.in), read_file(o.ans));
            plan(judge_request(ctx_, p, p.judge.program, dir, o.test, o.out), [this, o, &p](const RunResult &r) {
                std::string fault = judge_fault(o, r, p.judge.program);
                check(o.id, fault.empty(), fault);
            });
        }
        if (!p.output_validator.empty()) {
            auto v = std::make_shared<Judged>();
            std::string dir = scratch("feedback");
            task(0, [this, &p, o, v, dir](const Runner &run) { *v = validate_output(ctx_, run, p, o.in, o.ans, o.out, dir); },
                 [this, &p, o, v] {
                     std::string fault = validator_fault(o, *v, p.output_validator);
                     check(o.id, fault.empty(), fault);
                 });
        }
    }
}

void Verifier::check_invalid(const Problem &p, const Planned &planned) {
    for (size_t i = 0; i < planned.invalid.size(); ++i) {
        std::string id = "invalid/" + planned.invalid[i].first;
        std::string has = p.invalid[i].stderr_has;
        RunRequest v = with_limits(ctx_.request(p.validator, planned.invalid[i].second),
                                   limits_for(RunKind::validator, time_limit_of(p), ctx_.opt.timeout));
        plan(v, [this, id, &p, has](const RunResult &r) {
            std::string fault = refusal_fault(r, p.validator, has);
            check(id, fault.empty(), fault);
        });
    }
}

// The validators' own tests that a 2025-09 package holds, as they stand in the package.
void Verifier::check_validator_tests(const Problem &p) {
    for (auto &name : case_names(layout::group_folder(pkg_, layout::invalid_input))) {
        RunRequest v = with_limits(ctx_.request(p.validator), limits_for(RunKind::validator, time_limit_of(p), ctx_.opt.timeout));
        v.input_file = pkg_ + "/" + layout::data(layout::invalid_input, name) + ".in";
        std::string id = std::string(layout::invalid_input) + "/" + name;
        plan(v, [this, id, &p](const RunResult &r) {
            check(id, r.status == validator_rejects, p.validator + " ended with " + r.ending() + " (43 expected)");
        });
    }
    if (p.output_validator.empty()) return;
    for (std::string group : {layout::valid_output, layout::invalid_output})
        for (auto &name : case_names(layout::group_folder(pkg_, group))) {
            std::string stem = pkg_ + "/" + layout::data(group, name), id = group + "/" + name;
            Verdict want = group == layout::valid_output ? Verdict::accepted : Verdict::wrong_answer;
            auto v = std::make_shared<Judged>();
            std::string dir = scratch("feedback");
            task(0, [this, &p, stem, v, dir](const Runner &run) { *v = validate_output(ctx_, run, p, stem + ".in", stem + ".ans", stem + ".out", dir); },
                 [this, &p, id, want, v] {
                     check(id, v->verdict == want, p.output_validator + " ended with " + v->run.ending() + " (" +
                                                       (want == Verdict::accepted ? "42" : "43") + " expected)");
                 });
        }
}

void Verifier::check_probes(const Problem &p) {
    for (auto &pr : p.probes) {
        std::string id = "probe/" + pr.tool + "/" + pr.name, dir = scratch("probe");
        // The folder is produced: a kept result puts back what the tool wrote there.
        plan(probe_request(ctx_, p, pr, input_of(ctx_, p, pr.source, pr.line), dir), [this, id, pr, dir](const RunResult &r) {
            std::string fault = probe_fault(pr, r, dir);
            check(id, fault.empty(), fault);
        }, dir);
    }
}

// Every submission on the tests in order, judged as a judging system would: a rejected one is
// stopped at its first failing test, whose verdict must be the one its folder names.
void Verifier::check_submissions(const Problem &p) {
    for (auto &folder : p.submissions)
        for (auto &name : folder.second)
            if (judged(name)) walk_submission(p, folder.first, name);
}

// One task walks the tests: each waits on the one before it anyway.
void Verifier::walk_submission(const Problem &p, const std::string &folder, const std::string &name) {
    std::string id = "submission/" + folder + "/" + name;
    // One that does not compile is judged on no test, as a judging system judges it.
    const std::string &error = ctx_.programs.at(name).compile_error;
    if (!error.empty()) {
        row_->submissions[name] = std::string(finding_word(Finding::compile_error)) + ": " + error;
        check(id, false, "it does not compile: " + error, "");
        return;
    }
    double limit = time_limit_of(p);
    RunKind kind = kind_of(folder);
    const std::vector<PackageCase> &tests = tests_of_[p.name];
    std::error_code ec;
    // A slow submission's runs cost its doubled limit: it goes first, so that no core waits for it at the end.
    double weight = 0;
    for (auto &t : tests) weight += static_cast<double>(fs::file_size(t.in, ec));
    if (kind == RunKind::slow_submission) weight = 1e15 * limit;
    auto walk = std::make_shared<Walk>();
    std::string out = scratch("output");
    auto ahead = std::make_shared<Ahead>(tests.size());
    Limits l = limits_of(kind, p, ctx_.opt.timeout);
    auto judge_one = [this, &p, &tests, name, l](const Runner &run, size_t k, const std::string &dir,
                                                 std::shared_ptr<const std::atomic<bool>> stop) {
        RunRequest req = ctx_.request(name);
        req.stop = std::move(stop);
        return judge(ctx_, run, p, tests[k], req, l, dir);
    };
    task(weight, [&tests, kind, limit, walk, out, ahead, judge_one](const Runner &run) {
        *walk = walk_cases(tests.size(), kind, limit, [&](size_t k) { return ahead->take(k, [&] { return judge_one(run, k, out, nullptr); }); });
        ahead->decided();
    }, [this, &tests, id, folder, name, limit, walk] {
        for (size_t k = 0; k < walk->judged.size(); ++k) keep_result(name, tests[k], walk->judged[k]);
        // An accepted submission's runs set the limit as a solution's do: the judging systems
        // derive it from every accepted program.
        if (folder == "accepted") {
            Slowest s{name, "", -1};
            for (size_t k = 0; k < walk->judged.size(); ++k)
                if (walk->judged[k].verdict == Verdict::accepted && walk->judged[k].cpu > s.cpu) s = {name, tests[k].id, walk->judged[k].cpu};
            if (s.cpu >= 0) row_->accepted.push_back(s);
        }
        if (walk->failing == tests.size()) {
            // It passed every test; on a part of the tests that is no verdict.
            row_->submissions[name] = part() ? passes_chosen_tests : walk->ruling.word;
            check(id, folder == "accepted" || part(), "passes every test", "", {"repeat: " + repeat(name, "")});
            return;
        }
        const PackageCase &t = tests[walk->failing];
        const Judged &j = walk->judged.back();
        if (walk->ruling.faster_machine) row_->warnings.push_back(name + ": " + faster_machine_warning(t.id, j.cpu, limit));
        const std::string &how = walk->ruling.word;
        row_->submissions[name] = how + " on " + t.id;
        std::string want = finding_word(expected_finding(folder));
        bool ok = how == want;
        check(id, ok, "its first failing test, " + t.id + ", gives " + how + " where " + want + " is expected", "",
              ok ? std::vector<std::string>{} : failure_context(t, j, repeat(name, t.id)));
    }, name);
    // A slow submission's next tests, run ahead while cores are free (they weigh least): its
    // walk takes their verdicts, and stops those it does not need once it has its own. A few
    // only: each may cost three times the limit, and the walk stops at its first failing test.
    if (kind != RunKind::slow_submission || std::getenv("PROBLEMSET_NO_AHEAD")) return;
    const size_t most_ahead = 4;
    for (size_t k = 1; k < tests.size() && k <= most_ahead; ++k) {
        std::string dir = scratch("output");
        task(-1.0 - static_cast<double>(k), [ahead, judge_one, k, dir](const Runner &run) {
            ahead->run_ahead(k, [&] { return judge_one(run, k, dir, ahead->stop); });
        }, [] {}, name + " ahead");
    }
}

void Verifier::check_time_limit(const Problem &p) {
    row_->time_limit = p.time_limit;
    double slowest = 0;
    std::string where;
    std::vector<Slowest *> all;
    for (auto *list : {&row_->slowest, &row_->accepted})
        for (auto &s : *list) all.push_back(&s);
    auto find_slowest = [&] {
        slowest = 0;
        for (auto *s : all)
            if (s->cpu > slowest) {
                slowest = s->cpu;
                where = s->tool + " on " + s->test;
            }
    };
    find_slowest();
    check("time-limit", p.time_limit > 0, "problem.yaml states no time limit");
    if (p.time_limit > 0 && !time_limit_holds(p.time_limit, slowest)) {
        // Runs timed while every core ran others take longer than alone: before the limit is
        // called too small, its slowest run is timed again with nothing beside it, best of three.
        for (auto *slow : all) {
            Slowest &s = *slow;
            if (time_limit_holds(p.time_limit, s.cpu)) continue;
            RunRequest again = ctx_.request(s.tool);
            again.input_file = layout::case_input(ctx_.package(p), s.test);
            for (int i = 0; i < 3; ++i) {
                // Each timing alone is a run of its own in the kept results, so that a later
                // verify with nothing changed does not time them again.
                again.env = {"PROBLEMSET_TIMED_ALONE=" + std::to_string(i + 1)};
                RunResult r = ctx_.run(again).result;
                if (r.status == 0 && !r.timed_out) s.cpu = std::min(s.cpu, r.cpu);
            }
        }
        find_slowest();
    }
    int derived = least_time_limit(slowest);
    char buf[200];
    std::snprintf(buf, sizeof buf, "the limit %ds is below %g times the slowest accepted run (%s, %.3fs): at least %ds",
                  p.time_limit, accepted_margin, where.c_str(), slowest, derived);
    check("time-limit", p.time_limit <= 0 || time_limit_holds(p.time_limit, slowest), buf);
}

// The validator's figures summed over the tests: every limit reached at both ends.
void Verifier::check_bounds(const Problem &p) {
    std::map<std::string, Bound> sums = sum_bounds(bounds_[p.name]);
    for (auto &kv : sums) {
        row_->limits.push_back({kv.first, kv.second.low, kv.second.high});
        bool lower_ok = kv.second.hit_low, upper_ok = kv.second.hit_high;
        for (auto &u : p.unreached) {
            if (u.first == kv.first + " lower") lower_ok = true;
            if (u.first == kv.first + " upper") upper_ok = true;
        }
        if (!lower_ok) row_->unreached.push_back({kv.first, "lower", kv.second.low, kv.second.min});
        if (!upper_ok) row_->unreached.push_back({kv.first, "upper", kv.second.high, kv.second.max});
    }
    for (auto &u : p.unreached) row_->unreached_why.push_back(u.first + ": " + u.second);
    check("bounds", !sums.empty(), p.validator + " reported no limits at all: nothing shows that the tests reach them");
    check("bounds", row_->unreached.empty(), std::to_string(row_->unreached.size()) + " ends of limits are reached by no test");
}

VerifyReport Verifier::run() {
    scratch_ = aside(ctx_.opt.out + "/.verify");
    report_.rows.resize(problems_.size());
    try {
        // What the plans make, to hold each package and work folder against.
        std::vector<Planned> own;
        if (!planned_) own = plan_packages(ctx_, problems_, ctx_.opt.format, scratch("plan"));
        const std::vector<Planned> &planned = planned_ ? *planned_ : own;
        for (size_t pi = 0; pi < problems_.size(); ++pi) {
            const Problem &p = *problems_[pi];
            row_ = &report_.rows[pi];
            row_->problem = p.name;
            row_->memory_limit = memory_limit_of(p);
            row_->slowest.resize(p.solutions.size());
            for (auto &program : p.programs()) row_->languages[program] = ctx_.programs.at(program).language;
            pkg_ = ctx_.package(p);
            work_ = ctx_.work(p);
            tests_.clear();
            for (auto &c : package_cases(pkg_))
                if (test_matches(c, ctx_.opt.verify.tests)) tests_.push_back(c);
            row_->tests = tests_.size();
            tests_of_[p.name] = tests_;
            for (auto &f : planned[pi].failures) check(f.substr(0, f.find(':')), false, f.substr(f.find(':') + 2));
            for (auto &m : planned[pi].missing) check("package", false, m);
            if (check_rules(p)) check_made(p, "package", pkg_, planned[pi].package);
            // The record of what build wrote is build's own: a package that differs is named by itself.
            check_made(p, "work", work_, planned[pi].work, layout::written);
            check_built(p);
            check_tests(p);
            check_outputs(p);
            check_invalid(p, planned[pi]);
            check_probes(p);
            check_validator_tests(p);
            check_submissions(p);
        }
        run_all();
        for (size_t pi = 0; pi < problems_.size(); ++pi) {
            row_ = &report_.rows[pi];
            std::sort(row_->results.begin(), row_->results.end(), [](const TestResult &a, const TestResult &b) {
                return a.program != b.program ? a.program < b.program : a.test < b.test;
            });
            // Over a part of the tests neither the slowest run nor the limits' ends are known.
            if (!part() && ctx_.opt.verify.programs.empty()) check_time_limit(*problems_[pi]);
            if (!part()) check_bounds(*problems_[pi]);
        }
    } catch (...) {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
        throw;
    }
    fs::remove_all(scratch_);
    return report_;
}

}  // namespace

VerifyReport verify_packages(const Context &ctx, const std::vector<const Problem *> &problems,
                             const std::vector<Planned> *planned) {
    return Verifier(ctx, problems, planned).run();
}

int run_verify(const Context &ctx) {
    std::vector<const Problem *> all;
    for (auto &p : ctx.problems) all.push_back(&p);
    std::vector<Planned> planned = plan_aside(ctx, all, ctx.opt.format);
    int built = refresh_packages(ctx, planned);
    VerifyReport report = verify_packages(ctx, all, &planned);
    print_verify(report);
    nlohmann::json j = verify_json(report);
    // Kept in the output folder too, so that later commands read the per-test results.
    std::string kept = ctx.opt.out + "/.verify.json";
    write_output(ctx.opt.out, kept, [&] { write_atomic(kept, j.dump(1) + "\n"); });
    write_json(ctx.opt.json, j);
    return built || !report.failures.empty() ? 1 : 0;
}
