// A problem as its folder states it: the programs that play each part, the tests and where
// each comes from, the inputs verify probes, and how stress makes random cases. Read from
// `plan.yaml` and `problem.yaml`; nothing here knows any particular problem.
#pragma once

#include <map>
#include <string>
#include <vector>

// Where an input comes from: exactly one of a file of the folder, a generator command, or
// the text itself.
struct Source {
    std::string file;                  // relative to the problem folder
    std::vector<std::string> command;  // program and arguments
    std::string text;
    bool has_text = false;
};

// One change of a valid input: "replace", "append", "prepend", "drop_last_line", "drop_last_byte".
struct Edit {
    std::string kind, from, to;
};

struct TestPlan {
    std::string name, group;
    Source source;
    bool optional = false;  // left out when the first solution does not end normally on it
    int line = 0;           // in the plan, for messages
};

struct InvalidPlan {
    std::string name;
    Source source;         // used when `edits` is empty
    std::string base;      // test whose input the edits change
    std::vector<Edit> edits;
    std::string stderr_has;  // text the validator's refusal must hold; empty: any
    int line = 0;
};

struct ProbePlan {
    std::string name, tool;
    Source source;
    int status = -1, signal = 0;  // status -1: a signal is expected
    bool has_stdout = false;
    std::string stdout_text, stderr_has;
    // What a tool reads besides standard input: it runs in a fresh folder of its own that
    // holds `files`, under the run name `run_as` (empty: its path), with `args` and `env`.
    std::string run_as;
    std::vector<std::string> args;
    std::vector<std::string> env;                // NAME=VALUE
    std::map<std::string, std::string> files;    // plain name -> bytes
    bool has_leaves = false;
    std::vector<std::string> leaves;  // what the folder must hold after the run besides `files`
    int line = 0;
};

struct StressPlan {
    std::vector<std::string> command;  // with {seed} and {count}
    std::vector<std::string> extreme;  // with {seed}: inputs at the ends of the limits; may be empty
    long count = 0;
    std::string blank;  // the character a shrunk token's characters become
};

struct Judge {
    std::string program, run_as;                 // run name with {name}
    std::map<std::string, std::string> files;    // file name with {name} -> "input" or "answer"
};

struct Problem {
    std::string name;  // the folder's name
    std::string dir;   // absolute folder
    std::string plan_file = "plan.yaml";
    std::vector<std::string> solutions;
    std::string validator;
    std::vector<std::string> generators;
    std::string output_validator;                 // empty: the judging systems' default one compares tokens
    std::vector<std::string> output_validator_files;
    Judge judge;                                  // program empty when there is none
    std::vector<std::string> outputs;             // command that makes contestant outputs
    std::vector<TestPlan> tests;
    std::vector<InvalidPlan> invalid;
    std::vector<ProbePlan> probes;
    StressPlan stress;
    std::vector<std::string> domain;
    // Ends of the validator's limits that no test can reach: "<limit> lower|upper" -> why.
    std::vector<std::pair<std::string, std::string>> unreached;
    // Submissions by verdict folder ("wrong_answer", ...): program names; accepted ones are
    // the solutions.
    std::map<std::string, std::vector<std::string>> submissions;
    // Every program's source, relative to the folder: NAME.<suffix> beside the plan for the
    // programs it names, submissions/<verdict>/NAME.<suffix> for a submission.
    std::map<std::string, std::string> sources;

    // problem.yaml
    std::string title, uuid, credits, source, license, rights_owner;
    int time_limit = 0;  // whole seconds; 0 when problem.yaml states none
    int memory = 0;      // MiB; 0 when problem.yaml states none
    // The words of validator_flags, which every output validator is given (the default one
    // reads them as its flags), and its line for a refusal of them.
    std::vector<std::string> validator_flags;
    int validator_flags_line = 0;
    std::vector<std::string> statements;  // files under statement/, relative to it

    const std::string &first() const { return solutions.front(); }
    // Every program of the folder that the plan names.
    std::vector<std::string> programs() const;
};

// A language as problems.yaml adds it or changes one of problemset's: what it gives, the rest
// from the language of the same id. Words of `compile` and `run` may hold {source}, {binary},
// {folder}, {name}, {memory} and, as a whole word, {includes} (read by the judging layer).
struct LanguagePlan {
    std::string id, name;
    std::vector<std::string> suffixes, compile, run;
    bool has_name = false, has_suffixes = false, has_compile = false, has_run = false;
    std::string at;  // "problems.yaml: line N: ", for a refusal
};

// The set: the folders that the tree's problems.yaml lists, read and checked; `only` picks some
// of them by name (all when empty). Throws PlanError on a bad plan or folder, UsageError on an
// unknown name; every refusal is one line, whatever the files hold. `languages`, when given,
// receives problems.yaml's languages.
std::vector<Problem> load_problems(const std::string &tree, const std::vector<std::string> &only,
                                   std::vector<LanguagePlan> *languages = nullptr);

// A test name or file name that is safe as one path part of a package.
bool plain_name(const std::string &name);
