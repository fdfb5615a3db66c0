#pragma once
// The word filter for what players type (room names, chat lines, nicknames shown in a
// room): every word of the "badword" text resource, one per line, found anywhere in the
// text whatever its case, is replaced by as many asterisks as it has characters. A list
// entry is plain text: no character in it has a special meaning.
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
