#pragma once
// Several server messages in one packet: the type byte kBatch, then each message as a
// u16 byte length and its bytes, to the end of the packet. A batch holds whole messages,
// never another batch; only the server sends them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/protocol/Messages.h"
#include "net/protocol/Value.h"

namespace kemudi::net {

inline constexpr std::uint8_t kBatch = 0x56;
inline constexpr std::size_t kBatchHeader = 1;        // the type byte
inline constexpr std::size_t kBatchEntryHeader = 2;   // each message's length
inline constexpr std::size_t kMaxBatchEntry = 65535;  // bytes of one message in a batch

inline bool IsBatch(std::span<const std::uint8_t> packet) {
    return !packet.empty() && packet[0] == kBatch;
}

// Starts a batch in out (cleared) with its first message.
void BeginBatch(Bytes& out, std::span<const std::uint8_t> message);
void AppendToBatch(Bytes& batch, std::span<const std::uint8_t> message);

// The messages of a batch, as views into it; false (and parts cleared) when the framing is
// broken: an empty or cut message, one of more than maxMessage bytes, a batch inside.
bool SplitBatch(std::span<const std::uint8_t> batch, std::size_t maxMessage,
                std::vector<std::span<const std::uint8_t>>& parts);

// Every message of a packet from the server, batched or not, in order; a broken batch
// gives none, a broken message in a batch only itself.
std::vector<ServerMessage> DecodeServerPacket(std::span<const std::uint8_t> packet,
                                              std::size_t maxMessage = kDefaultMaxMessage);

}  // namespace kemudi::net
