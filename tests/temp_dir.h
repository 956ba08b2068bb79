// A fresh folder under /tmp, removed with everything in it when it goes out of scope. Apart from
// run_tool so that the in-process tests, which link the command's own file helpers, can use it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/contest_test.XXXXXX";
        if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
        path = name;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string operator/(const std::string &file) const { return path + "/" + file; }
};
