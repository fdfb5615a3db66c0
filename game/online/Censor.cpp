#include "game/online/Censor.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "net/names/Names.h"

namespace kemudi {

namespace {

// One character of the text: where it is, and what it reads as.
struct Unit {
    std::size_t begin = 0, end = 0;
    net::FoldKind kind = net::FoldKind::Joiner;
    std::string letters;
};

std::vector<Unit> Units(std::string_view text) {
    std::vector<Unit> units;
    for (std::size_t at = 0; at < text.size();) {
        Unit u;
        u.begin = at;
        auto f = net::FoldForMatch(net::NextCodePoint(text, at));
        u.end = at;
        u.kind = f.kind;
        u.letters = std::move(f.text);
        units.push_back(std::move(u));
    }
    return units;
}

struct Entry {
    std::string letters;
    bool inStart = false, inEnd = false;  // may begin / end inside a word
};

Entry ParseEntry(std::string_view line) {
    Entry e;
    while (!line.empty() && line.front() == '*') e.inStart = true, line.remove_prefix(1);
    while (!line.empty() && line.back() == '*') e.inEnd = true, line.remove_suffix(1);
    for (const auto& u : Units(line))
        if (u.kind == net::FoldKind::Letter) e.letters += u.letters;
    return e;
}

// A stretch of the text read as one word: its letters and the unit each byte came from.
struct Word {
    std::string letters;
    std::vector<std::size_t> owner;
    void Add(const std::vector<Unit>& units, std::size_t i) {
        letters += units[i].letters;
        owner.insert(owner.end(), units[i].letters.size(), i);
    }
};

// The words the text can be read as: each run between spaces with its separators left
// out ("b.a.n.g"), each piece between those separators, and runs of single letters
// standing apart ("b a n g").
std::vector<Word> Words(const std::vector<Unit>& units) {
    std::vector<Word> words;
    Word spaced;
    int spacedLetters = 0;
    auto endSpaced = [&] {
        if (spacedLetters >= 2) words.push_back(spaced);
        spaced = {};
        spacedLetters = 0;
    };
    for (std::size_t i = 0; i < units.size();) {
        if (units[i].kind == net::FoldKind::Space) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < units.size() && units[end].kind != net::FoldKind::Space) ++end;
        Word whole, piece;
        int letters = 0, pieces = 0;
        std::vector<Word> parts;
        for (std::size_t k = i; k < end; ++k) {
            if (units[k].kind == net::FoldKind::Letter) {
                whole.Add(units, k);
                piece.Add(units, k);
                ++letters;
            } else if (units[k].kind == net::FoldKind::Joiner && !piece.letters.empty()) {
                parts.push_back(std::move(piece));
                piece = {};
            }
        }
        if (!piece.letters.empty()) parts.push_back(std::move(piece));
        pieces = static_cast<int>(parts.size());
        if (letters == 1) {
            spaced.Add(units, whole.owner.front());
            ++spacedLetters;
        } else {
            endSpaced();
        }
        if (!whole.letters.empty()) words.push_back(std::move(whole));
        if (pieces > 1)
            for (auto& p : parts) words.push_back(std::move(p));
        i = end;
    }
    endSpaced();
    return words;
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

std::string Censor::Filter(std::string_view input, const std::vector<std::string>& list) {
    std::vector<Entry> entries;
    for (const auto& line : list)
        if (auto e = ParseEntry(line); !e.letters.empty()) entries.push_back(std::move(e));
    if (entries.empty() || input.empty()) return std::string(input);
    const auto units = Units(input);
    std::vector<bool> starred(units.size(), false);
    for (const Word& w : Words(units))
        for (const Entry& e : entries)
            for (auto at = w.letters.find(e.letters); at != std::string::npos;
                 at = w.letters.find(e.letters, at + 1)) {
                const auto stop = at + e.letters.size();
                if ((at != 0 && !e.inStart) || (stop != w.letters.size() && !e.inEnd)) continue;
                for (auto u = w.owner[at]; u <= w.owner[stop - 1]; ++u) starred[u] = true;
            }
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        if (!starred[i] || u.kind == net::FoldKind::Space)
            out.append(input.substr(u.begin, u.end - u.begin));
        else if (u.kind != net::FoldKind::Invisible)
            out.push_back('*');
    }
    return out;
}

std::string Censor::checkThisText(std::string_view input) const {
    return Filter(input, CensoredWords);
}

void Censor::Describe(StateWriter& w) const {
    w.Field("words", static_cast<int>(CensoredWords.size()));
}

}  // namespace kemudi
