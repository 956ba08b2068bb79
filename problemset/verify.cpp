// `problemset verify`: every test against both solutions, the validators, the judge and the
// package layout; one table row per problem.
#include "commands.h"
#include "crossing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string problem, test, detail;
};

struct Slowest {
    std::string test;
    double cpu = -1;
};

struct Row {
    size_t tests = 0, checks = 0, failures = 0;
    Slowest first, second;
};

// One process to run; its result is judged after all have run.
struct Slot {
    RunRequest job;
    RunResult result;
    bool reused = false;
};

std::vector<std::string> tests_in(const fs::path &dir) {
    std::vector<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".in") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string first_line(const std::string &s) {
    return s.substr(0, s.find('\n'));
}

class Verifier {
public:
    Verifier(const Context &ctx, const BuildRuns &runs) : ctx_(ctx), runs_(runs) {}

    int run();

private:
    size_t add(RunRequest job) {
        job.timeout = ctx_.opt.timeout;
        slots_.push_back({std::move(job), {}, false});
        return slots_.size() - 1;
    }
    void check(const std::string &problem, const std::string &test, bool ok, const std::string &detail) {
        Row &r = rows_[problem];
        ++r.checks;
        if (!ok) {
            ++r.failures;
            failures_.push_back({problem, test, detail});
        }
    }
    // A solution run on a valid test: ends with status 0.
    bool ended_well(const std::string &problem, const std::string &test, const std::string &tool, const RunResult &r) {
        bool ok = r.status == 0 && !r.timed_out;
        check(problem, test, ok, tool + " ended with " + r.ending() + (r.err.empty() ? "" : ": " + shorten(first_line(r.err))));
        return ok;
    }
    void note_time(Slowest &s, const std::string &test, const RunResult &r) {
        if (r.cpu > s.cpu) s = {test, r.cpu};
    }

    void plan_problem(const Problem &p);
    void plan_crossing_outputs(const Problem &p, const fs::path &pkg);
    void report();

    const Context &ctx_;
    const BuildRuns &runs_;
    std::vector<Slot> slots_;
    std::vector<std::function<void()>> judges_;  // run after the slots, in plan order
    std::map<std::string, Row> rows_;
    std::vector<Failure> failures_;
    std::string scratch_;
};

void Verifier::plan_problem(const Problem &p) {
    fs::path pkg = fs::path(ctx_.opt.out) / p.name;
    Row &row = rows_[p.name];
    auto runs_of = runs_.find(p.name);

    for (auto &f : required_package_files(p))
        check(p.name, "package", fs::exists(pkg / f), "package lacks " + f);
    for (auto &s : package_sources(p)) {
        fs::path a = pkg / s.first, b = fs::path(ctx_.source) / s.second;
        bool same = fs::is_regular_file(a) && fs::is_regular_file(b) && read_file(a.string()) == read_file(b.string());
        check(p.name, "package", same, s.first + " differs from " + s.second);
    }

    std::string sample_input;
    for (std::string group : {"sample", "secret"}) {
        fs::path dir = pkg / "data" / group;
        auto names = tests_in(dir);
        check(p.name, "data/" + group, !names.empty(), "no tests in data/" + group);
        for (auto &name : names) {
            std::string test = group + "/" + name;
            std::string in = (dir / (name + ".in")).string(), ans = (dir / (name + ".ans")).string();
            ++row.tests;
            if (group == "sample" && sample_input.empty()) sample_input = read_file(in);
            if (!file_exists(ans)) {
                check(p.name, test, false, "no .ans beside the .in");
                continue;
            }
            size_t v = add({ctx_.tool(p.validator), "", {}, "", "", in});
            size_t first = SIZE_MAX;
            if (runs_of != runs_.end() && runs_of->second.count(test)) {
                slots_.push_back({{}, runs_of->second.at(test), true});
                first = slots_.size() - 1;
            } else {
                first = add({ctx_.tool(p.first), "", {}, "", "", in});
            }
            size_t second = p.second.empty() ? SIZE_MAX : add({ctx_.tool(p.second), "", {}, "", "", in});
            size_t judged = SIZE_MAX;
            if (p.name == "crossing")
                judged = add({(dir / (name + ".run")).string(), "./" + name + ".run", {}, dir.string(), "", ans});
            judges_.push_back([=, &p] {
                const RunResult &rv = slots_[v].result;
                check(p.name, test, rv.status == 42, p.validator + " ended with " + rv.ending() + " (42 expected)" +
                                                          (rv.err.empty() ? "" : ": " + shorten(first_line(rv.err))));
                std::string expected = read_file(ans);
                const RunResult &r1 = slots_[first].result;
                Row &rw = rows_[p.name];
                note_time(rw.first, test, r1);
                if (ended_well(p.name, test, p.first, r1)) {
                    std::string d = first_difference(expected, r1.out, ".ans", p.first);
                    check(p.name, test, d.empty(), p.first + " differs from the .ans: " + d);
                }
                if (second != SIZE_MAX) {
                    const RunResult &r2 = slots_[second].result;
                    note_time(rw.second, test, r2);
                    std::string d = first_difference(r1.out, r2.out, p.first, p.second);
                    check(p.name, test, d.empty(), p.second + " differs from " + p.first + ": " + d);
                    check(p.name, test, r1.ending() == r2.ending(),
                          p.first + " ended with " + r1.ending() + ", " + p.second + " with " + r2.ending());
                }
                if (judged != SIZE_MAX) {
                    long long best = crossing_best(crossing_times(read_file(in)));
                    check(p.name, test, first_line(expected) == std::to_string(best),
                          "best time in the .ans is " + first_line(expected) + ", not " + std::to_string(best));
                    const RunResult &rj = slots_[judged].result;
                    std::string want = "correct submission; time is " + std::to_string(best) + "\n";
                    check(p.name, test, rj.status == 0 && rj.out == want,
                          "./" + name + ".run on the .ans answered '" + shorten(first_line(rj.out)) + "' with " +
                              rj.ending());
                    std::string stem = (dir / name).string();
                    check(p.name, test, file_exists(stem + ".dat") && read_file(stem + ".dat") == read_file(in),
                          name + ".dat is not the test input");
                    check(p.name, test, file_exists(stem + ".diffx") && read_file(stem + ".diffx") == expected,
                          name + ".diffx is not the answer");
                }
            });
        }
    }
    if (p.name == "crossing") plan_crossing_outputs(p, pkg);

    if (!sample_input.empty()) {
        for (auto &d : p.invalid(sample_input)) {
            RunRequest s{ctx_.tool(p.validator), "", {}, "", d.input, ""};
            size_t v = add(s);
            std::string name = "invalid/" + d.name;
            judges_.push_back([=, &p] {
                const RunResult &r = slots_[v].result;
                check(p.name, name, r.status == 43, p.validator + " ended with " + r.ending() + " (43 expected)");
                check(p.name, name, r.status != 43 || r.err.find('\n') + 1 == r.err.size(),
                      p.validator + " did not say what is wrong in one line");
            });
        }
    }
    for (auto &pr : p.probes) {
        RunRequest s{ctx_.tool(pr.tool), "", {}, "", pr.input, ""};
        size_t k = add(s);
        std::string name = "probe/" + pr.tool + "/" + pr.name;
        judges_.push_back([=, &p] {
            const RunResult &r = slots_[k].result;
            bool ends = pr.status >= 0 ? r.status == pr.status : r.signal == pr.signal;
            std::string want = pr.status >= 0 ? "status " + std::to_string(pr.status) : "signal " + std::to_string(pr.signal);
            check(p.name, name, ends && !r.timed_out, "ended with " + r.ending() + ", " + want + " expected");
            std::string d = first_difference(pr.out, r.out, "expected", pr.tool);
            check(p.name, name, d.empty(), "output differs: " + d);
            check(p.name, name, r.err.find(pr.err_has) != std::string::npos,
                  "standard error lacks '" + pr.err_has + "': '" + shorten(first_line(r.err)) + "'");
        });
    }
}

void Verifier::plan_crossing_outputs(const Problem &p, const fs::path &pkg) {
    for (std::string kind : {"valid_output", "invalid_output"}) {
        fs::path dir = pkg / "data" / kind;
        auto names = tests_in(dir);
        check(p.name, "data/" + kind, !names.empty(), "no outputs in data/" + kind);
        for (auto &name : names) {
            std::string stem = (dir / name).string(), test = kind + "/" + name;
            if (!file_exists(stem + ".out") || !file_exists(stem + ".expect") || !file_exists(stem + ".ans")) {
                check(p.name, test, false, "lacks its .ans, .out or .expect");
                continue;
            }
            // The judge finds its files by its run name: give it a folder of its own.
            fs::path work = fs::path(scratch_) / (kind + "-" + name);
            make_dirs((work / "feedback").string());
            fs::create_symlink(fs::absolute(stem + ".in"), work / "j.dat");
            fs::create_symlink(fs::absolute(stem + ".ans"), work / "j.diffx");
            size_t j = add({ctx_.tool("crossing_judge"), "./j.run", {}, work.string(), "", stem + ".out"});
            size_t v = add({ctx_.tool("crossing_output_validator"), "",
                            {stem + ".in", stem + ".ans", (work / "feedback").string()}, "", "", stem + ".out"});
            judges_.push_back([=, &p] {
                auto expect = split_lines(read_file(stem + ".expect"));
                std::string line = expect.size() > 0 ? expect[0] : "";
                int status = expect.size() > 1 ? std::atoi(expect[1].c_str()) : -1;
                const RunResult &rj = slots_[j].result;
                check(p.name, test, rj.out == line + "\n" && rj.status == status,
                      "crossing_judge answered '" + shorten(first_line(rj.out)) + "' with " + rj.ending() +
                          ", expected '" + line + "' with status " + std::to_string(status));
                const RunResult &rv = slots_[v].result;
                int want = status == 0 ? 42 : 43;
                std::string message;
                fs::path msg = work / "feedback/judgemessage.txt";
                if (fs::exists(msg)) message = first_line(read_file(msg.string()));
                check(p.name, test, rv.status == want && message == line,
                      "crossing_output_validator ended with " + rv.ending() + " and said '" + shorten(message) +
                          "', expected status " + std::to_string(want) + " and '" + line + "'");
            });
        }
    }
}

void Verifier::report() {
    std::sort(failures_.begin(), failures_.end(), [](const Failure &a, const Failure &b) {
        return a.problem != b.problem ? a.problem < b.problem : a.test < b.test;
    });
    std::map<std::string, int> shown;
    for (auto &f : failures_) {
        if (++shown[f.problem] > 25) continue;  // the rest are counted in the table
        std::printf("FAIL %s %s: %s\n", f.problem.c_str(), f.test.c_str(), f.detail.c_str());
    }
    for (auto &s : shown)
        if (s.second > 25) std::printf("FAIL %s: %d more failures not shown\n", s.first.c_str(), s.second - 25);
    auto slow = [](const std::string &tool, const Slowest &s) {
        if (tool.empty() || s.cpu < 0) return std::string("-");
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s %.3fs %s", tool.c_str(), s.cpu, s.test.c_str());
        return std::string(buf);
    };
    std::printf("%-9s %6s %7s %8s  %-36s %s\n", "problem", "tests", "checks", "failures", "slowest first solution",
                "slowest second solution");
    size_t checks = 0, fails = 0;
    for (auto *p : ctx_.problems) {
        const Row &r = rows_[p->name];
        checks += r.checks;
        fails += r.failures;
        std::printf("%-9s %6zu %7zu %8zu  %-36s %s\n", p->name.c_str(), r.tests, r.checks, r.failures,
                    slow(p->first, r.first).c_str(), slow(p->second, r.second).c_str());
    }
    std::printf("%s: %zu checks, %zu failures (times are CPU seconds)\n", fails ? "FAILED" : "ok", checks, fails);
    std::fflush(stdout);

    if (!ctx_.opt.json.empty()) {
        std::string j = "{\"command\":\"verify\",\"ok\":" + std::string(fails ? "false" : "true") + ",\"problems\":[";
        bool firstp = true;
        for (auto *p : ctx_.problems) {
            const Row &r = rows_[p->name];
            auto slowj = [](const std::string &tool, const Slowest &s) {
                if (tool.empty() || s.cpu < 0) return std::string("null");
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.4f", s.cpu);
                return "{\"tool\":" + json_string(tool) + ",\"test\":" + json_string(s.test) + ",\"cpu_seconds\":" + buf + "}";
            };
            j += std::string(firstp ? "" : ",") + "{\"name\":" + json_string(p->name) + ",\"tests\":" +
                 std::to_string(r.tests) + ",\"checks\":" + std::to_string(r.checks) + ",\"failures\":" +
                 std::to_string(r.failures) + ",\"slowest_first\":" + slowj(p->first, r.first) +
                 ",\"slowest_second\":" + slowj(p->second, r.second) + "}";
            firstp = false;
        }
        j += "],\"failures\":[";
        for (size_t i = 0; i < failures_.size(); ++i)
            j += std::string(i ? "," : "") + "{\"problem\":" + json_string(failures_[i].problem) + ",\"test\":" +
                 json_string(failures_[i].test) + ",\"detail\":" + json_string(failures_[i].detail) + "}";
        write_atomic(ctx_.opt.json, j + "]}\n");
    }
}

int Verifier::run() {
    char tmpl[] = "/tmp/problemset-verify-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a scratch folder in /tmp");
    scratch_ = tmpl;
    try {
        for (auto *p : ctx_.problems) plan_problem(*p);
        std::vector<size_t> todo;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i].reused) todo.push_back(i);
        // Longest inputs first, so that the big parts do not end up last on one core.
        std::stable_sort(todo.begin(), todo.end(), [&](size_t a, size_t b) {
            auto size = [&](size_t i) {
                std::error_code ec;
                auto &s = slots_[i].job;
                return s.input_file.empty() ? s.input.size() : static_cast<size_t>(fs::file_size(s.input_file, ec));
            };
            return size(a) > size(b);
        });
        parallel_for(todo.size(), ctx_.opt.jobs, [&](size_t k) {
            slots_[todo[k]].result = run_process(slots_[todo[k]].job);
        }, ctx_.opt.progress, "verify");
        for (auto &j : judges_) j();
    } catch (...) {
        fs::remove_all(scratch_);
        throw;
    }
    fs::remove_all(scratch_);
    report();
    return failures_.empty() ? 0 : 1;
}

}  // namespace

int run_verify(const Context &ctx) {
    BuildRuns runs;
    Context missing = ctx;
    missing.problems.clear();
    for (auto *p : ctx.problems)
        if (!fs::is_directory(fs::path(ctx.opt.out) / p->name / "data/secret")) missing.problems.push_back(p);
    int built = 0;
    if (!missing.problems.empty()) built = run_build(missing, &runs);
    int verified = Verifier(ctx, runs).run();
    return built || verified ? 1 : 0;
}
