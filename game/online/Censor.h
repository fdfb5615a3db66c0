#pragma once
// The word filter for what players type (room names, chat lines, nicknames shown in a
// room), applied where text is shown. Text and list are compared as they read: case,
// accents, look-alike letters from other scripts, full-width forms, digits and signs
// typed for letters ("b4ngs4t"), invisible characters, separators inside a word
// ("b.a.n.g") and letters spaced out one by one ("b a n g") make no difference. A list
// entry (one per line of the "badword" text resource) is a whole word: "shit" stars
// "shit!" but not "shitake". A "*" at its start or end lets it begin or end inside a
// longer word ("bangsat*" stars "bangsatnya"). What matches is replaced by an asterisk
// for every character, spaces kept.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace kemudi {

class Censor : public Behaviour {
public:
    static constexpr const char* kResource = "badword";

    std::vector<std::string> CensoredWords;  // in file order

    std::string CensorText(std::string_view text) const { return checkThisText(text); }
    std::string checkThisText(std::string_view input) const;

    // The lines of a word list, split at "\r\n", "\r" or "\n".
    static std::vector<std::string> SplitLines(std::string_view text);
    static std::string Filter(std::string_view input, const std::vector<std::string>& words);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
};

}  // namespace kemudi
