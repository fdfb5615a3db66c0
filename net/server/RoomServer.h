#pragma once
// The room server: lobby, rooms, players, buffers and the authority checks. It runs on
// whatever transport it is given, on the thread that calls Service().
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/LogLevel.h"
#include "net/protocol/Messages.h"
#include "net/server/Admission.h"
#include "net/server/OperatorStats.h"
#include "net/server/OperatorView.h"
#include "net/server/Outbox.h"
#include "net/server/RoomDirectory.h"
#include "net/server/ServerSettings.h"
#include "net/transport/Transport.h"

namespace kemudi::net {

using kemudi::LogLevel;  // the engine's scale, so a server line can go to the game's log
using LogSink = std::function<void(LogLevel, const std::string&)>;

// Writes through spdlog's default logger.
LogSink SpdlogSink();

struct ServerCounters {
    std::uint64_t received = 0;  // messages decoded
    std::uint64_t relayed = 0;   // calls and stream values delivered (one per recipient)
    std::uint64_t refused = 0;   // operations refused (authority, rate, state)
    std::uint64_t malformed = 0;
    std::uint64_t connections = 0;  // accepted since start
};

class RoomServer final : public TransportHandler {
public:
    using Clock = std::function<double()>;        // seconds, monotonic
    static constexpr double kRoomClockEvery = 5;  // seconds between RoomClock messages

    RoomServer(Transport& transport, ServerSettings settings, Clock clock = {}, LogSink log = {});
    ~RoomServer() override;

    // Dispatches what arrived (waiting up to timeoutMs), runs the timers, sends.
    void Service(int timeoutMs);
    void Tick();
    // Serves until stop is set; afterPass runs after every pass.
    void Run(const std::atomic<bool>& stop, const std::function<void()>& afterPass = {});
    // Tells every client the server is going and closes their connections.
    void Shutdown();

    int PlayersOnline() const { return welcomed_; }
    int RoomCount() const { return static_cast<int>(rooms_.size()); }
    // full: hidden rooms too, with players' actors and nicknames (the operator's view).
    std::vector<RoomStatus> Status(bool full = true) const;
    const ServerCounters& Counters() const { return counters_; }
    const ServerSettings& Settings() const { return settings_; }

    // Rooms of other servers (the registry); null: this server stands alone.
    void SetDirectory(RoomDirectory* directory) { directory_ = directory; }
    bool HoldsRoom(const std::string& name) const { return rooms_.count(name) != 0; }
    // This server's rooms as the lobby shows them, hidden ones too.
    std::vector<RoomInfo> RoomInfos() const;
    // The directory's side: lobby entries of other servers' rooms, a name claim answered
    // (ticket: the connection's serial), the totals of players and rooms changed.
    void PushLobbyEntries(const std::vector<RoomInfo>& entries);
    void Claimed(std::uint64_t ticket, bool granted);
    void Found(std::uint64_t ticket, const std::string& address);
    // Player places of this server's rooms, and how many of them are free.
    void RoomPlaces(int& places, int& free) const;
    void TotalsChanged() { statsChanged_ = true; }
    // Players and rooms of every server the directory knows, this one's included.
    int TotalPlayers() const;
    int TotalRooms() const;
    // Bytes of every room's buffer.
    std::size_t BufferedBytes() const;
    // Bytes queued for every connection together, held replays included.
    std::size_t QueuedBytes() const;
    // A copy of what the operator's view shows, for another thread to read.
    OperatorSnapshot Snapshot() const;
    const OutboxCounters& Sent() const { return outbox_.Counters(); }

    void OnConnected(PeerId peer) override;
    void OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) override;
    void OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;

    struct Room;
    struct Conn;

private:
    struct Handler;
    friend struct Handler;

    double Now() const { return clock_(); }
    void Log(LogLevel level, const std::string& line) const;
    std::string Who(const Conn& c) const;

    void Send(const Conn& c, const ServerMessage& m);
    // To one member: held back while it takes the room's buffer.
    void Deliver(Conn& c, Channel ch, std::span<const std::uint8_t> packet);
    void SendRoomClock(const Conn& c, const Room& room);
    void SendToRoom(const Room& room, Channel ch, std::span<const std::uint8_t> packet,
                    PeerId except = kNoPeer);
    void Refuse(Conn& c, ErrorCode code, const std::string& text);
    void CountRefusal(std::string_view reason);
    // now: drops what is queued for the peer instead of sending it first.
    void Close(Conn& c, CloseCause cause, const std::string& text, bool now = false);
    std::size_t ReplayWindow() const;
    void PumpReplay(Conn& c);
    void PumpReplays();
    void CheckQueues();  // closes the connections whose queues pass their bounds
    bool Admit(Conn& c, std::size_t bytes);  // rate limits
    bool AdmitChat(Conn& c);                 // a human's rate of chat lines
    // Wrong passwords from the connection's address for the room; null when the table is
    // full (the connection's own throttle still holds).
    Throttle* GuessesFrom(const Conn& c, const Room& room);

    void EnterRoom(Conn& c, Room& room, bool created);
    void LeaveCurrentRoom(Conn& c);
    void MarkListChanged(Room& room);
    void FlushRoomList();
    bool CanBufferAnywhere(std::size_t bytes) const {
        return bufferedBytes_ + bytes <= settings_.maxBufferedBytes;
    }
    std::size_t PageBudget() const;  // bytes of entries in one list message
    template <class Entry>
    std::vector<std::vector<Entry>> Pages(const std::vector<Entry>& entries) const;
    void SendRoomList(const std::vector<RoomInfo>& entries, std::span<const PeerId> peers);
    RoomInfo InfoOf(const Room& room) const;
    void SendStatus(Conn& c, bool full, bool withServers = false);

    Transport& transport_;
    ServerSettings settings_;
    Clock clock_;
    LogSink log_;
    double startedAt_;

    std::unordered_map<PeerId, std::unique_ptr<Conn>> conns_;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;
    std::unordered_set<PeerId> lobby_;
    std::vector<std::string> listChanged_;  // rooms whose lobby entry must be pushed
    std::vector<RoomInfo> closedRooms_;     // closed since the last push
    std::vector<PeerId> scratch_;
    std::vector<PeerId> replaying_;
    std::size_t bufferedBytes_ = 0;   // every room's buffer
    std::size_t queuedTotal_ = 0;     // at the last sweep
    std::size_t sentSinceSweep_ = 0;  // replayed since
    int welcomed_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t roomsOpened_ = 0;
    bool statsChanged_ = false;
    double lastStats_ = -1e9;
    double lastSweep_ = -1e9;
    double lastGuessLog_ = -1e9;
    std::uint64_t pressureLogged_ = 0;  // dropped handshakes already logged
    double lastPressureLog_ = -1e9;
    std::uint64_t refusedLogged_ = 0;  // refused datagrams already logged
    double lastRefusedLog_ = -1e9;
    ServerCounters counters_;
    OperatorStats stats_;
    Outbox outbox_;
    double passOpened_ = 0;           // when the pass before handed its output over
    std::uint64_t passReceived_ = 0;  // counters_.received then
    RoomDirectory* directory_ = nullptr;
    struct PendingCreate {
        PeerId peer;
        msg::CreateRoom request;
    };
    std::unordered_map<std::uint64_t, PendingCreate> pendingCreates_;  // by connection serial
    struct PendingJoin {
        PeerId peer;
        msg::JoinRoom request;
    };
    std::unordered_map<std::uint64_t, PendingJoin> pendingJoins_;  // by connection serial
    // Wrong passwords by address and room name: kept when the room closes and is made again.
    std::unordered_map<std::string, Throttle> guessesFrom_;
};

}  // namespace kemudi::net
