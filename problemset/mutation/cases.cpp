#include "mutation/cases.h"

#include "package/planning.h"
#include "util/errors.h"
#include "util/files.h"
#include "package/layout.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace mutation {

std::string case_hash(const Case &c) {
    std::vector<std::string> parts = {c.name, std::to_string(c.cap), std::to_string(c.answer)};
    if (c.probe) {
        const ProbePlan &pr = *c.probe;
        for (auto &x : {pr.tool, std::to_string(pr.status), std::to_string(pr.signal), std::to_string(pr.has_stdout),
                        pr.stdout_text, pr.stderr_has, c.input, pr.run_as, std::to_string(pr.has_leaves)})
            parts.push_back(x);
        // What the tool reads and leaves besides its input, each list counted so that no two differ alike.
        for (auto *list : {&pr.args, &pr.env, &pr.leaves}) {
            parts.push_back(std::to_string(list->size()));
            parts.insert(parts.end(), list->begin(), list->end());
        }
        parts.push_back(std::to_string(pr.files.size()));
        for (auto &f : pr.files) parts.insert(parts.end(), {f.first, f.second});
    } else if (!c.output.id.empty()) {
        const StoredOutput &o = c.output;
        for (auto &x : {o.test, read_file(o.in), read_file(o.ans), read_file(o.out), o.verdict, std::to_string(o.judge_status),
                        std::to_string(o.validator_status), o.message})
            parts.push_back(x);
    } else {
        parts.push_back(read_file(c.test.in));
        parts.push_back(read_file(c.test.ans));
    }
    return RunCache::key_of(parts);
}

std::string ProgramHashes::of(const std::string &path) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = hashes_.find(path);
        if (it != hashes_.end()) return it->second;
    }
    std::string h = RunCache::key_of({file_exists(path) ? read_file(path) : std::string("none")});
    std::lock_guard<std::mutex> lock(mu_);
    return hashes_.emplace(path, h).first->second;
}

std::unique_ptr<ProblemData> problem_data(const Context &ctx, const Problem &p, const std::string &scratch,
                                          ProgramHashes &hashes) {
    std::string pkg = ctx.package(p);
    if (!layout::built(pkg))
        throw UsageError("no package of " + p.name + " in " + ctx.opt.out + "; run problemset build --out " + ctx.opt.out);
    auto pd = std::make_unique<ProblemData>();
    pd->p = &p;
    for (auto &test : package_cases(pkg)) {
        if (!test_matches(test, ctx.opt.mutants.tests)) continue;
        Case c;
        c.name = test.id;
        c.test = test;
        c.cap = std::min(max_output_cap, std::max(min_output_cap, 16 * static_cast<size_t>(fs::file_size(test.ans))));
        pd->tests.push_back(c);
    }
    if (!p.judge.program.empty() || !p.output_validator.empty()) {
        // The answers are outputs too: the judge and the validator must accept each.
        for (auto c : pd->tests) {
            c.answer = true;
            c.output.id = c.name;
            c.output.test = c.test.name;
            c.output.in = c.test.in;
            c.output.ans = c.output.out = c.test.ans;
            c.cap = min_output_cap;
            pd->judged.push_back(c);
        }
        std::string dir = ctx.work(p) + "/outputs";
        if (!p.outputs.empty() && !fs::is_directory(dir))
            throw UsageError("no contestant outputs of " + p.name + " in " + dir + "; run problemset build --out " + ctx.opt.out);
        std::vector<std::string> faults;
        for (auto &o : stored_outputs(dir, &faults)) {
            Case c;
            c.name = o.id;
            c.output = o;
            pd->judged.push_back(c);
        }
        if (!faults.empty()) throw UsageError(p.name + " " + faults[0] + "; run problemset build --out " + ctx.opt.out);
    }
    // The plan's probes of a solution: its ends past the limits are part of what verify checks.
    for (auto &pr : p.probes) {
        if (std::find(p.solutions.begin(), p.solutions.end(), pr.tool) == p.solutions.end()) continue;
        Case c;
        c.name = "probe/" + pr.tool + "/" + pr.name;
        c.probe = &pr;
        c.input = input_of(ctx, p, pr.source, pr.line);
        pd->tests.push_back(c);
    }
    for (auto *cases : {&pd->tests, &pd->judged})
        for (auto &c : *cases) c.hash = case_hash(c);
    // Stress inputs come from the generators and shrink against the validator, which also
    // gives an unresolved mutant's nearest limit.
    std::vector<std::string> stress = {rules, std::to_string(stress_rounds), std::to_string(extreme_rounds),
                                       std::to_string(p.stress.count), p.stress.blank, "domain"};
    stress.insert(stress.end(), p.domain.begin(), p.domain.end());
    stress.push_back("command");
    stress.insert(stress.end(), p.stress.command.begin(), p.stress.command.end());
    stress.push_back("extreme");
    stress.insert(stress.end(), p.stress.extreme.begin(), p.stress.extreme.end());
    for (auto &g : p.generators) stress.push_back(hashes.of(ctx.tool(g)));
    stress.push_back(hashes.of(ctx.tool(p.validator)));
    pd->stress_key = RunCache::key_of(stress);
    if (!p.judge.program.empty()) {
        pd->judge_dir = scratch + "/judge-" + p.name;
        make_dirs(pd->judge_dir);
        // Every case under its own test name, as verify stages it: a kind's name may hold a
        // '-', so an output's test name need not be a package test's.
        for (auto &c : pd->judged) stage_judge(p, pd->judge_dir, c.output.test, read_file(c.output.in), read_file(c.output.ans));
    }
    // The probes of the judge and the output validator: their ends on broken data files,
    // run names, arguments and environments that no stored output holds.
    for (auto &pr : p.probes) {
        if (pr.tool != p.judge.program && pr.tool != p.output_validator) continue;
        Case c;
        c.name = "probe/" + pr.tool + "/" + pr.name;
        c.probe = &pr;
        c.input = input_of(ctx, p, pr.source, pr.line);
        pd->judged.push_back(c);
    }
    return pd;
}

}  // namespace mutation
