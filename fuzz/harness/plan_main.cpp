// Fuzzing harness for the plan reader: each input is a plan, written as sum/plan.yaml of a
// private copy of the fixture set (FIXTURE_DIR, in $FUZZ_WORKDIR or /tmp), which load_problems
// then reads. A refusal (PlanError or UsageError) ends with status 2 and its line on stderr, a
// plan read with status 0. Anything else aborts, so that AFL counts it: another exception, a
// refusal that is not one clean line, a memory peak past 1 GB. Under AFL one process reads many
// plans (persistent mode: the copy of the fixture is made once); built without AFL, it reads
// standard input once. Built only for fuzzing, on the reader's own sources (fuzz/build).
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"
#include "set/plan.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

static std::string folder;

[[noreturn]] static void fault(const std::string &why) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::fprintf(stderr, "plan_reader: fault: %s\n", echo(why, 300).c_str());
    std::abort();
}

// Empty when `m` reads as every refusal must: one short line of printable ASCII, naming no line
// 0 and holding none of yaml-cpp's own words.
static std::string unclean(const std::string &m) {
    if (m.empty() || m.size() > 400) return "a refusal of " + std::to_string(m.size()) + " bytes";
    for (unsigned char c : m)
        if (c < 0x20 || c >= 0x7f) return "a refusal with a byte outside printable ASCII";
    for (const char *word : {"line 0", "line -", "map iterator", "invalid node", "bad conversion", "bad file"})
        if (m.find(word) != std::string::npos) return std::string("a refusal holding '") + word + "'";
    return "";
}

#ifdef __AFL_FUZZ_TESTCASE_LEN
__AFL_FUZZ_INIT();
#endif

// The process's peak so far: in persistent mode, the plan that raised it past the bound faults.
static void check_memory() {
    struct rusage use;
    getrusage(RUSAGE_SELF, &use);
    if (use.ru_maxrss > 1024 * 1024) fault("memory peak " + std::to_string(use.ru_maxrss / 1024) + " MB");
}

// One plan through the reader: 0 when it reads, 2 when it is refused.
static int read_plan(const std::string &plan) {
    std::ofstream(folder + "/sum/plan.yaml", std::ios::binary | std::ios::trunc) << plan;
    try {
        load_problems(folder, {});
        check_memory();
    } catch (const UsageError &e) {  // a PlanError too
        std::string refusal = e.what();
        check_memory();
        if (!unclean(refusal).empty()) fault(unclean(refusal) + ": " + refusal);
        std::fprintf(stderr, "plan_reader: %s\n", refusal.c_str());
        return 2;
    } catch (const std::exception &e) {
        fault(std::string("exception: ") + e.what());
    } catch (...) {
        fault("an exception of no standard kind");
    }
    return 0;
}

int main() {
#ifdef __AFL_FUZZ_TESTCASE_LEN
    __AFL_INIT();  // before the copy: every process of the fork server makes and removes its own
#endif
    const char *work = std::getenv("FUZZ_WORKDIR");
    std::string t = std::string(work && *work ? work : "/tmp") + "/plan_reader.XXXXXX";
    if (!mkdtemp(t.data())) return 99;
    folder = t;
    fs::copy(FIXTURE_DIR, folder, fs::copy_options::recursive);

    int status = 0;
#ifdef __AFL_FUZZ_TESTCASE_LEN
    const unsigned char *data = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000))
        status = read_plan(std::string(reinterpret_cast<const char *>(data), __AFL_FUZZ_TESTCASE_LEN));
#else
    std::string plan;
    char buf[65536];
    for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;) plan.append(buf, static_cast<size_t>(n));
    status = read_plan(plan);
#endif
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
