/*
 * Checks the natural ordering of names and the typed resource registry that lists folders in that
 * order. Entries are added under slash-separated paths, then listed or loaded by folder and type.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

using namespace kemudi;

TEST(NaturalOrder, DigitsCompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Plain text order would put "x010" before "x9", but by value 10 is not less than 9. Equal
    // strings must give false, as sorting needs a strict ordering.
    const Case cases[] = {
        {"Livery 2", "Livery 10", true},
        {"Livery 10", "Livery 2", false},
        {"a", "b", true},
        {"Rims1", "rims2", true},
        {"x9y", "x10a", true},
        {"x010", "x9", false},
        {"same", "same", false},
        {"Bus", "Bus 1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(Resources, FolderListingInNaturalOrderPerType) {
    Runtime rt;
    for (const char* n : {"Livery 10", "Livery 2", "Livery 1"})
        Resources::Add<std::string>(std::string("Livery/") + n, std::make_shared<std::string>(n));
    // Neither this int nor the deeper entry below may appear in the string listing of the folder.
    Resources::Add<int>("Livery/Count", std::make_shared<int>(3));
    Resources::Add<std::string>("Livery/Sub/Deep", std::make_shared<std::string>("deep"));
    const auto names = Resources::List<std::string>("Livery/");
    EXPECT_EQ(names, (std::vector<std::string>{"Livery 1", "Livery 2", "Livery 10"}));
    auto all = Resources::LoadAll<std::string>("Livery");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(*all[2], "Livery 10");
    EXPECT_EQ(*Resources::Load<int>("Livery/Count"), 3);
    // The path exists but holds a string, so asking for an int gives null.
    EXPECT_EQ(Resources::Load<int>("Livery/Livery 1"), nullptr);
}
