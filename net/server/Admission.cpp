#include "net/server/Room.h"
#include "net/server/ServerText.h"

namespace kemudi::net {

void RoomServer::CountRefusal(std::string_view reason) {
    ++counters_.refused;
    stats_.refusals.Count(reason, Now());
}

void RoomServer::Refuse(Conn& c, ErrorCode code, const std::string& text) {
    CountRefusal(ErrorCodeName(code));
    // Answers to refused messages are limited too, so refusals cannot be used to flood.
    if (c.errors.Take(1, Now())) Send(c, msg::Error{code, text});
}

bool RoomServer::Admit(Conn& c, std::size_t bytes) {
    const double now = Now();
    if (now - c.windowStart >= 10.0) {
        c.windowStart = now;
        c.malformed = 0;
        c.overRate = 0;
    }
    if (c.messages.Take(1, now) && c.bytes.Take(static_cast<double>(bytes), now)) return true;
    ++c.overRate;
    if (c.overRate > settings_.floodLimit) {
        Log(LogLevel::Warning, "connection " + Who(c) + " closed: flooding");
        Close(c, CloseCause::Flooding, "too many messages");
    } else {
        Refuse(c, ErrorCode::RateLimited, "too many messages");
    }
    return false;
}

bool RoomServer::AdmitChat(Conn& c) {
    const double now = Now();
    // The master client relays every member's lines, so it may send as many times more.
    const double members = c.room ? static_cast<double>(c.room->members.size()) : 1.0;
    const bool master = c.room && c.actor == c.room->master;
    if (c.chat.Take(master ? 1.0 / std::max(1.0, members) : 1.0, now)) return true;
    CountRefusal("chat rate");
    if (now - c.chatDropLogged >= 60) {
        c.chatDropLogged = now;
        Log(LogLevel::Warning,
            "chat from " + Who(c) + " " + c.address + " over its rate: lines dropped");
    }
    return false;
}

Throttle* RoomServer::GuessesFrom(const Conn& c, const Room& room) {
    std::string key = c.host;
    key += '\n';
    key += room.name;
    if (auto it = guessesFrom_.find(key); it != guessesFrom_.end()) return &it->second;
    if (guessesFrom_.size() >= kMaxGuessAddresses) return nullptr;
    return &guessesFrom_[key];
}

}  // namespace kemudi::net
