// The horns: families loaded from their folders, a press cutting off the horn still
// sounding, the panel offering only the unlocked families, and numbers from other
// players checked against the list.
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/ui/Text.h"
#include "game/equipment/Basuri.h"
#include "game/equipment/BasuriControl.h"
#include "game/equipment/TeloletManager.h"
#include "net/views/NetworkView.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

// Horn n of a family holds the value n / 8, so the mix tells which one sounds.
std::shared_ptr<AudioClip> Horn(const std::string& name, int n) {
    // Every sample has the same value, so it does not matter how far playback has got: horn 5
    // reads 0.625 at any point of its 48000 samples.
    return AudioClip::Create(name, std::vector<float>(48000, float(n) / 8.0f), 1, 48000);
}

class Horns : public OnlineTest {
protected:
    Horns() {
        for (const char* folder : {"Sirene", "V3", "V4"})
            for (int n = 1; n <= 5; ++n)
                Resources::Add<AudioClip>(std::string(folder) + "/" + std::to_string(n),
                                          Horn(folder, n));
        rt.templateFactories["HornCar"] = [](GameObject& root) {
            root.tag = "Player";
            root.AddComponent<net::NetworkView>();
            auto& source = root.AddComponent<AudioSource>();
            source.playOnAwake = false;
            auto& horns = root.AddComponent<TeloletManager>();
            horns.audioSource = &source;
            auto& plain = GameObject::Create("Klakson", &root.transform());
            auto& klakson = plain.AddComponent<AudioSource>();
            klakson.playOnAwake = false;
            klakson.clip = Horn("Klakson", 3);
            horns.klakson = &klakson;
        };
    }
    ~Horns() override { Resources::Clear(); }

    // The game's own networked car; with remoteFirst, another player's copy comes first.
    TeloletManager& OnlineCar(bool remoteFirst = false) {
        Prefs::SetString("GameType", "Online");
        other = &DeviceInRoom("Andi", "Room One", true);
        if (remoteFirst)
            other->client.SendInstantiate(other->client.AllocateViewId(), "HornCar", {}, {});
        GameJoins();
        GameObject& car = OwnCopy("HornCar");
        viewId = car.Get<net::NetworkView>().viewID;
        return car.Get<TeloletManager>();
    }
    float Heard() {
        std::vector<float> mix(2 * 48);
        rt.Get<AudioService>().Engine().Render(mix.data(), 48);
        return mix[0];
    }
    Device* other = nullptr;
    std::int32_t viewId = 0;
};

TEST_F(Horns, ANewPressCutsTheSoundingHornOffHereAndOnTheOthersCopies) {
    TeloletManager& horns = OnlineCar();
    EXPECT_EQ(horns.teloletV3.size(), 5u);
    horns.TombolTeloletV3(4);  // the fifth clip
    EXPECT_NEAR(Heard(), 5 / 8.0f, 1e-6f);
    horns.TombolTeloletV3(1);
    // Had the fifth clip gone on, the sum would be 7 / 8.
    EXPECT_NEAR(Heard(), 2 / 8.0f, 1e-6f);  // alone: the first was stopped
    Frames(2);
    EXPECT_NEAR(Heard(), 2 / 8.0f, 1e-6f);  // no echo of the call here
    // Ends at the bracket so that the horn number and the sender can be appended, as in "4) from
    // 2".
    const std::string call = "rpc " + std::to_string(viewId) + " RPC_TeloletV3(";
    EXPECT_TRUE(other->Saw(call + "4) from 2"));
    EXPECT_TRUE(other->Saw(call + "1) from 2"));

    // The other player's horns on his vehicle's copy here, in the order he pressed them.
    const auto id = other->client.AllocateViewId();
    other->client.SendInstantiate(id, "HornCar", {}, {});
    Frames(2);
    auto& copy = Net().Find(id)->gameObject().Get<TeloletManager>();
    // Both calls arrive before the check. The later one must win with 3 / 8; the two together
    // would give 1, and the wrong order 5 / 8.
    other->client.SendRpc(id, "RPC_Sirene", net::RpcTarget::OthersBuffered,
                          {net::Value(std::int32_t{4})});
    other->client.SendRpc(id, "RPC_TeloletV4", net::RpcTarget::OthersBuffered,
                          {net::Value(std::int32_t{2})});
    // Silences our own car, whose 2 / 8 would otherwise be added to the copy's horn.
    horns.audioSource->Stop();
    Frames(2);
    EXPECT_TRUE(copy.audioSource->IsPlaying());
    EXPECT_NEAR(Heard(), 3 / 8.0f, 1e-6f);
}

// The plain horn sounds while held, here at once and on the others' copies, and stops on
// release on both; a late joiner hears nothing of a horn already let go.
TEST_F(Horns, ThePlainHornSoundsWhileHeldHereAndOnTheOthersCopies) {
    TeloletManager& horns = OnlineCar();
    horns.TombolKlakson();
    EXPECT_TRUE(horns.klakson->IsPlaying());
    EXPECT_TRUE(horns.klakson->loop);
    Frames(2);
    const std::string call = "rpc " + std::to_string(viewId) + " RPC_Klakson";
    EXPECT_TRUE(other->Saw(call + "() from 2"));
    horns.TombolKlaksonOff();
    EXPECT_FALSE(horns.klakson->IsPlaying());
    Frames(2);
    EXPECT_TRUE(other->Saw(call + "Off() from 2"));

    const auto id = other->client.AllocateViewId();
    other->client.SendInstantiate(id, "HornCar", {}, {});
    Frames(2);
    auto& copy = Net().Find(id)->gameObject().Get<TeloletManager>();
    other->client.SendRpc(id, "RPC_Klakson", net::RpcTarget::OthersBuffered, {});
    Frames(2);
    EXPECT_TRUE(copy.klakson->IsPlaying());
    other->client.SendRpc(id, "RPC_KlaksonOff", net::RpcTarget::OthersBuffered, {});
    Frames(2);
    EXPECT_FALSE(copy.klakson->IsPlaying());
}

TEST_F(Horns, ANumberOutsideTheListIsIgnoredWithOneWarning) {
    TeloletManager& horns = OnlineCar();
    const auto id = other->client.AllocateViewId();
    other->client.SendInstantiate(id, "HornCar", {}, {});
    Frames(2);
    // Valid indices are 0 to 4, so 5 is the first one past the end, -1 lies below the range and 1
    // << 30 far above it.
    for (int nomor : {5, -1, 1 << 30}) {
        // Cleared in each round, so that the count of one holds for this number alone.
        log.Clear();
        other->client.SendRpc(id, "RPC_Sirene", net::RpcTarget::OthersBuffered,
                              {net::Value(std::int32_t(nomor))});
        Frames(2);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << nomor;
        EXPECT_TRUE(log.Contains("RPC_Sirene: horn " + std::to_string(nomor) +
                                 " is not one of the 5 here; ignored"));
        EXPECT_EQ(Heard(), 0.0f);
    }
    // A press of our own outside the list sends nothing.
    horns.TombolTeloletV4(9);
    Frames(2);
    EXPECT_FALSE(other->Saw("rpc " + std::to_string(viewId) + " RPC_TeloletV4(9) from 2"));
    EXPECT_TRUE(log.Contains("TeloletV4 9 is not one of the 5 horns; nothing played"));
}

TEST_F(Horns, OfflineAPressSoundsHereAndAnyOtherGameTypeOnlyStopsTheHorn) {
    Prefs::SetString("GameType", "Offline");
    auto& horns = Instantiate("HornCar")->Get<TeloletManager>();
    Frames(1);
    horns.TombolSirene(2);
    EXPECT_NEAR(Heard(), 3 / 8.0f, 1e-6f);
    // With neither game type set, the press still stops the horn at 3 / 8 but starts nothing; 1 /
    // 8 would mean that index 0 had played.
    Prefs::SetString("GameType", "");
    horns.TombolSirene(0);
    EXPECT_EQ(Heard(), 0.0f);
}

// The key ends in the vehicle's number. With VehicleID 4, TeloletV3_v0_4 must hold 3; a value of
// 1, a missing key, or a 3 stored for vehicle 0 leaves the family hidden.
TEST_F(Horns, ThePanelShowsAFamilyOnlyWhenItsKeyForThisVehicleHolds3) {
    struct Case {
        const char* key;
        int value;  // -1: no key
        bool shown;
    };
    for (const Case& c : {Case{"TeloletV3_v0_4", 3, true}, Case{"TeloletV3_v0_4", 1, false},
                          Case{"TeloletV3_v0_4", -1, false}, Case{"TeloletV3_v0_0", 3, false}}) {
        Prefs::DeleteAll();
        Prefs::SetInt("VehicleID", 4);
        if (c.value >= 0) Prefs::SetInt(c.key, c.value);
        auto& panel = GameObject::Create("HornPanel");
        // Kept inactive until the three button fields are assigned; activating it afterwards lets
        // the control work on them, and the result is checked without running a frame.
        panel.SetActive(false);
        auto& control = panel.AddComponent<BasuriControl>();
        for (const char* name : {"Sirene", "TeloletV3", "TeloletV4"})
            GameObject::Create(name, &panel.transform());
        control.Sirene = panel.transform().Find("Sirene")->gameObject();
        control.TeloletV3 = panel.transform().Find("TeloletV3")->gameObject();
        control.TeloletV4 = panel.transform().Find("TeloletV4")->gameObject();
        panel.SetActive(true);
        EXPECT_EQ(control.TeloletV3->ActiveSelf(), c.shown) << c.key << " " << c.value;
        // No case stores a key for Sirene, so it stays hidden even when TeloletV3 is shown.
        EXPECT_FALSE(control.Sirene->ActiveSelf());
        Destroy(panel);
        Frames(1);
    }
}

TEST_F(Horns, ThePanelPlaysOnThePlayersOwnVehicleNotAnotherPlayersCopy) {
    // Another player's copy, tagged "Player" like every vehicle, is there first.
    TeloletManager& own = OnlineCar(true);
    ASSERT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
    // A plain search by tag finds the other player's copy here, so the panel has to pick its car
    // by something more than the tag.
    EXPECT_NE(GameObject::FindWithTag("Player"), &own.gameObject());
    auto& panel = GameObject::Create("HornPanel");
    auto& control = panel.AddComponent<BasuriControl>();
    EXPECT_EQ(control.teloletManager.Get(), &own);
}

TEST_F(Horns, PadButtonsTakeTheirNumberFromTheirName) {
    auto& pad = GameObject::Create("Pad");
    pad.AddComponent<AudioSource>().playOnAwake = false;
    auto& label = GameObject::Create("NoTrack").AddComponent<Text>();
    auto& bel12 = GameObject::Create("Bel (3)", &pad.transform()).AddComponent<Basuri>();
    bel12.NoTrack = &label;
    // A name without a number gives no track, and the button switches itself off.
    auto& bare = GameObject::Create("Bel", &pad.transform()).AddComponent<Basuri>();
    // The buttons read their names and find their clips during this frame, so the checks must come
    // after it.
    Frames(1);
    EXPECT_EQ(bel12.trackID, 3);
    EXPECT_EQ(label.text, "3");
    ASSERT_TRUE(bel12.clip);
    bel12.TombolPlay();
    EXPECT_NEAR(Heard(), 3 / 8.0f, 1e-6f);
    EXPECT_FALSE(bare.gameObject().ActiveSelf());
}

}  // namespace
}  // namespace kemudi::test
