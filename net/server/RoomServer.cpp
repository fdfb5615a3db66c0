#include "net/server/RoomServer.h"

#include "net/server/Room.h"
#include "net/server/ServerText.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace kemudi::net {

namespace {

double SteadySeconds() {
    using namespace std::chrono;
    // Steady rather than wall time: timeouts, windows and buckets all subtract two readings, and a
    // clock set back would upset them.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LogSink SpdlogSink() {
    // The line is an argument to "{}", not the format itself, because braces in a room name or
    // nickname would be read as placeholders.
    return [](LogLevel level, const std::string& line) {
        switch (level) {
            case LogLevel::Debug: spdlog::debug("{}", line); break;
            case LogLevel::Info: spdlog::info("{}", line); break;
            case LogLevel::Warning: spdlog::warn("{}", line); break;
            case LogLevel::Error: spdlog::error("{}", line); break;
        }
    };
}

// batchBytes is read from settings_, as the parameter has been moved from. An empty clock or log
// falls back to steady time and spdlog. The outbox keeps a reference to the transport, which must
// outlive the server.
RoomServer::RoomServer(Transport& transport, ServerSettings settings, Clock clock, LogSink log)
    : transport_(transport),
      settings_(std::move(settings)),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      log_(log ? std::move(log) : SpdlogSink()),
      outbox_(transport, settings_.batchBytes) {
    startedAt_ = passOpened_ = Now();
}

RoomServer::~RoomServer() = default;

void RoomServer::Log(LogLevel level, const std::string& line) const { log_(level, line); }

std::string RoomServer::Who(const Conn& c) const {
    // The serial ties together the log lines of one connection even when nicknames repeat; the
    // actor number appears only while it is in a room.
    std::string s = "#" + std::to_string(c.serial) + " " + Quote(c.nickname);
    if (c.actor) s += " (actor " + std::to_string(c.actor) + ")";
    return s;
}

// One pass: handle what arrived, do the timed work, then send. Tick comes before the flush so that
// its messages leave in the same pass. Each message is charged the time since the end of the pass
// before: three messages sent out 4 ms after it add three observations of 0.004.
void RoomServer::Service(int timeoutMs) {
    transport_.Service(*this, timeoutMs);
    Tick();
    outbox_.Flush();
    transport_.Flush();
    const double now = Now();
    if (counters_.received != passReceived_)
        stats_.delivery.Observe(now - passOpened_, counters_.received - passReceived_);
    passReceived_ = counters_.received;
    passOpened_ = now;
}

void RoomServer::Run(const std::atomic<bool>& stop, const std::function<void()>& afterPass) {
    // With a tick, what arrives between two passes waits in the socket and goes out
    // together: one packet per peer and channel per pass instead of one per message, and
    // one walk over the transport's peers per pass instead of one per arrival.
    using Steady = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Steady::duration>(
        std::chrono::duration<double, std::milli>(settings_.tickMs));
    auto next = Steady::now();
    while (!stop.load(std::memory_order_relaxed)) {
        Service(settings_.tickMs > 0 ? 0 : 5);
        if (afterPass) afterPass();
        if (settings_.tickMs <= 0) continue;
        next += tick;
        const auto now = Steady::now();
        if (next < now)
            next = now;  // behind: the next pass starts at once, no catching up
        else if (!transport_.Idle(std::chrono::duration<double>(next - now).count()))
            std::this_thread::sleep_until(next);
    }
}

// Goes straight to the outbox even while the connection is replaying. Room traffic that must keep
// its place behind the replay goes through Deliver.
void RoomServer::Send(const Conn& c, const ServerMessage& m) {
    const Bytes b = Encode(m);
    if (b.size() > settings_.maxMessageBytes) {  // every bound above should make this impossible
        Log(LogLevel::Error, "message of " + std::to_string(b.size()) + " bytes for " + Who(c) +
                                 " not sent: over the message limit");
        return;
    }
    outbox_.Send(c.peer, Channel::Reliable, b);
}

void RoomServer::SendRoomClock(const Conn& c, const Room& r) {
    if (!transport_.KeepsRoomClock(c.peer)) return;
    // Goes through a 64-bit integer because converting a double too large for uint32_t is
    // undefined, while narrowing an integer wraps: after 4294967295 the clock reads 0 again.
    const auto ms = static_cast<std::int64_t>(std::floor((Now() - r.clockStart) * 1000));
    Send(c, msg::RoomClock{static_cast<std::uint32_t>(ms)});  // wraps after 49 days
}

// Holding messages back during a replay keeps a call from overtaking the buffered instantiation it
// refers to. The packet is copied, as the span need not outlive this call.
void RoomServer::Deliver(Conn& c, Channel ch, std::span<const std::uint8_t> packet) {
    if (!c.replaying) {
        outbox_.Send(c.peer, ch, packet);
        return;
    }
    if (ch == Channel::Stream) return;  // stale by the time the replay is done
    c.held.emplace_back(ch, Bytes(packet.begin(), packet.end()));
    c.heldBytes += packet.size();
}

void RoomServer::SendToRoom(const Room& room, Channel ch, std::span<const std::uint8_t> packet,
                            PeerId except) {
    // Members still replaying get their own copy in held; the others are gathered and served with
    // one SendToMany. scratch_ is shared with other methods, so nothing called while it is being
    // filled may use it.
    scratch_.clear();
    for (const auto& m : room.members) {
        if (m.peer == except) continue;
        if (m.conn->replaying) {
            Deliver(*m.conn, ch, packet);
            ++counters_.relayed;
        } else {
            scratch_.push_back(m.peer);
        }
    }
    if (scratch_.empty()) return;
    outbox_.SendToMany(scratch_, ch, packet);
    counters_.relayed += scratch_.size();
}

// At most a quarter of the peer's bound, unless a single message may be larger. The rest is left
// for held and other traffic, which CheckQueues counts against the same bound.
std::size_t RoomServer::ReplayWindow() const {
    return std::max(settings_.maxMessageBytes, settings_.maxQueuedBytesPerPeer / 4);
}

// Sends the room's buffered entries first and the held messages after them, which keeps the order
// of the room. The bound is tested before each message, so the last one may go past the window.
void RoomServer::PumpReplay(Conn& c) {
    std::size_t queued = transport_.QueuedBytes(c.peer) + outbox_.HeldBytes(c.peer);
    auto send = [&](Channel ch, const Bytes& packet) {
        outbox_.Send(c.peer, ch, packet);
        queued += packet.size();
        sentSinceSweep_ += packet.size();
    };
    // queuedTotal_ dates from the last CheckQueues, and sentSinceSweep_ adds what replays have
    // sent since. Together they hold the whole server to its bound without a walk over the
    // connections for each message.
    while (c.replaying && queued < ReplayWindow() &&
           queuedTotal_ + sentSinceSweep_ < settings_.maxQueuedBytes) {
        if (Room* r = c.room; r && c.replayNext < c.replayEnd) {
            // Looked up by seq because entries may have been dropped since the last call: with
            // replayNext 5 and entries 3, 7 and 9, it sends 7 and goes on from 8.
            auto it = std::lower_bound(
                r->buffer.begin(), r->buffer.end(), c.replayNext,
                [](const Room::Buffered& b, std::uint64_t seq) { return b.seq < seq; });
            if (it != r->buffer.end() && it->seq < c.replayEnd) {
                send(it->channel, it->packet);
                c.replayNext = it->seq + 1;
                continue;
            }
            c.replayNext = c.replayEnd;
        }
        // Only when both the buffer and held are through does the replay end; from then on Deliver
        // sends directly.
        if (c.held.empty()) {
            c.replaying = false;
            break;
        }
        send(c.held.front().first, c.held.front().second);
        c.heldBytes -= c.held.front().second.size();
        c.held.pop_front();
    }
}

void RoomServer::PumpReplays() {
    // Nothing takes an id out when its connection closes, leaves the room or finishes its replay
    // elsewhere, so such ids are dropped here.
    std::erase_if(replaying_, [&](PeerId peer) {
        auto it = conns_.find(peer);
        if (it == conns_.end() || !it->second->replaying) return true;
        PumpReplay(*it->second);
        return !it->second->replaying;
    });
}

std::size_t RoomServer::BufferedBytes() const { return bufferedBytes_; }

std::size_t RoomServer::QueuedBytes() const {
    std::size_t total = 0;
    for (const auto& [peer, conn] : conns_)
        total += transport_.QueuedBytes(peer) + outbox_.HeldBytes(peer) + conn->heldBytes;
    return total;
}

void RoomServer::CheckQueues() {
    // Gathered first and acted on after the walk. A queue is the sum of what waits in the
    // transport, in the outbox and in held.
    std::vector<std::pair<std::size_t, Conn*>> queues;
    std::size_t total = 0;
    for (auto& [peer, conn] : conns_) {
        if (conn->closing) continue;
        const std::size_t q =
            transport_.QueuedBytes(peer) + outbox_.HeldBytes(peer) + conn->heldBytes;
        queues.emplace_back(q, conn.get());
        total += q;
    }
    // The longest queues go first, until every one and their sum are within bounds.
    std::sort(queues.begin(), queues.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    // With bounds of 10 per peer and 25 in all, queues of 12, 9 and 8 lose the 12 and stop at a
    // total of 17. Once one queue is within the peer's bound, those after it are too, being no
    // longer.
    for (auto& [q, c] : queues) {
        if (q <= settings_.maxQueuedBytesPerPeer && total <= settings_.maxQueuedBytes) break;
        Log(LogLevel::Warning, "connection " + Who(*c) + " " + c->address + " closed: too slow, " +
                                   std::to_string(q) + " bytes queued");
        // Cut off at once and without a Closing message, which would only wait behind the full
        // queue.
        Close(*c, CloseCause::TooSlow, "too slow", true);
        total -= q;
    }
    // The fresh base for the total bound in PumpReplay.
    queuedTotal_ = total;
    sentSinceSweep_ = 0;
}

// Begins the end of a connection, and a second call does nothing. The Closing message is sent
// while the connection is still whole; then closing makes OnReceived ignore what still arrives.
// The Conn stays in conns_ until OnDisconnected, and the cause is kept for the log line written
// there.
void RoomServer::Close(Conn& c, CloseCause cause, const std::string& text, bool now) {
    if (c.closing) return;
    if (!now) Send(c, msg::Closing{cause, text});
    c.closing = true;
    c.cause = cause;
    if (c.room) LeaveCurrentRoom(c);
    c.StopReplay();
    lobby_.erase(c.peer);
    // The transport closes once its queue is out: what the outbox holds goes in first.
    if (now) {
        outbox_.Forget(c.peer);
        transport_.DisconnectNow(c.peer, static_cast<std::uint32_t>(cause));
    } else {
        outbox_.Flush(c.peer);
        transport_.Disconnect(c.peer, static_cast<std::uint32_t>(cause));
    }
}

void RoomServer::OnConnected(PeerId peer) {
    const double now = Now();
    auto conn = std::make_unique<Conn>();
    Conn& c = *conn;
    c.peer = peer;
    c.serial = nextSerial_++;
    c.address = transport_.PeerAddress(peer);
    c.host = c.address.substr(0, c.address.rfind(':'));
    c.connectedAt = c.lastActivity = c.windowStart = now;
    c.messages.Init(settings_.messagesPerSecond, settings_.messageBurst, now);
    c.bytes.Init(static_cast<double>(settings_.bytesPerSecond),
                 static_cast<double>(settings_.byteBurst), now);
    c.errors.Init(20, 20, now);
    c.chat.Init(settings_.chatPerSecond, settings_.chatBurst, now);
    // A player joins a room now and then; names guessed by the hundred cost Redis nothing.
    c.lookups.Init(0.5, 4, now);
    transport_.SetPeerTimeout(peer, settings_.timeoutSeconds);
    conns_[peer] = std::move(conn);
    ++counters_.connections;
    if (static_cast<int>(conns_.size()) > settings_.maxConnections) {
        Log(LogLevel::Warning, "connection refused " + c.address + ": server full");
        CountRefusal(CloseCauseName(CloseCause::ServerFull));
        Close(c, CloseCause::ServerFull, "server full");
    }
}

// The one place where a Conn is destroyed, whichever side closed it. The room is left first, while
// c still exists, because its member entry points to c. A create still waiting for the registry is
// left in pendingCreates_, and Claimed settles it.
void RoomServer::OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) {
    auto it = conns_.find(peer);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.room) LeaveCurrentRoom(c);
    lobby_.erase(peer);
    outbox_.Forget(peer);
    // A peer that falls silent after the server has begun to close it is not a timeout for the
    // operator.
    if (timedOut && !c.closing) ++stats_.timeouts;
    std::string cause;
    if (c.closing)
        cause = std::string(CloseCauseName(c.cause));
    else if (timedOut)
        cause = "timed out";
    else
        cause = code == 0 ? "left" : "closed by client (" + std::to_string(code) + ")";
    if (c.welcomed) {
        --welcomed_;
        statsChanged_ = true;
        char dur[32];
        std::snprintf(dur, sizeof dur, "%.1f", Now() - c.connectedAt);
        Log(LogLevel::Info, "connection #" + std::to_string(c.serial) + " " + c.address + " " +
                                Quote(c.nickname) + " closed: " + cause + " after " + dur + " s, " +
                                std::to_string(c.in) + " messages");
    }
    conns_.erase(it);
}

// Half the message limit, because the sizes compared with it do not cover the whole message; the
// other half is the margin for the rest.
std::size_t RoomServer::PageBudget() const { return settings_.maxMessageBytes / 2; }

// Fills pages in order up to PageBudget and kMaxListEntries. With a budget of 100, sizes 60, 50
// and 30 give one page with the 60 and one with the other two. An entry over the budget gets a
// page of its own, as a page is ended only when it holds something. Without entries there is still
// one empty page.
template <class Entry>
std::vector<std::vector<Entry>> RoomServer::Pages(const std::vector<Entry>& entries) const {
    std::vector<std::vector<Entry>> pages(1);
    std::size_t used = 0;
    for (const auto& e : entries) {
        const std::size_t bytes = EncodedSize(e);
        if (!pages.back().empty() &&
            (used + bytes > PageBudget() || pages.back().size() >= kMaxListEntries)) {
            pages.emplace_back();
            used = 0;
        }
        pages.back().push_back(e);
        used += bytes;
    }
    return pages;
}

void RoomServer::SendRoomList(const std::vector<RoomInfo>& entries, std::span<const PeerId> peers) {
    // The test for no entries matters: Pages would return one empty page, and an empty list would
    // go out.
    if (peers.empty() || entries.empty()) return;
    for (auto& page : Pages(entries))
        outbox_.SendToMany(peers, Channel::Reliable,
                           Encode(ServerMessage{msg::RoomList{std::move(page)}}));
}

void RoomServer::FlushRoomList() {
    if (listChanged_.empty() && closedRooms_.empty()) return;
    std::vector<RoomInfo> entries = std::move(closedRooms_);
    closedRooms_.clear();
    for (const auto& name : listChanged_) {
        auto it = rooms_.find(name);
        if (it == rooms_.end()) continue;
        Room& r = *it->second;
        if (r.Listed()) {
            entries.push_back(InfoOf(r));
            r.shownInLobby = true;
        } else if (r.shownInLobby) {
            // Hidden rooms leave the list with their last information.
            RoomInfo info = InfoOf(r);
            info.removed = true;
            entries.push_back(std::move(info));
            r.shownInLobby = false;
        }
    }
    listChanged_.clear();
    if (entries.empty()) return;
    scratch_.assign(lobby_.begin(), lobby_.end());
    SendRoomList(entries, scratch_);
}

void RoomServer::SendStatus(Conn& c, bool full, bool withServers) {
    std::vector<RoomStatus> rooms = Status(full);
    // Runs parallel to rooms: holders[i] is the server of rooms[i], so the two must be extended
    // together below.
    std::vector<std::string> holders(rooms.size(), directory_ ? directory_->SelfAddress() : "");
    if (directory_) {
        for (const auto& other : directory_->OtherRooms()) {
            if (!full && !other.info.isVisible) continue;
            RoomStatus st;  // what the registry knows: counts, no players' names
            st.name = other.info.name;
            st.maxPlayers = other.info.maxPlayers;
            st.isOpen = other.info.isOpen;
            st.isVisible = other.info.isVisible;
            st.hasPassword = other.info.hasPassword;
            // Empty player entries, so that the number of them still gives the player count.
            st.players.resize(other.info.playerCount);
            rooms.push_back(std::move(st));
            holders.push_back(other.server);
        }
    }
    // Pages keeps the order of rooms, so first can cut the matching stretch out of holders: pages
    // of 3 and 2 rooms take holders 0 to 2 and 3 to 4. With no rooms, one empty page marked last
    // still answers the request.
    auto pages = Pages(rooms);
    std::size_t first = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        msg::Status page;
        page.uptimeSeconds = static_cast<std::uint32_t>(Now() - startedAt_);
        page.playersOnline = TotalPlayers();
        page.roomCount = TotalRooms();
        if (withServers)
            page.servers.assign(
                holders.begin() + static_cast<std::ptrdiff_t>(first),
                holders.begin() + static_cast<std::ptrdiff_t>(first + pages[i].size()));
        first += pages[i].size();
        page.rooms = std::move(pages[i]);
        page.last = i + 1 == pages.size();
        Send(c, page);
    }
}

std::vector<RoomInfo> RoomServer::RoomInfos() const {
    std::vector<RoomInfo> out;
    out.reserve(rooms_.size());
    for (const auto& [name, r] : rooms_) out.push_back(InfoOf(*r));
    return out;
}

void RoomServer::PushLobbyEntries(const std::vector<RoomInfo>& entries) {
    if (entries.empty() || lobby_.empty()) return;
    // The same scratch_ list as in SendToRoom, so this must not be called while that one is
    // filling it.
    scratch_.assign(lobby_.begin(), lobby_.end());
    SendRoomList(entries, scratch_);
}

int RoomServer::TotalPlayers() const {
    return welcomed_ + (directory_ ? directory_->OtherPlayers() : 0);
}

int RoomServer::TotalRooms() const {
    return RoomCount() + (directory_ ? static_cast<int>(directory_->OtherRooms().size()) : 0);
}

std::vector<RoomStatus> RoomServer::Status(bool full) const {
    std::vector<RoomStatus> out;
    for (const auto& [name, r] : rooms_) {
        if (!full && !r->visible) continue;
        // Built with the full view's fields first; the lobby's view then blanks what it must not
        // show.
        RoomStatus s;
        s.name = name;
        s.maxPlayers = static_cast<std::uint8_t>(r->maxPlayers);
        s.isOpen = r->open;
        s.isVisible = r->visible;
        s.hasPassword = !r->password.empty();
        s.master = r->master;
        s.buffered = static_cast<std::uint32_t>(r->buffer.size());
        for (const auto& m : r->members) s.players.push_back({m.actor, m.nickname, {}});
        if (!full) {  // the count only, as the lobby shows it
            s.master = 0;
            s.buffered = 0;
            // Blanked rather than removed, so the length of the list still tells how many play.
            for (auto& p : s.players) p = {};
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Copies the figures into plain values, so the result can be handed to another thread. It walks
// the rooms with their members and each connection's queues, so its cost grows with the load.
OperatorSnapshot RoomServer::Snapshot() const {
    const double now = Now();
    OperatorSnapshot s;
    s.uptimeSeconds = now - startedAt_;
    s.playersOnline = welcomed_;
    s.connections = static_cast<int>(conns_.size());
    for (const auto& [name, r] : rooms_) {
        s.rooms.push_back({name,
                           static_cast<int>(r->members.size()),
                           r->maxPlayers,
                           now - r->createdAt,
                           r->open,
                           r->visible,
                           !r->password.empty(),
                           static_cast<std::uint32_t>(r->buffer.size()),
                           {}});
        for (const auto& m : r->members) s.rooms.back().nicknames.push_back(m.nickname);
        s.bufferedCalls += r->buffer.size();
    }
    // packetsIn rather than counters_.received, which leaves out messages that were refused,
    // malformed or sent on a closing connection.
    s.messagesIn = stats_.packetsIn;
    s.bytesIn = stats_.bytesIn;
    s.malformed = counters_.malformed;
    s.messagesOut = outbox_.Counters().messages;
    s.bytesOut = outbox_.Counters().bytes;
    s.packetsOut = outbox_.Counters().packets;
    s.datagramsIn = transport_.DatagramsReceived();
    s.datagramsOut = transport_.DatagramsSent();
    s.deliveries = counters_.relayed;
    s.refusals = stats_.refusals.Totals();
    s.recentRefusals = stats_.refusals.Recent(now);
    s.kicks = stats_.kicks;
    s.timeouts = stats_.timeouts;
    s.delivery = stats_.delivery;
    s.bufferedBytes = bufferedBytes_;
    s.queuedBytes = QueuedBytes();
    if (directory_) s.registry = directory_->StateText();
    return s;
}

void RoomServer::Tick() {
    const double now = Now();
    PumpReplays();
    if (now - lastSweep_ >= 0.1) {
        lastSweep_ = now;
        CheckQueues();
        std::vector<Conn*> late;
        for (auto& [peer, conn] : conns_) {
            Conn& c = *conn;
            if (c.closing) continue;
            if (!c.welcomed && now - c.connectedAt >= settings_.helloSeconds)
                late.push_back(&c);
            else if (settings_.idleSeconds > 0 && now - c.lastActivity >= settings_.idleSeconds)
                late.push_back(&c);
        }
        // Members learn their room's clock when they join and again now and then, so
        // that clocks running at slightly different speeds stay together.
        for (auto& [name, r] : rooms_) {
            if (now - r->clockSent < kRoomClockEvery) continue;
            r->clockSent = now;
            for (const auto& m : r->members) SendRoomClock(*m.conn, *r);
        }
        for (Conn* c : late) {
            const bool hello = !c->welcomed;
            Log(LogLevel::Info, "connection " + Who(*c) + " " + c->address +
                                    (hello ? " closed: no hello in time" : " closed: idle"));
            Close(*c, hello ? CloseCause::HelloTimeout : CloseCause::Idle,
                  hello ? "no hello in time" : "idle");
        }
    }
    if (now - lastGuessLog_ >= 60) {
        lastGuessLog_ = now;
        std::erase_if(guessesFrom_, [&](const auto& g) { return g.second.Stale(now); });
        for (auto& [name, r] : rooms_) {
            if (r->wrongSinceLog || r->throttledSinceLog)
                Log(LogLevel::Warning,
                    "room " + Quote(name) + ": " + std::to_string(r->wrongSinceLog) +
                        " wrong passwords and " + std::to_string(r->throttledSinceLog) +
                        " tries refused as too many in the last minute");
            r->wrongSinceLog = r->throttledSinceLog = 0;
        }
    }
    if (const auto dropped = transport_.HandshakesDropped();
        dropped > pressureLogged_ && now - lastPressureLog_ >= 60) {
        Log(LogLevel::Warning, "connection pressure: " + std::to_string(dropped - pressureLogged_) +
                                   " handshakes never completed were dropped");
        pressureLogged_ = dropped;
        lastPressureLog_ = now;
    }
    if (const auto refused = transport_.DatagramsRefused();
        refused > refusedLogged_ && now - lastRefusedLog_ >= 60) {
        Log(LogLevel::Warning, "datagram pressure: " + std::to_string(refused - refusedLogged_) +
                                   " datagrams from no peer (or over a peer's share) refused");
        refusedLogged_ = refused;
        lastRefusedLog_ = now;
    }
    if (directory_) directory_->Poll(*this);
    FlushRoomList();
    if (statsChanged_ && now - lastStats_ >= settings_.statsIntervalSeconds) {
        statsChanged_ = false;
        lastStats_ = now;
        scratch_.clear();
        for (const auto& [peer, c] : conns_)
            if (c->welcomed && !c->closing) scratch_.push_back(peer);
        outbox_.SendToMany(scratch_, Channel::Reliable,
                           Encode(ServerMessage{msg::Stats{TotalPlayers(), TotalRooms()}}));
    }
}

void RoomServer::Shutdown() {
    // The pointers are gathered first so that Close does not run in the middle of a walk over
    // conns_.
    std::vector<Conn*> all;
    for (auto& [peer, c] : conns_) all.push_back(c.get());
    for (Conn* c : all) Close(*c, CloseCause::ServerShutdown, "server shutting down");
    // Close has already flushed each peer's own messages; this hands over whatever the outbox
    // still holds before the transport is flushed.
    outbox_.Flush();
    transport_.Flush();
}

}  // namespace kemudi::net
