/*
 * Loads a word list in Awake and masks its entries in the text passed to checkThisText. Filter
 * works on two strings of equal length, the result and a lower-case copy, so a position found in
 * one is valid in the other. With an empty list the text comes back unchanged.
 */
#include "game/online/Censor.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/RichText.h"

namespace kemudi {

namespace {
// ASCII letters only change, so byte positions stay where they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

void Censor::Awake() {
    auto list = Resources::Load<TextAsset>(kResource);
    if (!list) {
        Log::Error("Censor: no text resource \"" + std::string(kResource) +
                   "\"; nothing is filtered");
        return;
    }
    CensoredWords = SplitLines(list->text);
}

std::vector<std::string> Censor::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line.push_back(c);
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // The last line needs no break after it; "a\nb\n" thus yields "a", "b" and an empty entry,
    // which Filter skips.
    lines.push_back(std::move(line));
    return lines;
}

std::string Censor::Filter(std::string_view input, const std::vector<std::string>& words) {
    std::string result(input);
    for (const std::string& entry : words) {
        if (entry.empty()) continue;
        const std::string word = Lower(entry);
        std::string lower = Lower(result);
        if (lower.find(word) == std::string::npos) continue;
        // Characters are counted, not bytes: a two-byte letter gives one star, and both strings
        // below shrink alike.
        const std::string stars(Utf8::Length(word), '*');
        size_t at = 0;
        while ((at = lower.find(word, at)) != std::string::npos) {
            result.replace(at, word.size(), stars);
            lower.replace(at, word.size(), stars);
            // Resumes behind the stars, so an entry made of asterisks cannot match its own
            // replacement forever.
            at += stars.size();
        }
    }
    return result;
}

std::string Censor::checkThisText(std::string_view input) const {
    return Filter(input, CensoredWords);
}

void Censor::Describe(StateWriter& w) const {
    w.Field("words", static_cast<int>(CensoredWords.size()));
}

}  // namespace kemudi
