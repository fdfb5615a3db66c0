#pragma once
// Grid buttons are named in the engine's duplicate-naming form, "Livery (7)" or
// "Rims (3)": the number they show is the name without the word, spaces and brackets,
// and the list index is that number minus 1 (-1 when it is not a number).
#include <charconv>
#include <string>
#include <string_view>

namespace kemudi {

inline int ButtonNumber(std::string_view name, std::string_view word, std::string& shown) {
    std::string s(name);
    for (auto at = s.find(word); !word.empty() && at != std::string::npos; at = s.find(word))
        s.erase(at, word.size());
    shown.clear();
    for (char c : s)
        if (c != ' ' && c != '(' && c != ')') shown += c;
    int n = 0;
    auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), n);
    return ec == std::errc() && end == shown.data() + shown.size() ? n - 1 : -1;
}

}  // namespace kemudi
