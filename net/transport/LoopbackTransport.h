#pragma once
// In-process transport for tests that need exact timing: packets arrive in order at the
// receiver's next Service() (or, with a late channel set, that channel's after the rest);
// time is the hub's own clock, advanced by hand, and a peer
// that vanishes is reported as timed out once its timeout has passed on that clock.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/protocol/Value.h"
#include "net/transport/Transport.h"

namespace kemudi::net {

class LoopbackTransport;

class LoopbackHub {
public:
    LoopbackHub();
    ~LoopbackHub();
    LoopbackHub(const LoopbackHub&) = delete;
    LoopbackHub& operator=(const LoopbackHub&) = delete;

    // An endpoint reachable by Connect(address, any port); a taken or empty address gets
    // a suffix.
    std::unique_ptr<LoopbackTransport> CreateEndpoint(const std::string& address);

    double Now() const { return now_; }
    void Advance(double seconds);

    // Cuts every link of the endpoint without telling anyone, as a pulled cable would.
    void Sever(LoopbackTransport& endpoint);
    // Drops every packet sent on the stream channel while set.
    void SetDropStreams(bool drop) { dropStreams_ = drop; }
    // While set, each Service() hands over the packets of this channel after everything
    // else it delivers, as a network whose channels are independent may: each channel
    // keeps its own order, but a packet sent later on another channel overtakes.
    void SetLateChannel(std::optional<Channel> channel) { lateChannel_ = channel; }
    std::size_t PacketsSent() const { return packets_; }

private:
    friend class LoopbackTransport;
    struct Link;
    struct Side {
        LoopbackTransport* endpoint = nullptr;
        PeerId id = kNoPeer;
        double timeout = 10.0;
        bool reported = false;   // its OnDisconnected was queued
        std::size_t queued = 0;  // bytes sent to this side not yet dispatched
    };
    struct Link {
        Side side[2];
        bool cut = false;
        double cutAt = 0;
        std::uint32_t flags = kConnectFlags;  // what the connecting side said
    };

    void Unregister(LoopbackTransport* endpoint);
    void CheckTimeouts();
    Link* NewLink();
    void Collect();

    double now_ = 0;
    bool dropStreams_ = false;
    std::optional<Channel> lateChannel_;
    std::size_t packets_ = 0;
    int unnamed_ = 0;
    std::unordered_map<std::string, LoopbackTransport*> endpoints_;
    std::vector<std::unique_ptr<Link>> links_;
};

class LoopbackTransport final : public Transport {
public:
    ~LoopbackTransport() override;
    const std::string& Address() const { return address_; }

    PeerId Connect(const std::string& host, std::uint16_t port) override;
    bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;
    void Disconnect(PeerId peer, std::uint32_t code) override;
    void Drop(PeerId peer) override;
    void Service(TransportHandler& handler, int timeoutMs) override;
    void Flush() override {}
    std::string PeerAddress(PeerId peer) const override;
    void SetPeerTimeout(PeerId peer, double seconds) override;
    std::size_t QueuedBytes(PeerId peer) const override;
    bool IsLocal(PeerId peer) const override;
    std::uint32_t ConnectFlags(PeerId peer) const override;
    // What this endpoint says when it connects; an older client says less (no batches:
    // one message a packet; no room clock).
    void SetConnectFlags(std::uint32_t flags) { connectFlags_ = flags; }
    // Whether the peers of this endpoint take it as on their machine (the default).
    void SetLocal(bool local) { local_ = local; }
    void SetDefaultTimeout(double seconds) { defaultTimeout_ = seconds; }

private:
    friend class LoopbackHub;
    LoopbackTransport(LoopbackHub& hub, std::string address);

    struct Event {
        enum Kind { Connected, Disconnected, Received } kind;
        PeerId peer;
        Channel channel = Channel::Reliable;
        Bytes data;
        std::uint32_t code = 0;
        bool timedOut = false;
    };
    // Which side of which link a local peer id is.
    struct End {
        LoopbackHub::Link* link;
        int side;
    };

    PeerId Attach(LoopbackHub::Link* link, int side);
    void Push(Event e) { inbox_.push_back(std::move(e)); }
    void Dispatch(TransportHandler& handler, Event& e);

    LoopbackHub* hub_;
    std::string address_;
    std::deque<Event> inbox_;
    std::unordered_map<PeerId, End> ends_;
    PeerId nextId_ = 1;
    double defaultTimeout_ = 10.0;
    bool local_ = true;
    std::uint32_t connectFlags_ = kConnectFlags;
};

}  // namespace kemudi::net
