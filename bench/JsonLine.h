// Each benchmark ends with one JSON line of its headline figures, written by the JSON
// library so that a name or a text in it can never break the line.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>

namespace kemudi::bench {

inline void PrintJsonLine(const nlohmann::ordered_json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

}  // namespace kemudi::bench
