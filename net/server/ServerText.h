#pragma once
// Text rules of the server: names compared, passwords compared, outside text quoted for logs.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "net/names/Names.h"
#include "net/protocol/Messages.h"

namespace kemudi::net {

// Outside text goes into log lines quoted, with control characters escaped, so a
// nickname can never forge a line.
std::string Quote(std::string_view s);
// What the lobby shows of a room's properties, as encoded.
std::size_t ListedBytes(const Properties& props, const std::vector<std::string>& listed);
// Names that look alike are the same name (letter case, confusable letters, width).
bool SameName(std::string_view a, std::string_view b);
// The time taken does not depend on where the strings differ.
bool SamePassword(std::string_view a, std::string_view b);
bool HasControlChars(std::string_view s);

// Nicknames are unique in a room (as they look), so no one can pass for another:
// a taken one gets " (2)", " (3)", ... within the length bound, cut at a character.
template <class Members> std::string UniqueName(const Members& members, const std::string& wanted) {
    std::vector<NameKeys> keys;  // each member's once, not once a try
    for (const auto& m : members) keys.push_back(KeysOf(m.nickname));
    auto taken = [&](const std::string& n) {
        const NameKeys k = KeysOf(n);
        return std::any_of(keys.begin(), keys.end(),
                           [&](const NameKeys& m) { return m.LooksLike(k); });
    };
    if (!taken(wanted)) return wanted;
    for (int i = 2;; ++i) {
        const std::string suffix = " (" + std::to_string(i) + ")";
        std::size_t cut = std::min(wanted.size(), kMaxNickname - suffix.size());
        while (cut > 0 && cut < wanted.size() &&
               (static_cast<unsigned char>(wanted[cut]) & 0xC0) == 0x80)
            --cut;
        std::string name = wanted.substr(0, cut) + suffix;
        if (!taken(name)) return name;
    }
}

}  // namespace kemudi::net
