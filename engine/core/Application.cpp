/*
 * Keeps application-wide state in file-local variables and makes the few calls that reach the
 * desktop. The state does not live in a Runtime, so it can be set and read before one exists; Quit
 * tells the runtime only if there is one. OpenURL checks the scheme first, then uses the
 * replacement opener if one is set, and otherwise spawns xdg-open.
 */
#include "engine/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

extern char** environ;

namespace kemudi::Application {
namespace {
std::string gDataPath;
bool gRunInBackground = false;
bool gQuitting = false;
Reachability gReach = Reachability::ViaLocalArea;
std::function<bool(std::string_view)> gOpener;

bool IsWebAddress(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://", "mailto:"})
        if (url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

// Hands the address to the desktop's opener as one argument, never through a shell.
bool SpawnOpener(std::string_view url) {
    // argv needs writable, null-terminated strings, which a string_view does not promise, hence
    // the copy.
    std::string arg(url);
    char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    return true;  // reaped by nobody: xdg-open returns at once and its exit is not ours to wait on
}
}  // namespace

const std::string& DataPath() {
    // Empty means not chosen yet: the default is worked out once and kept, and setting an empty
    // path brings it back at the next call.
    if (gDataPath.empty()) gDataPath = DefaultDataPath();
    return gDataPath;
}
void SetDataPath(std::string path) { gDataPath = std::move(path); }
std::string DefaultDataPath() {
    // A variable that is set but empty counts as unset. With neither variable, the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/kemudi";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/kemudi";
    return "kemudi-data";
}
const std::string& Version() {
    static const std::string v =
        "0.1";  // major.minor: compared as a decimal number with the published one
    return v;
}
const std::string& Identifier() {
    static const std::string id = "org.kemudi.game";
    return id;
}
void Quit() {
    // Nothing sets this back to false, so IsQuitting stays true for the rest of the process.
    gQuitting = true;
    if (Runtime::Exists()) Runtime::Current().RequestQuit();
}
bool IsQuitting() { return gQuitting; }
bool RunInBackground() { return gRunInBackground; }
void SetRunInBackground(bool on) { gRunInBackground = on; }
Reachability InternetReachability() { return gReach; }
void SetReachability(Reachability r) { gReach = r; }

bool OpenURL(std::string_view url) {
    // Checked before gOpener, so a replacement opener also receives only accepted addresses.
    if (!IsWebAddress(url)) {
        Log::Warning("not opening " + std::string(url) +
                     ": only web and mail addresses are opened");
        return false;
    }
    if (gOpener) return gOpener(url);
    const bool ok = SpawnOpener(url);
    if (!ok) Log::Warning("no program to open " + std::string(url));
    return ok;
}
void SetUrlOpener(std::function<bool(std::string_view)> opener) { gOpener = std::move(opener); }
}  // namespace kemudi::Application
