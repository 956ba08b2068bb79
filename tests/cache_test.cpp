// The kept results, in process on small programs: a damaged entry is made again and replaced, a
// run stopped from outside is never kept, files go back only where they came from, and the
// store keeps to its bound by dropping the least recently used entries.
#include "run/cache.h"
#include "run/programs.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <thread>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void put(const std::string &path, const std::string &data) { std::ofstream(path, std::ios::binary) << data; }

// Every file of a folder, by name: what a run left there, or a replay wrote back.
std::map<std::string, std::string> files_in(const std::string &dir) {
    std::map<std::string, std::string> files;
    for (auto &e : fs::directory_iterator(dir)) files[e.path().filename().string()] = bytes_of(e.path().string());
    return files;
}

// Every entry of a store: whatever is not a folder, at any depth.
std::vector<std::string> entries(const std::string &store) {
    std::vector<std::string> found;
    if (!fs::exists(store)) return found;
    for (auto &e : fs::recursive_directory_iterator(store))
        if (!fs::is_directory(e.symlink_status())) found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// A program that prints and leaves files in the folder it is given.
RunRequest shell(const std::string &script, const std::string &produced) {
    RunRequest r;
    r.path = "/bin/sh";
    r.args = {"-c", script, "sh", produced};
    return r;
}

const char *const making = "printf hello; printf one > \"$1/abc\"; printf two > \"$1/made\"";
const std::map<std::string, std::string> made = {{"abc", "one"}, {"made", "two"}};

// Entries are "run4 HASH rest", HASH the XXH3-128 of the rest: a row that edits the rest makes
// the hash right again, so that only the check the row is about can catch it.
void reseal(std::string &e) {
    XXH128_hash_t h = XXH3_128bits(e.data() + 38, e.size() - 38);
    char hex[40];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                  static_cast<unsigned long long>(h.low64));
    e.replace(5, 32, hex);
}

void replace_once(std::string &e, const std::string &from, const std::string &to) {
    size_t at = e.find(from, 38);
    ASSERT_NE(at, std::string::npos) << from;
    e.replace(at, from.size(), to);
}

// Sets the header's number `index` (status, signal, timed out, cpu, output size, error size,
// file count, then a size of name and body for each file, then the wall seconds).
void set_number(std::string &e, size_t index, const std::string &to) {
    size_t at = 37;
    for (size_t i = 0; i <= index; ++i) at = e.find(' ', at) + 1;
    e.replace(at, e.find_first_of(" \n", at) - at, to);
}

using Edit = std::function<void(std::string &entry)>;

struct Damage {
    const char *name;
    Edit edit;                                                       // on the entry's bytes, or
    std::function<void(const std::string &, const TempDir &)> swap;  // on the entry's file
};

const Damage damages[] = {
    {"one_output_byte_changed", [](std::string &e) { replace_once(e, "hello", "jello"); }, nullptr},
    {"its_status_changed", [](std::string &e) { set_number(e, 0, "3"); }, nullptr},
    {"truncated", [](std::string &e) { e.resize(e.size() - 3); }, nullptr},
    {"empty", [](std::string &e) { e.clear(); }, nullptr},
    {"another_format", [](std::string &e) { e = "run1 0 0 0 0 0.001000 5 0 0\nhello"; }, nullptr},
    {"a_name_going_up", [](std::string &e) { replace_once(e, "madetwo", "../xtwo"), reseal(e); }, nullptr},
    {"a_name_with_a_slash", [](std::string &e) { replace_once(e, "abcone", "a/bone"), reseal(e); }, nullptr},
    {"a_name_with_a_nul", [](std::string &e) { replace_once(e, "abcone", std::string("ab\0one", 6)), reseal(e); }, nullptr},
    // The first file's name and body are 3 + 3 bytes: a shorter name leaves the rest to the body.
    {"an_empty_name", [](std::string &e) { set_number(e, 7, "0"), set_number(e, 8, "6"), reseal(e); }, nullptr},
    {"a_name_that_is_dot",
     [](std::string &e) { set_number(e, 7, "1"), set_number(e, 8, "5"), replace_once(e, "abcone", ".bcone"), reseal(e); },
     nullptr},
    {"a_name_that_is_dot_dot",
     [](std::string &e) { set_number(e, 7, "2"), set_number(e, 8, "4"), replace_once(e, "abcone", "..cone"), reseal(e); },
     nullptr},
    {"a_name_past_255_bytes",
     [](std::string &e) { set_number(e, 9, "256"), replace_once(e, "madetwo", std::string(256, 'n') + "two"), reseal(e); },
     nullptr},
    {"an_output_size_past_the_end", [](std::string &e) { set_number(e, 4, "99"), reseal(e); }, nullptr},
    {"sizes_that_wrap_around",  // 2^64 - 1 and 6 add up to the true 5 + 0
     [](std::string &e) { set_number(e, 4, "18446744073709551615"), set_number(e, 5, "6"), reseal(e); }, nullptr},
    {"a_number_past_the_last_file", [](std::string &e) { e.insert(e.find('\n'), " 0"), reseal(e); }, nullptr},
    // An entry of the format before standard error was cut, sealed right: of another version.
    {"the_format_before",
     [](std::string &e) { e.erase(e.rfind(' ', e.find('\n')), e.find('\n') - e.rfind(' ', e.find('\n'))), e.replace(0, 4, "run3"), reseal(e); },
     nullptr},
    {"bytes_after_the_last_file", [](std::string &e) { e += "x", reseal(e); }, nullptr},
    {"a_link_to_a_good_entry", nullptr,
     [](const std::string &entry, const TempDir &dir) {
         fs::rename(entry, dir / "elsewhere");
         fs::create_symlink(dir / "elsewhere", entry);
     }},
    {"a_folder_in_its_place", nullptr,
     [](const std::string &entry, const TempDir &) { fs::remove(entry), fs::create_directory(entry); }},
    {"a_fifo_in_its_place", nullptr,
     [](const std::string &entry, const TempDir &) { fs::remove(entry), mkfifo(entry.c_str(), 0644); }},
};

class DamagedEntry : public testing::TestWithParam<Damage> {};

TEST_P(DamagedEntry, IsMadeAgainAndReplaced) {
    const Damage &d = GetParam();
    TempDir dir;
    std::string store = dir / "store";
    for (const char *f : {"first", "second", "third"}) fs::create_directory(dir / f);
    ASSERT_FALSE(RunCache(store, false).run(shell(making, dir / "first"), dir / "first").reused);
    auto kept = entries(store);
    ASSERT_EQ(kept.size(), 1u);
    std::string original = bytes_of(kept[0]);
    if (d.edit) {
        std::string e = bytes_of(kept[0]);
        d.edit(e);
        put(kept[0], e);
    } else {
        d.swap(kept[0], dir);
    }
    std::string damaged = d.swap ? "" : bytes_of(kept[0]);

    RunCache cache(store, false);
    CachedRun again = cache.run(shell(making, dir / "second"), dir / "second");
    EXPECT_FALSE(again.reused);
    EXPECT_EQ(cache.runs(), 1u);
    EXPECT_EQ(again.result.out, "hello");
    EXPECT_EQ(again.result.status, 0);
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_EQ(files_in(dir / "second"), made);
    EXPECT_EQ(entries(store), kept);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept[0])));
    if (d.edit) {
        EXPECT_NE(bytes_of(kept[0]), damaged);
    } else if (fs::exists(dir / "elsewhere")) {
        EXPECT_EQ(bytes_of(dir / "elsewhere"), original);  // a link's target stays as it was
    }

    CachedRun third = RunCache(store, false).run(shell(making, dir / "third"), dir / "third");
    EXPECT_TRUE(third.reused);
    EXPECT_EQ(third.result.out, "hello");
    EXPECT_EQ(files_in(dir / "third"), made);
}

INSTANTIATE_TEST_SUITE_P(Cache, DamagedEntry, testing::ValuesIn(damages),
                         [](const testing::TestParamInfo<Damage> &i) { return std::string(i.param.name); });

// How a run ended, and whether that is the program's own doing (kept) or not.
struct Ending {
    const char *name, *script;  // no script: a file that is no program
    int status, signal;
    bool kept;  // or, for a run past its deadline, whether it was on a CPU 90% of the time
    double timeout = 30;
    size_t cap = 1 << 20;
    size_t memory = 0;  // a limit of the peak alone, as the JVM gets; 0: the default bound
};

const Ending endings[] = {
    {"status_0", "printf out; printf err >&2", 0, 0, true},
    {"standard_error_cut", "printf first >&2; head -c 300000 /dev/zero >&2; printf last >&2", 0, 0, true},
    {"status_3", "exit 3", 3, 0, true},
    {"its_own_abort", "kill -ABRT $$", -1, SIGABRT, true},
    {"its_own_crash", "kill -SEGV $$", -1, SIGSEGV, true},
    {"a_file_left", "printf x > \"$1/f\"", 0, 0, true},
    {"past_its_deadline_asleep", "sleep 5", -1, SIGKILL, false, 0.2},
    {"past_its_deadline_on_a_cpu", "while :; do :; done", -1, SIGKILL, true, 0.5},
    {"output_past_the_cap", "yes", -1, SIGKILL, false, 30, 1000},
    {"killed", "kill -KILL $$", -1, SIGKILL, false},
    {"terminated", "kill -TERM $$", -1, SIGTERM, false},
    {"interrupted", "kill -INT $$", -1, SIGINT, false},
    {"hung_up", "kill -HUP $$", -1, SIGHUP, false},
    {"past_its_cpu_limit", "kill -XCPU $$", -1, SIGXCPU, true},
    {"past_its_memory_limit", "exec dd if=/dev/zero of=/dev/null bs=300M count=1 2>/dev/null", -1, SIGKILL, true, 30,
     1 << 20, size_t(64) << 20},
    {"could_not_start", nullptr, -1, 0, false},
    {"a_link_left", "ln -s /etc/hostname \"$1/l\"", 0, 0, false},
    {"a_folder_left", "mkdir \"$1/d\"", 0, 0, false},
};

class Ends : public testing::TestWithParam<Ending> {};

TEST_P(Ends, AreKeptWhenTheProgramsOwn) {
    const Ending &e = GetParam();
    TempDir dir;
    std::string store = dir / "store";
    fs::create_directory(dir / "first");
    fs::create_directory(dir / "second");
    auto request = [&](const std::string &produced) {
        RunRequest r = shell(e.script ? e.script : "", produced);
        if (!e.script) r.path = dir / "plain", r.args = {};
        r.timeout = e.timeout;
        r.max_output = e.cap;
        if (e.memory) r.memory = e.memory, r.address_space = false;
        return r;
    };
    put(dir / "plain", "not a program\n");
    CachedRun first = RunCache(store, false).run(request(dir / "first"), dir / "first");
    EXPECT_EQ(first.result.status, e.status);
    EXPECT_EQ(first.result.signal, e.signal);
    bool kept = e.kept && (!first.result.timed_out || first.result.cpu >= 0.9 * e.timeout);  // a busy machine
    EXPECT_EQ(entries(store).size(), kept ? 1u : 0u) << first.result.cpu;

    CachedRun second = RunCache(store, false).run(request(dir / "second"), dir / "second");
    EXPECT_EQ(second.reused, kept);
    EXPECT_EQ(second.result.ending(), first.result.ending());
    EXPECT_EQ(second.result.out.substr(0, 100), first.result.out.substr(0, 100));
    EXPECT_EQ(second.result.err, first.result.err);
    EXPECT_EQ(second.result.err_dropped, first.result.err_dropped);
    EXPECT_EQ(files_in(dir / "second").size(), files_in(dir / "first").size());
    if (kept) {
        EXPECT_EQ(files_in(dir / "second"), files_in(dir / "first"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cache, Ends, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending> &i) { return std::string(i.param.name); });

TEST(KeptFiles, GoBackOverALinkNeverThroughIt) {
    TempDir dir;
    std::string store = dir / "store";
    fs::create_directory(dir / "first");
    fs::create_directory(dir / "second");
    RunCache(store, false).run(shell(making, dir / "first"), dir / "first");
    put(dir / "target", "the user's\n");
    fs::create_symlink(dir / "target", dir / "second/made");
    EXPECT_TRUE(RunCache(store, false).run(shell(making, dir / "second"), dir / "second").reused);
    EXPECT_EQ(bytes_of(dir / "target"), "the user's\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "second/made")));
    EXPECT_EQ(files_in(dir / "second"), made);
}

TEST(StoreBound, DropsTheLeastRecentlyUsedAndLeavesOtherFilesAlone) {
    TempDir dir;
    std::string store = dir / "store";
    auto echo = [](const std::string &word) {
        RunRequest r;
        r.path = "/bin/echo";
        r.args = {word};
        return r;
    };
    {
        RunCache cache(store, false);
        for (const char *w : {"a", "b", "c"}) cache.run(echo(w));
    }
    std::map<std::string, std::string> entry;  // word -> its entry
    for (auto &p : entries(store)) entry[bytes_of(p).substr(bytes_of(p).size() - 2, 1)] = p;
    ASSERT_EQ(entry.size(), 3u);
    // a least recently used, then b, then c; what is not an entry older than all of them.
    auto now = fs::file_time_type::clock::now();
    using std::chrono::seconds;
    fs::last_write_time(entry["a"], now - seconds(300));
    fs::last_write_time(entry["b"], now - seconds(200));
    fs::last_write_time(entry["c"], now - seconds(100));
    std::string folder = fs::path(entry["a"]).parent_path().string();
    std::string other = folder.back() == '0' ? "1" : "0";
    const std::vector<std::string> foreign = {
        store + "/notes",
        folder + "/" + std::string(32, other[0]),  // 32 hex digits, in another key's folder
        folder + "/" + std::string(31, 'a'),
        folder + "/" + fs::path(entry["a"]).filename().string() + ".old",
    };
    for (auto &f : foreign) {
        put(f, std::string(1000, 'x'));
        fs::last_write_time(f, now - seconds(1000));
    }
    auto size = [&](const char *w) { return fs::file_size(entry[w]); };
    uint64_t bound = (size("a") + size("c")) * 10 / 9 + 10;
    ASSERT_GT(size("a") + size("b") + size("c"), bound);

    {
        RunCache cache(store, false, bound);
        EXPECT_TRUE(cache.run(echo("a")).reused);  // now the most recently used
    }
    EXPECT_TRUE(fs::exists(entry["a"]));
    EXPECT_FALSE(fs::exists(entry["b"]));
    EXPECT_TRUE(fs::exists(entry["c"]));
    for (auto &f : foreign) EXPECT_EQ(bytes_of(f), std::string(1000, 'x')) << f;
}

// The store of compiled programs: a program made once per key, also when two ask for it at
// once (two copies of one source), kept whole, and one damaged since made anew.
TEST(ProgramStore, MakesEachKeyOnceAndAFolderWhole) {
    TempDir dir;
    const std::string key(32, 'a');
    std::atomic<int> fills{0};
    auto fill = [&](const std::string &d) {
        ++fills;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream(d + "/program") << "bytes";
        return true;
    };
    std::string got[2];
    {
        ProgramStore store(dir / "store", false);
        std::thread other([&] { got[1] = store.get(key, fill); });
        got[0] = store.get(key, fill);
        other.join();
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(got[0], got[1]);
        EXPECT_TRUE(fs::is_regular_file(got[0] + "/program"));
    }
    ProgramStore again(dir / "store", false);
    EXPECT_EQ(again.get(key, fill), got[0]);
    EXPECT_EQ(fills, 1) << "kept whole: not made again";
    std::ofstream(got[0] + "/program") << "damaged";
    EXPECT_EQ(again.get(key, fill), got[0]);
    EXPECT_EQ(fills, 2) << "damaged: made again";
    EXPECT_EQ(again.get(std::string(32, 'b'), [](const std::string &) { return false; }), "") << "a failed make keeps nothing";
    EXPECT_FALSE(fs::exists(dir / ("store/" + std::string(32, 'b'))));
}

}  // namespace
