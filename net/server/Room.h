#pragma once
// The server's own records of a room and of a connection; only the server's files see them.
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/server/Admission.h"
#include "net/server/CallCompaction.h"
#include "net/server/RoomServer.h"

namespace kemudi::net {

struct RoomServer::Room {
    struct Member {
        std::int32_t actor;
        PeerId peer;
        Conn* conn;
        Properties props;
        std::string nickname;  // unique in the room
    };
    struct Buffered {
        std::uint64_t seq;  // rising; the buffer stays in this order
        std::int32_t sender;
        std::int32_t viewId;
        Channel channel;
        Bytes packet;
        std::string method, key;  // of a call (empty for an instantiation)
    };

    std::string name;
    double createdAt = 0;
    // The room's clock reads 0 at clockStart; each room's beats fall elsewhere in the
    // second, so rooms' streams do not all arrive in the same pass.
    double clockStart = 0;
    double clockSent = 0;  // last told to every member
    int maxPlayers = 16;
    bool open = true, visible = true;
    std::string password;
    Properties props;
    std::vector<std::string> listed;
    std::int32_t nextActor = 1;
    std::vector<Member> members;  // in actor order
    std::int32_t master = 0;
    std::vector<Buffered> buffer;
    std::size_t bufferBytes = 0;
    std::size_t* serverBufferBytes = nullptr;  // every room's together
    std::uint64_t nextSeq = 0;
    struct Share {
        int entries;
        std::size_t bytes;
    };
    std::unordered_map<std::int32_t, Share> shares;        // of the buffer, by sender
    std::unordered_map<std::int32_t, std::int32_t> views;  // view id -> owner
    bool shownInLobby = false;                             // the lobby last heard of it as listed
    int wrongSinceLog = 0, throttledSinceLog = 0;

    // A room hidden because it filled up stays in the lobby, where it reads as full.
    bool Listed() const { return visible || static_cast<int>(members.size()) >= maxPlayers; }

    Member* Find(std::int32_t actor) {
        for (auto& m : members)
            if (m.actor == actor) return &m;
        return nullptr;
    }
    // Every player may fill its own share of the buffer only, so no one can fill it for all.
    // freed: what the sender's entries about to be dropped give back.
    bool CanBuffer(std::int32_t sender, std::size_t bytes, int maxEntries, std::size_t maxBytes,
                   const Share& freed = Share{0, 0}) const {
        if (static_cast<int>(buffer.size()) - freed.entries >= maxEntries ||
            bufferBytes - freed.bytes + bytes > maxBytes)
            return false;
        const auto it = shares.find(sender);
        if (it == shares.end()) return true;
        const int players = std::max(1, maxPlayers);
        return it->second.entries - freed.entries < maxEntries / players &&
               it->second.bytes - freed.bytes + bytes <=
                   maxBytes / static_cast<std::size_t>(players);
    }
    // What a new buffered call on a player object makes void; nothing is dropped that a
    // joiner still has to receive.
    Compaction CompactionFor(std::int32_t viewId, std::string_view method, std::string_view key,
                             Share& freed) const {
        std::vector<BufferedCall> earlier;
        for (const auto& b : buffer)
            if (b.viewId == viewId && !b.method.empty())
                earlier.push_back({b.seq, b.method, b.key});
        Compaction c = Compact(earlier, method, key);
        for (const auto& b : buffer) {
            if (!std::binary_search(c.drop.begin(), c.drop.end(), b.seq)) continue;
            if (StillToReplay(b.seq)) return {};
            ++freed.entries;
            freed.bytes += b.packet.size();
        }
        return c;
    }
    bool StillToReplay(std::uint64_t seq) const;
    void Buffer(std::int32_t sender, std::int32_t viewId, Channel ch, Bytes packet,
                std::string method = {}, std::string key = {}) {
        bufferBytes += packet.size();
        *serverBufferBytes += packet.size();
        Share& share = shares[sender];
        ++share.entries;
        share.bytes += packet.size();
        buffer.push_back(
            {nextSeq++, sender, viewId, ch, std::move(packet), std::move(method), std::move(key)});
    }
    template <class Pred> void Unbuffer(Pred drop) {
        std::erase_if(buffer, [&](const Buffered& b) {
            if (!drop(b)) return false;
            bufferBytes -= b.packet.size();
            *serverBufferBytes -= b.packet.size();
            auto share = shares.find(b.sender);
            share->second.bytes -= b.packet.size();
            if (--share->second.entries == 0) shares.erase(share);
            return true;
        });
    }
};

struct RoomServer::Conn {
    PeerId peer = kNoPeer;
    std::uint64_t serial = 0;
    std::string address;
    std::string host;  // the address without its port
    std::string nickname;
    Throttle guesses;
    bool welcomed = false;
    bool closing = false;
    bool statusOnly = false;
    bool creating = false;  // a room name is being claimed or looked up in the registry
    CloseCause cause = CloseCause::None;
    Room* room = nullptr;
    std::int32_t actor = 0;
    double connectedAt = 0, lastActivity = 0, windowStart = 0;
    TokenBucket messages, bytes, errors;
    TokenBucket chat;              // unbuffered scene calls: chat lines and announcements
    TokenBucket lookups;           // joins of names the registry is asked for
    double chatDropLogged = -1e9;  // when its chat was last logged as over its rate
    int malformed = 0, overRate = 0;
    std::uint64_t in = 0;
    // A joiner takes the room's buffer a window at a time; what the room sends meanwhile
    // waits in held, so everything still arrives in order.
    bool replaying = false;
    std::uint64_t replayNext = 0, replayEnd = 0;  // buffer entries still to send: [next, end)
    std::deque<std::pair<Channel, Bytes>> held;
    std::size_t heldBytes = 0;
    void StopReplay() {
        replaying = false;
        held.clear();
        heldBytes = 0;
    }
};

}  // namespace kemudi::net
