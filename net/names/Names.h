#pragma once
// Player names as people see them. A display name or nickname is cleaned once where it is
// taken (normalised, spaces trimmed, invisible and direction-changing characters refused)
// and compared by a key under which names that look alike are equal: "Budi", "BUDI", a
// Cyrillic "Вudi", a full-width "Ｂudi" and "Budi" with a zero-width space all meet there.
// The word filter folds text the same way, one character at a time.
#include <string>
#include <string_view>

namespace kemudi::net {

struct CleanedName {
    std::string name;   // NFKC, no space at either end, no runs of spaces
    std::string error;  // empty when the name may be used
};

// Refuses text that is not UTF-8, control characters (C0 and C1), invisible and
// format characters (zero-width space, joiners, byte order mark, fillers), bidirectional
// controls and overrides, unassigned and private-use code points, line separators, and
// more than two combining marks on one character. Length is left to the caller.
CleanedName CleanName(std::string_view raw);

// Names that look alike share a key. Likeness is not one relation: lower case letters
// look alike ("rn" and "m") and capitals do ("I" and "l", Cyrillic "В" and "B"), so there
// are two keys, the confusable skeleton (UTS #39) of the case-folded NFKC form and that of
// the upper case form, each folded again; two names look alike when either key is shared.
std::string NameKey(std::string_view name);
std::string NameCapitalKey(std::string_view name);
bool NamesLookAlike(std::string_view a, std::string_view b);
// Both keys at once, for comparing one name with many.
struct NameKeys {
    std::string lower, capital;
    bool LooksLike(const NameKeys& o) const { return lower == o.lower || capital == o.capital; }
};
NameKeys KeysOf(std::string_view name);

// Code points of a cleaned name (for length rules).
int CountCodePoints(std::string_view utf8);

// One character folded for the word filter: NFKC, case folding, the confusable skeleton,
// digits and signs that stand for letters ("4" for "a", "$" for "s"), marks dropped.
enum class FoldKind { Letter, Space, Joiner, Invisible };
struct Folded {
    FoldKind kind = FoldKind::Joiner;
    std::string text;  // the letters it stands for (Letter only), lower case UTF-8
};
Folded FoldForMatch(char32_t c);

// Decodes one code point at `at` (advancing it); U+FFFD for a byte that is not UTF-8.
char32_t NextCodePoint(std::string_view s, std::size_t& at);

}  // namespace kemudi::net
