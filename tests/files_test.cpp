// Reading files in process: every read is bounded and of a regular file, answered at once for a
// pipe or a device; a kept JSON file that is damaged is one line; scratch names are told from
// others of a like name by their shape alone.
#include "out/output.h"
#include "temp_dir.h"
#include "util/errors.h"
#include "util/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void put(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// What stands at the path, made by the function; what reading it gives.
struct Source {
    const char *name;
    std::function<std::string(const TempDir &)> make;
    size_t max;
    bool follow;
    const char *says;  // "" when read; else what the refusal says
    bool usage;        // the refusal is a UsageError (status 2), not a failure to open
};

const Source sources[] = {
    {"regular_file", [](const TempDir &d) { put(d / "f", "abc\n"); return d / "f"; }, 4, true, "", true},
    {"empty_file", [](const TempDir &d) { put(d / "f", ""); return d / "f"; }, 0, true, "", true},
    {"one_byte_past_the_bound", [](const TempDir &d) { put(d / "f", "abcde"); return d / "f"; }, 4, true,
     "is larger than 4 bytes", true},
    {"link_followed", [](const TempDir &d) { put(d / "f", "abc\n"); fs::create_symlink("f", d / "l"); return d / "l"; },
     4, true, "", true},
    {"link_not_followed", [](const TempDir &d) { put(d / "f", "abc\n"); fs::create_symlink("f", d / "l"); return d / "l"; },
     4, false, "is a link, not a regular file", true},
    {"named_pipe_without_writer", [](const TempDir &d) { mkfifo((d / "p").c_str(), 0644); return d / "p"; }, 100, true,
     "is a named pipe, not a regular file", true},
    {"endless_device", [](const TempDir &) { return std::string("/dev/zero"); }, default_read_bound, true,
     "is a device, not a regular file", true},
    {"folder", [](const TempDir &d) { return d.path; }, 100, true, "is a folder, not a regular file", true},
    {"missing", [](const TempDir &d) { return d / "none"; }, 100, true, "cannot read", false},
};

void PrintTo(const Source &s, std::ostream *os) { *os << s.name; }

class ReadFile : public testing::TestWithParam<Source> {};

TEST_P(ReadFile, IsBoundedAndOfARegularFile) {
    const Source &c = GetParam();
    TempDir d;
    std::string path = c.make(d);
    auto begun = std::chrono::steady_clock::now();
    try {
        std::string data = read_file(path, c.max, c.follow);
        EXPECT_EQ(*c.says, '\0') << "read " << data.size() << " bytes";
        EXPECT_LE(data.size(), c.max);
        EXPECT_EQ(data, std::string("abc\n").substr(0, c.max));
    } catch (const UsageError &e) {
        EXPECT_TRUE(c.usage) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        EXPECT_NE(*c.says, '\0') << e.what();
    } catch (const std::runtime_error &e) {
        EXPECT_FALSE(c.usage) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // Not a bound on speed: a read that waited on the pipe or the device would never return.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(60));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFile, testing::ValuesIn(sources),
                         [](const testing::TestParamInfo<Source> &i) { return std::string(i.param.name); });

// A kept JSON file as the report and the merge read it: every fault is one line naming the file.
struct Kept {
    const char *name;
    std::function<std::string(const TempDir &)> make;
    const char *says;  // "" when read
};

const Kept kept[] = {
    {"object", [](const TempDir &d) { put(d / "k.json", "{\"ok\": true}\n"); return d / "k.json"; }, ""},
    {"cut_short", [](const TempDir &d) { put(d / "k.json", "{\"ok\": tr"); return d / "k.json"; }, "k.json is damaged: "},
    {"not_json", [](const TempDir &d) { put(d / "k.json", "\x01\xff\n<html>\n"); return d / "k.json"; },
     "k.json is damaged: "},
    {"empty", [](const TempDir &d) { put(d / "k.json", ""); return d / "k.json"; }, "k.json is damaged: "},
    {"past_the_bound", [](const TempDir &d) { put(d / "k.json", "[" + std::string(2000, ' ') + "]"); return d / "k.json"; },
     "is larger than 1024 bytes"},
    {"named_pipe", [](const TempDir &d) { mkfifo((d / "k.json").c_str(), 0644); return d / "k.json"; },
     "k.json is a named pipe, not a regular file"},
    {"endless_device", [](const TempDir &) { return std::string("/dev/zero"); }, "/dev/zero is a device"},
    {"missing", [](const TempDir &d) { return d / "k.json"; }, "k.json cannot be read: No such file or directory"},
};

void PrintTo(const Kept &k, std::ostream *os) { *os << k.name; }

class ReadJson : public testing::TestWithParam<Kept> {};

TEST_P(ReadJson, IsReadOrRefusedInOneLine) {
    const Kept &c = GetParam();
    TempDir d;
    std::string path = c.make(d);
    try {
        nlohmann::json j = read_json(path, 1024);
        EXPECT_EQ(*c.says, '\0');
        EXPECT_EQ(j, nlohmann::json({{"ok", true}}));
    } catch (const UsageError &e) {
        std::string what = e.what();
        EXPECT_NE(*c.says, '\0') << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadJson, testing::ValuesIn(kept),
                         [](const testing::TestParamInfo<Kept> &i) { return std::string(i.param.name); });

// The shapes of scratch names, and the names made by the one place that makes them.
TEST(ScratchNames, AreToldFromOthersOfALikeName) {
    struct Name {
        std::string name, file_base, folder_base;
    };
    const Name names[] = {
        {"random.in.tmp-4242-7", "random.in", ""},
        {"sum.zip.tmp-4242", "sum.zip", ""},
        {".problemset.tmp-1-0", ".problemset", ""},
        {"sum.new-Ab12Cd", "", "sum"},
        {".verify.new-000000", "", ".verify"},
        {"draft.tmp-2024", "draft", ""},  // a shape alone cannot tell: where it stands must
        {"notes.tmp-draft", "", ""},
        {"notes.tmp-", "", ""},
        {"notes.tmp-1-", "", ""},
        {"notes.tmp--1", "", ""},
        {"notes.tmp-1-2-3", "", ""},
        {".tmp-42", "", ""},
        {"sum.new-kept", "", ""},
        {"sum.new-Ab12Cd7", "", ""},
        {"sum.new-Ab-2Cd", "", ""},
        {".new-Ab12Cd", "", ""},
        {"sum", "", ""},
        {"a/b.tmp-1-2", "", ""},
    };
    for (auto &n : names) {
        EXPECT_EQ(scratch_file_base(n.name), n.file_base) << n.name;
        EXPECT_EQ(scratch_folder_base(n.name), n.folder_base) << n.name;
    }
    EXPECT_EQ(scratch_file_base(scratch_file("sum.zip")), "sum.zip");
    TempDir d;
    std::string made = aside(d / "sum");
    EXPECT_EQ(scratch_folder_base(fs::path(made).filename().string()), "sum");
    EXPECT_TRUE(fs::is_directory(made));
}

}  // namespace
