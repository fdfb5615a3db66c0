#pragma once
// ENet (UDP) transport. ENet is not thread-safe: one EnetTransport belongs to one thread.
#include <memory>
#include <string>
#include <unordered_map>

#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace kemudi::net {

class EnetTransport final : public Transport {
public:
    // A listening host; port 0 picks a free port (see Port()).
    static std::unique_ptr<EnetTransport> Listen(const std::string& bindAddress,
                                                 std::uint16_t port, std::size_t maxPeers,
                                                 std::size_t maxPacket, std::string* error);
    // A host for outgoing connections only.
    static std::unique_ptr<EnetTransport> CreateClient(std::size_t maxPacket = kDefaultMaxMessage,
                                                       std::size_t maxPeers = 1);
    ~EnetTransport() override;

    std::uint16_t Port() const;
    void SetDefaultTimeout(double seconds) { defaultTimeoutSeconds_ = seconds; }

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
    std::size_t QueuedBytes(PeerId peer) const override;

private:
    explicit EnetTransport(_ENetHost* host);
    _ENetPeer* Find(PeerId id) const;
    PeerId Register(_ENetPeer* peer);
    void Dispatch(TransportHandler& handler, ENetEvent& ev);

    _ENetHost* host_;
    std::unordered_map<PeerId, _ENetPeer*> peers_;
    std::unordered_map<PeerId, std::uint32_t> closing_;  // closes we started, with their code
    PeerId nextId_ = 1;
    double defaultTimeoutSeconds_ = 10.0;
};

// Parses "host:port" (or "host", with defaultPort); false when the port is not a number.
bool ParseHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port);

}  // namespace kemudi::net
