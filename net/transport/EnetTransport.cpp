#include "net/transport/EnetTransport.h"

#include "net/transport/SocketBatch.h"

#include <enet/enet.h>

#include <algorithm>
#include <charconv>
#include <vector>
#include <mutex>

namespace kemudi::net {

namespace {

// Set in every disconnect we send, so a peer that said goodbye with code 0 is told apart
// from one that timed out (ENet reports both with data 0).
constexpr std::uint32_t kGoodbye = 0x80000000u;
constexpr int kSocketBufferBytes = 8 * 1024 * 1024;

// Both factories come through here; call_once lets several threads create transports at once with
// ENet started a single time.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// Without flags ENet sends unreliable but sequenced: a lost packet is not resent, and one
// overtaken by a newer packet on its channel is discarded.
std::uint32_t Flags(Channel c) {
    return c == Channel::Stream ? 0u : static_cast<std::uint32_t>(ENET_PACKET_FLAG_RELIABLE);
}

// The data pointer holds the id itself, not an address. Null means that no id was given, which
// Dispatch compares with kNoPeer.
PeerId IdOf(ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(p->data)); }

}  // namespace

EnetTransport::EnetTransport(ENetHost* host) : host_(host) {}

EnetTransport::~EnetTransport() {
    if (host_) {
        {
            SocketBatch::Active batched(batch_.get());
            SayGoodbyes();
        }
        enet_host_destroy(host_);
    }
}

void EnetTransport::SayGoodbyes() {
    {
        // What is queued goes out first; then a close still waiting for its queue to drain
        // (or none asked for) goes out now: the host is going, and a peer that is never
        // told keeps us until it times out.
        enet_host_flush(host_);
        for (auto& [id, peer] : peers_) {
            if (peer->state != ENET_PEER_STATE_CONNECTED &&
                peer->state != ENET_PEER_STATE_DISCONNECT_LATER)
                continue;
            auto c = closing_.find(id);
            enet_peer_disconnect(peer, kGoodbye | (c == closing_.end() ? 0u : c->second));
        }
        enet_host_flush(host_);
    }
}

std::unique_ptr<EnetTransport> EnetTransport::Listen(const std::string& bindAddress,
                                                     std::uint16_t port, std::size_t maxPeers,
                                                     std::size_t maxPacket, std::string* error) {
    InitOnce();
    ENetAddress addr{};
    addr.port = port;
    if (bindAddress.empty() || bindAddress == "0.0.0.0") {
        addr.host = ENET_HOST_ANY;
    } else if (enet_address_set_host(&addr, bindAddress.c_str()) != 0) {
        if (error) *error = "cannot resolve bind address " + bindAddress;
        return nullptr;
    }
    if (maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) maxPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
    ENetHost* host = enet_host_create(&addr, maxPeers, kChannelCount, 0, 0);
    if (!host) {
        if (error) *error = "cannot open UDP " + bindAddress + ":" + std::to_string(port);
        return nullptr;
    }
    host->maximumPacketSize = maxPacket;
    // A server that gathers traffic for a pass lets datagrams wait in the socket: room for
    // a few passes of a full server (the system caps it, net.core.rmem_max / wmem_max).
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    auto t = std::unique_ptr<EnetTransport>(new EnetTransport(host));
    t->batch_ = std::make_unique<SocketBatch>(host);
    t->handshake_.maxHalfOpen = std::max<std::size_t>(32, maxPeers / 4);
    return t;
}

// Each Connect takes one of the maxPeers slots, so with the default of one a second connection
// fails while the first still holds its slot.
std::unique_ptr<EnetTransport> EnetTransport::CreateClient(std::size_t maxPacket,
                                                           std::size_t maxPeers) {
    InitOnce();
    ENetHost* host = enet_host_create(nullptr, maxPeers, kChannelCount, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = maxPacket;
    return std::unique_ptr<EnetTransport>(new EnetTransport(host));
}

// Asks the socket and not the configuration, so it gives the port the system picked when Listen
// was called with 0. A failed query gives 0.
std::uint16_t EnetTransport::Port() const {
    ENetAddress a{};
    if (enet_socket_get_address(host_->socket, &a) != 0) return 0;
    return a.port;
}

// Ids count up while ENet reuses its peer slots, so an id kept from an ended connection does not
// reach the next one in the same slot.
PeerId EnetTransport::Register(ENetPeer* peer) {
    const PeerId id = nextId_++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers_[id] = peer;
    const auto ms = static_cast<enet_uint32>(defaultTimeoutSeconds_ * 1000.0);
    // Minimum and maximum are equal, so a peer that stops acknowledging is given up after that
    // time: 10.0 seconds become 10000 ms. The leading 0 keeps ENet's default limit. A later
    // SetDefaultTimeout does not touch peers already registered.
    enet_peer_timeout(peer, 0, ms, ms);
    return id;
}

ENetPeer* EnetTransport::Find(PeerId id) const {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second;
}

// Returns an id before the handshake is done; the outcome arrives through Service as OnConnected
// or OnDisconnected. The name lookup runs inside this call and can block the thread. The version
// and our flags travel together as ENet's connect data.
PeerId EnetTransport::Connect(const std::string& hostName, std::uint16_t port) {
    ENetAddress addr{};
    addr.port = port;
    if (enet_address_set_host(&addr, hostName.c_str()) != 0) return kNoPeer;
    ENetPeer* peer =
        enet_host_connect(host_, &addr, kChannelCount, kProtocolVersion | kConnectFlags);
    if (!peer) return kNoPeer;
    return Register(peer);
}

bool EnetTransport::Send(PeerId id, Channel channel, std::span<const std::uint8_t> data) {
    ENetPeer* peer = Find(id);
    // Refuses while the handshake is still running, and also once Disconnect was called, because
    // the state is then no longer CONNECTED.
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* p = enet_packet_create(data.data(), data.size(), Flags(channel));
    if (!p) return false;
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), p) != 0) {
        // ENet takes over the packet only when the send succeeds; after a failure it is still ours
        // to free.
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

// One packet is shared by all the receivers: ENet counts a reference for each queue it sits in, so
// the data is copied once. Peers that are unknown or not connected are skipped without a report.
void EnetTransport::SendToMany(std::span<const PeerId> ids, Channel channel,
                               std::span<const std::uint8_t> data) {
    if (ids.empty()) return;
    ENetPacket* p = enet_packet_create(data.data(), data.size(), Flags(channel));
    if (!p) return;
    for (PeerId id : ids) {
        ENetPeer* peer = Find(id);
        if (peer && peer->state == ENET_PEER_STATE_CONNECTED)
            enet_peer_send(peer, static_cast<enet_uint8>(channel), p);
    }
    // ENet frees a packet when its last reference goes. If no peer took it there was none, so it
    // must be freed here.
    if (p->referenceCount == 0) enet_packet_destroy(p);
}

void EnetTransport::Disconnect(PeerId id, std::uint32_t code) {
    SocketBatch::Active batched(batch_.get());
    if (ENetPeer* peer = Find(id)) {
        closing_[id] = code;
        enet_peer_disconnect_later(peer, kGoodbye | code);
    }
}

void EnetTransport::DisconnectNow(PeerId id, std::uint32_t code) {
    SocketBatch::Active batched(batch_.get());
    if (ENetPeer* peer = Find(id)) {
        closing_[id] = code;
        enet_peer_disconnect(peer, kGoodbye | code);  // drops the peer's queues first
    }
}

void EnetTransport::Drop(PeerId id) {
    SocketBatch::Active batched(batch_.get());
    if (ENetPeer* peer = Find(id)) {
        peer->data = nullptr;
        enet_peer_reset(peer);
        peers_.erase(id);
        closing_.erase(id);
        flags_.erase(id);
    }
}

void EnetTransport::Service(TransportHandler& handler, int timeoutMs) {
    SocketBatch::Active batched(batch_.get());
    if (batch_) batch_->OpenPass(receiveBudgetSeconds_ + std::max(0, timeoutMs) / 1000.0);
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, timeoutMs < 0 ? 0 : static_cast<enet_uint32>(timeoutMs));
    // Under load keep draining, but give the caller its tick back now and then. An event
    // once taken from ENet is always handled: the limit is checked before taking one.
    // ENet reads at most 256 datagrams a call; what the batch still holds (or the socket,
    // within the pass's budget) is read before the pass ends, events or not.
    for (int rounds = 1; r > 0 || (batch_ && batch_->Pending()); ++rounds) {
        if (r > 0) {
            Dispatch(handler, ev);
            if (rounds >= 4096) break;
            r = enet_host_check_events(host_, &ev);
        }
        if (r == 0) r = enet_host_service(host_, &ev, 0);
        if (r < 0) break;
    }
    LimitHandshakes();
    DropSilent(handler);
    FoldCounts();
}

void EnetTransport::DropSilent(TransportHandler& handler) {
    // A live peer is heard at least every ping interval (ENet pings a quiet peer twice a
    // second and the ping is acknowledged), so silence past the timeout means it is gone.
    const enet_uint32 now = enet_time_get();
    if (now - silenceCheckedAt_ < 100) return;
    silenceCheckedAt_ = now;
    std::vector<std::pair<PeerId, ENetPeer*>> silent;
    for (const auto& [id, p] : peers_)
        if (p->state == ENET_PEER_STATE_CONNECTED && p->lastReceiveTime != 0 &&
            static_cast<std::int32_t>(now - p->lastReceiveTime) >
                static_cast<std::int32_t>(p->timeoutMaximum))
            silent.emplace_back(id, p);
    for (const auto& [id, p] : silent) {
        if (Find(id) != p) continue;  // gone meanwhile, through the handler
        peers_.erase(id);
        flags_.erase(id);
        closing_.erase(id);
        p->data = nullptr;
        enet_peer_reset(p);
        handler.OnDisconnected(id, 0, true);
    }
}

bool EnetTransport::Idle(double seconds) {
    if (!batch_) return false;
    batch_->Idle(seconds);
    return true;
}

std::uint64_t EnetTransport::DatagramsRefused() const {
    return batch_ ? batch_->Counters().refused + batch_->Counters().overflowed : 0;
}

// Collects the unfinished incoming handshakes, then resets those past the deadline, over the total
// share or over the cap for their address. Peers from Connect have their id in data and are not
// counted.
void EnetTransport::LimitHandshakes() {
    // Incoming connections we have not been told of are in handshake.
    const enet_uint32 now = enet_time_get();
    std::vector<std::pair<enet_uint32, ENetPeer*>> open;
    std::unordered_map<enet_uint32, std::size_t> perAddress;
    for (ENetPeer* p = host_->peers; p < host_->peers + host_->peerCount; ++p) {
        if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p->data) continue;
        // The clock starts when a pass first sees the handshake, and try_emplace keeps that time
        // on later passes. A different connectID in the same slot is a new attempt and starts
        // afresh.
        auto [it, fresh] = halfOpen_.try_emplace(p, HalfOpenPeer{p->connectID, now});
        if (!fresh && it->second.connectId != p->connectID) it->second = {p->connectID, now};
        open.emplace_back(it->second.since, p);
        ++perAddress[p->address.host];
    }
    // Each open handshake has an entry, so the sizes differ only when halfOpen_ also holds
    // finished ones. The keys point into the host's peer array, which lives as long as the host,
    // so they can still be read.
    if (open.size() != halfOpen_.size()) {
        std::erase_if(halfOpen_, [](const auto& h) {
            return h.first->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || h.first->data;
        });
    }
    if (open.empty()) return;
    std::sort(open.begin(), open.end());  // oldest first
    const auto deadline = static_cast<enet_uint32>(handshake_.seconds * 1000.0);
    // With few slots left the grace is short: a flood must not fill them all.
    std::size_t free = 0;
    for (ENetPeer* p = host_->peers; p < host_->peers + host_->peerCount; ++p)
        if (p->state == ENET_PEER_STATE_DISCONNECTED) ++free;
    const auto grace = static_cast<enet_uint32>(handshake_.grace * 1000.0);
    // With 128 slots, fewer than 16 free ones shorten the grace for the total share, by default
    // from 2.0 to 0.5 seconds. The cap per address keeps the normal grace.
    const auto shareGrace = static_cast<enet_uint32>(
        (free < host_->peerCount / 8 ? handshake_.pressedGrace : handshake_.grace) * 1000.0);
    std::size_t left = open.size();
    for (auto& [since, p] : open) {
        std::size_t& fromThere = perAddress[p->address.host];
        // Unsigned subtraction stays right when the millisecond clock wraps: since 0xFFFFFFF0 and
        // now 0x10 give 32.
        const enet_uint32 age = now - since;
        const bool overShare = left > handshake_.maxHalfOpen && age >= shareGrace;
        const bool overCap = fromThere > handshake_.perAddress && age >= grace;
        // The counts fall with each drop, so only the excess goes. With a share of 32 and 40
        // handshakes from different addresses, all 2.5 seconds old, the 8 oldest are dropped and
        // the rest stay until the deadline.
        if (age < deadline && !overShare && !overCap) continue;
        halfOpen_.erase(p);
        // A reset raises no event, and the handler never heard of this peer, so only the counter
        // shows the drop.
        enet_peer_reset(p);
        ++handshakesDropped_;
        --left;
        --fromThere;
    }
}

void EnetTransport::Dispatch(TransportHandler& handler, ENetEvent& ev) {
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            PeerId id = IdOf(ev.peer);
            if (id == kNoPeer) {  // an incoming connection
                id = Register(ev.peer);
                // Data 0x00030002 is stored as 0x00030000.
                flags_[id] = ev.data & ~std::uint32_t{0xFFFF};  // the low half is the version
                // A server that gathers a pass's traffic answers a little later now and
                // then; ENet's throttle would read that as congestion and drop stream
                // packets both ways. Never throttle down (the peer is told the same).
                enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
            }
            handler.OnConnected(id);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const PeerId id = IdOf(ev.peer);
            if (id == kNoPeer) break;
            // The id is forgotten before the handler is called, so a Send to it from within
            // OnDisconnected returns false.
            peers_.erase(id);
            flags_.erase(id);
            ev.peer->data = nullptr;
            // Our own close completing is no timeout either.
            if (auto c = closing_.find(id); c != closing_.end()) {
                const std::uint32_t code = c->second;
                closing_.erase(c);
                handler.OnDisconnected(id, code, false);
                break;
            }
            const bool goodbye = (ev.data & kGoodbye) != 0;
            // Data 0x80000005 gives code 5 and no timeout; data 0 gives code 0 and a timeout.
            handler.OnDisconnected(id, ev.data & ~kGoodbye, !goodbye);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const PeerId id = IdOf(ev.peer);
            if (id != kNoPeer && ev.channelID < kChannelCount)
                handler.OnReceived(
                    id, static_cast<Channel>(ev.channelID),
                    std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength));
            enet_packet_destroy(ev.packet);
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetTransport::Flush() {
    SocketBatch::Active batched(batch_.get());
    enet_host_flush(host_);
}

std::string EnetTransport::PeerAddress(PeerId id) const {
    ENetPeer* peer = Find(id);
    if (!peer) return "?";
    char ip[64] = "?";
    enet_address_get_host_ip(&peer->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

// Replaces the default for this one peer; an unknown id is ignored.
void EnetTransport::SetPeerTimeout(PeerId id, double seconds) {
    if (ENetPeer* peer = Find(id)) {
        const auto ms = static_cast<enet_uint32>(seconds * 1000.0);
        enet_peer_timeout(peer, 0, ms, ms);
    }
}

// This is ENet's smoothed estimate, which starts from a built-in default until acknowledgements
// have been measured.
double EnetTransport::RoundTripMs(PeerId id) const {
    ENetPeer* peer = Find(id);
    return peer ? static_cast<double>(peer->roundTripTime) : 0.0;
}

// ENet's own counts are 32 bits; they are folded into ours on every pass.
void EnetTransport::FoldCounts() {
    datagramsSent_ += host_->totalSentPackets;
    datagramsReceived_ += host_->totalReceivedPackets;
    host_->totalSentPackets = host_->totalReceivedPackets = 0;
}
std::uint64_t EnetTransport::DatagramsSent() const {
    return datagramsSent_ + host_->totalSentPackets;
}
std::uint64_t EnetTransport::DatagramsReceived() const {
    return datagramsReceived_ + host_->totalReceivedPackets + DatagramsRefused();
}

// Only incoming peers have an entry; for a peer we connected to, or an unknown id, our own flags
// are returned.
std::uint32_t EnetTransport::ConnectFlags(PeerId id) const {
    auto it = flags_.find(id);
    return it == flags_.end() ? kConnectFlags : it->second;
}

bool EnetTransport::IsLocal(PeerId id) const {
    ENetPeer* peer = Find(id);
    return peer && (ENET_NET_TO_HOST_32(peer->address.host) >> 24) == 127;
}

// Adds up the payload still waiting to be sent and the reliable payload sent but not yet
// acknowledged.
std::size_t EnetTransport::QueuedBytes(PeerId id) const {
    ENetPeer* peer = Find(id);
    if (!peer) return 0;
    std::size_t bytes = 0;
    for (ENetList* list : {&peer->outgoingCommands, &peer->sentReliableCommands}) {
        for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list);
             it = enet_list_next(it)) {
            // The list node is the first member of ENet's command struct, so a pointer to the node
            // is also one to the command.
            const auto* cmd = reinterpret_cast<const ENetOutgoingCommand*>(it);
            // Commands without a packet, such as pings, carry no payload. A large message is
            // queued as fragments, each counted by its own length.
            if (cmd->packet) bytes += cmd->fragmentLength;
        }
    }
    return bytes;
}

// Splits at the last colon. "example:7777" gives example and 7777; "example:", "example:0",
// "example:70000", "example:80x" and ":80" are refused. After such a refusal port is unchanged,
// but host may already be overwritten.
bool ParseHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        port = defaultPort;
        return !host.empty();
    }
    host = text.substr(0, colon);
    const char* b = text.data() + colon + 1;
    const char* e = text.data() + text.size();
    unsigned v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || v == 0 || v > 65535 || host.empty()) return false;
    port = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace kemudi::net
