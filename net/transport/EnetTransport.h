#pragma once
// ENet (UDP) transport. ENet is not thread-safe: one EnetTransport belongs to one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace kemudi::net {

class SocketBatch;

// Bounds on connections whose handshake has not completed (a CONNECT that was never
// acknowledged), so forged CONNECT datagrams cannot take the slots of real players: one
// past its deadline is dropped, and past the share or the cap per address the oldest are
// dropped once they have had their grace. (A client whose handshake is dropped after the
// server answered believes it is connected until it times out, hence the grace: a slow
// client in a crowd still gets in; it is shorter when slots run out.)
struct HandshakeLimits {
    std::size_t maxHalfOpen = 32;  // at once, in all
    std::size_t perAddress = 8;    // at once, from one IP address
    double seconds = 3.0;          // to complete a handshake
    double grace = 2.0;            // before the share and the cap apply
    double pressedGrace = 0.5;     // before the share applies when fewer than an eighth of
                                   // the slots are free
};

class EnetTransport final : public Transport {
public:
    // A listening host; port 0 picks a free port (see Port()).
    static std::unique_ptr<EnetTransport> Listen(const std::string& bindAddress, std::uint16_t port,
                                                 std::size_t maxPeers, std::size_t maxPacket,
                                                 std::string* error);
    // A host for outgoing connections only.
    static std::unique_ptr<EnetTransport> CreateClient(std::size_t maxPacket = kDefaultMaxMessage,
                                                       std::size_t maxPeers = 1);
    ~EnetTransport() override;

    std::uint16_t Port() const;
    void SetDefaultTimeout(double seconds) { defaultTimeoutSeconds_ = seconds; }
    // Listening hosts start with maxHalfOpen a quarter of their slots (at least 32).
    void SetHandshakeLimits(const HandshakeLimits& limits) { handshake_ = limits; }
    std::size_t HalfOpen() const { return halfOpen_.size(); }
    std::uint64_t HandshakesDropped() const override { return handshakesDropped_; }
    // A pass reads a listening host's socket for at most this long (what is left waits).
    void SetReceiveBudget(double seconds) { receiveBudgetSeconds_ = seconds; }
    std::uint64_t DatagramsRefused() const override;
    bool Idle(double seconds) override;

    PeerId Connect(const std::string& host, std::uint16_t port) override;
    bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;
    void SendToMany(std::span<const PeerId> peers, Channel channel,
                    std::span<const std::uint8_t> data) override;
    void Disconnect(PeerId peer, std::uint32_t code) override;
    void DisconnectNow(PeerId peer, std::uint32_t code) override;
    void Drop(PeerId peer) override;
    void Service(TransportHandler& handler, int timeoutMs) override;
    void Flush() override;
    std::string PeerAddress(PeerId peer) const override;
    void SetPeerTimeout(PeerId peer, double seconds) override;
    double RoundTripMs(PeerId peer) const override;
    std::uint64_t DatagramsSent() const override;
    std::uint64_t DatagramsReceived() const override;
    std::size_t QueuedBytes(PeerId peer) const override;
    bool IsLocal(PeerId peer) const override;
    std::uint32_t ConnectFlags(PeerId peer) const override;

private:
    explicit EnetTransport(_ENetHost* host);
    _ENetPeer* Find(PeerId id) const;
    PeerId Register(_ENetPeer* peer);
    void Dispatch(TransportHandler& handler, ENetEvent& ev);
    void LimitHandshakes();
    // Peers silent past their timeout are reported as timed out then, not when ENet's
    // backed-off resends next look (up to half as long again).
    void DropSilent(TransportHandler& handler);
    std::uint32_t silenceCheckedAt_ = 0;  // ENet time, ms
    void FoldCounts();
    void SayGoodbyes();

    struct HalfOpenPeer {
        std::uint32_t connectId;
        std::uint32_t since;  // ENet milliseconds
    };

    _ENetHost* host_;
    std::unordered_map<PeerId, _ENetPeer*> peers_;
    std::unordered_map<PeerId, std::uint32_t> closing_;  // closes we started, with their code
    std::unordered_map<PeerId, std::uint32_t> flags_;    // of incoming peers
    PeerId nextId_ = 1;
    double defaultTimeoutSeconds_ = 10.0;
    HandshakeLimits handshake_;
    std::unordered_map<_ENetPeer*, HalfOpenPeer> halfOpen_;
    std::uint64_t handshakesDropped_ = 0;
    std::uint64_t datagramsSent_ = 0, datagramsReceived_ = 0;
    double receiveBudgetSeconds_ = 0.004;
    std::unique_ptr<SocketBatch> batch_;  // listening hosts: reads and writes in batches
};

// Parses "host:port" (or "host", with defaultPort); false when the port is not a number.
bool ParseHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port);

}  // namespace kemudi::net
