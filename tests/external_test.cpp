// The packages through the package verifier that judging systems run (problemtools'
// verifyproblem, both releases), as folders and as zips unpacked: 0 errors, 0 warnings.
// Only under the `external` label: the verifier is installed by ../shared/verifier/setup.
#include "dropped.h"
#include "run_tool.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> problems = {"ttt", "walk", "crossing", "tiling", "fact", "quota", "span", "power"};

std::string verifier_dir() {
    const char *d = std::getenv("VERIFYPROBLEM_BIN");
    return d && *d ? d : "/opt/verifyproblem/bin";
}

// The packages and zips of the whole set, built once.
TempDir *out = nullptr;

// The older release predates the uuid key that the newer one asks for: the site's configuration
// names it, as a judging system that takes both would.
const TempDir &site() {
    static TempDir site;
    static bool made = [] {
        fs::create_directories(site / "problemtools");
        std::ofstream(site / "problemtools/problem.yaml") << "uuid: ''\n";
        return true;
    }();
    (void)made;
    return site;
}

class External : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        out = new TempDir;
        RunOptions o;
        o.args = {"zip", "--out", out->path};
        o.timeout = 900;
        Result r = run(tool("problemset"), "", o);
        ASSERT_EQ(r.status, 0) << r;
    }
    static void TearDownTestSuite() { delete out; }
};

void unzip_into(const std::string &zip, const fs::path &dir) {
    int err = 0;
    zip_t *za = zip_open(zip.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr) << zip;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        zip_uint8_t os = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &os, &attributes);
        zip_file_t *f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        std::string data(st.size, '\0');
        if (st.size) zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        fs::path to = dir / st.name;
        fs::create_directories(to.parent_path());
        write_file(to.string(), data);
        if ((attributes >> 16) & 0100) fs::permissions(to, fs::perms::owner_exec, fs::perm_options::add);
    }
    zip_discard(za);
}

// Runs one release on one package folder; the last line must say 0 errors, 0 warnings.
void verify(const std::string &release, const fs::path &pkg) {
    std::string program = verifier_dir() + "/" + release;
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not installed: run ../shared/verifier/setup";
    RunOptions o;
    o.timeout = 3000;
    if (release == "verifyproblem") {
        o.args = {pkg.string(), "-p", "config", "statement", "validators", "graders", "data", "submissions"};
        setenv("XDG_CONFIG_HOME", site().path.c_str(), 1);
    } else {
        o.args = {pkg.string(), "-p", "config", "validators", "graders", "data", "submissions", "-j", "4"};
        unsetenv("XDG_CONFIG_HOME");  // its wrapper sets its own
    }
    Result r = run(program, "", o);
    std::string name = pkg.filename().string();
    EXPECT_NE(r.out.find(name + " tested: 0 errors, 0 warnings"), std::string::npos) << release << " on " << pkg << "\n" << r;
    EXPECT_EQ(r.status, 0) << r;
}

TEST_P(External, FolderPassesBothReleases) {
    for (auto release : {"verifyproblem", "verifyproblem-new"}) verify(release, fs::path(out->path) / GetParam());
}

TEST_P(External, ZipUnpackedPassesBothReleases) {
    TempDir unpacked;
    fs::path dir = fs::path(unpacked.path) / GetParam();
    unzip_into(*out / (GetParam() + ".zip"), dir);
    for (auto release : {"verifyproblem", "verifyproblem-new"}) verify(release, dir);
}

INSTANTIATE_TEST_SUITE_P(Packages, External, testing::ValuesIn(problems),
                         [](const testing::TestParamInfo<std::string> &i) { return i.param; });

// validator_flags reach the judging systems' default output validator: the fixture's package
// with a tolerance, and submissions beside its own that print the answer with white space or
// numbers off by the tolerance (accepted) or past it (wrong answer), as problemset judges them.
TEST(ExternalFlags, ReachTheDefaultOutputValidator) {
    TempDir set, out;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    std::ofstream(set / "sum/problem.yaml", std::ios::app) << "validator_flags: float_tolerance 1e-6\n";
    RunOptions o;
    o.args = {"build", "--source", set.path, "--out", out.path};
    Result r = run(tool("problemset"), "", o);
    ASSERT_EQ(r.status, 0) << r;
    const std::pair<const char *, const char *> extra[] = {
        {"accepted/spaced", "%lld  \\n\\n"}, {"accepted/near", "%lld.0000009\\n"}, {"wrong_answer/far", "%lld.000002\\n"}};
    for (auto &[name, format] : extra)
        write_file(out / ("sum/submissions/" + std::string(name) + ".cpp"),
                   "#include <cstdio>\nint main() {\n    int n = 0;\n    if (std::scanf(\"%d\", &n) != 1) return 0;\n"
                   "    for (long long a, b; n-- > 0 && std::scanf(\"%lld %lld\", &a, &b) == 2;) std::printf(\"" +
                       std::string(format) + "\", a + b);\n}\n");
    for (auto release : {"verifyproblem", "verifyproblem-new"}) verify(release, fs::path(out.path) / "sum");
}

// Submissions in C, C++, Python 3 and Java, accepted, wrong, slow, crashing and past the memory
// limit, dropped into the fixture problem with no other edit: verify passes (each judged as its
// folder says), and so do both releases of the verifier on the package verify wrote.
TEST(ExternalLanguages, AreJudgedAsTheVerifierJudgesThem) {
    TempDir set, out;
    fs::copy(FIXTURE_DIR, set.path, fs::copy_options::recursive);
    drop_all(set.path);
    RunOptions o;
    o.args = {"verify", "--source", set.path, "--out", out.path};
    o.timeout = 900;
    Result r = run(tool("problemset"), "", o);
    ASSERT_EQ(r.status, 0) << r;
    for (auto &d : dropped)
        if (runs_here(d.needs)) {
            EXPECT_TRUE(fs::is_regular_file(out / ("sum/submissions/" + std::string(d.file)))) << d.file;
        }
    for (auto release : {"verifyproblem", "verifyproblem-new"}) verify(release, fs::path(out.path) / "sum");
}

}  // namespace
