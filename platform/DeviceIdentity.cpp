/*
 * Makes random hex identifiers, writes small private files and keeps this installation's
 * identifier. DeviceIdentifier reads the stored value or, if it is missing or malformed, makes one
 * with RandomHex and saves it through WritePrivateFile.
 */
#include "platform/DeviceIdentity.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace kemudi::platform {

std::string RandomHex(int bytes) {
    static const char* hex = "0123456789abcdef";
    std::random_device rd;
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        // One byte becomes two digits, high half first: 0x3F gives "3f". The result has twice as
        // many characters as bytes, and a count of zero gives an empty string.
        const unsigned b = rd() & 0xFF;
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The text goes to a neighbouring file that is flushed and then renamed over the target, so a
    // failure part way leaves the old content in place. It must be in the same directory because
    // rename does not cross file systems.
    const std::string tmp = path + ".new";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string DeviceIdentifier() {
    static std::string cachedPath, cached;
    const std::string path = Application::DataPath() + "/device-id";
    // The cache is tied to its path, so a changed data folder gets its own identifier.
    if (path == cachedPath && !cached.empty()) return cached;
    std::string id;
    if (std::ifstream f(path); f) std::getline(f, id);
    // Exactly 32 lowercase hex digits, the form RandomHex(16) makes; a shortened or edited file is
    // replaced.
    const bool valid =
        id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!valid) {
        id = RandomHex(16);
        if (!WritePrivateFile(path, id + "\n"))
            Log::Warning("device identifier cannot be kept in " + path +
                         "; a new one is made each run");
    }
    cachedPath = path;
    cached = id;
    return id;
}

}  // namespace kemudi::platform
