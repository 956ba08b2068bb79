/*
 * Feeds numbers to the command-line tools power_divide and power_search and checks the exponents
 * they print, the largest p for which the number is an integer raised to p. A table of fixed
 * inputs covers signs, ends of range, odd input and refusals, one run a row. A sweep over the
 * 32-bit range then compares both tools with exact_exponent, which works in integers: values are
 * split into chunks, each chunk becomes one job per tool, outputs_of runs the jobs in parallel
 * processes, and the outputs are compared as whole texts first.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// out is compared whole even where a refusal is expected, so it holds what was printed before the
// refusal: "8 inf 0" gives "3\n" and then status 2.
struct Case {
    const char *name, *tool, *in, *out;
    int status;
    const char *err;  // expected start of stderr; "" means stderr must be empty
};

// A negative number has odd exponents only. 64 is 2^6, but -64 is (-4)^3 and gives 3; -1024 is
// (-4)^5 and gives 5; -65536 gives 1, since 16 has no odd divisor above 1.
const Case cases[] = {
    // Trial division.
    {"divide_one", "power_divide", "1 0", "1\n", 0, ""},
    {"divide_minus_one", "power_divide", "-1 0", "1\n", 0, ""},
    {"divide_two", "power_divide", "2 0", "1\n", 0, ""},
    {"divide_four", "power_divide", "4 0", "2\n", 0, ""},
    {"divide_minus_four_even_count", "power_divide", "-4 0", "1\n", 0, ""},
    {"divide_minus_eight", "power_divide", "-8 0", "3\n", 0, ""},
    {"divide_64_base_2_wins", "power_divide", "64 0", "6\n", 0, ""},
    {"divide_minus_64_base_4", "power_divide", "-64 0", "3\n", 0, ""},
    {"divide_36", "power_divide", "36 0", "2\n", 0, ""},
    {"divide_minus_1024", "power_divide", "-1024 0", "5\n", 0, ""},
    {"divide_2_to_30", "power_divide", "1073741824 0", "30\n", 0, ""},
    {"divide_int_min", "power_divide", "-2147483648 0", "31\n", 0, ""},
    {"divide_int_max_prime", "power_divide", "2147483647 0", "1\n", 0, ""},
    {"divide_65536", "power_divide", "65536 0", "16\n", 0, ""},
    {"divide_minus_65536_all_even", "power_divide", "-65536 0", "1\n", 0, ""},
    {"divide_zero_ends_input", "power_divide", "4 0 9", "2\n", 0, ""},
    {"divide_bad_token_ends_quietly", "power_divide", "8 16 x 9", "3\n4\n", 0, ""},
    {"divide_overflow_ends_quietly", "power_divide", "8 2147483648 9 0", "3\n", 0, ""},
    {"divide_end_without_zero", "power_divide", "8 16", "3\n4\n", 0, ""},
    {"divide_empty", "power_divide", "", "", 0, ""},
    {"divide_zero_first", "power_divide", "0 4", "", 0, ""},
    // Power search.
    {"search_one", "power_search", "1 0", "1\n", 0, ""},
    {"search_minus_three", "power_search", "-3 0", "1\n", 0, ""},
    {"search_four", "power_search", "4 0", "2\n", 0, ""},
    {"search_minus_four", "power_search", "-4 0", "1\n", 0, ""},
    {"search_minus_eight", "power_search", "-8 0", "3\n", 0, ""},
    {"search_64", "power_search", "64 0", "6\n", 0, ""},
    {"search_minus_64", "power_search", "-64 0", "3\n", 0, ""},
    {"search_int_min", "power_search", "-2147483648 0", "31\n", 0, ""},
    {"search_int_max_prime", "power_search", "2147483647 0", "1\n", 0, ""},
    {"search_fraction_below_four", "power_search", "2.5 0", "1\n", 0, ""},
    {"search_fraction_between_powers", "power_search", "4.5 0", "1\n", 0, ""},
    {"search_exponent_form", "power_search", "1e2 0", "2\n", 0, ""},
    {"search_2_to_32", "power_search", "4294967296 0", "32\n", 0, ""},
    {"search_3_to_34_reads_one_below", "power_search", "16677181699666569 0", "1\n", 0, ""},
    {"search_2_to_60_plus_1_reads_as_2_to_60", "power_search", "1152921504606846977 0", "60\n", 0, ""},
    {"search_2_to_56_minus_1_reads_as_2_to_56", "power_search", "72057594037927935 0", "56\n", 0, ""},
    // Above 2^56 but below (2^28 + 1)^2: the search ends at the base 2^28 + 1 without a refusal.
    {"search_non_power_just_above_2_to_56", "power_search", "72057594037927952 0", "1\n", 0, ""},
    {"search_2_to_100", "power_search", "1267650600228229401496703205376 0", "100\n", 0, ""},
    {"search_minus_2_to_100_base_16", "power_search", "-1267650600228229401496703205376 0", "25\n", 0, ""},
    {"search_10_to_22", "power_search", "1e22 0", "22\n", 0, ""},
    {"search_minus_zero_ends_input", "power_search", "-0 4", "", 0, ""},
    {"search_zero_ends_input", "power_search", "4 0 9", "2\n", 0, ""},
    {"search_end_without_zero", "power_search", "8", "3\nmissing delimter\n", 2, ""},
    {"search_bad_token", "power_search", "8 x 0", "3\nmissing delimter\n", 2, ""},
    {"search_empty", "power_search", "", "missing delimter\n", 2, ""},
    {"search_inf_refused", "power_search", "8 inf 0", "3\n", 2, "power_search: "},
    {"search_minus_infinity_refused", "power_search", "-infinity 0", "", 2, "power_search: "},
    {"search_nan_refused", "power_search", "nan 0", "", 2, "power_search: "},
    {"search_overflowing_read_refused", "power_search", "1e400 0", "", 2, "power_search: "},
    {"search_large_non_power_refused", "power_search", "8 1152921504606847232 9 0", "3\n", 2, "power_search: "},
    // Refused at once, not after 2^28 bases: no base near any root of it matches.
    {"search_largest_double_refused", "power_search", "1e308 0", "", 2, "power_search: "},
    // Above (2^28 + 1)^2, a base in the millions still matches: (3 * 2^20)^3.
    {"search_cube_of_large_base", "power_search", "31128880624384868352 0", "3\n", 0, ""},
    {"search_minus_cube_of_large_base", "power_search", "-31128880624384868352 0", "3\n", 0, ""},
};

// Failures name the row, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Table : public testing::TestWithParam<Case> {};

TEST_P(Table, Run) {
    const Case &c = GetParam();
    Result r = run_tool(c.tool, c.in);
    EXPECT_FALSE(sanitizer_report(r)) << r;
    EXPECT_EQ(r.out, c.out) << r;
    EXPECT_EQ(r.status, c.status) << r;
    if (*c.err == '\0') {
        EXPECT_EQ(r.err, "") << r;
    } else {
        // rfind from position 0 can match only at the start, so this is a prefix test. The message
        // after the prefix is free, but it must be exactly one line.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Power, Table, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// |x| capped above 2^32, enough to compare with any 32-bit magnitude.
long long capped_pow(long long b, int p) {
    // v is at most 2^32 before each multiplication and the bases tried are near a square root of
    // 2^31 at most, so the product stays within 64 bits. Stopping at the cap keeps later rounds
    // from overflowing.
    long long v = 1;
    for (int i = 0; i < p; ++i) {
        v *= b;
        if (v > (1LL << 32)) return (1LL << 32) + 1;
    }
    return v;
}

// The exponent by integer roots: neither division by bases nor a floating search.
int exact_exponent(long long x) {
    // Taken in 64 bits, because the magnitude of -2^31 does not fit in an int.
    long long m = std::llabs(x);
    // Counting down makes the first match the largest exponent: 64 is found as 2^6 before 4^3 or
    // 8^2 is tried.
    for (int p = 32; p >= 2; --p) {
        if (x < 0 && p % 2 == 0) continue;
        // The floating root is just a first guess, and the two loops move it to the exact integer
        // floor. For 2^31 and p = 32 the guess 1.96 rounds to 2, 2^32 is too large, and b falls to
        // 1.
        long long b = std::llround(std::pow(static_cast<double>(m), 1.0 / p));
        while (b > 1 && capped_pow(b, p) > m) --b;
        while (capped_pow(b + 1, p) <= m) ++b;
        // Without b >= 2 the value 1 would match as 1^32 and give 32 instead of 1.
        if (b >= 2 && capped_pow(b, p) == m) return p;
    }
    return 1;
}

struct Job {
    std::string tool, in;
};

// Runs all jobs at once, each in its own process: one run over the whole domain costs tens of
// CPU seconds, which one process after another would spend as wall time. Returns their outputs.
std::vector<std::string> outputs_of(const std::vector<Job> &jobs) {
    std::vector<pid_t> kids;
    std::vector<std::string> files;
    for (const Job &job : jobs) {
        // mkstemp fills in the template, so the array must be writable and new for each job. The
        // child opens the file again by its name.
        char path[] = "/tmp/power_test_XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        close(fd);
        files.push_back(path);
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            Result r = run_tool(job.tool, job.in);
            // The status and the sanitizer flag go on a line ahead of the raw output. The
            // temporary stream closes at the end of this statement, which matters because _exit
            // runs no destructors.
            std::ofstream(path, std::ios::binary) << r.status << ' ' << sanitizer_report(r) << '\n' << r.out;
            // Leaves without flushing the stdio buffers copied from the parent and without running
            // its exit handlers; a return would carry the child on into the parent's loop.
            _exit(0);
        }
        kids.push_back(pid);
    }
    std::vector<std::string> outs;
    for (size_t i = 0; i < kids.size(); ++i) {
        waitpid(kids[i], nullptr, 0);
        std::ifstream f(files[i], std::ios::binary);
        // A child that died before writing leaves an empty file; both reads then fail, these
        // values stay, and both checks below report it.
        int status = -1, report = 1;
        f >> status >> report;
        // Drops the newline that ends the first line, so the body starts at the tool's first byte.
        f.get();
        std::stringstream body;
        body << f.rdbuf();
        EXPECT_EQ(status, 0) << jobs[i].tool << " job " << i;
        EXPECT_EQ(report, 0) << jobs[i].tool << " job " << i;
        outs.push_back(body.str());
        std::remove(files[i].c_str());
    }
    return outs;
}

// Every perfect power in the 32-bit range with its neighbours, both ends and random values:
// both tools must agree with the integer-root count.
TEST(Power, WholeRangeOfPerfectPowers) {
    // The set drops repeats, such as 64 from 2^6, 4^3 and 8^2, and hands the values out in
    // ascending order.
    std::set<long long> values;
    const long long lo = -(1LL << 31), hi = (1LL << 31) - 1;
    for (long long b = 2; b * b <= (1LL << 31); ++b) {
        long long v = b * b;
        for (int p = 2; v <= (1LL << 31); ++p, v *= b) {
            for (long long s : {v, -v})  // -v is a power of -b for odd p, a neighbour-like miss otherwise
                for (long long w : {s - 1, s, s + 1})
                    if (w >= lo && w <= hi && w != 0) values.insert(w);
        }
    }
    for (long long w : {lo, lo + 1, hi - 1, hi, -3LL, -2LL, -1LL, 1LL, 2LL, 3LL}) values.insert(w);
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<long long> any(lo, hi);
    for (int i = 0; i < 4000; ++i) {
        long long w = any(rng);
        // Zero ends the input of both tools, so one in the middle would cut off the rest of its
        // chunk.
        if (w != 0) values.insert(w);
    }

    // Dealt out in turn so that every chunk holds small and large magnitudes alike.
    const size_t chunks = 12;
    std::vector<std::vector<long long>> part(chunks);
    size_t i = 0;
    for (long long w : values) part[i++ % chunks].push_back(w);
    std::vector<Job> jobs;
    std::vector<std::string> expected;
    // Jobs are added tool by tool over the same chunks: 0 to 11 are power_divide and 12 to 23
    // power_search. The lookup by j % chunks below depends on this order.
    for (const char *name : {"power_divide", "power_search"}) {
        for (const auto &ws : part) {
            std::string in, out;
            for (long long w : ws) {
                in += std::to_string(w) + '\n';
                out += std::to_string(exact_exponent(w)) + '\n';
            }
            jobs.push_back({name, in + "0\n"});
            expected.push_back(out);
        }
    }
    std::vector<std::string> outs = outputs_of(jobs);
    for (size_t j = 0; j < jobs.size(); ++j) {
        if (outs[j] == expected[j]) continue;
        std::istringstream got(outs[j]), want(expected[j]);
        std::string g, e;
        for (long long w : part[j % chunks]) {
            // Output that ends early leaves g empty, which differs from the number expected, so
            // the first value without an answer is the one reported.
            std::getline(got, g);
            std::getline(want, e);
            if (g != e) {
                ADD_FAILURE() << jobs[j].tool << " on " << w << ": \"" << g << "\", expected " << e;
                break;
            }
        }
    }
}

}  // namespace
