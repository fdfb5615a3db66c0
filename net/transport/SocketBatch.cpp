#include "net/transport/SocketBatch.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace kemudi::net {

namespace {

thread_local SocketBatch* tlActive = nullptr;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr std::size_t kSlotBytes = ENET_PROTOCOL_MAXIMUM_MTU;
constexpr std::uint16_t kConnectSlot = ENET_PROTOCOL_MAXIMUM_PEER_ID;

// ENet's own socket calls, for every host without an active batch.
int PlainSend(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
              std::size_t count) {
    msghdr h{};
    sockaddr_in sin{};
    if (address) {
        sin.sin_family = AF_INET;
        sin.sin_port = ENET_HOST_TO_NET_16(address->port);
        sin.sin_addr.s_addr = address->host;
        h.msg_name = &sin;
        h.msg_namelen = sizeof sin;
    }
    h.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
    h.msg_iovlen = count;
    const ssize_t n = sendmsg(socket, &h, MSG_NOSIGNAL);
    if (n == -1) return errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<int>(n);
}

int PlainReceive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, std::size_t count) {
    msghdr h{};
    sockaddr_in sin{};
    h.msg_name = &sin;
    h.msg_namelen = sizeof sin;
    h.msg_iov = reinterpret_cast<iovec*>(buffers);
    h.msg_iovlen = count;
    const ssize_t n = recvmsg(socket, &h, MSG_NOSIGNAL);
    if (n == -1) return errno == EWOULDBLOCK ? 0 : -1;
    if (h.msg_flags & MSG_TRUNC) return -1;
    if (address) {
        address->host = static_cast<enet_uint32>(sin.sin_addr.s_addr);
        address->port = ENET_NET_TO_HOST_16(sin.sin_port);
    }
    return static_cast<int>(n);
}

}  // namespace

SocketBatch::SocketBatch(ENetHost* host)
    : host_(host),
      socket_(host->socket),
      readBuffers_(kReadBatch * kSlotBytes),
      readHeaders_(kReadBatch),
      readAddresses_(kReadBatch),
      readVectors_(kReadBatch),
      perPeer_(host->peerCount + 1, 0) {
    iovec* vecs = readVectors_.data();
    for (std::size_t i = 0; i < kReadBatch; ++i) {
        vecs[i] = {readBuffers_.data() + i * kSlotBytes, kSlotBytes};
        msghdr& h = readHeaders_[i].msg_hdr;
        h = {};
        h.msg_name = &readAddresses_[i];
        h.msg_namelen = sizeof(sockaddr_in);
        h.msg_iov = &vecs[i];
        h.msg_iovlen = 1;
    }
    arena_.reserve(1 << 20);
    sendBytes_.reserve(kSendBatch * 1500);
    outgoing_.reserve(kSendBatch);
}

SocketBatch::~SocketBatch() = default;

SocketBatch::Active::Active(SocketBatch* batch) : batch_(batch), outer_(tlActive) {
    if (batch_) tlActive = batch_;
}

SocketBatch::Active::~Active() {
    if (!batch_) return;
    batch_->FlushSends();
    tlActive = outer_;
}

void SocketBatch::OpenPass(double budgetSeconds) {
    passEnds_ = Now() + budgetSeconds;
    socketEmpty_ = false;
    lastPullAccepted_ = false;
    // A peer's share counts from here: what it sent while the server waited, and the pass.
    std::fill(perPeer_.begin(), perPeer_.end(), 0);
}

bool SocketBatch::Pending() const { return head_ < entries_.size() || !socketEmpty_; }

void SocketBatch::ResetQueue() {
    entries_.clear();
    arena_.clear();
    head_ = 0;
}

bool SocketBatch::Accept(std::uint32_t host, std::uint16_t port, const std::uint8_t* data,
                         std::size_t size, std::uint16_t& slot) {
    // ENet's header: the peer's slot with flags, then a sent time when flagged.
    if (size < 2) return false;
    const std::uint16_t word = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    const bool sentTime = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0;
    const std::size_t headerBytes = sentTime ? 4 : 2;
    if (size < headerBytes + sizeof(ENetProtocolCommandHeader)) return false;
    slot = static_cast<std::uint16_t>(
        word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    if (slot == kConnectSlot) {
        // No peer yet: only a whole CONNECT may open one.
        const std::uint8_t command = data[headerBytes] & ENET_PROTOCOL_COMMAND_MASK;
        return command == ENET_PROTOCOL_COMMAND_CONNECT &&
               size >= headerBytes + sizeof(ENetProtocolConnect);
    }
    if (slot >= host_->peerCount) return false;
    const ENetPeer& peer = host_->peers[slot];
    return peer.state != ENET_PEER_STATE_DISCONNECTED && peer.state != ENET_PEER_STATE_ZOMBIE &&
           peer.address.host == host && peer.address.port == port;
}

bool SocketBatch::Pull() {
    if (entries_.size() >= kMaxQueued) return false;
    const int n = recvmmsg(socket_, readHeaders_.data(), static_cast<unsigned>(kReadBatch),
                           MSG_DONTWAIT, nullptr);
    ++counters_.pulls;
    lastPullAccepted_ = false;
    if (n <= 0) {
        socketEmpty_ = true;
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const mmsghdr& m = readHeaders_[static_cast<std::size_t>(i)];
        const auto* sin = static_cast<const sockaddr_in*>(m.msg_hdr.msg_name);
        const std::uint32_t host = sin->sin_addr.s_addr;
        const std::uint16_t port = ENET_NET_TO_HOST_16(sin->sin_port);
        const std::uint8_t* data = readBuffers_.data() + static_cast<std::size_t>(i) * kSlotBytes;
        const std::size_t size = m.msg_len;
        // The header names are reset for the next call.
        readHeaders_[static_cast<std::size_t>(i)].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        std::uint16_t slot = 0;
        if ((m.msg_hdr.msg_flags & MSG_TRUNC) || !Accept(host, port, data, size, slot)) {
            ++counters_.refused;
            continue;
        }
        const std::size_t share = slot == kConnectSlot ? kMaxQueuedConnects : kMaxQueuedPerPeer;
        std::uint16_t& queued = perPeer_[std::min<std::size_t>(slot, perPeer_.size() - 1)];
        if (queued >= share || entries_.size() >= kMaxQueued) {
            ++counters_.overflowed;
            continue;
        }
        ++queued;
        lastPullAccepted_ = true;
        entries_.push_back({host, port, slot, static_cast<std::uint32_t>(arena_.size()),
                            static_cast<std::uint32_t>(size)});
        arena_.insert(arena_.end(), data, data + size);
    }
    return true;
}

int SocketBatch::Receive(std::uint32_t* host, std::uint16_t* port, void* data,
                         std::size_t capacity) {
    for (;;) {
        while (head_ >= entries_.size()) {
            ResetQueue();
            // Players' datagrams are read for as long as they come (their shares bound
            // them); a read that brought only refused ones ends the pass past its budget.
            if (!lastPullAccepted_ && Now() >= passEnds_) {
                socketEmpty_ = true;  // the rest waits for the next pass
                return 0;
            }
            if (!Pull()) return 0;
        }
        if (entries_[head_].size <= capacity) break;
        ++head_;
    }
    const Entry& e = entries_[head_++];
    *host = e.host;
    *port = e.port;
    std::memcpy(data, arena_.data() + e.offset, e.size);
    return static_cast<int>(e.size);
}

void SocketBatch::Idle(double seconds) {
    const double until = Now() + seconds;
    for (;;) {
        const double left = until - Now();
        if (left <= 0) return;
        pollfd p{socket_, POLLIN, 0};
        const auto ns = static_cast<long>(left * 1e9);
        timespec ts{ns / 1'000'000'000, ns % 1'000'000'000};
        if (ppoll(&p, 1, &ts, nullptr) <= 0) continue;
        while (Now() < until && Pull()) {}
        // Let a flood gather a little before the next read, so each read takes many
        // datagrams: half a millisecond of 250,000 a second fits a default socket buffer.
        const double rest = std::min(until - Now(), 0.0005);
        if (rest > 0) {
            timespec nap{0, static_cast<long>(rest * 1e9)};
            nanosleep(&nap, nullptr);
        }
    }
}

int SocketBatch::Send(std::uint32_t host, std::uint16_t port, const void* buffers,
                      std::size_t count) {
    const auto* b = static_cast<const ENetBuffer*>(buffers);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += b[i].dataLength;
    Outgoing o{host, port, static_cast<std::uint32_t>(sendBytes_.size()),
               static_cast<std::uint32_t>(total)};
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = static_cast<const std::uint8_t*>(b[i].data);
        sendBytes_.insert(sendBytes_.end(), p, p + b[i].dataLength);
    }
    outgoing_.push_back(o);
    if (outgoing_.size() >= kSendBatch) FlushSends();
    return static_cast<int>(total);
}

void SocketBatch::FlushSends() {
    if (outgoing_.empty()) return;
    const std::size_t n = outgoing_.size();
    auto& headers = sendHeaders_;
    auto& vecs = sendVectors_;
    auto& to = sendAddresses_;
    headers.resize(n);
    vecs.resize(n);
    to.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Outgoing& o = outgoing_[i];
        to[i] = {};
        to[i].sin_family = AF_INET;
        to[i].sin_port = ENET_HOST_TO_NET_16(o.port);
        to[i].sin_addr.s_addr = o.host;
        vecs[i] = {sendBytes_.data() + o.offset, o.size};
        headers[i] = {};
        headers[i].msg_hdr.msg_name = &to[i];
        headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        headers[i].msg_hdr.msg_iov = &vecs[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    std::size_t sent = 0;
    bool waited = false;
    while (sent < n) {
        const int r =
            sendmmsg(socket_, headers.data() + sent, static_cast<unsigned>(n - sent), MSG_NOSIGNAL);
        ++counters_.sendCalls;
        if (r > 0) {
            sent += static_cast<std::size_t>(r);
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && !waited) {
            // The socket's buffer is full: give it a moment once, then what is left is
            // lost as the network would lose it (reliable data is sent again).
            waited = true;
            pollfd p{socket_, POLLOUT, 0};
            poll(&p, 1, 2);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            counters_.sendDropped += n - sent;
            break;
        }
        ++counters_.sendDropped;  // this address refused; the others still go
        ++sent;
    }
    outgoing_.clear();
    sendBytes_.clear();
}

}  // namespace kemudi::net

// ENet's socket layer, routed through the active batch of the calling thread's host.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address,
                                const ENetBuffer* buffers, std::size_t count) {
    using kemudi::net::tlActive;
    if (tlActive && address && tlActive->Socket() == socket)
        return tlActive->Send(address->host, address->port, buffers, count);
    return kemudi::net::PlainSend(socket, address, buffers, count);
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   std::size_t count) {
    using kemudi::net::tlActive;
    if (tlActive && tlActive->Socket() == socket && count == 1) {
        ENetAddress ignored{};
        ENetAddress* a = address ? address : &ignored;
        return tlActive->Receive(&a->host, &a->port, buffers[0].data, buffers[0].dataLength);
    }
    return kemudi::net::PlainReceive(socket, address, buffers, count);
}
