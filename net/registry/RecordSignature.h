#pragma once
// Records in the registry carry an HMAC-SHA256 over their text under a secret the servers
// share, so that someone who can write to Redis but has not the secret cannot add a
// server of his own, or change where an honest server's rooms are.
#include <optional>
#include <string>
#include <string_view>

namespace kemudi::net {

// "hmac-sha256:HEX\n" followed by the text; the text as it is without a secret.
std::string SignRecord(std::string_view secret, std::string_view text);
// The signed text when the signature holds under the secret (or, without a secret, the
// value itself when it carries no signature); nullopt otherwise.
std::optional<std::string_view> VerifyRecord(std::string_view secret, std::string_view value);

}  // namespace kemudi::net
