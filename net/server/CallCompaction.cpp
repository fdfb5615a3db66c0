#include "net/server/CallCompaction.h"

#include <algorithm>
#include <array>

namespace kemudi::net {

namespace {

enum class Kind {
    Press,    // a momentary state on until its release
    Release,  // ends every press of its group; nothing of the group is left
    Lamps,    // the head-lamp toggle; pairs cancel while no brake is held
    Signal,   // turn signals and hazard: one of four states
    Latest,   // a value (or a momentary sound) that the next call of its group replaces
};

struct Rule {
    std::string_view method;
    Kind kind;
    std::string_view group;
    bool keyed = false;  // Latest per first argument
};

constexpr std::array kRules{
    Rule{"RPC_Rem", Kind::Press, "brake"},
    Rule{"RPC_RemOff", Kind::Release, "brake"},
    Rule{"RPC_Mundur", Kind::Press, "reverse"},
    Rule{"RPC_MundurOff", Kind::Release, "reverse"},
    Rule{"RPC_Lampu", Kind::Lamps, "lamps"},
    Rule{"RPC_SignalLeft", Kind::Signal, "signals"},
    Rule{"RPC_SignalRight", Kind::Signal, "signals"},
    Rule{"RPC_Hazard", Kind::Signal, "signals"},
    Rule{"RPC_Bel", Kind::Latest, "bell"},
    Rule{"RPC_Klakson", Kind::Press, "plain horn"},
    Rule{"RPC_KlaksonOff", Kind::Release, "plain horn"},
    Rule{"RPC_Sirene", Kind::Latest, "horn"},
    Rule{"RPC_TeloletV3", Kind::Latest, "horn"},
    Rule{"RPC_TeloletV4", Kind::Latest, "horn"},
    Rule{"RPC_Character", Kind::Latest, "character"},
    Rule{"RPC_naikKendaraan", Kind::Latest, "seat"},
    Rule{"RPC_turunKendaraan", Kind::Latest, "seat"},
    Rule{"RPC_Dancing", Kind::Latest, "dance"},
    Rule{"RimsColor", Kind::Latest, "rims colour"},
    Rule{"RPC_SetRims", Kind::Latest, "rims"},
    Rule{"RPC_SetRims_Default", Kind::Latest, "rims"},
    Rule{"RPC_SetVariantState", Kind::Latest, "variant", true},
    Rule{"SetSuspension", Kind::Latest, "suspension"},
    Rule{"RPC_Penumpang", Kind::Latest, "passengers"},
};

const Rule* RuleOf(std::string_view method) {
    for (const Rule& r : kRules)
        if (r.method == method) return &r;
    return nullptr;
}

bool InGroup(const BufferedCall& c, std::string_view group) {
    const Rule* r = RuleOf(c.method);
    return r && r->group == group;
}

// Signal state after a call: none, left, right or hazard; a call turns its own state off
// when it is on and on (clearing the others) when it is not.
int SignalAfter(int state, std::string_view method) {
    const int mine = method == "RPC_SignalLeft" ? 1 : method == "RPC_SignalRight" ? 2 : 3;
    return state == mine ? 0 : mine;
}

}  // namespace

Compaction Compact(std::span<const BufferedCall> earlier, std::string_view method,
                   std::string_view key) {
    Compaction out;
    const Rule* rule = RuleOf(method);
    if (!rule) return out;
    auto dropAll = [&](auto&& pred) {
        for (const auto& c : earlier)
            if (pred(c)) out.drop.push_back(c.seq);
    };
    const auto brakeHeld = std::any_of(earlier.begin(), earlier.end(),
                                       [](const BufferedCall& c) { return c.method == "RPC_Rem"; });
    switch (rule->kind) {
        case Kind::Press: dropAll([&](const BufferedCall& c) { return c.method == method; }); break;
        case Kind::Release: {
            out.keep = false;
            dropAll([&](const BufferedCall& c) { return InGroup(c, rule->group); });
            if (rule->group == "brake") {
                // With no brake held the head-lamp toggles commute with the rest: only
                // their parity matters.
                std::vector<std::uint64_t> lamps;
                for (const auto& c : earlier)
                    if (c.method == "RPC_Lampu") lamps.push_back(c.seq);
                if (lamps.size() % 2 == 1) lamps.pop_back();
                out.drop.insert(out.drop.end(), lamps.begin(), lamps.end());
            }
            break;
        }
        case Kind::Lamps:
            if (brakeHeld) break;  // a toggle changes the tail lamp the brake holds lit
            for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
                if (it->method != "RPC_Lampu") continue;
                out.drop.push_back(it->seq);
                out.keep = false;
                break;
            }
            break;
        case Kind::Signal: {
            int state = 0;
            for (const auto& c : earlier)
                if (InGroup(c, "signals")) state = SignalAfter(state, c.method);
            dropAll([](const BufferedCall& c) { return InGroup(c, "signals"); });
            out.keep = SignalAfter(state, method) != 0;
            break;
        }
        case Kind::Latest:
            dropAll([&](const BufferedCall& c) {
                return InGroup(c, rule->group) && (!rule->keyed || c.key == key);
            });
            break;
    }
    std::sort(out.drop.begin(), out.drop.end());
    out.drop.erase(std::unique(out.drop.begin(), out.drop.end()), out.drop.end());
    return out;
}

}  // namespace kemudi::net
