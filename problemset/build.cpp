// `problemset build`: the tests of every problem, their answers, and the package around them.
#include "commands.h"
#include "crossing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

RunResult Context::run(const std::string &name, const std::string &input, const std::vector<std::string> &args) const {
    RunRequest s;
    s.path = tool(name);
    s.input = input;
    s.args = args;
    s.timeout = opt.timeout;
    return run_process(s);
}

std::vector<std::pair<std::string, std::string>> package_sources(const Problem &p) {
    std::vector<std::pair<std::string, std::string>> s;
    for (auto &t : {p.first, p.second})
        if (!t.empty()) s.push_back({"submissions/accepted/" + t + ".cpp", p.folder + "/" + t + ".cpp"});
    s.push_back({"input_validators/" + p.validator + ".cpp", p.folder + "/" + p.validator + ".cpp"});
    if (p.name == "crossing")
        for (auto &t : {"crossing_judge", "crossing_output_validator"})
            s.push_back({std::string("output_validators/crossing_output_validator/") + t + ".cpp",
                         p.folder + "/" + t + ".cpp"});
    return s;
}

std::vector<std::string> required_package_files(const Problem &p) {
    std::vector<std::string> r = {"problem.yaml", "problem_statement/problem.en.tex"};
    for (auto &s : package_sources(p)) r.push_back(s.first);
    if (p.name == "crossing")
        for (auto &f : {"build", "run"}) r.push_back(std::string("output_validators/crossing_output_validator/") + f);
    return r;
}

namespace {

void symlink_atomic(const std::string &target, const std::string &path) {
    std::string tmp = path + ".tmp-" + std::to_string(getpid());
    std::remove(tmp.c_str());
    if (symlink(target.c_str(), tmp.c_str()) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot link " + path + ": " + strerror(errno));
}

// Copies a folder of static package files, keeping the executable bit of scripts.
void copy_tree(const fs::path &from, const fs::path &to) {
    for (auto &e : fs::recursive_directory_iterator(from)) {
        fs::path rel = fs::relative(e.path(), from);
        if (e.is_directory()) {
            make_dirs((to / rel).string());
        } else if (e.is_regular_file()) {
            make_dirs((to / rel).parent_path().string());
            bool exec = (fs::status(e.path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
            write_atomic((to / rel).string(), read_file(e.path().string()), exec);
        }
    }
}

struct Answered {
    Test test;
    RunResult first;
};

// The crossing extras: the judge's view of each test and the outputs it must accept or reject.
void write_crossing_extras(const Context &ctx, const fs::path &pkg, const std::vector<Answered> &tests) {
    std::string judge = ctx.tool("crossing_judge");
    make_dirs((pkg / "data/valid_output").string());
    make_dirs((pkg / "data/invalid_output").string());
    for (auto &a : tests) {
        fs::path dir = pkg / "data" / a.test.group;
        std::string stem = (dir / a.test.name).string();
        write_atomic(stem + ".dat", a.test.input);
        write_atomic(stem + ".diffx", a.first.out);
        symlink_atomic(judge, stem + ".run");
        auto times = crossing_times(a.test.input);
        long long best = 0;
        std::sscanf(a.first.out.c_str(), "%lld", &best);
        for (auto &o : crossing_outcomes(times, best, a.first.out)) {
            fs::path where = pkg / "data" / (o.verdict.status == 0 ? "valid_output" : "invalid_output");
            std::string base = (where / (a.test.name + "-" + o.kind)).string();
            write_atomic(base + ".ans", a.first.out);
            write_atomic(base + ".out", o.output);
            write_atomic(base + ".expect", o.verdict.line + "\n" + std::to_string(o.verdict.status) + "\n");
            write_atomic(base + ".in", a.test.input);  // last: the case is complete once its input is there
        }
    }
}

}  // namespace

int run_build(const Context &ctx, BuildRuns *runs) {
    int failures = 0;
    auto complain = [&](const std::string &what) {
        std::fflush(stdout);
        std::fprintf(stderr, "problemset: %s\n", what.c_str());
        ++failures;
    };
    // Inputs first (cheap, deterministic), then every first-solution run in parallel.
    ToolRunner runner = [&](const std::string &t, const std::vector<std::string> &args) { return ctx.run(t, "", args); };
    std::vector<std::vector<Answered>> all;
    std::vector<std::pair<size_t, size_t>> index;
    for (auto *p : ctx.problems) {
        std::vector<Answered> list;
        for (auto &t : p->tests(runner)) list.push_back({t, {}});
        for (size_t i = 0; i < list.size(); ++i) index.push_back({all.size(), i});
        all.push_back(std::move(list));
    }
    parallel_for(index.size(), ctx.opt.jobs, [&](size_t k) {
        auto &a = all[index[k].first][index[k].second];
        a.first = ctx.run(ctx.problems[index[k].first]->first, a.test.input);
    }, ctx.opt.progress, "build");

    std::string json;
    for (size_t pi = 0; pi < ctx.problems.size(); ++pi) {
        const Problem &p = *ctx.problems[pi];
        std::vector<Answered> kept;
        size_t left_out = 0;
        for (auto &a : all[pi]) {
            bool ok = a.first.status == 0 && !a.first.timed_out;
            if (!ok && !a.test.droppable)
                complain(p.name + " " + a.test.group + "/" + a.test.name + ": " + p.first + " ended with " +
                         a.first.ending() + (a.first.err.empty() ? "" : ": " + shorten(split_lines(a.first.err)[0])));
            if (ok) kept.push_back(a);
            else if (a.test.droppable) ++left_out;
        }
        fs::path out = fs::path(ctx.opt.out);
        fs::path fresh = out / ("." + p.name + ".new"), old = out / ("." + p.name + ".old"), final = out / p.name;
        fs::remove_all(fresh);
        fs::remove_all(old);
        make_dirs(fresh.string());
        fs::path statics = fs::path(ctx.source) / "problemset/package" / p.name;
        if (fs::is_directory(statics)) copy_tree(statics, fresh);
        for (auto &s : package_sources(p)) {
            fs::path from = fs::path(ctx.source) / s.second;
            if (!fs::is_regular_file(from)) continue;
            make_dirs((fresh / s.first).parent_path().string());
            write_atomic((fresh / s.first).string(), read_file(from.string()));
        }
        for (auto &f : required_package_files(p))
            if (!fs::exists(fresh / f)) complain(p.name + ": package lacks " + f);
        for (auto &a : kept) {
            fs::path dir = fresh / "data" / a.test.group;
            make_dirs(dir.string());
            // The answer first, the input last: a test exists only once both are complete.
            write_atomic((dir / (a.test.name + ".ans")).string(), a.first.out);
            write_atomic((dir / (a.test.name + ".in")).string(), a.test.input);
        }
        if (p.name == "crossing") write_crossing_extras(ctx, fresh, kept);
        if (fs::exists(final)) fs::rename(final, old);
        fs::rename(fresh, final);
        fs::remove_all(old);
        size_t samples = 0;
        for (auto &a : kept) samples += a.test.group == "sample";
        std::printf("%-9s %4zu tests (%zu sample, %zu secret) in %s", p.name.c_str(), kept.size(), samples,
                    kept.size() - samples, final.string().c_str());
        if (left_out) std::printf(" (%zu generated inputs left out: %s refused them)", left_out, p.first.c_str());
        std::printf("\n");
        json += std::string(json.empty() ? "" : ",") + "{\"name\":" + json_string(p.name) + ",\"folder\":" +
                json_string(final.string()) + ",\"sample\":" + std::to_string(samples) + ",\"secret\":" +
                std::to_string(kept.size() - samples) + ",\"left_out\":" + std::to_string(left_out) + "}";
        if (runs)
            for (auto &a : kept) (*runs)[p.name][a.test.group + "/" + a.test.name] = a.first;
    }
    std::fflush(stdout);
    if (!ctx.opt.json.empty() && !runs)  // a verify writes its own
        write_atomic(ctx.opt.json, "{\"command\":\"build\",\"ok\":" + std::string(failures ? "false" : "true") +
                                       ",\"problems\":[" + json + "]}\n");
    return failures ? 1 : 0;
}
