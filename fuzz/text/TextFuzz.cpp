// Names and chat lines come from other players. The input is a word list and a text,
// split at the first NUL byte (no NUL: all of it is the text, under a small list).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/online/Censor.h"
#include "net/names/Names.h"

using namespace kemudi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto split = all.find('\0');
    const std::string_view list =
        split == std::string_view::npos ? "bodoh\n*kata*\nb4d*" : all.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? all : all.substr(split + 1);
    const std::string out = Censor::Filter(text, Censor::SplitLines(list));
    if (out.size() > text.size()) std::abort();  // stars never take more room than letters

    const auto cleaned = net::CleanName(text);
    if (cleaned.error.empty()) {
        // A cleaned name is clean, and looks like itself.
        if (!net::CleanName(cleaned.name).error.empty() ||
            net::CleanName(cleaned.name).name != cleaned.name)
            std::abort();
        if (!net::NamesLookAlike(cleaned.name, cleaned.name)) std::abort();
    }
    (void)net::NameKey(text);
    (void)net::NameCapitalKey(text);
    return 0;
}
