#include "net/registry/RecordSignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace kemudi::net {

namespace {

constexpr std::string_view kTag = "hmac-sha256:";
constexpr std::size_t kMacBytes = 32;

std::array<unsigned char, kMacBytes> Mac(std::string_view secret, std::string_view text) {
    std::array<unsigned char, kMacBytes> out{};
    unsigned int len = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), &len);
    return out;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string SignRecord(std::string_view secret, std::string_view text) {
    if (secret.empty()) return std::string(text);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kTag);
    for (unsigned char b : Mac(secret, text)) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    out += '\n';
    out += text;
    return out;
}

std::optional<std::string_view> VerifyRecord(std::string_view secret, std::string_view value) {
    const bool signedValue = value.substr(0, kTag.size()) == kTag;
    if (secret.empty()) return signedValue ? std::nullopt : std::optional(value);
    const std::size_t head = kTag.size() + 2 * kMacBytes;
    if (!signedValue || value.size() <= head || value[head] != '\n') return std::nullopt;
    std::array<unsigned char, kMacBytes> given{};
    for (std::size_t i = 0; i < kMacBytes; ++i) {
        const int hi = Nibble(value[kTag.size() + 2 * i]), lo = Nibble(value[kTag.size() + 2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        given[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    const std::string_view text = value.substr(head + 1);
    const auto expected = Mac(secret, text);
    if (CRYPTO_memcmp(given.data(), expected.data(), kMacBytes) != 0) return std::nullopt;
    return text;
}

}  // namespace kemudi::net
