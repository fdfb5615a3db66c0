#pragma once
// What the server sends in one pass, gathered per peer and channel so each peer gets one
// packet per channel per pass (net/protocol/Batch.h) instead of one per message. A batch
// never grows past its byte bound: a full one goes to the transport at once, so at most
// one partial batch per peer and channel is ever held. Calls keep their order across the
// two reliable channels. batchBytes 0: every message goes out on its own, at once; so it
// does for a peer that did not say it reads batches (Transport::ReadsBatches).
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/protocol/Value.h"
#include "net/transport/Transport.h"

namespace kemudi::net {

struct OutboxCounters {
    std::uint64_t messages = 0;  // one per message per recipient
    std::uint64_t bytes = 0;     // of those messages, framing not counted
    std::uint64_t packets = 0;   // handed to the transport
};

class Outbox {
public:
    Outbox(Transport& transport, std::size_t batchBytes);

    void Send(PeerId peer, Channel ch, std::span<const std::uint8_t> message);
    void SendToMany(std::span<const PeerId> peers, Channel ch,
                    std::span<const std::uint8_t> message);
    // Hands everything held to the transport.
    void Flush();
    void Flush(PeerId peer);   // before the peer is closed, so its last words go first
    void Forget(PeerId peer);  // drops what is held for it
    std::size_t HeldBytes(PeerId peer) const;
    const OutboxCounters& Counters() const { return counters_; }

private:
    struct Held {
        std::array<Bytes, kChannelCount> packet;  // one message as is, or a batch
        std::array<bool, kChannelCount> batched{};
        bool listed = false;  // in dirty_
        bool plain = false;   // the peer reads one message a packet
    };
    Held& HeldFor(PeerId peer);
    void Add(PeerId peer, Held& held, Channel ch, std::span<const std::uint8_t> message);
    void Post(PeerId peer, Held& held, int ch);

    Transport& transport_;
    std::size_t batchBytes_;
    std::unordered_map<PeerId, Held> held_;
    std::vector<PeerId> dirty_;
    OutboxCounters counters_;
};

}  // namespace kemudi::net
