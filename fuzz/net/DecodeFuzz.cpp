// Both decoders on arbitrary bytes: nothing read out of bounds, and whatever decodes
// encodes back to a packet that decodes to the same message.
#include <cstdint>
#include <cstdlib>

#include "net/protocol/Batch.h"
#include "net/protocol/Messages.h"

using namespace kemudi::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> packet(data, size);
    if (auto m = DecodeClient(packet)) {
        const auto* hello = std::get_if<msg::Hello>(&*m);
        if (!hello || hello->version == kProtocolVersion) {
            auto again = DecodeClient(Encode(*m));
            if (!again || !(*again == *m)) std::abort();
        }
    }
    if (auto m = DecodeServer(packet)) {
        auto again = DecodeServer(Encode(*m));
        if (!again || !(*again == *m)) std::abort();
    }
    // A batch that splits framed again is the same bytes.
    std::vector<std::span<const std::uint8_t>> parts;
    if (SplitBatch(packet, kDefaultMaxMessage, parts)) {
        Bytes again;
        BeginBatch(again, parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) AppendToBatch(again, parts[i]);
        if (!std::equal(again.begin(), again.end(), packet.begin(), packet.end())) std::abort();
    }
    DecodeServerPacket(packet);
    return 0;
}
