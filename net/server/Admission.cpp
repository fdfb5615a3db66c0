#include "net/server/Room.h"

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

}  // namespace kemudi::net
