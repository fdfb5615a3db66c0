// Names that look alike: what a name is cleaned to, what is refused, and which names are
// taken to be the same.
#include <gtest/gtest.h>

#include "net/names/Names.h"

using namespace kemudi::net;

TEST(Names, CleaningNormalisesTrimsAndRefusesWhatCannotBeSeen) {
    struct Case {
        const char* raw;
        const char* name;  // nullptr: refused
    };
    const Case cases[] = {
        {"Budi", "Budi"},
        {"  Budi  Santoso \t", nullptr},         // a tab is a control character
        {"  Budi   Santoso  ", "Budi Santoso"},  // ends trimmed, a run of spaces made one
        {"Budi\u00a0", "Budi"},                  // trailing no-break space
        {"\uff22udi", "Budi"},                   // full-width letter
        {"A\u030a ngstrom", "\u00c5 ngstrom"},   // decomposed to composed
        {"B\u200budi", nullptr},                 // zero-width space
        {"\ufeffBudi", nullptr},                 // byte order mark
        {"Budi\u202e", nullptr},                 // right-to-left override
        {"Bu\u2066di", nullptr},                 // isolate
        {"Budi\u0085", nullptr},                 // C1 control
        {"Budi\u3164", nullptr},                 // a Hangul filler shows nothing
        {"Budi\ue000", nullptr},                 // private use
        {"Bu\u200ddi", nullptr},                 // joiner
        {"Bu\u2028di", nullptr},                 // line separator
        {"Z\u0351\u0352\u0353oe", nullptr},      // marks stacked on one letter
        {"Vi\u1ec7t", "Vi\u1ec7t"},              // two marks, composed: fine
        {"\u0301Budi", nullptr},                 // a mark on nothing
        {"\xff\xfe"
         "Budi",
         nullptr},  // not UTF-8
        {"\xc0\xaf"
         "Budi",
         nullptr},  // overlong
    };
    for (const auto& c : cases) {
        const auto r = CleanName(c.raw);
        if (c.name) {
            EXPECT_EQ(r.error, "") << c.raw;
            EXPECT_EQ(r.name, c.name) << c.raw;
        } else {
            EXPECT_NE(r.error, "") << c.raw << " -> " << r.name;
        }
    }
}

TEST(Names, NamesThatLookAlikeShareAKey) {
    const char* same[][2] = {
        {"Budi", "BUDI"},
        {"Budi", "\u0412udi"},  // Cyrillic capital Ve is not a B, but looks it
        {"Anna", "\u0410nna"},  // Cyrillic A
        {"Anna", "\uff21nna"},  // full-width A
        {"paypal", "p\u0430yp\u0430l"},
        {"\u00c4rger", "\u00e4rger"},   // case of a letter with a mark
        {"\u00c4rger", "A\u0308rger"},  // composed and decomposed
        {"Stra\u00dfe", "STRASSE"},     // folding
        {"rnoon", "moon"},              // letters that run together
        {"B0B1", "bobl"},               // digits that look like letters
        {"Ian", "lan"},                 // a capital I and a small l
        {"Ian", "ian"},
    };
    for (const auto& [a, b] : same) EXPECT_TRUE(NamesLookAlike(a, b)) << a << " / " << b;
    const char* apart[][2] = {
        {"Budi", "Budu"},
        {"\u00c4rger", "Arger"},  // the mark is part of the name
        {"Sari", "Sari2"},
    };
    for (const auto& [a, b] : apart) EXPECT_FALSE(NamesLookAlike(a, b)) << a << " / " << b;
}

TEST(Names, FoldingForTheWordFilter) {
    struct Case {
        char32_t c;
        FoldKind kind;
        const char* text;
    };
    const Case cases[] = {
        {U'A', FoldKind::Letter, "a"},        {U'\u0430', FoldKind::Letter, "a"},
        {U'4', FoldKind::Letter, "a"},        {U'$', FoldKind::Letter, "s"},
        {U'\uff33', FoldKind::Letter, "s"},   {U'\u00e1', FoldKind::Letter, "a"},
        {U' ', FoldKind::Space, ""},          {U'\u00a0', FoldKind::Space, ""},
        {U'.', FoldKind::Joiner, ""},         {U'-', FoldKind::Joiner, ""},
        {U'\u200b', FoldKind::Invisible, ""}, {U'\u0301', FoldKind::Invisible, ""},
    };
    for (const auto& c : cases) {
        const auto f = FoldForMatch(c.c);
        EXPECT_EQ(f.kind, c.kind) << static_cast<unsigned>(c.c);
        EXPECT_EQ(f.text, c.text) << static_cast<unsigned>(c.c);
    }
}
