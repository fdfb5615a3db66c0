// What a room server believes of another's record in the registry.
#include <gtest/gtest.h>

#include "net/registry/RegistryLink.h"
#include "net/server/ServerSettings.h"

using namespace kemudi::net;

TEST(RegistryRecord, RoundTripsAndKeepsNoPassword) {
    // The three rooms differ in their flags, so a flag that is swapped or dropped breaks the
    // equality below. The last name holds quotes, a backslash, a DEL byte and a letter beyond
    // ASCII, so the writer must escape what JSON cannot carry bare.
    RegistryServer s{
        "00ff00ff00ff00ff",
        "10.0.0.2:7777",
        40,
        1024,
        1000,
        {{"Ruang Kita", 3, 16, true, true, true},
         {"Penuh", 16, 16, false, false, false},
         {"Ruang \x7F \"kita\" \\ ñ", 1, 16, true, true, false}}};  // any name the server takes
    const std::string text = RecordText(s);
    EXPECT_EQ(ParseRecord(text), s);
    EXPECT_EQ(text.find("rahasia"), std::string::npos);
}

TEST(RegistryRecord, ABrokenRecordIsNotBelievedInPart) {
    // A room that parses, so each case below is refused for the one thing it changes.
    const std::string room =
        R"({"name":"Ruang","players":1,"max":16,"open":true,"visible":true,"password":false})";
    auto record = [&](const std::string& address, const std::string& rooms) {
        return R"({"id":"ab","address":")" + address +
               R"(","players":1,"capacity":1024,"maxRooms":1000,"rooms":[)" + rooms + "]}";
    };
    // The control: if the template itself were bad, every case below would be refused and the test
    // would still pass.
    ASSERT_TRUE(ParseRecord(record("10.0.0.2:7777", room)));
    const std::string longName(65, 'x');
    const std::string cases[] = {
        "not json",
        "[]",
        record("10.0.0.2", room),  // an address without its port
        record("10.0.0.2:0", room),
        record(std::string(300, 'h') + ":1", room),
        record("10.0.0.2:7777",
               R"({"name":")" + longName +
                   R"(","players":1,"max":16,"open":true,"visible":true,"password":false})"),
        record(
            "10.0.0.2:7777",
            R"({"name":"a\u0007b","players":1,"max":16,"open":true,"visible":true,"password":false})"),
        record("10.0.0.2:7777",
               R"({"name":"","players":1,"max":16,"open":true,"visible":true,"password":false})"),
        record("10.0.0.2:7777",
               R"({"name":"R","players":-1,"max":16,"open":true,"visible":true,"password":false})"),
        record("10.0.0.2:7777",
               R"({"name":"R","players":1,"max":999,"open":true,"visible":true,"password":false})"),
        record("10.0.0.2:7777",
               R"({"name":"R","players":1,"max":16,"open":1,"visible":true,"password":false})"),
        record("10.0.0.2:7777", room + "," + "7"),
    };
    for (const auto& text : cases) EXPECT_FALSE(ParseRecord(text)) << text;
}

// Validate returns its complaint as text, and an empty text means the settings are accepted.
TEST(RegistryRecord, RegistrySettingsAreChecked) {
    struct Case {
        const char* registry;
        const char* bind;
        const char* publicAddress;
        bool ok;
    };
    const Case cases[] = {
        {"redis://127.0.0.1:6379", "127.0.0.1", "", true},
        {"127.0.0.1", "127.0.0.1", "", true},
        {"redis://10.0.0.9:6379/", "0.0.0.0", "203.0.113.5:7777", true},
        {"redis://10.0.0.9:6379", "0.0.0.0", "", false},  // nobody could be sent here
        {"redis://user@10.0.0.9:6379", "127.0.0.1", "", false},
        {"http://10.0.0.9", "127.0.0.1", "", false},
        {"redis://10.0.0.9:6379", "127.0.0.1", "no-port", false},
    };
    // The registry address is one that the table below accepts, so the refusal comes from the room
    // count.
    ServerSettings many;
    many.registry = "redis://127.0.0.1:6379";
    many.maxRooms = 20000;  // more than the other servers would read
    EXPECT_FALSE(Validate(many).empty());
    for (const auto& c : cases) {
        ServerSettings s;
        s.registry = c.registry;
        s.bind = c.bind;
        s.publicAddress = c.publicAddress;
        EXPECT_EQ(Validate(s).empty(), c.ok) << c.registry << " " << c.bind << ": " << Validate(s);
    }
}
