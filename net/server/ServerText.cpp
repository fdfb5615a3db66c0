#include "net/server/ServerText.h"

#include <cstdio>

#include "net/names/Names.h"

namespace kemudi::net {

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// What the lobby shows of a room's properties, as encoded.
std::size_t ListedBytes(const Properties& props, const std::vector<std::string>& listed) {
    Properties shown;
    for (const auto& key : listed)
        if (auto it = props.find(key); it != props.end()) shown.emplace(key, it->second);
    return EncodedSize(shown);
}

bool SameName(std::string_view a, std::string_view b) { return NamesLookAlike(a, b); }

bool SamePassword(std::string_view a, std::string_view b) {
    // The time taken does not depend on where the strings differ.
    const std::size_t n = std::max(a.size(), b.size());
    unsigned diff = a.size() != b.size() ? 1u : 0u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        diff |= x ^ y;
    }
    return diff == 0;
}

bool HasControlChars(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
}

}  // namespace kemudi::net
