// What goes to one peer in one pass shares packets, in order, never past the batch bound;
// with batching off every message is its own packet.
#include <gtest/gtest.h>

#include <set>

#include "net/protocol/Batch.h"
#include "net/server/Outbox.h"

using namespace kemudi::net;

namespace {

// Keeps what it is asked to send, in order.
struct Recording : Transport {
    struct Sent {
        PeerId peer;
        Channel channel;
        Bytes data;
    };
    std::vector<Sent> sent;
    std::set<PeerId> plain;  // peers that read one message a packet
    std::uint32_t ConnectFlags(PeerId p) const override {
        return plain.contains(p) ? 0 : kConnectFlags;
    }
    PeerId Connect(const std::string&, std::uint16_t) override { return kNoPeer; }
    bool Send(PeerId p, Channel c, std::span<const std::uint8_t> d) override {
        sent.push_back({p, c, Bytes(d.begin(), d.end())});
        return true;
    }
    void Disconnect(PeerId, std::uint32_t) override {}
    void Drop(PeerId) override {}
    void Service(TransportHandler&, int) override {}
    void Flush() override {}
    std::string PeerAddress(PeerId) const override { return "?"; }
    void SetPeerTimeout(PeerId, double) override {}

    // The messages as a client reads them: (peer, channel, first byte of the message).
    std::vector<std::tuple<PeerId, Channel, int>> Messages() const {
        std::vector<std::tuple<PeerId, Channel, int>> out;
        std::vector<std::span<const std::uint8_t>> parts;
        for (const auto& s : sent) {
            if (IsBatch(s.data)) {
                EXPECT_TRUE(SplitBatch(s.data, 1 << 20, parts));
            } else {
                parts = {std::span<const std::uint8_t>(s.data)};
            }
            for (auto p : parts) out.emplace_back(s.peer, s.channel, p[0]);
        }
        return out;
    }
};

Bytes Message(int tag, std::size_t size) {
    Bytes b(size, 0xEE);
    b[0] = static_cast<std::uint8_t>(tag);
    return b;
}

TEST(Outbox, OnePacketPerPeerAndChannelPerPass) {
    Recording t;
    Outbox out(t, 1200);
    const PeerId room[] = {1, 2, 3};
    for (int i = 0; i < 5; ++i) out.SendToMany(room, Channel::Stream, Message(0x51, 70));
    out.Send(2, Channel::Reliable, Message(0x50, 40));
    out.Send(2, Channel::Reliable, Message(0x4A, 40));
    EXPECT_TRUE(t.sent.empty());  // nothing before the pass ends
    out.Flush();
    // Peer 2: one stream batch of five and one reliable batch of two; the others one each.
    ASSERT_EQ(t.sent.size(), 4u);
    EXPECT_EQ(out.Counters().messages, 17u);
    EXPECT_EQ(out.Counters().packets, 4u);
    std::vector<std::tuple<PeerId, Channel, int>> want;
    for (PeerId p : room) {
        for (int i = 0; i < 5; ++i) want.emplace_back(p, Channel::Stream, 0x51);
        if (p == 2) {
            want.emplace_back(p, Channel::Reliable, 0x50);
            want.emplace_back(p, Channel::Reliable, 0x4A);
        }
    }
    auto got = t.Messages();  // channels are not ordered against each other
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // A single message goes as it is, with no batch framing.
    out.Send(1, Channel::Reliable, Message(0x46, 9));
    out.Flush();
    EXPECT_EQ(t.sent.back().data, Message(0x46, 9));
}

TEST(Outbox, OrderKeptAcrossReliableChannelsAndBigMessagesGoAlone) {
    struct Step {
        Channel channel;
        int tag;
        std::size_t size;
    };
    const Step steps[] = {
        {Channel::Reliable, 0x47, 300},  // the room's answer
        {Channel::Bulk, 0x50, 3000},     // a livery chunk: too big to share a packet
        {Channel::Reliable, 0x4E, 60},  {Channel::Bulk, 0x50, 60},
        {Channel::Reliable, 0x50, 60},  {Channel::Reliable, 0x50, 60},
    };
    Recording t;
    Outbox out(t, 1200);
    std::vector<std::tuple<PeerId, Channel, int>> want;
    for (const auto& s : steps) {
        out.Send(7, s.channel, Message(s.tag, s.size));
        want.emplace_back(7, s.channel, s.tag);
    }
    out.Flush();
    EXPECT_EQ(t.Messages(), want);
    EXPECT_EQ(t.sent[1].data.size(), 3000u);  // alone, unframed
}

// A hostile room mate sends as much as it can: every packet stays within the bound and
// the outbox never holds more than one partial batch per channel.
TEST(Outbox, BatchesStayWithinTheirBound) {
    for (std::size_t bound : {std::size_t{64}, std::size_t{1200}, std::size_t{65535}}) {
        Recording t;
        Outbox out(t, bound);
        std::size_t sent = 0;
        for (int i = 0; i < 20000; ++i) {
            const std::size_t size = 1 + static_cast<std::size_t>(i * 7919) % 900;
            out.Send(3, static_cast<Channel>(i % kChannelCount), Message(0x51, size));
            sent += size;
            ASSERT_LE(out.HeldBytes(3), kChannelCount * bound) << bound;
        }
        out.Flush();
        EXPECT_EQ(out.HeldBytes(3), 0u);
        std::size_t total = 0;
        for (const auto& s : t.sent) {
            if (IsBatch(s.data)) {
                EXPECT_LE(s.data.size(), bound);
            }
            total += s.data.size();
        }
        EXPECT_GE(total, sent);
        EXPECT_EQ(t.Messages().size(), 20000u);
    }
}

TEST(Outbox, PeersThatReadNoBatchesGetEachMessageAtOnce) {
    Recording t;
    t.plain = {2};
    Outbox out(t, 1200);
    const PeerId room[] = {1, 2};
    for (int i = 0; i < 3; ++i) out.SendToMany(room, Channel::Stream, Message(0x51, 70));
    out.Send(2, Channel::Reliable, Message(0x4A, 40));
    EXPECT_EQ(t.sent.size(), 4u);  // peer 2's, before the pass ends
    for (const auto& s : t.sent) {
        EXPECT_EQ(s.peer, 2u);
        EXPECT_FALSE(IsBatch(s.data));
    }
    out.Flush();
    ASSERT_EQ(t.sent.size(), 5u);  // and peer 1's three in one batch
    EXPECT_EQ(t.sent.back().peer, 1u);
    EXPECT_TRUE(IsBatch(t.sent.back().data));
}

TEST(Outbox, OffSendsEachMessageAtOnce) {
    Recording t;
    Outbox out(t, 0);
    const PeerId room[] = {1, 2};
    out.SendToMany(room, Channel::Stream, Message(0x51, 70));
    out.Send(1, Channel::Stream, Message(0x51, 70));
    EXPECT_EQ(t.sent.size(), 3u);
    for (const auto& s : t.sent) EXPECT_FALSE(IsBatch(s.data));
}

TEST(Batch, BrokenFramingIsRefusedWhole) {
    const Bytes ok{kBatch, 2, 0, 0x46, 1, 1, 0, 0x43};
    std::vector<std::span<const std::uint8_t>> parts;
    ASSERT_TRUE(SplitBatch(ok, 1024, parts));
    EXPECT_EQ(parts.size(), 2u);
    const Bytes broken[] = {
        {kBatch},                       // empty
        {kBatch, 0, 0},                 // an empty message
        {kBatch, 5, 0, 0x46},           // cut short
        {kBatch, 2, 0, 0x46, 1, 1},     // a stray byte of length
        {kBatch, 1, 0, 0x46, 0, 9},     // a length past the end
        {kBatch, 1, 0, kBatch},         // a batch inside
        {kBatch, 0, 8, 0x46, 1, 2, 3},  // longer than the message limit
        {0x46, 1, 0, 0x43},             // not a batch
    };
    for (const auto& b : broken) {
        EXPECT_FALSE(SplitBatch(b, 1024, parts)) << b.size();
        EXPECT_TRUE(parts.empty());
        EXPECT_TRUE(DecodeServerPacket(b, 1024).empty());
    }
}

}  // namespace
