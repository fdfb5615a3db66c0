#pragma once
// Runs the game executable for end-to-end tests and reads what it wrote.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

inline std::string Quote(const std::string& s) {
    // A single quote can't be escaped inside single quotes, so it closes the string, adds an
    // escaped quote and reopens: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q.append("'\\''");
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

inline Result Run(const std::string& program, const std::vector<std::string>& args) {
    std::string cmd = Quote(program);
    for (auto& a : args) {
        cmd.push_back(' ');
        cmd += Quote(a);
    }
    cmd += " 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline Result RunKemudi(const std::vector<std::string>& args) { return Run(KEMUDI_BIN, args); }

// A fresh folder per test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        path = std::filesystem::temp_directory_path() /
               ("kemudi-e2e-" + name + "-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name, const std::string& text = "") const {
        const auto p = (path / name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the game starts. Without text only the path is made.
        if (!text.empty()) std::ofstream(p) << text;
        return p;
    }
};

// Bad or missing input gives a discarded value instead of a parse exception.
inline nlohmann::json ReadJson(const std::string& path) {
    std::ifstream f(path);
    return nlohmann::json::parse(f, nullptr, false);
}

// The dumped object at a path, or null.
inline const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

}  // namespace e2e
