#pragma once
// The server socket read and written many datagrams per system call (recvmmsg/sendmmsg).
// ENet does one recvfrom and one sendmsg per datagram through its two socket calls; this
// file supplies those two calls for the whole process. A host whose batch is active on the
// calling thread goes through its batch; every other host goes straight to its socket as
// before.
//
// Reading also refuses, before ENet sees them, datagrams that no peer of the host can have
// sent: not from a peer's own address and port, and not a CONNECT. Garbage then costs a
// header check, and the socket is drained while the server waits between passes, so the
// kernel's buffer never overflows with garbage and drops an honest player's datagrams.
#include <cstddef>
#include <cstdint>
#include <vector>

struct _ENetHost;
struct mmsghdr;
struct iovec;
struct sockaddr_in;

namespace kemudi::net {

struct SocketBatchCounters {
    std::uint64_t refused = 0;      // not from a peer of the host, nor a CONNECT
    std::uint64_t overflowed = 0;   // from a peer, but past its share of the queue
    std::uint64_t pulls = 0;        // recvmmsg calls
    std::uint64_t sendCalls = 0;    // sendmmsg calls
    std::uint64_t sendDropped = 0;  // the socket would not take them (as a lost datagram)
};

class SocketBatch {
public:
    explicit SocketBatch(_ENetHost* host);
    ~SocketBatch();
    SocketBatch(const SocketBatch&) = delete;
    SocketBatch& operator=(const SocketBatch&) = delete;

    // Routes the host's socket calls through this batch on this thread while alive; the
    // datagrams written meanwhile go out when it ends.
    class Active {
    public:
        explicit Active(SocketBatch* batch);
        ~Active();
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;

    private:
        SocketBatch* batch_;
        SocketBatch* outer_;
    };

    // A pass reads refused datagrams for at most this long; what is left waits for the next.
    void OpenPass(double budgetSeconds);
    // Datagrams queued, or the socket not yet found empty within the pass's budget.
    bool Pending() const;
    // Waits this long, draining the socket into the queue as datagrams arrive.
    void Idle(double seconds);

    // ENet's socket calls, for this host's socket (buffers as ENet gives them).
    int Receive(std::uint32_t* host, std::uint16_t* port, void* data, std::size_t capacity);
    int Send(std::uint32_t host, std::uint16_t port, const void* buffers, std::size_t count);
    void FlushSends();

    int Socket() const { return socket_; }
    const SocketBatchCounters& Counters() const { return counters_; }
    std::size_t Queued() const { return entries_.size() - head_; }

    static constexpr std::size_t kReadBatch = 256;  // datagrams per recvmmsg
    static constexpr std::size_t kSendBatch = 512;  // datagrams per sendmmsg
    // Bounds on the queue, so peers that flood cannot make it hold more.
    static constexpr std::size_t kMaxQueued = 65536;
    static constexpr std::size_t kMaxQueuedPerPeer = 512;  // between two passes, and in one
    static constexpr std::size_t kMaxQueuedConnects = 4096;  // a whole server connecting at once

private:
    // Reads one batch; false when the socket had nothing.
    bool Pull();
    bool Accept(std::uint32_t host, std::uint16_t port, const std::uint8_t* data, std::size_t size,
                std::uint16_t& slot);
    void ResetQueue();

    struct Entry {
        std::uint32_t host;
        std::uint16_t port;
        std::uint16_t slot;  // the peer's slot, or the CONNECT slot
        std::uint32_t offset, size;
    };

    _ENetHost* host_;
    int socket_;
    double passEnds_ = 0;
    bool socketEmpty_ = true;
    bool lastPullAccepted_ = false;
    // The receive side: recvmmsg's buffers, then what was accepted, in arrival order.
    std::vector<std::uint8_t> readBuffers_;
    std::vector<mmsghdr> readHeaders_;
    std::vector<sockaddr_in> readAddresses_;
    std::vector<iovec> readVectors_;
    std::vector<std::uint8_t> arena_;
    std::vector<Entry> entries_;
    std::size_t head_ = 0;
    std::vector<std::uint16_t> perPeer_;  // queued per peer slot; the last is CONNECTs
    // The send side: datagrams copied in order, sent at the end of the call that wrote them.
    std::vector<std::uint8_t> sendBytes_;
    struct Outgoing {
        std::uint32_t host;
        std::uint16_t port;
        std::uint32_t offset, size;
    };
    std::vector<Outgoing> outgoing_;
    std::vector<mmsghdr> sendHeaders_;
    std::vector<iovec> sendVectors_;
    std::vector<sockaddr_in> sendAddresses_;
    SocketBatchCounters counters_;
};

}  // namespace kemudi::net
