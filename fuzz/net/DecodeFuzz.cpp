// Both decoders on arbitrary bytes: nothing read out of bounds, and whatever decodes
// encodes back to a packet that decodes to the same message.
#include <cstdint>
#include <cstdlib>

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
    return 0;
}
