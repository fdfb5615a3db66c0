// Warnings and errors carry the place they were written, from the source tree's root, to
// captures and state dumps; information lines carry none.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateDump.h"

namespace kemudi {
namespace {

TEST(Log, WarningsAndErrorsSayWhereTheyWereWritten) {
    Log::SetConsole(false);
    LogCapture log;
    const int line = __LINE__;
    Log::Warning("w");
    Log::Error("e");
    Log::Info("i");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].where, "tests/engine/core/LogTest.cpp:" + std::to_string(line + 1));
    EXPECT_EQ(log.Lines()[1].where, "tests/engine/core/LogTest.cpp:" + std::to_string(line + 2));
    EXPECT_EQ(log.Lines()[2].where, "");
    EXPECT_EQ(log.Lines()[0].text, "w");  // the text itself is unchanged
}

TEST(Log, TheStateDumpShowsWhere) {
    Log::SetConsole(false);
    Runtime rt;
    Log::Warning("dumped");
    const auto dump = nlohmann::json::parse(StateDump::ToJson());
    ASSERT_EQ(dump["log"].size(), 1u);
    EXPECT_EQ(dump["log"][0]["text"], "dumped");
    EXPECT_TRUE(
        dump["log"][0]["where"].get<std::string>().starts_with("tests/engine/core/LogTest.cpp:"));
}

}  // namespace
}  // namespace kemudi
