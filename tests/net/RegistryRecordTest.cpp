// What a room server believes of another's record in the registry.
#include <gtest/gtest.h>

#include "net/registry/RecordSignature.h"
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

TEST(RegistryRecord, RegistrySettingsAreChecked) {
    struct Case {
        const char* registry;
        const char* bind;
        const char* publicAddress;
        bool ok;
        const char* passwordFile = "";
    };
    const Case cases[] = {
        {"redis://127.0.0.1:6379", "127.0.0.1", "", true},
        {"127.0.0.1", "127.0.0.1", "", true},
        {"redis://10.0.0.9:6379/", "0.0.0.0", "203.0.113.5:7777", true},
        {"redis://10.0.0.9:6379", "0.0.0.0", "", false},  // nobody could be sent here
        {"redis://user@10.0.0.9:6379", "127.0.0.1", "", false},  // a user needs a password
        {"redis://user@10.0.0.9:6379", "127.0.0.1", "", true, "/run/pw"},
        {"redis://user:pw@10.0.0.9:6379", "127.0.0.1", "", true},
        {"redis://user:pw@10.0.0.9:6379", "127.0.0.1", "", false, "/run/pw"},  // which one?
        {"redis://:pw@10.0.0.9", "127.0.0.1", "", true},
        {"redis://user:@10.0.0.9", "127.0.0.1", "", false},
        {"redis://u:p%zz@10.0.0.9", "127.0.0.1", "", false},
        {"user:pw@10.0.0.9", "127.0.0.1", "", false},
        {"http://10.0.0.9", "127.0.0.1", "", false},
        {"redis://10.0.0.9:6379", "127.0.0.1", "no-port", false},
    };
    ServerSettings many;
    many.registry = "redis://127.0.0.1:6379";
    many.maxRooms = 20000;  // more than the other servers would read
    EXPECT_FALSE(Validate(many).empty());
    for (const auto& c : cases) {
        ServerSettings s;
        s.registry = c.registry;
        s.bind = c.bind;
        s.publicAddress = c.publicAddress;
        s.registryPasswordFile = c.passwordFile;
        EXPECT_EQ(Validate(s).empty(), c.ok) << c.registry << " " << c.bind << ": " << Validate(s);
    }
}

TEST(RegistryRecord, TheUrlsPasswordIsDecodedAndNeverShown) {
    const auto url = ParseRegistryUrl("redis://kemudi%2Drooms:p%40ss:w%3Ard@10.0.0.9:6390/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->user, "kemudi-rooms");
    EXPECT_EQ(url->password, "p@ss:w:rd");
    EXPECT_EQ(url->host, "10.0.0.9");
    EXPECT_EQ(url->port, 6390);
    EXPECT_EQ(ShownRegistryUrl("redis://kemudi%2Drooms:p%40ss:w%3Ard@10.0.0.9:6390/"),
              "redis://kemudi-rooms@10.0.0.9:6390");
    EXPECT_EQ(ShownRegistryUrl("redis://:rahasia@10.0.0.9"), "redis://10.0.0.9:6379");
}

TEST(RegistryRecord, OnlyTheSecretsSignatureOverTheWholeTextIsBelieved) {
    const std::string secret = "rahasia-bersama-0123456789";
    const std::string text = R"({"id":"ab","address":"10.0.0.2:7777"})";
    const std::string value = SignRecord(secret, text);
    EXPECT_EQ(VerifyRecord(secret, value), text);
    std::string changed = value;
    changed[changed.size() - 5] = '8';  // the address, after signing
    std::string upper = value;
    for (std::size_t i = 12; i < 76; ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    const std::string refused[] = {
        text,                                          // unsigned
        changed,
        SignRecord("another-secret-0123456789", text),
        value.substr(0, 60),                           // cut short
        "hmac-sha256:" + value.substr(12, 64) + text,  // no line break
        upper,                                         // hex in capitals is not ours
    };
    for (const auto& v : refused) EXPECT_FALSE(VerifyRecord(secret, v)) << v;
    // Without a secret, records are plain text and a signed one is not read as one.
    EXPECT_EQ(SignRecord("", text), text);
    EXPECT_EQ(VerifyRecord("", text), text);
    EXPECT_FALSE(VerifyRecord("", value));
}
