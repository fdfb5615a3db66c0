// The vehicle mod model: stored variants shown on creation, old selections repaired,
// remote calls applied within their bounds, and the start-up sync that tells the other
// players (and later joiners) what the owner fitted.
#include "ModFixture.h"
#include "engine/core/Scene.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

// Fixture for the vehicle mod tests. Preferences have to be stored before Spawn, because the
// vehicle reads them while it is being created.
class Mods : public OnlineTest {
protected:
    Mods() {
        RegisterModCar(rt);
        LoadScene("Menu", [](Scene&) {});
    }
    VehicleMod& Spawn() {
        GameObject* car = Instantiate("ModCar");
        EXPECT_TRUE(car);
        return car->Get<VehicleMod>();
    }
    // Stores both halves of a fitted variant for vehicle 1: the selection, and the unlock marker,
    // which must be 3 for the variant to be shown.
    static void Unlock(const char* key, int n) {
        Prefs::SetInt(VehicleMod::SelectedKey(key, 1), n);
        Prefs::SetInt(VehicleMod::UnlockKey(key, n, 1), 3);
    }
};

// The keys are spelled out in full because preferences already stored use them; another spelling
// would lose a player's unlocks. The selection key holds part and vehicle, while the unlock key
// has the variant between them.
TEST_F(Mods, KeysAreSpelledAsStored) {
    EXPECT_EQ(VehicleMod::SelectedKey("Spoiler", 0), "Spoiler_Selected_0");
    EXPECT_EQ(VehicleMod::UnlockKey("Spoiler", 2, 0), "Spoiler_v2_0");
    EXPECT_EQ(VehicleMod::allModKeys.front(), "Bodykit");
    EXPECT_EQ(VehicleMod::allModKeys.back(), "Winglet");
}

TEST_F(Mods, AStoredUnlockedVariantIsShownAndEverythingElseHidden) {
    Prefs::SetString("GameType", "Offline");
    Unlock("Spoiler", 4);
    Prefs::SetInt(VehicleMod::SelectedKey("Winglet", 1), 2);   // selected, never unlocked
    Prefs::SetInt(VehicleMod::UnlockKey("Winglet", 2, 1), 1);  // a marker that is not 3
    VehicleMod& mod = Spawn();
    EXPECT_EQ(mod.ActiveVariant("Spoiler"), 4);
    // Checks the remaining keys too, so a variant shown under the wrong part would be noticed.
    for (auto key : VehicleMod::allModKeys)
        if (key != "Spoiler") {
            EXPECT_EQ(mod.ActiveVariant(key), -1) << key;
        }
    // The Winglet selection has a marker key, so it is kept (just not shown).
    EXPECT_TRUE(Prefs::HasKey(VehicleMod::SelectedKey("Winglet", 1)));
}

TEST_F(Mods, ASelectionWithoutAnyMarkerKeyIsDeletedOnCreation) {
    // No unlock key is stored for variant 0, neither 3 nor any other value, and that makes the
    // selection a leftover to delete.
    Prefs::SetInt(VehicleMod::SelectedKey("Bodykit", 1), 0);
    Prefs::SetInt(VehicleMod::SelectedKey("Spoiler", 1), -1);
    Spawn();
    EXPECT_FALSE(Prefs::HasKey(VehicleMod::SelectedKey("Bodykit", 1)));
    EXPECT_TRUE(Prefs::HasKey(VehicleMod::SelectedKey("Spoiler", 1)));  // negative: left alone
}

TEST_F(Mods, PreviewApplyAndRemove) {
    VehicleMod& mod = Spawn();
    // A preview changes what is visible and leaves the stored selection alone, unlike ApplyVariant
    // further down.
    mod.PreviewVariant("Strobo2", 3);
    EXPECT_EQ(mod.ActiveVariant("Strobo2"), 3);
    EXPECT_FALSE(Prefs::HasKey(VehicleMod::SelectedKey("Strobo2", 1)));
    mod.PreviewVariant("Strobo2", 10);  // out of range hides all
    EXPECT_EQ(mod.ActiveVariant("Strobo2"), -1);
    mod.PreviewVariant("Strobo2", 8);  // a variant the template lacks: skipped, others hidden
    EXPECT_EQ(mod.ActiveVariant("Strobo2"), -1);

    mod.ApplyVariant("Spoiler", 2);
    // Applying stores the selection without asking for an unlock, so the removal that follows
    // meets a fitted variant with no marker.
    EXPECT_EQ(Prefs::GetInt(VehicleMod::SelectedKey("Spoiler", 1), -1), 2);
    mod.RemoveVariant("Spoiler", 2);  // not unlocked: nothing happens
    EXPECT_EQ(mod.ActiveVariant("Spoiler"), 2);
    Prefs::SetInt(VehicleMod::UnlockKey("Spoiler", 2, 1), 3);
    mod.RemoveVariant("Spoiler", 2);
    EXPECT_EQ(mod.ActiveVariant("Spoiler"), -1);
    // Removing gives up the unlock as well, and the selection is reset to 0 instead of being
    // deleted.
    EXPECT_FALSE(Prefs::HasKey(VehicleMod::UnlockKey("Spoiler", 2, 1)));
    EXPECT_EQ(Prefs::GetInt(VehicleMod::SelectedKey("Spoiler", 1), -1), 0);
}

TEST_F(Mods, CallsFromPeersAreAppliedOnlyInsideTheirLists) {
    VehicleMod& mod = Spawn();
    // A valid call comes first, so the refused ones have a visible state that they must leave
    // unchanged.
    mod.RPC_SetVariantState("Mata", 1);
    EXPECT_EQ(mod.ActiveVariant("Mata"), 1);
    struct Bad {
        std::string key;
        int index;
    };
    for (const Bad& b :
         {Bad{"Mata", 10}, Bad{"Mata", -1}, Bad{"Mods/../Mata", 2}, Bad{"Turbo", 0}}) {
        log.Clear();
        mod.RPC_SetVariantState(b.key, b.index);
        EXPECT_EQ(mod.ActiveVariant("Mata"), 1) << b.key << b.index;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << b.key << b.index;
    }

    // A built-in livery covers the body and the body kit, never the glass.
    mod.RPC_SetLiveryNumber(1);
    for (Renderer* r :
         {mod.MeshBody.Get(), mod.Bodykit_0.Get(), mod.SideSkirt_0.Get(), mod.RearBodykit_0.Get()})
        EXPECT_EQ(MainTextureName(r), "Livery 2");
    EXPECT_EQ(MainTextureName(mod.MeshGlass.Get()), "Default");
    EXPECT_EQ(mod.materialBody->mainTexture->name,
              "Default");  // own copies changed, not the shared one
    // The first value is just past the two liveries, the second negative and the third very large.
    for (int bad : {2, -1, 1 << 30}) {
        log.Clear();
        mod.RPC_SetLiveryNumber(bad);
        // For rims the value is moved past the 25 models: 2 becomes 27. The negative one stays as
        // it is, since -1 + 25 = 24 would be a valid index. 1 << 30 plus 25 still fits an int.
        mod.RPC_SetRims(bad < 0 ? bad : bad + 25);
        // One warning from the livery call and one from the rims call.
        EXPECT_EQ(log.Count(LogLevel::Warning), 2) << bad;
    }
    EXPECT_EQ(MainTextureName(mod.MeshBody.Get()), "Livery 2");

    mod.RPC_SetRims(3);
    EXPECT_EQ(mod.RimsRR->Get<MeshFilter>().sharedMesh->name, "Rims 4");
    mod.RPC_SetRims_Default();
    EXPECT_EQ(mod.RimsFL->Get<MeshFilter>().sharedMesh->name, "Rims 25");
    mod.RimsColor("#FF0000");
    mod.RimsColor("merah-ish");  // does not parse: unchanged
    EXPECT_EQ(mod.RimsFR->Get<Renderer>().SharedMaterial()->color, (Color{1, 0, 0, 1}));
}

TEST_F(Mods, StoredRimsAndLiveryAreAppliedOnCreation) {
    Prefs::SetString("GameType", "Offline");
    Prefs::SetInt("ModelRims1", 7);
    Prefs::SetString("RimsColor1", "#00FF00");
    Prefs::SetInt("LiveryReady1", 1);
    VehicleMod& mod = Spawn();
    // Stored indices count from 0 just like those in calls, so 7 gives "Rims 8".
    EXPECT_EQ(mod.RimsRL->Get<MeshFilter>().sharedMesh->name, "Rims 8");
    EXPECT_EQ(mod.RimsRL->Get<Renderer>().SharedMaterial()->color, (Color{0, 1, 0, 1}));
    // On creation the stored livery also reaches materialBody and Livery, whereas a number
    // received by call changes the renderers and leaves materialBody as it was.
    EXPECT_EQ(mod.materialBody->mainTexture->name, "Livery 2");
    EXPECT_EQ(mod.Livery->name, "Livery 2");
    EXPECT_EQ(mod.materialGlass->mainTexture->name, "Default");

    Prefs::SetInt("ModelRims1", 99);  // a stored index outside the list: warned, rims kept
    Prefs::SetString("Livery1", "/nowhere/livery.png");
    log.Clear();
    VehicleMod& other = Spawn();
    // The template's own mesh is still in place.
    EXPECT_EQ(other.RimsRL->Get<MeshFilter>().sharedMesh->name, "RimsRL Mesh");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "File not found"));
    // The single warning is for the rims index; the missing livery file is logged as an error and
    // does not count here.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(Mods, OfflineStartSendsNothing) {
    Prefs::SetString("GameType", "Offline");
    Unlock("Spoiler", 2);
    LoadScene("Play", [](Scene&) {});
    Spawn();
    Frames(2);
    // The stored spoiler gives start-up something it could send, and the two frames give it time
    // to do so; the log must stay free of warnings.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

class ModsOnline : public Mods {
protected:
    VehicleMod& OwnCarInRoom() {
        Prefs::SetString("GameType", "Online");
        LoadScene("Play", [](Scene&) {});
        other = &JoinRoomOne();
        GameObject& car = OwnCopy("ModCar", 2);
        viewId = car.Get<net::NetworkView>().viewID;
        return car.Get<VehicleMod>();
    }
    std::string Call(const std::string& method, const std::string& args = "") const {
        return "rpc " + std::to_string(viewId) + " " + method + "(" + args + ") from 2";
    }
    Device* other = nullptr;
    std::int32_t viewId = 0;
};

TEST_F(ModsOnline, TheOwnerSendsItsStoredStateOnceAndLateJoinersGetItToo) {
    Unlock("Spoiler", 4);
    Prefs::SetInt(VehicleMod::SelectedKey("Bodykit", 1), 0);
    Prefs::SetInt(VehicleMod::UnlockKey("Bodykit", 0, 1), 1);  // 0 goes out even unmarked
    Prefs::SetInt(VehicleMod::SelectedKey("Winglet", 1), 3);   // not unlocked: never sent
    Prefs::SetInt(VehicleMod::UnlockKey("Winglet", 3, 1), 1);
    Prefs::SetInt("LiveryReady1", 1);
    OwnCarInRoom();
    Device& late = DeviceInRoom("Cici", "Room One", false);
    // The same counts are expected from a device that was present and from one that joined
    // afterwards, so the calls were both delivered and buffered, once each.
    for (Device* d : {other, &late}) {
        EXPECT_EQ(d->Count(Call("RPC_SetVariantState", "\"Spoiler\", 4")), 1);
        EXPECT_EQ(d->Count(Call("RPC_SetVariantState", "\"Bodykit\", 0")), 1);
        // Counting without arguments closes the gap left by the two checks above: no variant
        // besides Spoiler and Bodykit was sent, so Winglet stayed out.
        EXPECT_EQ(d->Count("rpc " + std::to_string(viewId) + " RPC_SetVariantState"), 2);
        EXPECT_EQ(d->Count(Call("RPC_SetLiveryNumber", "1")), 1);
        // No rims or colour are stored in this test, so the default colour and the call for
        // default rims go out in their place.
        EXPECT_EQ(d->Count(Call("RimsColor", "\"#7C7C7C\"")), 1);
        EXPECT_EQ(d->Count(Call("RPC_SetRims_Default")), 1);
    }
    EXPECT_TRUE(log.Contains("Sent LiveryReady index via VehicleMod: 1"));
}

TEST_F(ModsOnline, AnotherPlayersCopyTakesItsStateOnlyFromTheCalls) {
    Unlock("Spoiler", 4);  // this device's own choice for the same vehicle id
    OwnCarInRoom();
    const auto id = other->client.AllocateViewId();
    // The vehicle now belongs to the other device, and this game creates its copy from the same
    // template, with the same vehicle id 1.
    other->client.SendInstantiate(id, "ModCar", {}, {});
    Frames(2);
    auto* copy = Net().Find(id);
    ASSERT_TRUE(copy);
    auto& mod = copy->gameObject().Get<VehicleMod>();
    // Had the copy read this device's preferences, it would show spoiler 4.
    EXPECT_EQ(mod.ActiveVariant("Spoiler"), -1);
    other->client.SendRpc(id, "RPC_SetVariantState", net::RpcTarget::OthersBuffered,
                          {net::Value("Spoiler"), net::Value(1)});
    other->client.SendRpc(id, "RPC_SetRims", net::RpcTarget::OthersBuffered, {net::Value(2)});
    Frames(2);
    EXPECT_EQ(mod.ActiveVariant("Spoiler"), 1);
    EXPECT_EQ(mod.RimsFL->Get<MeshFilter>().sharedMesh->name, "Rims 3");
}

}  // namespace
}  // namespace kemudi::test

namespace kemudi::test {
namespace {

// A backfire pops when a pressed throttle is let go at high engine speed, not more often
// than its cooldown allows; the smoke follows the throttle.
TEST(Exhaust, BackfiresOnAThrottleLetGoAtHighEngineSpeed) {
    // One update of the rule: the seconds passed, the throttle, the engine speed as a share, and
    // whether a pop is expected.
    struct Step {
        float dt, throttle, rpmShare;
        bool pops;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A full press arms the pop and half a press does not. Easing through 0.5 keeps it armed until
    // 0.05 counts as let go. In the last case the first pop comes at 0.2 s, the release at 0.4 s
    // is silent, and the one at 1.2 s, a full second after the pop, sounds again.
    const Case cases[] = {
        {"let go at high speed", {{0.1f, 1, 0.8f, false}, {0.1f, 0, 0.8f, true}}},
        {"let go at low speed", {{0.1f, 1, 0.4f, false}, {0.1f, 0, 0.4f, false}}},
        {"only half pressed", {{0.1f, 0.5f, 0.9f, false}, {0.1f, 0, 0.9f, false}}},
        {"eased off slowly still pops",
         {{0.1f, 1, 0.8f, false}, {0.1f, 0.5f, 0.8f, false}, {0.1f, 0.05f, 0.8f, true}}},
        {"twice within the cooldown",
         {{0.1f, 1, 0.8f, false},
          {0.1f, 0, 0.8f, true},
          {0.1f, 1, 0.8f, false},
          {0.1f, 0, 0.8f, false},
          {0.5f, 1, 0.8f, false},
          {0.3f, 0, 0.8f, true}}},
    };
    for (const Case& c : cases) {
        // A new rule for each case, as it remembers the throttle and the time since the last pop
        // between steps.
        ExhaustRule rule;
        int pops = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const bool popped = rule.Step(s.dt, s.throttle, s.rpmShare);
            EXPECT_EQ(popped, s.pops) << c.what << ", step " << i;
            pops += popped;
        }
        EXPECT_EQ(rule.Backfires(), pops) << c.what;
    }
    ExhaustRule rule;
    EXPECT_EQ(rule.SmokeRate(0), rule.idleRate);
    EXPECT_EQ(rule.SmokeRate(-1), rule.fullRate);  // reversing works the engine too
    // The rate rises in a straight line from idle to full, so half throttle lies midway.
    EXPECT_FLOAT_EQ(rule.SmokeRate(0.5f), (rule.idleRate + rule.fullRate) / 2);
}

}  // namespace
}  // namespace kemudi::test
