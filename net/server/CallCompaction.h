#pragma once
// Which buffered calls a new buffered call on the same player object makes void, so a
// room's buffer stays small over a long session while a joiner who replays it still ends
// in the state everyone else is in. The rules and why each keeps the replay's end state
// are in docs/protocol.md ("Buffer compaction"); calls without a rule are kept as sent.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kemudi::net {

struct BufferedCall {
    std::uint64_t seq;  // position in the room's buffer
    std::string_view method;
    std::string_view key;  // the first argument when it is a string, else empty
};

struct Compaction {
    std::vector<std::uint64_t> drop;  // earlier calls made void
    bool keep = true;                 // whether the new call itself stays buffered
};

// earlier: the object's buffered calls, oldest first.
Compaction Compact(std::span<const BufferedCall> earlier, std::string_view method,
                   std::string_view key);

}  // namespace kemudi::net
