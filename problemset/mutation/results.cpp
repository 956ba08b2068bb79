/*
 * Turns the outcomes of a mutation run into JSON, prints that JSON as a table, and joins the JSON
 * of a run's shards back into one result. results_of builds the object and print_results reads
 * only that object, so a run and a merge share one table. A merge goes in a fixed order:
 * read_shard checks each file alone, check_together checks them against each other, join sums
 * them, and then the table is printed and the JSON written. The later stages read many fields
 * without a check and rely on the earlier ones, so a key or type changed in results_of must change
 * in the checks, the table and the join as well.
 */
#include "mutation/results.h"

#include "out/output.h"
#include "run/cache.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

using nlohmann::json;

namespace mutation {

namespace {

// Builds the command that runs one mutant again, as words that show_command turns into a line. The
// options decide whether --tools and --source appear, but the values come from ctx.tools and
// ctx.source, not from the option text.
std::string replay_command(const Context &ctx, const std::string &id) {
    std::vector<std::string> w = {"problemset", "mutants", "--out", ctx.opt.out};
    if (!ctx.opt.tools.empty()) w.insert(w.end(), {"--tools", ctx.tools});
    if (!ctx.opt.source.empty()) w.insert(w.end(), {"--source", ctx.source});
    w.insert(w.end(), {"--mutant", id});
    return show_command(w);
}

// The longest text a merge prints of a field of a shard: enough for any of a run's own.
const size_t longest_shown = 4096;

}  // namespace

// Prints at most 20 lines of an input, each cut or escaped with a limit of 200, and then the full
// count if lines were left out: 25 lines print as 20 and "... (25 lines in all)".
void print_input(const std::string &input, FILE *out, bool escaped) {
    auto lines = split_lines(input);
    const size_t shown_lines = 20;
    for (size_t i = 0; i < lines.size() && i < shown_lines; ++i)
        std::fprintf(out, "      %s\n", escaped ? echo(lines[i], 200).c_str() : shorten(lines[i], 200).c_str());
    if (lines.size() > shown_lines) std::fprintf(out, "      ... (%zu lines in all)\n", lines.size());
}

// Reads keys with operator[] on a const json, which does not check that they exist, so j must come
// from results_of or from shards that passed read_shard. Keys that may be absent are tested with
// contains or read through value.
void print_results(const json &j, FILE *out, bool escaped) {
    // As it is from this run; escaped from a shard's file, whose bytes could be anything.
    auto text = [&](const json &o, const char *key) {
        std::string v = o[key].get<std::string>();
        return escaped ? echo(v, longest_shown) : v;
    };
    // The names are gathered before anything is printed because the column widths depend on all of
    // them. They are stored already escaped, so the widths are measured on the text that is shown.
    std::vector<std::string> names, files;
    for (auto &src : j["sources"]) {
        names.push_back(text(src, "problem"));
        files.push_back(text(src, "file"));
    }
    int name_width = column_width(names, "problem"), file_width = column_width(files, "source");
    std::fprintf(out, "%-*s %-*s %7s %9s %7s %10s %10s %5s %5s\n", name_width, "problem", file_width, "source", "mutants",
                "not built", "killed", "equivalent", "unresolved", "live", "kept");
    for (size_t i = 0; i < names.size(); ++i) {
        // names and files were filled in the order of the sources, so the index i means the same
        // source in all three.
        const json &src = j["sources"][i];
        std::fprintf(out, "%-*s %-*s %7ld %9ld %7ld %10ld %10ld %5ld %5ld\n", name_width, names[i].c_str(), file_width,
                     files[i].c_str(), src["mutants"].get<long>(), src["not_compiled"].get<long>(), src["killed"].get<long>(),
                     src["equivalent"].get<long>(), src["unresolved"].get<long>(), src["live"].get<long>(),
                     src["kept"].get<long>());
    }
    // Two passes over the same list, one per fate, so live mutants come before unresolved ones
    // whatever the order of the list. The heading waits for the first match, so a fate with no
    // survivors prints nothing.
    for (const char *f : {"live", "unresolved"}) {
        bool header = false;
        for (auto &s : j["survivors"]) {
            if (s["fate"] != f) continue;
            if (!header)
                std::fprintf(out, "\n%s\n", std::string(f) == "live" ? "live: the tests pass these, and an input tells them apart"
                                                               : "unresolved: the tests pass these, and nothing told them apart");
            header = true;
            std::fprintf(out, "  %s:%ld: %s  [%s]\n", text(s, "file").c_str(), s["line"].get<long>(),
                        text(s, "change").c_str(), text(s, "id").c_str());
            if (s.contains("nearest_limit")) {
                const json &h = s["nearest_limit"];
                std::fprintf(out, "    nearest limit: %s %s end %lld; inputs toward it: %s\n", text(h, "limit").c_str(),
                            text(h, "end").c_str(), h["bound"].get<long long>(), text(h, "generator").c_str());
            }
            // f is a char pointer, so it is made a string to compare the text and not the address.
            // Only live survivors carry input, difference and replay as checked fields, so these
            // reads must stay behind this test.
            if (std::string(f) == "live") {
                std::fprintf(out, "    input:\n");
                print_input(s["input"].get<std::string>(), out, escaped);
                std::fprintf(out, "    %s\n    replay: %s\n", text(s, "difference").c_str(), text(s, "replay").c_str());
            }
        }
    }
    // Sums the kills of each kind over the sources; a source without killed_by adds nothing. The
    // four names looked up in the printf must match what kind_name gives, since operator[] on the
    // map yields 0 for a name it does not hold.
    std::map<std::string, long> by;
    for (auto &src : j["sources"])
        if (src.contains("killed_by"))
            for (Kind k : kinds) by[kind_name(k)] += src["killed_by"].value(kind_name(k), 0L);
    std::fprintf(out, "\nkilled by kind: %ld by a test, %ld by a probe, %ld by time, %ld by the sanitizer\n", by["test"], by["probe"],
                 by["time"], by["sanitizer"]);
    // One branch is a temporary, so the conditional makes a new json value, and the const
    // reference keeps it alive to the end of the function.
    const json &by_sanitizer = j.contains("sanitizer_kills") ? j["sanitizer_kills"] : json::array();
    if (!by_sanitizer.empty())
        std::fprintf(out, "\nkilled by the sanitizer: every case passes these, and a sanitizer reports a fault on a case where the "
                          "original is clean\n");
    for (auto &s : by_sanitizer)
        std::fprintf(out, "  %s:%ld: %s  [%s] (was %s)\n    %s\n", text(s, "file").c_str(), s["line"].get<long>(), text(s, "change").c_str(),
                     text(s, "id").c_str(), text(s, "before").c_str(), text(s, "how").c_str());
    std::vector<std::string> unused;  // the cases the proof could not use, per source
    for (auto &src : j["sources"]) {
        if (!src.contains("sanitizer")) continue;
        const json &z = src["sanitizer"];
        if (z.contains("not_built")) unused.push_back(text(src, "file") + ": the sanitized original does not compile: " + text(z, "not_built"));
        for (auto &u : z.value("unclean", json::array())) unused.push_back(text(src, "file") + ": " + text(u, "case") + ": " + text(u, "why"));
    }
    if (!unused.empty()) std::fprintf(out, "\nthe sanitizer proof does not use these, where the sanitized original is not clean:\n");
    for (auto &u : unused) std::fprintf(out, "  %s\n", u.c_str());
    long total = j["mutants"], runs = j["programs_run"], kept = j["kept"];
    double seconds = j["seconds"];
    std::fprintf(out, "\n%ld mutants, %ld programs run, %ld results kept, in %.1f s: %.1f mutants per second\n", total, runs, kept,
                seconds, seconds > 0 ? total / seconds : 0.0);
    std::fflush(out);
}

json results_of(const Context &ctx, const std::vector<Target> &targets, double seconds, size_t distinct, size_t kept_results,
                const std::vector<std::string> &whole) {
    // The three lists are created empty here, so they are present as arrays even when nothing is
    // put in them.
    json j = {{"command", "mutants"}, {"schema", schema}, {"sources", json::array()}, {"survivors", json::array()},
              {"sanitizer_kills", json::array()}, {"results", json::array()}};
    size_t total = 0, live = 0;
    std::vector<std::string> run;  // what the run is of: the same for every shard of it
    for (auto &t : targets) {
        // Counters indexed by the integer value of Fate, so the order of that enum must agree with
        // the keys written below: 0 not compiled, 1 killed, 2 equivalent, 3 unresolved, 4 live.
        // Slot 5 is for mutants that this run does not count as its own.
        size_t n[6] = {0, 0, 0, 0, 0, 0}, kept = 0;
        json by = json::object();
        // Every kind starts at 0, so the object has a key for each one and the increment below can
        // read the old value.
        for (Kind k : kinds) by[kind_name(k)] = 0;
        for (size_t m = 0; m < t.mutants.size(); ++m) {
            ++n[static_cast<int>(t.outcomes[m].fate)];
            kept += t.kept[m];
            if (t.outcomes[m].fate == Fate::killed) by[kind_name(t.outcomes[m].kind)] = by[kind_name(t.outcomes[m].kind)].get<long>() + 1;
        }
        // Only the mutants this run answers for: with 10 mutants of which 5 fall in slot 5,
        // "mutants" is 5 while "all_mutants" stays 10. The join adds up the first and compares the
        // sum with the second.
        size_t mine = t.mutants.size() - n[5];
        total += mine;
        live += n[4];
        // Takes the count of all mutants and not mine, because the key made from this list must
        // come out equal in every shard. Anything that depends on the shard would make
        // check_together refuse to merge them.
        run.insert(run.end(), {t.file, t.judged_on, t.all_cases, t.data->stress_key, t.sanitizer, std::to_string(t.mutants.size())});
        j["sources"].push_back({{"problem", t.p->name},
                                {"file", t.file},
                                {"part", t.part == Part::solution ? "solution" : t.part == Part::judge ? "judge" : "output validator"},
                                {"mutants", mine},
                                {"all_mutants", t.mutants.size()},
                                {"not_compiled", n[0]},
                                {"killed", n[1]},
                                {"equivalent", n[2]},
                                {"unresolved", n[3]},
                                {"live", n[4]},
                                {"kept", kept},
                                {"killed_by", by}});
        // Taken after the push_back, as the reference is to the element just added. It is used
        // only within this turn of the loop, before another push into sources could move the
        // elements.
        json &src = j["sources"].back();
        // Where the sanitized original is clean, which is where the proof can kill; not known
        // when no survivor of this run met it and no kept result holds it.
        if (t.unclean_known) {
            json unclean = json::array();
            // unclean runs parallel to the cases, and an empty string marks a clean one. With 12
            // cases and 2 reasons, clean_cases is 10 and the list names the 2.
            for (size_t i = 0; i < t.unclean.size(); ++i)
                if (!t.unclean[i].empty()) unclean.push_back({{"case", (*t.cases)[i].name}, {"why", t.unclean[i]}});
            src["sanitizer"] = {{"clean_cases", t.cases->size() - unclean.size()}, {"unclean", unclean}};
        } else if (!t.unbuilt.empty()) {
            src["sanitizer"] = {{"not_built", t.unbuilt}};
        }
        for (size_t m = 0; m < t.mutants.size(); ++m) {
            const Outcome &o = t.outcomes[m];
            // Mutants outside this run leave no result, which lets check_together demand that an
            // id appears only once over all the shards.
            if (o.fate == Fate::outside) continue;
            json r = {{"id", t.id(m)}, {"fate", fate_name(o.fate)}};
            if (o.fate == Fate::killed) r["kind"] = kind_name(o.kind);
            j["results"].push_back(r);
            if (o.fate == Fate::killed && o.kind == Kind::sanitizer)
                j["sanitizer_kills"].push_back({{"id", t.id(m)}, {"file", t.file}, {"line", t.mutants[m].line},
                                                {"operator", t.mutants[m].op}, {"change", t.mutants[m].change},
                                                {"before", fate_name(o.before)}, {"how", o.how}});
        }
    }
    // The fate is the outer loop, so all live survivors of all targets come before the first
    // unresolved one. The join sorts its survivors back into this grouping.
    for (Fate f : {Fate::live, Fate::unresolved})
        for (auto &t : targets)
            for (size_t m = 0; m < t.mutants.size(); ++m) {
                const Outcome &o = t.outcomes[m];
                if (o.fate != f) continue;
                json s = {{"id", t.id(m)}, {"file", t.file}, {"line", t.mutants[m].line}, {"operator", t.mutants[m].op},
                          {"change", t.mutants[m].change}, {"fate", fate_name(f)}, {"replay", replay_command(ctx, t.id(m))}};
                if (o.hinted && !o.hint.is_null()) s["nearest_limit"] = o.hint;
                // An unresolved survivor has no input that tells it apart, so only live ones get
                // these two fields, and printable_survivor asks for them only there.
                if (f == Fate::live) {
                    s["input"] = o.input;
                    s["difference"] = o.difference;
                }
                j["survivors"].push_back(s);
            }
    j["run"] = RunCache::key_of(run);
    j["mutants"] = total;
    j["live"] = live;
    j["programs_run"] = distinct;
    j["kept"] = kept_results;
    // Without a split there is no "shard" key, and read_shard then takes the file as shard 1 of 1.
    if (ctx.opt.mutants.shard_of) j["shard"] = {{"at", ctx.opt.mutants.shard_at}, {"of", ctx.opt.mutants.shard_of}};
    // The presence of this key alone makes read_shard refuse the file for a merge.
    if (!ctx.opt.mutants.changed_since.empty()) j["changed_since"] = {{"revision", ctx.opt.mutants.changed_since}, {"whole", whole}};
    j["seconds"] = seconds;
    return j;
}

namespace {

// Whether a shard's survivor holds what the table prints of it, each of the type it is printed
// as: the table reads them unchecked, so an odd one is refused before any line is printed.
bool printable_survivor(const json &s) {
    auto text = [](const json &o, const char *key) { return o.contains(key) && o[key].is_string(); };
    // Accepts signed and unsigned integers but not a floating-point number, so a line of 3.0 is
    // refused.
    auto whole = [](const json &o, const char *key) { return o.contains(key) && o[key].is_number_integer(); };
    if (!s.is_object() || !text(s, "id") || !text(s, "file") || !text(s, "change") || !text(s, "fate") || !whole(s, "line"))
        return false;
    if (s.contains("nearest_limit")) {
        const json &h = s["nearest_limit"];
        if (!h.is_object() || !text(h, "limit") || !text(h, "end") || !whole(h, "bound") || !text(h, "generator")) return false;
    }
    // The extra fields are asked for only when the fate is live, since the table reads them only
    // then.
    return s["fate"] != "live" || (text(s, "input") && text(s, "difference") && text(s, "replay"));
}

// The same for a sanitizer's kill, and for what a source says of its sanitized original.
bool printable_kill(const json &s) {
    auto text = [](const json &o, const char *key) { return o.contains(key) && o[key].is_string(); };
    return s.is_object() && text(s, "id") && text(s, "file") && text(s, "change") && text(s, "before") && text(s, "how") &&
           s.contains("line") && s["line"].is_number_integer();
}

// A source without this field is fine, and so is one without either part of it; only a part that
// is present must have the right shape. clean_cases is not looked at because the table does not
// print it.
bool printable_sanitizer(const json &src) {
    if (!src.contains("sanitizer")) return true;
    const json &z = src["sanitizer"];
    auto text = [](const json &o, const char *key) { return o.contains(key) && o[key].is_string(); };
    if (!z.is_object() || (z.contains("not_built") && !text(z, "not_built"))) return false;
    if (!z.contains("unclean")) return true;
    if (!z["unclean"].is_array()) return false;
    for (auto &u : z["unclean"])
        if (!u.is_object() || !text(u, "case") || !text(u, "why")) return false;
    return true;
}

struct Shard {
    std::string file;
    json j;
    // The defaults describe a run that was not split, which is a complete set of one shard.
    unsigned at = 1, of = 1;
};

// A shard read and checked alone: a mutants run of this schema, without --changed-since, with
// every field that the merge and the table read of the type they read it as.
Shard read_shard(const std::string &f) {
    Shard s;
    s.file = f;
    s.j = read_json(f);
    // The object test must come first, since value throws on anything else. The default of a null
    // json keeps the comparison free of conversions, so a missing command or one of another type
    // is simply unequal.
    if (!s.j.is_object() || s.j.value("command", json()) != "mutants")
        throw UsageError(f + " is not the JSON of a problemset mutants run");
    // Inside this block at, get and value are used for their exceptions: a missing key or wrong
    // type throws a json::exception, which the catch turns into an error that names the file.
    try {
        if (s.j.value("schema", 0) != schema)
            throw UsageError(f + " is of schema " + std::to_string(s.j.value("schema", 0)) + ", not " + std::to_string(schema) +
                             ": made by another problemset");
        if (s.j.contains("changed_since"))
            throw UsageError(f + " ran with --changed-since, whose changed sources every shard runs whole");
        if (s.j.contains("shard")) {
            s.at = s.j["shard"].at("at").get<unsigned>();
            s.of = s.j["shard"].at("of").get<unsigned>();
        }
        // The loops below would also run over an object or a single value, as the json library
        // iterates both, so the lists must be known to be arrays first. A missing survivors or
        // sanitizer_kills is accepted, while sources and results are required by the at calls that
        // follow.
        for (const char *list : {"sources", "results", "survivors", "sanitizer_kills"})
            if (s.j.contains(list) && !s.j[list].is_array()) throw UsageError(f + " is not the JSON of a problemset mutants run");
        for (auto &src : s.j.at("sources")) {
            // The values are thrown away; the calls are here only to fail on a missing or mistyped
            // field, so that later code can read it directly.
            src.at("problem").get<std::string>(), src.at("file").get<std::string>(), src.at("all_mutants").get<long>();
            if (!printable_sanitizer(src)) throw UsageError(f + " is not the JSON of a problemset mutants run");
            if (src.contains("killed_by"))
                for (Kind k : kinds) src["killed_by"].value(kind_name(k), 0L);
        }
        for (auto &r : s.j.at("results")) r.at("id").get<std::string>();
        s.j.at("run").get<std::string>();
        // value returns a copy, which this reference keeps alive through the loop; an absent list
        // becomes an empty one.
        const json &survivors = s.j.value("survivors", json::array());
        for (size_t i = 0; i < survivors.size(); ++i)
            if (!printable_survivor(survivors[i]))
                throw UsageError(f + " is not the JSON of a problemset mutants run: its survivor " + std::to_string(i + 1) +
                                 " is not one");
        const json &kills = s.j.value("sanitizer_kills", json::array());
        for (size_t i = 0; i < kills.size(); ++i)
            if (!printable_kill(kills[i]))
                throw UsageError(f + " is not the JSON of a problemset mutants run: its sanitizer's kill " + std::to_string(i + 1) +
                                 " is not one");
    } catch (const json::exception &) {
        throw UsageError(f + " is not the JSON of a problemset mutants run");
    }
    return s;
}

// The shards against the first: one run, split one way, over the same sources; each shard
// once, each mutant in one shard, no shard missing.
void check_together(const std::vector<Shard> &shards) {
    // Needs at least one shard. The first is also compared with itself in the loop, which passes
    // those tests and records its number and its mutants.
    const Shard &one = shards.front();
    std::map<unsigned, std::string> seen;
    std::map<std::string, std::string> holder;  // mutant id -> its shard's file
    for (auto &s : shards) {
        if (s.j["run"] != one.j["run"])
            throw UsageError(s.file + " is of another run than " + one.file + ": its set, data or build differ");
        if (s.of != one.of)
            throw UsageError(s.file + " is shard " + std::to_string(s.at) + " of " + std::to_string(s.of) + ", " + one.file +
                             " of " + std::to_string(one.of));
        const json &a = s.j["sources"], &b = one.j["sources"];
        // Runs to the longer of the two lists so that a missing source at the end is noticed: with
        // 3 sources against 2, i = 2 is past the shorter one and is refused. The size tests stand
        // before the element reads, which do no bounds check on a const json.
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            if (i >= a.size() || i >= b.size() || a[i]["file"] != b[i]["file"])
                throw UsageError(s.file + " and " + one.file + " are of different sources");
            if (a[i]["all_mutants"] != b[i]["all_mutants"])
                throw UsageError(s.file + " counts " + a[i]["all_mutants"].dump() + " mutants of " +
                                 echo(a[i]["file"].get<std::string>()) + ", " + one.file + " " + b[i]["all_mutants"].dump());
        }
        // emplace does not replace an existing entry, so on a repeat seen still holds the file
        // that first gave this number, and the message can name both.
        if (!seen.emplace(s.at, s.file).second)
            throw UsageError("shard " + std::to_string(s.at) + " of " + std::to_string(s.of) + " is given twice: " + seen[s.at] +
                             " and " + s.file);
        for (auto &r : s.j["results"]) {
            std::string id = r["id"];
            auto in = holder.emplace(id, s.file);
            if (!in.second) throw UsageError("mutant " + echo(id) + " is in " + in.first->second + " and in " + s.file);
        }
    }
    // Numbers start at 1: with shards 1 and 3 of 3, the loop stops at k = 2 and reports it
    // missing.
    for (unsigned k = 1; k <= one.of; ++k)
        if (!seen.count(k)) throw UsageError("shard " + std::to_string(k) + " of " + std::to_string(one.of) + " is missing");
}

// The shards as one run: the counts summed per source (refused unless they hold every mutant
// of each), the results and survivors of all, the longest shard's seconds.
json join(const std::vector<Shard> &shards, const std::vector<std::string> &files) {
    const Shard &one = shards.front();
    json m = {{"command", "mutants"}, {"schema", schema}, {"run", one.j["run"]}, {"sources", one.j["sources"]},
              {"survivors", json::array()}, {"sanitizer_kills", json::array()}, {"results", json::array()}};
    long live = 0, runs = 0, kept = 0, total = 0;
    double seconds = 0;
    for (auto &src : m["sources"]) {
        // The sources are copied from the first shard for their names and all_mutants, so its own
        // counts must be cleared before the loop below adds every shard, the first included.
        // Otherwise the first would count twice.
        for (const char *k : {"mutants", "not_compiled", "killed", "equivalent", "unresolved", "live", "kept"}) src[k] = 0;
        for (Kind k : kinds) src["killed_by"][kind_name(k)] = 0;
        src.erase("sanitizer");
    }
    for (auto &s : shards) {
        for (size_t i = 0; i < m["sources"].size(); ++i) {
            json &src = m["sources"][i];
            // Matching by index is sound only because check_together has found the same files in
            // the same order in every shard.
            const json &theirs = s.j["sources"][i];
            for (const char *k : {"mutants", "not_compiled", "killed", "equivalent", "unresolved", "live", "kept"})
                src[k] = src[k].get<long>() + theirs.value(k, 0L);
            for (Kind k : kinds)
                src["killed_by"][kind_name(k)] =
                    src["killed_by"][kind_name(k)].get<long>() + theirs.value("killed_by", json::object()).value(kind_name(k), 0L);
            // The sanitized original is the same in every shard: the first that ran it says.
            if (!src.contains("sanitizer") && theirs.contains("sanitizer")) src["sanitizer"] = theirs["sanitizer"];
        }
        for (auto &r : s.j["results"]) m["results"].push_back(r);
        for (auto &r : s.j.value("survivors", json::array())) m["survivors"].push_back(r);
        for (auto &r : s.j.value("sanitizer_kills", json::array())) m["sanitizer_kills"].push_back(r);
        live += s.j.value("live", 0L);
        runs += s.j.value("programs_run", 0L);
        kept += s.j.value("kept", 0L);
        // The largest time is kept, not the sum, and the printed rate follows from it: 600 mutants
        // in shards of 40 s and 60 s give 10.0 per second.
        seconds = std::max(seconds, s.j.value("seconds", 0.0));
    }
    for (auto &src : m["sources"]) {
        // Shards may agree on everything else and still not cover a source: 5 and 3 mutants of 10
        // sum to 8, and the merge is refused.
        if (src["mutants"] != src["all_mutants"])
            throw UsageError("the shards hold " + src["mutants"].dump() + " of the " + src["all_mutants"].dump() + " mutants of " +
                             echo(src["file"].get<std::string>()));
        total += src["mutants"].get<long>();
    }
    // Live ones first, then unresolved, each in the order of the sources as one run lists them.
    std::map<std::string, size_t> order;
    // Gives each file its position among the sources, which the two sorts below use as a rank in
    // place of the file's name.
    for (auto &src : m["sources"]) order.emplace(src["file"].get<std::string>(), order.size());
    std::vector<json> survivors(m["survivors"].begin(), m["survivors"].end());
    std::stable_sort(survivors.begin(), survivors.end(), [&](const json &a, const json &b) {
        auto key = [&](const json &x) {
            // false sorts before true, so live survivors, where the comparison is false, come
            // first; then the source's rank and the line decide. The sort is stable, so mutants of
            // one line keep the order in which the shards were given.
            return std::make_tuple(x.value("fate", "") != "live", order[x.value("file", "")], x.value("line", 0L));
        };
        return key(a) < key(b);
    });
    m["survivors"] = survivors;
    std::vector<json> kills(m["sanitizer_kills"].begin(), m["sanitizer_kills"].end());
    std::stable_sort(kills.begin(), kills.end(), [&](const json &a, const json &b) {
        auto key = [&](const json &x) { return std::make_tuple(order[x.value("file", "")], x.value("line", 0L)); };
        return key(a) < key(b);
    });
    m["sanitizer_kills"] = kills;
    m["mutants"] = total;
    m["live"] = live;
    m["programs_run"] = runs;
    m["kept"] = kept;
    m["seconds"] = seconds;
    m["merged"] = {{"shards", one.of}, {"files", files}};
    return m;
}

// All reading, checking and joining is done before the first line is printed, so a refused merge
// leaves no half-printed table and writes no file. The table is escaped here because its text
// comes from files.
int merge_checked(const std::vector<std::string> &files, const std::string &json_out) {
    std::vector<Shard> shards;
    for (auto &f : files) shards.push_back(read_shard(f));
    check_together(shards);
    json m = join(shards, files);
    print_results(m, stdout, true);
    std::printf("%u shards of one run merged; the longest took %.1f s\n", shards.front().of, m["seconds"].get<double>());
    std::fflush(stdout);
    write_json(json_out, m);
    // The result is 1 while any live mutant remains and 0 otherwise; unresolved ones do not change
    // it.
    return m["live"].get<long>() ? 1 : 0;
}

}  // namespace

// The way into a merge from outside. A json::exception that gets past read_shard's own catch is
// turned into a UsageError here, without a file name, as it is no longer known which shard caused
// it.
int merge_shards(const std::vector<std::string> &files, const std::string &json_out) {
    try {
        return merge_checked(files, json_out);
    } catch (const json::exception &) {  // a value of the wrong type: nothing was printed yet
        throw UsageError("the shards are not JSON files of problemset mutants runs");
    }
}

}  // namespace mutation
