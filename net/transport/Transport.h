#pragma once
// A message transport: connections (peers), three channels, whole packets. The ENet
// implementation is the real one; the loopback one runs in process with exact timing.
// A transport is used from one thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "net/protocol/Protocol.h"

namespace kemudi::net {

using PeerId = std::uint32_t;
inline constexpr PeerId kNoPeer = 0;

class TransportHandler {
public:
    virtual ~TransportHandler() = default;
    virtual void OnConnected(PeerId peer) = 0;
    // code: the disconnect data the other side gave; timedOut: it stopped answering.
    virtual void OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) = 0;
    // The span is valid only during the call.
    virtual void OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> data) = 0;
};

class Transport {
public:
    virtual ~Transport() = default;

    // Starts a connection; OnConnected (or OnDisconnected with timedOut) follows.
    virtual PeerId Connect(const std::string& host, std::uint16_t port) = 0;
    virtual bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) = 0;
    // One packet to many peers (one allocation where the transport allows it).
    virtual void SendToMany(std::span<const PeerId> peers, Channel channel,
                            std::span<const std::uint8_t> data) {
        for (PeerId p : peers) Send(p, channel, data);
    }
    // Closes after what is queued has gone out; OnDisconnected follows.
    virtual void Disconnect(PeerId peer, std::uint32_t code) = 0;
    // Closes at once, dropping what is still queued for the peer; OnDisconnected follows.
    virtual void DisconnectNow(PeerId peer, std::uint32_t code) { Disconnect(peer, code); }
    // Drops the peer at once without telling it; no OnDisconnected follows.
    virtual void Drop(PeerId peer) = 0;
    // Dispatches every pending event; waits up to timeoutMs for the first one.
    virtual void Service(TransportHandler& handler, int timeoutMs) = 0;
    virtual void Flush() = 0;
    virtual std::string PeerAddress(PeerId peer) const = 0;
    // How long an unanswered peer is kept before it is reported as timed out.
    virtual void SetPeerTimeout(PeerId peer, double seconds) = 0;
    // Bytes sent to the peer that it has not taken yet (queued or unacknowledged).
    virtual std::size_t QueuedBytes(PeerId) const { return 0; }
    // What the peer said it can do when it connected (kConnect* of net/protocol/Protocol.h).
    virtual std::uint32_t ConnectFlags(PeerId) const { return kConnectFlags; }
    bool ReadsBatches(PeerId peer) const {
        return (ConnectFlags(peer) & kConnectReadsBatches) != 0;
    }
    bool KeepsRoomClock(PeerId peer) const {
        return (ConnectFlags(peer) & kConnectKeepsRoomClock) != 0;
    }
    // Whether the peer is on this machine (a loopback address).
    virtual bool IsLocal(PeerId) const { return false; }
    // Handshakes never completed that were dropped to keep slots free, since the start.
    virtual std::uint64_t HandshakesDropped() const { return 0; }
    // Datagrams refused before any work: from no peer of ours, or past a peer's share.
    virtual std::uint64_t DatagramsRefused() const { return 0; }
    // Waits this long while keeping the socket drained; false: not supported (sleep instead).
    virtual bool Idle(double) { return false; }
    // Round-trip estimate in milliseconds (0 when unknown).
    virtual double RoundTripMs(PeerId) const { return 0; }
    // Datagrams the socket sent and received since the start (acknowledgements included).
    virtual std::uint64_t DatagramsSent() const { return 0; }
    virtual std::uint64_t DatagramsReceived() const { return 0; }
};

}  // namespace kemudi::net
