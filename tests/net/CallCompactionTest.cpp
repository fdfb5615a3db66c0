// The room's buffer compaction with the game's own call sequences: a joiner that replays
// the compacted buffer ends in the state of a player who saw every call, and the buffer
// stays small however long the session.
#include <random>

#include "NetFixture.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

// What the calls do to a copy of a vehicle and its character, as the game's effects do.
struct Copy {
    bool showing = false, head = false, rear = false, reverse = false;
    int signal = 0;                             // 0 none, 1 left, 2 right, 3 hazard
    std::map<std::string, std::string> values;  // last value of each setting or sound

    void Apply(const std::string& method, const std::string& args) {
        if (method == "RPC_Lampu") {
            showing = !showing;
            head = rear = showing;
        } else if (method == "RPC_Rem") {
            rear = true;
        } else if (method == "RPC_RemOff") {
            if (!showing) rear = false;
        } else if (method == "RPC_Mundur" || method == "RPC_MundurOff") {
            reverse = method == "RPC_Mundur";
        } else if (method == "RPC_Klakson") {
            values["plain horn"] = "held";
        } else if (method == "RPC_KlaksonOff") {
            values.erase("plain horn");  // silent, as if never held
        } else if (method == "RPC_SignalLeft" || method == "RPC_SignalRight" ||
                   method == "RPC_Hazard") {
            const int mine = method == "RPC_SignalLeft" ? 1 : method == "RPC_SignalRight" ? 2 : 3;
            signal = signal == mine ? 0 : mine;
        } else if (method == "RPC_Sirene" || method.rfind("RPC_Telolet", 0) == 0) {
            values["horn"] = method + args;
        } else if (method == "RPC_SetRims" || method == "RPC_SetRims_Default") {
            values["rims"] = method + args;
        } else if (method == "RPC_naikKendaraan" || method == "RPC_turunKendaraan") {
            values["seat"] = method;
        } else if (method == "RPC_SetVariantState") {
            values["variant " + args.substr(0, args.find(','))] = args;
        } else {
            values[method] += args;  // calls without a rule: every one counts
        }
    }
    bool operator==(const Copy&) const = default;
};

// Replays a client's recorded calls on the view onto a fresh copy.
Copy Replay(const Recorder& rec, std::int32_t view) {
    Copy c;
    const std::string prefix = "rpc " + std::to_string(view) + " ";
    for (const auto& e : rec.events) {
        if (e.rfind(prefix, 0) != 0) continue;
        const auto open = e.find('(', prefix.size());
        const auto close = e.rfind(") from ");
        c.Apply(e.substr(prefix.size(), open - prefix.size()),
                e.substr(open + 1, close - open - 1));
    }
    return c;
}

struct Call {
    const char* method;
    RpcTarget target;
    Args args;
};

const RpcTarget kAll = RpcTarget::AllBuffered, kOthers = RpcTarget::OthersBuffered;

ServerSettings SmallWindow() {
    ServerSettings s;
    s.timeoutSeconds = 5;
    s.maxMessageBytes = 64 * 1024;
    s.maxQueuedBytesPerPeer = 1024 * 1024;  // a joiner's replay goes 256 KiB at a time
    return s;
}

class Compaction : public LoopbackNet {
protected:
    Compaction() : LoopbackNet(SmallWindow()) {}

    // The owner's copy: the all form changes it through the echo, the others form at once.
    void Send(Client& owner, std::int32_t view, const Call& c, Copy& mine) {
        owner.client.SendRpc(view, c.method, c.target, c.args);
        if (c.target == kOthers)
            mine.Apply(c.method, Show(c.args).substr(1, Show(c.args).size() - 2));
    }
    std::uint32_t Buffered() { return server.Status().at(0).buffered; }
};

}  // namespace

TEST_F(Compaction, ScriptedSequencesReplayToTheSameState) {
    const std::vector<std::vector<Call>> scripts = {
        // Brake held while the head lamps go on and off: the release leaves the tail lamp
        // as the head lamps say.
        {{"RPC_Rem", kAll, {}},
         {"RPC_Lampu", kAll, {}},
         {"RPC_Lampu", kAll, {}},
         {"RPC_Lampu", kAll, {}},
         {"RPC_RemOff", kAll, {}}},
        // Head lamps off while the brake is held darken it; still held at the end.
        {{"RPC_Lampu", kAll, {}}, {"RPC_Rem", kAll, {}}, {"RPC_Lampu", kAll, {}}},
        {{"RPC_Lampu", kAll, {}},
         {"RPC_Rem", kAll, {}},
         {"RPC_Lampu", kAll, {}},
         {"RPC_Rem", kAll, {}}},
        // Left then hazard shows the hazard; hazard twice shows nothing.
        {{"RPC_SignalLeft", kAll, {}}, {"RPC_Hazard", kAll, {}}},
        {{"RPC_SignalRight", kAll, {}}, {"RPC_Hazard", kAll, {}}, {"RPC_Hazard", kAll, {}}},
        {{"RPC_Mundur", kAll, {}},
         {"RPC_Lampu", kAll, {}},
         {"RPC_MundurOff", kAll, {}},
         {"RPC_Mundur", kAll, {}}},
        // The plain horn: held, let go, held again; and let go at the end.
        {{"RPC_Klakson", kOthers, {}},
         {"RPC_KlaksonOff", kOthers, {}},
         {"RPC_Klakson", kOthers, {}}},
        {{"RPC_Klakson", kOthers, {}}, {"RPC_Klakson", kOthers, {}}, {"RPC_KlaksonOff", kOthers, {}}},
        // Start-up values and sounds: the latest of each wins; variants per mod key.
        {{"RPC_SetRims", kOthers, {Value(3)}},
         {"RPC_SetRims_Default", kOthers, {}},
         {"RPC_SetVariantState", kOthers, {Value("Strobo1"), Value(1)}},
         {"RPC_SetVariantState", kOthers, {Value("Bumper"), Value(2)}},
         {"RPC_SetVariantState", kOthers, {Value("Strobo1"), Value(0)}},
         {"RPC_Sirene", kOthers, {Value(2)}},
         {"RPC_TeloletV3", kOthers, {Value(1)}}},
        // Calls without a rule are all kept, in order.
        {{"RPC_SendMessage", kOthers, {Value(Bytes{1, 2})}},
         {"RPC_Lampu", kAll, {}},
         {"RPC_SendMessage", kOthers, {Value(Bytes{3})}}},
    };
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const std::string room = "Room " + std::to_string(i);
        Client& owner = InRoom("Owner" + std::to_string(i), room);
        const auto view = owner.client.AllocateViewId();
        owner.client.SendInstantiate(view, "Bus", {}, {});
        Copy mine;
        for (const auto& c : scripts[i]) Send(owner, view, c, mine);
        Pump();
        Copy echoed = Replay(owner.rec, view);
        for (const auto& [k, v] : mine.values) echoed.values[k] = v;
        Client& late = InRoom("Late" + std::to_string(i), room);
        EXPECT_EQ(Replay(late.rec, view), echoed) << "script " << i;
    }
}

TEST_F(Compaction, FourHoursOfBrakingBySixteenPlayersStaysSmallAndReplaysRight) {
    // Each player presses and releases the brake every 3 s, with now and then a lamp,
    // signal, reverse or horn; joiners come at random moments and must match.
    std::mt19937 rng(7);
    std::vector<Client*> players;
    std::vector<std::int32_t> views;
    std::vector<Copy> own(15);
    for (int p = 0; p < 15; ++p) {  // the sixteenth seat is for joiners
        players.push_back(&InRoom("P" + std::to_string(p)));
        views.push_back(players.back()->client.AllocateViewId());
        players.back()->client.SendInstantiate(views.back(), "Bus", {}, {});
    }
    Pump();
    const Call extras[] = {{"RPC_Lampu", kAll, {}},     {"RPC_SignalLeft", kAll, {}},
                           {"RPC_Hazard", kAll, {}},    {"RPC_Mundur", kAll, {}},
                           {"RPC_MundurOff", kAll, {}}, {"RPC_Sirene", kOthers, {Value(1)}},
                           {"RPC_Bel", kOthers, {}}};
    std::uint32_t most = 0;
    // A four-hour session is 4,800 presses each; a sample of 600 rounds covers every
    // pattern, and the bound does not grow with the length.
    for (int round = 0; round < 600; ++round) {
        for (int p = 0; p < 15; ++p) {
            Send(*players[p], views[p], {"RPC_Rem", kAll, {}}, own[p]);
            if (rng() % 8 == 0)
                Send(*players[p], views[p], extras[rng() % std::size(extras)], own[p]);
            Send(*players[p], views[p], {"RPC_RemOff", kAll, {}}, own[p]);
        }
        Pump(2);
        hub.Advance(3);
        most = std::max(most, Buffered());
        if (round % 150 == 149) {
            Client& late = InRoom("Late" + std::to_string(round));
            Pump(6);
            for (int p = 0; p < 15; ++p) {
                Copy expect = Replay(players[p]->rec, views[p]);
                for (const auto& [k, v] : own[p].values) expect.values[k] = v;
                ASSERT_EQ(Replay(late.rec, views[p]), expect)
                    << "player " << p << " round " << round;
            }
            late.client.LeaveRoom();
            Pump();
        }
    }
    // Instantiations, and per player at most a lamp, a signal, a reverse and two sounds.
    EXPECT_LE(most, 16u * 6u);
    EXPECT_FALSE(std::any_of(players.begin(), players.end(),
                             [](Client* c) { return c->rec.Saw("error: room buffer full"); }));
}

TEST_F(Compaction, NothingAJoinerStillHasToReceiveIsDropped) {
    // A joiner that takes its replay slowly, while the owner toggles on.
    Client& owner = InRoom("Budi");
    const auto view = owner.client.AllocateViewId();
    owner.client.SendInstantiate(view, "Bus", {}, {});
    for (int i = 0; i < 20; ++i)
        owner.client.SendRpc(view, "RPC_SendMessage", kOthers, {Value(Bytes(60 * 1024, 1))});
    owner.client.SendRpc(view, "RPC_Lampu", kAll, {});
    Pump();
    Client& late = Connect("Telat");
    late.client.JoinRoom("Room One");
    server.Service(0);  // 1.2 MiB of replay: only the first window has gone out
    owner.client.SendRpc(view, "RPC_Lampu", kAll, {});  // would cancel the first toggle
    owner.client.SendRpc(view, "RPC_Lampu", kAll, {});
    server.Service(0);
    // The first toggle stays for the joiner; the two after it, which it gets as they
    // come, cancel.
    EXPECT_EQ(server.Status().at(0).buffered, 1u + 20u + 1u);
    Pump(20);
    const Copy seen = Replay(late.rec, view);
    EXPECT_TRUE(Replay(owner.rec, view).showing);
    EXPECT_TRUE(seen.showing && seen.head && seen.rear);
    EXPECT_EQ(late.rec.Matching("rpc " + std::to_string(view) + " RPC_SendMessage").size(), 20u);
    // Once the joiner has it all, the next toggle cancels the first.
    owner.client.SendRpc(view, "RPC_Lampu", kAll, {});
    Pump();
    EXPECT_EQ(server.Status().at(0).buffered, 1u + 20u);
}
