/*
 * Turns a mutant's outcome into a JSON record and reads such a record back, refusing it when what
 * it was judged on has changed. record_of writes the keys and hashes that kept_from compares, so
 * the two must change together: a field written under some condition is read under a matching one.
 * Enum values are stored as plain integers, and both functions lean on the order of Fate, where
 * the values from equivalent up to live are those of a mutant that was built and not killed.
 */
#include "mutation/kept.h"

#include <algorithm>

using nlohmann::json;

namespace mutation {

const char *fate_name(Fate f) {
    switch (f) {
    case Fate::not_compiled: return "not compiled";
    case Fate::killed: return "killed";
    case Fate::equivalent: return "equivalent";
    case Fate::unresolved: return "unresolved";
    case Fate::live: return "live";
    case Fate::outside: return "another shard's";
    }
    return "";
}

const char *kind_name(Kind k) {
    switch (k) {
    case Kind::test: return "test";
    case Kind::probe: return "probe";
    case Kind::time: return "time";
    case Kind::sanitizer: return "sanitizer";
    }
    return "";
}

namespace {

// Indexed by a record's integer, so it must follow the enum's order. outside has no entry: a
// record with its number, 5, is refused before the table is read.
const Fate fates[] = {Fate::not_compiled, Fate::killed, Fate::equivalent, Fate::unresolved, Fate::live};

std::vector<Case>::const_iterator case_named(const std::vector<Case> &cases, const std::string &name) {
    return std::find_if(cases.begin(), cases.end(), [&](const Case &c) { return c.name == name; });
}

}  // namespace

std::string record_of(const Outcome &o, const JudgedOn &on) {
    json r = {{"fate", static_cast<int>(o.fate)}, {"how", o.how}, {"judged_on", on.judged_on}, {"cases", on.all_cases}};
    if (o.fate == Fate::killed) {
        auto it = case_named(*on.cases, o.killer);
        // A kill is checked later through its case's hash, so without that case there is nothing
        // to check it by.
        if (it == on.cases->end()) return "";
        r["killer"] = o.killer;
        r["killer_hash"] = it->hash;
        r["kind"] = static_cast<int>(o.kind);
        if (o.kind == Kind::sanitizer) r["before"] = static_cast<int>(o.before);
    }
    // The key's presence is the flag: kept_from takes `sanitized` from it.
    if (o.sanitized) r["sanitizer"] = on.sanitizer;
    if (o.sanitized && on.unclean) {
        // Written even when empty, so that "clean on every case" differs from "not known".
        json unclean = json::object();
        for (size_t i = 0; i < on.unclean->size() && i < on.cases->size(); ++i)
            if (!(*on.unclean)[i].empty()) unclean[(*on.cases)[i].name] = (*on.unclean)[i];
        r["unclean"] = unclean;
    }
    if (o.fate >= Fate::equivalent) {
        r["stress"] = on.stress_key;
        r["input"] = o.input;
        r["difference"] = o.difference;
        r["hinted"] = o.hinted;
        r["hint"] = o.hint;
    }
    // Outputs may hold bytes that are not UTF-8; replacing them keeps dump from throwing.
    return r.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool kept_from(const std::string &record, const JudgedOn &on, Kept *k) {
    // Filled in a local and moved to *k at the end, so a refused record leaves *k untouched. A
    // missing key, a wrong type and malformed text all throw a json::exception, caught below.
    try {
        json r = json::parse(record);
        int f = r.at("fate").get<int>();
        if (f < 0 || f > static_cast<int>(Fate::live)) return false;
        Kept got;
        Outcome &o = got.outcome;
        o.fate = fates[f];
        o.how = r.at("how").get<std::string>();
        if (o.fate != Fate::not_compiled && r.at("judged_on").get<std::string>() != on.judged_on) return false;
        if (o.fate == Fate::killed) {
            o.killer = r.at("killer").get<std::string>();
            std::string hash = r.at("killer_hash").get<std::string>();
            auto it = case_named(*on.cases, o.killer);
            // The name alone is not enough: a case edited under the same name has another hash.
            if (it == on.cases->end() || it->hash != hash) return false;
            got.killer = it - on.cases->begin();
            int kind = r.at("kind").get<int>();
            if (kind < 0 || kind > static_cast<int>(Kind::sanitizer)) return false;
            o.kind = kinds[kind];
            if (o.kind == Kind::sanitizer) {
                int before = r.at("before").get<int>();
                // Before a sanitizer's kill the cases had left the mutant alive, so only
                // equivalent, unresolved and live (2 to 4) fit.
                if (before < static_cast<int>(Fate::equivalent) || before > static_cast<int>(Fate::live)) return false;
                o.before = fates[before];
            }
        }
        // What the proof ran on must be the same: its build, its options.
        o.sanitized = r.contains("sanitizer");
        if (o.sanitized && r.at("sanitizer").get<std::string>() != on.sanitizer) return false;
        if (o.fate == Fate::killed && o.kind == Kind::sanitizer && !o.sanitized) return false;
        if (o.fate >= Fate::equivalent) {
            if (r.at("cases").get<std::string>() != on.all_cases || r.at("stress").get<std::string>() != on.stress_key)
                return false;
            o.input = r.at("input").get<std::string>();
            o.difference = r.at("difference").get<std::string>();
            o.hinted = r.at("hinted").get<bool>();
            o.hint = r.at("hint");
        }
        // A survivor made on other cases has already been refused, so this is true only for a kill
        // or a failed compile.
        got.other_cases = r.at("cases").get<std::string>() != on.all_cases;
        if (o.sanitized && !got.other_cases && r.contains("unclean")) {
            const json &unclean = r.at("unclean");
            got.unclean.assign(on.cases->size(), "");
            for (size_t i = 0; i < on.cases->size(); ++i)
                if (unclean.contains((*on.cases)[i].name)) got.unclean[i] = unclean.at((*on.cases)[i].name).get<std::string>();
            got.unclean_known = true;
        }
        *k = std::move(got);
        return true;
    } catch (const json::exception &) {  // an entry of ours in another shape: made again
        return false;
    }
}

}  // namespace mutation
