/*
 * Checks the wire format by encoding client and server messages, decoding them again, and handing
 * the decoders packets that were cut, extended or patched. One list of samples per direction feeds
 * both the round trip and the truncation test, so a message added to a list is covered by both.
 * Several broken packets are made by overwriting bytes at fixed distances from the start or end of
 * a good encoding, so a change of layout moves those offsets. The remaining tests cover the size
 * limit, a Hello of another version, relayed bodies and UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "net/protocol/Messages.h"
#include "net/protocol/Wire.h"

using namespace kemudi::net;

namespace {

// The accented letter takes two bytes in UTF-8, so a length counted in characters would break the
// round trip, and the zero byte in Bytes shows that a zero does not end the data.
Args AllTypes() {
    return {Value(7),
            Value(-2.5f),
            Value(true),
            Value("héllo"),
            Value(Bytes{0, 1, 255}),
            Value(NetVec3{1, 2, 3}),
            Value(NetQuat{0, 0.5f, 0, 0.866f})};
}

// Messages with optional trailing fields appear both with and without them, so the older and the
// newer form each pass through the tests.
std::vector<ClientMessage> ClientSamples() {
    RoomOptions o;
    o.maxPlayers = 16;
    o.isVisible = false;
    o.customProperties = {{"Mode", Value(2)}, {"Map", Value("Kota")}};
    o.listedProperties = {"Mode"};
    o.password = "abc123";
    return {
        msg::Hello{kProtocolVersion, "Budi"},
        msg::JoinLobby{},
        msg::LeaveLobby{},
        msg::CreateRoom{"Room One", o},
        msg::JoinRoom{"Room One", "abc123"},
        msg::JoinRoom{"Room One", "", true},
        msg::CreateRoom{"Room One", o, true, false},
        msg::CreateRoom{"Room One", {}, true, true},
        msg::LeaveRoom{},
        msg::SetPlayerProps{{{"VehicleID", Value(3)}}},
        msg::SetRoomProps{true, false, true, true, {{"k", Value(1.5f)}}},
        msg::Kick{4},
        msg::Instantiate{2001, "Bus", {1, 2, 3}, {0, 0, 0, 1}},
        msg::Destroy{2001},
        msg::Rpc{2001, RpcTarget::OthersBuffered, "RPC_Sirene", AllTypes()},
        msg::Stream{2001, AllTypes()},
        msg::StatusRequest{},
        msg::StatusRequest{"operator"},
        msg::StatusRequest{"", true},
        msg::StatusRequest{"operator", true},
    };
}

// The RoomClock value, 4000000123, is above 2147483647, so reading it as a signed 32-bit number
// would not give it back.
std::vector<ServerMessage> ServerSamples() {
    RoomInfo info{"Room One", 3, 16, true, false, true, false, {{"Mode", Value(2)}}};
    PlayerInfo p{2, "Andi", {{"VehicleID", Value(1)}}};
    RoomStatus st{"Room One", 16, true, true, true, 1, 12, {{1, "Budi", {}}, {2, "Andi", {}}}};
    return {
        msg::Welcome{kProtocolVersion, 12, 3},
        msg::Closing{CloseCause::Kicked, "kicked by the master client"},
        msg::LobbyJoined{},
        msg::LobbyLeft{},
        msg::RoomList{{info, RoomInfo{"Gone", 0, 16, true, true, false, true, {}}}},
        msg::Stats{40, 5},
        msg::RoomJoined{
            "Room One", 2, 1, 16, true, true, true, false, {{"Mode", Value(2)}}, {"Mode"}, {p}},
        msg::JoinFailed{false, JoinError::WrongPassword, "wrong password"},
        msg::RoomLeft{},
        msg::PlayerJoined{p},
        msg::PlayerLeft{1, 2},
        msg::PlayerProps{2, {{"VehicleID", Value(4)}}},
        msg::RoomProps{false, false, {{"Mode", Value(3)}}},
        msg::Instantiated{2, 2001, "Bus", {1, 2, 3}, {0, 0, 0, 1}},
        msg::Destroyed{2001},
        msg::RpcEvent{2, 2001, "RPC_Lampu", AllTypes()},
        msg::StreamEvent{2, 2001, AllTypes()},
        msg::Error{ErrorCode::NotOwner, "not the owner"},
        msg::Status{3600, 2, 1, true, {st}},
        msg::Status{3600, 2, 1, true, {st}, {"10.0.0.2:7777"}},
        msg::Features{kFeatureRedirects},
        msg::Redirect{true, "Room One", "10.0.0.2:7777"},
        msg::RoomClock{4000000123u},
    };
}

// Newer optional fields at the end: a message cut right before them is the older form.
template <class Message> std::size_t OlderFormSize(Message m) {
    // The message was taken by value, so clearing fields leaves the caller's sample alone. A type
    // without newer fields is encoded unchanged and gives its full size, which the truncation
    // loops do not reach, so none of its cuts is excused.
    std::visit(
        [](auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, msg::CreateRoom>) x.followsRedirect = x.placed = false;
            if constexpr (std::is_same_v<T, msg::JoinRoom>) x.followsRedirect = false;
            if constexpr (std::is_same_v<T, msg::Status>) x.servers.clear();
            if constexpr (std::is_same_v<T, msg::StatusRequest>) x.withServers = false;
        },
        m);
    return Encode(m).size();
}

// Overwrites the first float of a packet's value list with a non-finite value.
Bytes WithFloat(float f) {
    // The single float is the last thing in the packet, so its four bytes start at size - 4.
    Bytes b = Encode(ClientMessage{msg::Stream{2001, {Value(1.0f)}}});
    std::memcpy(&b[b.size() - 4], &f, 4);
    return b;
}

}  // namespace

TEST(Protocol, EveryMessageRoundTrips) {
    for (const auto& m : ClientSamples()) {
        auto bytes = Encode(m);
        auto back = DecodeClient(bytes);
        ASSERT_TRUE(back) << "client message index " << m.index();
        EXPECT_EQ(*back, m) << "client message index " << m.index();
    }
    for (const auto& m : ServerSamples()) {
        auto bytes = Encode(m);
        auto back = DecodeServer(bytes);
        ASSERT_TRUE(back) << "server message index " << m.index();
        EXPECT_EQ(*back, m) << "server message index " << m.index();
    }
}

TEST(Protocol, EveryTruncationAndEveryExtraByteIsRefused) {
    for (const auto& m : ClientSamples()) {
        auto bytes = Encode(m);
        // Starts at 0, so the empty packet is tried as well, and ends one byte short of the whole
        // message.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // A status request cut before its token is the token-less request itself.
            if (std::holds_alternative<msg::StatusRequest>(m) && n == 1) continue;
            if (n == OlderFormSize(m) && n != bytes.size()) continue;
            EXPECT_FALSE(DecodeClient(std::span(bytes.data(), n))) << m.index() << " cut at " << n;
        }
        // The added byte is zero, so a decoder that took it for an optional flag left at false
        // would fail here.
        bytes.push_back(0);
        EXPECT_FALSE(DecodeClient(bytes)) << m.index();
    }
    for (const auto& m : ServerSamples()) {
        auto bytes = Encode(m);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            if (n == OlderFormSize(m)) continue;
            EXPECT_FALSE(DecodeServer(std::span(bytes.data(), n))) << m.index() << " cut at " << n;
        }
        bytes.push_back(0);
        EXPECT_FALSE(DecodeServer(bytes)) << m.index();
    }
}

TEST(Protocol, DecodersRefuseBrokenFields) {
    // The oversized cases need Encode to write a field as given, since it is the decoder's limits
    // that are under test.
    auto rpcWith = [](std::string method, Args args) {
        return Encode(
            ClientMessage{msg::Rpc{2001, RpcTarget::All, std::move(method), std::move(args)}});
    };
    auto patched = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    // Byte 5 of this packet is the target: the message type takes one byte and the view id four.
    // patched works on a copy, so lampu itself stays valid.
    const Bytes lampu = rpcWith("RPC_Lampu", {});
    struct Case {
        const char* what;
        Bytes packet;
    };
    const Case cases[] = {
        {"NaN stream value", WithFloat(std::numeric_limits<float>::quiet_NaN())},
        {"infinite stream value", WithFloat(std::numeric_limits<float>::infinity())},
        {"NaN pose",
         [] {
             // The rotation's four floats, 16 bytes, end the packet, so size - 16 is the first of
             // them.
             Bytes b =
                 Encode(ClientMessage{msg::Instantiate{2001, "Bus", {1, 2, 3}, {0, 0, 0, 1}}});
             const float nan = std::nanf("");
             std::memcpy(&b[b.size() - 16], &nan, 4);
             return b;
         }()},
        {"empty method name", rpcWith("", {})},
        {"method name too long", rpcWith(std::string(kMaxMethodName + 1, 'a'), {})},
        {"too many arguments", rpcWith("m", Args(kMaxArgs + 1, Value(1)))},
        {"string argument too long", rpcWith("m", {Value(std::string(kMaxString + 1, 'x'))})},
        {"invalid UTF-8", rpcWith("m", {Value(std::string("\xC0\x80"))})},
        {"unknown value type",
         [&] {
             // An int argument is a type byte followed by four bytes, which puts the type at size
             // - 5.
             Bytes b = rpcWith("m", {Value(1)});
             b[b.size() - 5] = 9;
             return b;
         }()},
        {"bool other than 0/1",
         [&] {
             Bytes b = rpcWith("m", {Value(true)});
             b.back() = 2;
             return b;
         }()},
        {"unknown target", patched(lampu, 5, 9)},
        {"view id 0", Encode(ClientMessage{msg::Destroy{0}})},
        {"wrong magic", patched(Encode(ClientMessage{msg::Hello{kProtocolVersion, "x"}}), 1, 'X')},
        {"unknown message type", Bytes{0x7F}},
        {"server message sent to the server", Encode(ServerMessage{msg::LobbyJoined{}})},
        {"duplicate property key",
         [] {
             // After the second key's single letter come one type byte and a four-byte int, five
             // bytes in all, so the letter is at size - 6.
             Bytes b =
                 Encode(ClientMessage{msg::SetPlayerProps{{{"a", Value(1)}, {"b", Value(2)}}}});
             b[b.size() - 6] = 'a';  // second key now equals the first
             return b;
         }()},
        {"unknown flag bits", patched(Encode(ClientMessage{msg::SetRoomProps{}}), 1, 0x80)},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeClient(c.packet)) << c.what;
}

TEST(Protocol, MessageSizeLimitIsEnforced) {
    auto big = Encode(ClientMessage{
        msg::Rpc{2001, RpcTarget::OthersBuffered, "RPC_SendMessage", {Value(Bytes(5000, 7))}}});
    // The limit is inclusive: a packet of exactly that size is accepted, and one byte less of
    // allowance refuses it.
    EXPECT_TRUE(DecodeClient(big, big.size()));
    EXPECT_FALSE(DecodeClient(big, big.size() - 1));
}

TEST(Protocol, HelloOfAnotherVersionDecodesToItsVersionOnly) {
    Bytes b = Encode(ClientMessage{msg::Hello{kProtocolVersion, "Budi"}});
    // The version follows one type byte and four bytes of magic. For a version other than ours the
    // extra byte below is tolerated, while in the truncation test a single extra byte is refused,
    // so a receiver can still tell which version the peer speaks.
    b[5] = static_cast<std::uint8_t>(kProtocolVersion + 1);
    b.push_back(0xEE);  // whatever a later version appends
    auto m = DecodeClient(b);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::get<msg::Hello>(*m).version, kProtocolVersion + 1);
}

TEST(Protocol, RelayedBodiesMatchTheFullEncoding) {
    msg::Rpc rpc{2001, RpcTarget::All, "RPC_Lampu", AllTypes()};
    Bytes packet = Encode(ClientMessage{rpc});
    // Decoding notes in bodyOffset where the part shared with the event form begins. The relay
    // puts a new header, here with sender 3, before those received bytes, and the result has to
    // equal a full encoding byte for byte. The span points into packet, which must stay unchanged
    // until the event is built.
    auto decoded = std::get<msg::Rpc>(*DecodeClient(packet));
    auto relayed = EncodeRpcEvent(3, 2001, std::span(packet).subspan(decoded.bodyOffset));
    EXPECT_EQ(relayed, Encode(ServerMessage{msg::RpcEvent{3, 2001, "RPC_Lampu", AllTypes()}}));

    msg::Stream st{2001, AllTypes()};
    packet = Encode(ClientMessage{st});
    auto ds = std::get<msg::Stream>(*DecodeClient(packet));
    EXPECT_EQ(EncodeStreamEvent(3, 2001, std::span(packet).subspan(ds.bodyOffset)),
              Encode(ServerMessage{msg::StreamEvent{3, 2001, AllTypes()}}));
}

TEST(Protocol, Utf8Validation) {
    struct Case {
        const char* s;
        bool ok;
    };
    // The refused cases are, in order: a lead byte alone, a continuation byte alone, a slash
    // written in two bytes instead of one, the surrogate U+D800, U+110000, which is one past the
    // last code point U+10FFFF, and a three-byte sequence cut after two.
    const Case cases[] = {
        {"plain", true},
        {"Sel\xC3\xA4mat", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},
        {"\x80", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.s), c.ok) << c.s;
}
