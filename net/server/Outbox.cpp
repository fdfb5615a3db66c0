/*
 * Gathers messages per peer and channel and hands them to the transport as single messages or
 * batches. Send and SendToMany count each message, then send it at once or pass it to Add, which
 * holds it, joins it to what is held, or posts the held packet first. A slot holds either one bare
 * message or a batch, and its batched flag says which. Post empties one slot, and Flush posts
 * whatever the listed peers still hold.
 */
#include "net/server/Outbox.h"

#include "net/protocol/Batch.h"

namespace kemudi::net {

// A message joins a batch only when it fits batchBytes_, so this cap also keeps each batched
// message within kMaxBatchEntry.
Outbox::Outbox(Transport& transport, std::size_t batchBytes)
    : transport_(transport), batchBytes_(std::min(batchBytes, kMaxBatchEntry)) {}

void Outbox::Send(PeerId peer, Channel ch, std::span<const std::uint8_t> message) {
    ++counters_.messages;
    counters_.bytes += message.size();
    if (batchBytes_ == 0) {
        ++counters_.packets;
        transport_.Send(peer, ch, message);
        return;
    }
    Add(peer, HeldFor(peer), ch, message);
}

void Outbox::SendToMany(std::span<const PeerId> peers, Channel ch,
                        std::span<const std::uint8_t> message) {
    if (peers.empty()) return;
    counters_.messages += peers.size();
    counters_.bytes += message.size() * peers.size();
    if (batchBytes_ == 0) {
        ++counters_.packets;
        transport_.SendToMany(peers, ch, message);
        return;
    }
    for (PeerId p : peers) Add(p, HeldFor(p), ch, message);
}

Outbox::Held& Outbox::HeldFor(PeerId peer) {
    auto [it, fresh] = held_.try_emplace(peer);
    // Asked once, when the peer's entry is made; the answer stands until Forget drops the entry.
    if (fresh) it->second.plain = !transport_.ReadsBatches(peer);
    return it->second;
}

void Outbox::Add(PeerId peer, Held& h, Channel ch, std::span<const std::uint8_t> message) {
    const int c = static_cast<int>(ch);
    // The two reliable channels keep the order messages were given in (a call on one
    // after the room's answer on the other): a run on one ends when the other is used.
    // Streams are ordered against nothing but themselves.
    if (ch != Channel::Stream)
        Post(peer, h,
             static_cast<int>(ch == Channel::Reliable ? Channel::Bulk : Channel::Reliable));
    Bytes& packet = h.packet[static_cast<std::size_t>(c)];
    const bool alone = h.plain || message.size() + kBatchHeader + kBatchEntryHeader > batchBytes_;
    if (!packet.empty()) {
        // What the batch would be with this message in it.
        const std::size_t grown =
            (h.batched[c] ? packet.size() : kBatchHeader + kBatchEntryHeader + packet.size()) +
            kBatchEntryHeader + message.size();
        if (alone || grown > batchBytes_) {
            Post(peer, h, c);
        } else {
            if (!h.batched[c]) {
                // The bare message is moved out first because packet itself is to hold the batch
                // that begins with it.
                Bytes first = std::move(packet);
                BeginBatch(packet, first);
                h.batched[c] = true;
            }
            AppendToBatch(packet, message);
            return;
        }
    }
    if (alone) {  // too big to share a packet, or a plain peer; what was held went first
        ++counters_.packets;
        transport_.Send(peer, ch, message);
        return;
    }
    packet.assign(message.begin(), message.end());
    // Keeps a peer from being listed again for each message it gets before the next Flush.
    if (!h.listed) {
        h.listed = true;
        dirty_.push_back(peer);
    }
}

void Outbox::Post(PeerId peer, Held& h, int c) {
    Bytes& packet = h.packet[static_cast<std::size_t>(c)];
    if (packet.empty()) return;
    ++counters_.packets;
    transport_.Send(peer, static_cast<Channel>(c), packet);
    packet.clear();
    h.batched[c] = false;
}

void Outbox::Flush() {
    for (PeerId peer : dirty_) {
        auto it = held_.find(peer);
        // Forget leaves the id in dirty_, so an id here may have no entry any more.
        if (it == held_.end()) continue;
        for (int c = 0; c < kChannelCount; ++c) Post(peer, it->second, c);
        it->second.listed = false;
    }
    dirty_.clear();
}

void Outbox::Flush(PeerId peer) {
    auto it = held_.find(peer);
    if (it == held_.end()) return;
    // The peer stays listed; the next full Flush finds its slots empty, and Post does nothing for
    // them.
    for (int c = 0; c < kChannelCount; ++c) Post(peer, it->second, c);
}

void Outbox::Forget(PeerId peer) { held_.erase(peer); }

std::size_t Outbox::HeldBytes(PeerId peer) const {
    auto it = held_.find(peer);
    if (it == held_.end()) return 0;
    std::size_t n = 0;
    for (const auto& p : it->second.packet) n += p.size();
    return n;
}

}  // namespace kemudi::net
