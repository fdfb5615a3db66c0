#pragma once
// This installation's device identifier: made once, at random, and kept in the data folder.
#include <string>

namespace kemudi::platform {

// 32 hex digits; the same for every call and every later run with the same data folder.
std::string DeviceIdentifier();

// A file in the data folder that only this user may read (account tokens).
bool WritePrivateFile(const std::string& path, const std::string& text);

// A fresh random identifier of `bytes` random bytes in hex, from the OS's generator.
std::string RandomHex(int bytes);

}  // namespace kemudi::platform
