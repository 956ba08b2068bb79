// Replays the saved fuzzing corpus, fuzz/corpus/<tool>/, and the seeds beside it,
// fuzz/seeds/<tool>/: each input runs through the real tool as the fuzzer ran it (standard
// input; the argument list for the generators; run name, data files and standard input for the
// judge) and must come to one of the tool's expected ends in time, with no sanitizer report.
#include "run_tool.h"
#include "../fuzz/ends.h"
#include "../fuzz/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Saved {
    std::string tool, path;
};
void PrintTo(const Saved &s, std::ostream *os) { *os << s.path; }

std::vector<Saved> saved() {
    std::vector<Saved> all;
    for (const fs::path &top : {fs::path(CORPUS_DIR), fs::path(CORPUS_DIR).parent_path() / "seeds"})
        for (const auto &dir : fs::directory_iterator(top)) {
            if (!dir.is_directory()) continue;
            for (const auto &file : fs::directory_iterator(dir.path()))
                if (file.is_regular_file()) all.push_back({dir.path().filename().string(), file.path().string()});
        }
    std::sort(all.begin(), all.end(), [](const Saved &a, const Saved &b) { return a.path < b.path; });
    return all;
}

Result replay(const std::string &name, const std::string &data) {
    const double limit = 10;
    if (name == "walk_gen" || name == "ttt_gen") return run(tool(name), "", RunOptions{fuzzsplit::args(data), "", "", limit});
    if (name != "crossing_judge") return run(tool(name), data, RunOptions{{}, "", "", limit});
    fuzzsplit::Judge j = fuzzsplit::judge(data);
    TempDir dir;
    auto put = [&](bool has, const char *suffix, const std::string &text) {
        std::string file = fuzzsplit::data_file(j.run, suffix);
        if (has && !file.empty()) write_file(dir / file, text);
    };
    put(j.has_dat, "dat", j.dat);
    put(j.has_diffx, "diffx", j.diffx);
    return run(tool(name), j.input, RunOptions{{}, j.run, dir.path, limit});
}

class Corpus : public testing::TestWithParam<Saved> {};

TEST_P(Corpus, EndsAsExpected) {
    const Saved &s = GetParam();
    Result r = replay(s.tool, read_file(s.path));
    EXPECT_EQ(ends::fault(s.tool, r), "") << s.path << "\n" << r;
}

INSTANTIATE_TEST_SUITE_P(Saved, Corpus, testing::ValuesIn(saved()), [](const testing::TestParamInfo<Saved> &info) {
    fs::path p(info.param.path);
    std::string name = p.parent_path().parent_path().filename().string() + "_" + info.param.tool + "_" + p.filename().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
