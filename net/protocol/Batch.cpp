/*
 * Packs several server messages into one packet and takes them apart again. BeginBatch must run
 * before AppendToBatch, since it writes the type byte IsBatch looks for. On receipt, SplitBatch
 * checks the framing of the whole packet before DecodeServerPacket decodes a part.
 */
#include "net/protocol/Batch.h"

namespace kemudi::net {

void BeginBatch(Bytes& out, std::span<const std::uint8_t> message) {
    out.clear();
    out.push_back(kBatch);
    AppendToBatch(out, message);
}

void AppendToBatch(Bytes& batch, std::span<const std::uint8_t> message) {
    // Low byte first: a length of 300 goes out as 0x2C 0x01. The message must not exceed
    // kMaxBatchEntry.
    const auto n = static_cast<std::uint16_t>(message.size());
    batch.push_back(static_cast<std::uint8_t>(n & 0xFF));
    batch.push_back(static_cast<std::uint8_t>(n >> 8));
    batch.insert(batch.end(), message.begin(), message.end());
}

bool SplitBatch(std::span<const std::uint8_t> batch, std::size_t maxMessage,
                std::vector<std::span<const std::uint8_t>>& parts) {
    parts.clear();
    if (!IsBatch(batch) || batch.size() == kBatchHeader) return false;
    for (std::size_t at = kBatchHeader; at < batch.size();) {
        const std::size_t left = batch.size() - at;
        const std::size_t n =
            left < kBatchEntryHeader ? 0 : batch[at] | static_cast<std::size_t>(batch[at + 1]) << 8;
        // The order matters: a cut header gives n == 0 and stops here, so the subtraction cannot
        // wrap and the last test reads a byte that exists.
        if (n == 0 || n > maxMessage || n > left - kBatchEntryHeader ||
            batch[at + kBatchEntryHeader] == kBatch) {
            parts.clear();
            return false;
        }
        parts.push_back(batch.subspan(at + kBatchEntryHeader, n));
        at += kBatchEntryHeader + n;
    }
    return true;
}

std::vector<ServerMessage> DecodeServerPacket(std::span<const std::uint8_t> packet,
                                              std::size_t maxMessage) {
    std::vector<ServerMessage> out;
    if (!IsBatch(packet)) {
        if (auto m = DecodeServer(packet, maxMessage)) out.push_back(std::move(*m));
        return out;
    }
    std::vector<std::span<const std::uint8_t>> parts;
    // The result can be ignored: a failure leaves parts empty.
    SplitBatch(packet, maxMessage, parts);
    for (const auto& part : parts)
        if (auto m = DecodeServer(part, maxMessage)) out.push_back(std::move(*m));
    return out;
}

}  // namespace kemudi::net
