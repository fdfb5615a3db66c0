// The catalogue of calls between players, and the check that keeps senders to it.
#include <set>

#include "OnlineFixture.h"
#include "game/calls/EquipmentAction.h"
#include "game/calls/RpcCatalogue.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

TEST(RpcCatalogue, ListsEveryCallOnceWithItsTarget) {
    const auto all = RpcCatalogue::All();
    EXPECT_EQ(all.size(), 33u);
    std::set<std::string_view> names;
    for (const auto& e : all) EXPECT_TRUE(names.insert(e.name).second) << e.name;
    struct Expect {
        const char* name;
        const char* parameters;
        net::RpcTarget target;
    };
    for (const Expect& x : std::initializer_list<Expect>{
             {"RPC_Lampu", "", net::RpcTarget::AllBuffered},
             {"RPC_Bel", "", net::RpcTarget::Others},
             {"RPC_Hazard", "", net::RpcTarget::AllBuffered},
             {"RPC_Wiper", "", net::RpcTarget::AllBuffered},
             {"RPC_TeloletV4", "i", net::RpcTarget::Others},
             {"RPC_Klakson", "", net::RpcTarget::OthersBuffered},
             {"RPC_KlaksonOff", "", net::RpcTarget::OthersBuffered},
             {"RPC_Dancing", "i", net::RpcTarget::OthersBuffered},
             {"RPC_SetVariantState", "si", net::RpcTarget::OthersBuffered},
             {"RPC_SendMessage", "y", net::RpcTarget::OthersBuffered},
             {"SetSuspension", "ffffff", net::RpcTarget::OthersBuffered},
             {"RPC_Penumpang", "sibi", net::RpcTarget::OthersBuffered},
             {"RPC_Cuaca", "ib", net::RpcTarget::OthersBuffered},
             {"sendChatMaster", "bss", net::RpcTarget::MasterClient},
             {"SendMsgConnectionAll", "s", net::RpcTarget::All},
         }) {
        const auto* e = RpcCatalogue::Find(x.name);
        ASSERT_TRUE(e) << x.name;
        EXPECT_EQ(e->parameters, x.parameters) << x.name;
        EXPECT_EQ(e->target, x.target) << x.name;
    }
    EXPECT_FALSE(RpcCatalogue::Find("RPC_lampu"));  // names are exact
}

class Catalogued : public OnlineTest {};

TEST_F(Catalogued, ACallOutsideTheCatalogueOrSentAnotherWayIsRefusedWithAnError) {
    Prefs::SetString("GameType", "Online");
    auto& view = GameObject::Create("Car").AddComponent<net::NetworkView>();
    using EquipmentAction::Form;
    struct Case {
        const char* method;
        Form form;
        net::Args args;
        const char* error;
    };
    const Case cases[] = {
        {"RPC_Terbang", Form::All, {}, "RPC RPC_Terbang not sent: the game has no such call"},
        {"RPC_Bel", Form::All, {}, "RPC RPC_Bel not sent: it goes Others, not AllBuffered"},
        {"RPC_Sirene",
         Form::Sound,
         {net::Value(2.0f)},
         "RPC RPC_Sirene not sent: arguments (f) do not match its parameters (i)"},
        {"RPC_Lampu",
         Form::All,
         {net::Value(std::int32_t{1})},
         "RPC RPC_Lampu not sent: arguments (i) do not match its parameters ()"},
    };
    for (const Case& c : cases) {
        int ran = 0;
        const auto outcome = EquipmentAction::RunArgs(
            &view, c.method, c.form, [&] { ++ran; }, c.args);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.method;
        EXPECT_NE(outcome, EquipmentAction::Outcome::Sent) << c.method;
        EXPECT_NE(outcome, EquipmentAction::Outcome::RanAndSent) << c.method;
    }
}

TEST_F(Catalogued, StartupSyncGoesToTheOthersOnlyFromTheOwnerInAnOnlinePlayScene) {
    Prefs::SetString("GameType", "Online");
    LoadScene("Play", [](Scene&) {});
    rt.templateFactories["Car"] = [](GameObject& root) { root.AddComponent<net::NetworkView>(); };
    Device& other = JoinRoomOne();
    GameObject* car = Net().Instantiate("Car", Vec3(0.0f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(car);
    auto* view = &car->Get<net::NetworkView>();
    EXPECT_TRUE(EquipmentAction::Sync(view, "RPC_SetRims", 3));
    Frames(2);
    EXPECT_TRUE(other.Saw("rpc " + std::to_string(view->viewID) + " RPC_SetRims(3) from 2"));
    Prefs::SetString("GameType", "Offline");
    EXPECT_FALSE(EquipmentAction::Sync(view, "RPC_SetRims", 3));
}

}  // namespace
}  // namespace kemudi::test
