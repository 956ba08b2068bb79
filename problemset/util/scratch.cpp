/*
 * Builds the temporary names and recognises them again by shape, giving back the name they were
 * made from. Makers and recognisers must change together, or leftovers would no longer be matched.
 */
#include "util/scratch.h"

#include <cctype>
#include <functional>
#include <thread>
#include <unistd.h>

std::string scratch_file(const std::string &path) {
    return path + ".tmp-" + std::to_string(getpid()) + "-" +
           std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) % 100000);
}

std::string scratch_folder_template(const std::string &path) { return path + ".new-XXXXXX"; }

std::string scratch_file_base(const std::string &name) {
    size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || at + 5 == name.size() || name.find('/') != std::string::npos) return "";
    bool dash = false;
    for (size_t i = at + 5; i < name.size(); ++i) {
        // One dash may stand between digits: "12" and "12-3" pass, while "-3", "12-" and "1-2-3"
        // give "".
        if (name[i] == '-' && !dash && i > at + 5 && i + 1 < name.size()) dash = true;
        else if (!std::isdigit(static_cast<unsigned char>(name[i]))) return "";
    }
    return name.substr(0, at);
}

std::string scratch_folder_base(const std::string &name) {
    size_t at = name.rfind(".new-");
    // Eleven is the five characters of ".new-" plus the six that mkdtemp fills in.
    if (at == std::string::npos || at == 0 || name.size() - at != 11 || name.find('/') != std::string::npos) return "";
    for (size_t i = at + 5; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return "";
    return name.substr(0, at);
}
