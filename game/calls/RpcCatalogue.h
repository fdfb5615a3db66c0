#pragma once
// Every remote call the game sends between players: its name, its parameters in order
// and the target it goes to. Senders are checked against it, so a call with the wrong
// target or argument types is caught where it is made instead of being refused,
// silently, on every other device.
#include <span>
#include <string>
#include <string_view>

#include "net/protocol/Protocol.h"
#include "net/protocol/Value.h"

namespace kemudi::RpcCatalogue {

struct Entry {
    std::string_view name;
    // One letter per parameter: i int, f float, b bool, s string, y bytes.
    std::string_view parameters;
    net::RpcTarget target;
    std::string_view receiver;  // the component class that runs it
};

std::span<const Entry> All();
const Entry* Find(std::string_view name);
// The parameter letters of a list of arguments ("?" for a type no call takes).
std::string Signature(const net::Args& args);

}  // namespace kemudi::RpcCatalogue
