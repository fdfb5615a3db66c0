// The load tool's last line is one JSON object, whatever text a failure carries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LoadDriver.h"
#include "StalledJoins.h"

using namespace kemudi::net;

TEST(LoadReport, FailureTextsAreEscaped) {
    const std::string failure = "server said \"no\"\n\tat C:\\rooms \x01 caf\xc3\xa9";
    LoadResult load;
    load.rooms = 3;
    load.p99Ms = 12.345;
    load.serverUsPerMsg = 1.5;
    load.failure = failure;
    const auto j = nlohmann::json::parse(ToJson(load));
    EXPECT_EQ(j.at("failure"), failure);
    EXPECT_EQ(j.at("rooms"), 3);
    EXPECT_DOUBLE_EQ(j.at("p99_ms").get<double>(), 12.35);
    EXPECT_DOUBLE_EQ(j.at("server_us_per_msg").get<double>(), 1.5);

    StalledResult stalled;
    stalled.failure = failure;
    EXPECT_EQ(nlohmann::json::parse(ToJson(stalled)).at("failure"), failure);
    // Without a failure or a server pid, neither key is written.
    const auto clean = nlohmann::json::parse(ToJson(LoadResult{}));
    EXPECT_FALSE(clean.contains("failure"));
    EXPECT_FALSE(clean.contains("server_us_per_msg"));
}
