// The vehicle's lamps, bell, reverse beeper, turn signals and hazard, offline and
// mirrored online through the equipment action rule.
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/equipment/VehicleLamp.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

// A clip that holds one value, so the mix tells the volume it was played at.
std::shared_ptr<AudioClip> Level(const char* name, float seconds) {
    return AudioClip::Create(name, std::vector<float>(std::size_t(seconds * 48000), 0.5f), 1,
                             48000);
}

void BuildLampCar(GameObject& root) {
    root.tag = "Player";
    root.AddComponent<net::NetworkView>();
    auto& source = root.AddComponent<AudioSource>();
    source.playOnAwake = false;
    for (const char* name :
         {"HeadLamp", "RearLamp", "ReverseLamp", "TurnSignalLeft", "TurnSignalRight"}) {
        auto& glass = GameObject::Create(name, &root.transform());
        glass.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>());
    }
    GameObject::Create("LampFlare", &root.transform()).SetActive(false);
    auto& lamp = root.AddComponent<VehicleLamp>();
    lamp.Generate();
    lamp.audioSource = &source;
    lamp.LampFlare = root.transform().Find("LampFlare")->gameObject();
    lamp.hornClip = Level("bell", 2.0f);
    lamp.brakeClip = Level("brake", 2.0f);
    lamp.signalClip = Level("tick", 0.1f);
    lamp.reverseClip = Level("beep", 1.0f);
}

class Lamps : public OnlineTest {
protected:
    Lamps() { rt.templateFactories["LampCar"] = BuildLampCar; }

    VehicleLamp& OfflineCar() {
        Prefs::SetString("GameType", "Offline");
        GameObject* car = Instantiate("LampCar");
        Frames(1);
        return car->Get<VehicleLamp>();
    }
    // The game in a room with another device, and its own networked car.
    VehicleLamp& OnlineCar() {
        Prefs::SetString("GameType", "Online");
        other = &JoinRoomOne();
        GameObject& car = OwnCopy("LampCar");
        viewId = car.Get<net::NetworkView>().viewID;
        return car.Get<VehicleLamp>();
    }
    // What the speakers give now: the sum of every sound's level times its volume.
    float Heard() {
        std::vector<float> mix(2 * 48);
        rt.Get<AudioService>().Engine().Render(mix.data(), 48);
        return mix[0];
    }
    static bool Lit(const Ref<Renderer>& r) {
        return r->SharedMaterial()->IsKeywordEnabled("_EMISSION");
    }
    // Left and right signal lamps, sampled in the middle of each half blink for a while.
    std::vector<std::pair<bool, bool>> Blinks(VehicleLamp& lamp, int halves) {
        std::vector<std::pair<bool, bool>> seen;
        for (int i = 0; i < halves; ++i) {
            Frames(i == 0 ? 7 : 15);  // 0.14 s into the first half, then 0.3 s on
            seen.emplace_back(Lit(lamp.TurnSignalLeft), Lit(lamp.TurnSignalRight));
        }
        return seen;
    }

    Device* other = nullptr;
    std::int32_t viewId = 0;
};

using Seen = std::vector<std::pair<bool, bool>>;

TEST_F(Lamps, GenerateTakesTheNamedGlassesAndPutsThemOnTheLampLayer) {
    VehicleLamp& lamp = OfflineCar();
    for (const Ref<Renderer>* r : {&lamp.HeadLamp, &lamp.RearLamp, &lamp.ReverseLamp,
                                   &lamp.TurnSignalLeft, &lamp.TurnSignalRight}) {
        ASSERT_TRUE(*r);
        EXPECT_EQ((*r)->gameObject().layer, 14) << (*r)->gameObject().name;
    }
    EXPECT_EQ(lamp.HeadLamp->gameObject().name, "HeadLamp");
    EXPECT_EQ(lamp.TurnSignalRight->gameObject().name, "TurnSignalRight");
}

TEST_F(Lamps, HeadLampsToggleTheFlareAndTheFrontAndTailGlass) {
    VehicleLamp& lamp = OfflineCar();
    // Another vehicle's glass made of the same material stays dark.
    VehicleLamp& other = Instantiate("LampCar")->Get<VehicleLamp>();
    other.HeadLamp->SetSharedMaterial(lamp.HeadLamp->SharedMaterial());
    lamp.TombolLampu();
    EXPECT_FALSE(Lit(other.HeadLamp));
    EXPECT_TRUE(lamp.isShowing);
    EXPECT_TRUE(lamp.LampFlare->ActiveSelf());
    EXPECT_TRUE(Lit(lamp.HeadLamp) && Lit(lamp.RearLamp));
    EXPECT_FALSE(Lit(lamp.ReverseLamp));
    lamp.TombolLampu();
    EXPECT_FALSE(lamp.isShowing || lamp.LampFlare->ActiveSelf() || Lit(lamp.HeadLamp) ||
                 Lit(lamp.RearLamp));
}

TEST_F(Lamps, BrakeOfflineSoundsAtHalfVolumeAndUnderTheHeadLampsTheTailStaysLit) {
    VehicleLamp& lamp = OfflineCar();
    lamp.TombolRem();
    EXPECT_TRUE(Lit(lamp.RearLamp));
    EXPECT_NEAR(Heard(), 0.25f, 1e-6f);  // 0.5 x 0.5
    lamp.TombolRemOff();
    EXPECT_FALSE(Lit(lamp.RearLamp));

    lamp.TombolLampu();
    lamp.TombolRem();
    lamp.TombolRemOff();
    EXPECT_TRUE(Lit(lamp.RearLamp));  // the same glass is the tail lamp
    // Head lamps off with the brake still held: the glass goes dark all the same.
    lamp.TombolRem();
    lamp.TombolLampu();
    EXPECT_FALSE(Lit(lamp.RearLamp));
}

TEST_F(Lamps, OnlineTheBrakeLightsEveryCopyThroughTheCallAndSoundsNowhere) {
    VehicleLamp& lamp = OnlineCar();
    lamp.TombolRem();
    EXPECT_FALSE(Lit(lamp.RearLamp));  // the presser's copy too waits for the call
    Frames(1);
    EXPECT_TRUE(Lit(lamp.RearLamp));
    EXPECT_EQ(Heard(), 0.0f);
    EXPECT_TRUE(other->Saw("rpc " + std::to_string(viewId) + " RPC_Rem() from 2"));
}

TEST_F(Lamps, TheBellSoundsOnceInFullForThePresserAndSofterOnTheOthersCopies) {
    VehicleLamp& lamp = OnlineCar();
    lamp.TombolBel();
    EXPECT_NEAR(Heard(), 0.5f, 1e-6f);
    Frames(3);
    EXPECT_NEAR(Heard(), 0.5f, 1e-6f);  // not played a second time by a returning call
    EXPECT_TRUE(other->Saw("rpc " + std::to_string(viewId) + " RPC_Bel() from 2"));
    lamp.audioSource->Stop();

    // The other player's bell, arriving on his vehicle's copy here.
    const auto id = other->client.AllocateViewId();
    other->client.SendInstantiate(id, "LampCar", {}, {});
    Frames(2);
    other->client.SendRpc(id, "RPC_Bel", net::RpcTarget::OthersBuffered, {});
    Frames(2);
    EXPECT_NEAR(Heard(), 0.4f, 1e-6f);  // 0.5 x 0.8
}

TEST_F(Lamps, ReverseBeepsEvery1_2SecondsAndTheLastBeepPlaysOut) {
    VehicleLamp& lamp = OfflineCar();
    AudioSource& source = *lamp.audioSource;
    lamp.TombolMundur();
    EXPECT_TRUE(Lit(lamp.ReverseLamp));
    Frames(25);  // 0.5 s: the first one-second beep is halfway
    EXPECT_NEAR(source.GetTime(), 0.5f, 0.03f);
    Frames(40);  // 1.3 s: the second beep started at 1.2 s
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.GetTime(), 0.1f, 0.03f);
    Frames(60);  // 2.5 s: the third, at 2.4 s
    EXPECT_NEAR(source.GetTime(), 0.1f, 0.03f);

    lamp.TombolMundurOff();
    EXPECT_FALSE(Lit(lamp.ReverseLamp));
    EXPECT_TRUE(source.IsPlaying());  // not cut off
    Frames(40);                       // 3.3 s: the beep from 2.4 s lasts until 3.4 s
    EXPECT_TRUE(source.IsPlaying());
    Frames(20);  // 3.7 s: ended, and no beep at 3.6 s
    EXPECT_FALSE(source.IsPlaying());
    Frames(100);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(Lamps, SignalsAndHazardCancelEachOtherAndBlinkInStep) {
    struct Case {
        const char* name;
        void (VehicleLamp::*first)();
        void (VehicleLamp::*then)();
        Seen after;  // mid-points of the half blinks after the second press
        bool kiri, kanan, hazard;
    };
    const Case cases[] = {
        // The first press lit its lamp; its routine darkens it at the end of the cycle.
        {"left then right",
         &VehicleLamp::TombolSignalLeft,
         &VehicleLamp::TombolSignalRight,
         {{true, true}, {false, false}, {false, true}, {false, false}, {false, true}},
         false,
         true,
         false},
        {"left then hazard",
         &VehicleLamp::TombolSignalLeft,
         &VehicleLamp::TombolHazard,
         {{true, true}, {false, false}, {true, true}, {false, false}, {true, true}},
         false,
         false,
         true},
        {"hazard then off",
         &VehicleLamp::TombolHazard,
         &VehicleLamp::TombolHazard,
         {{true, true}, {false, false}, {false, false}, {false, false}},
         false,
         false,
         false},
        {"right then off",
         &VehicleLamp::TombolSignalRight,
         &VehicleLamp::TombolSignalRight,
         {{false, true}, {false, false}, {false, false}},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleLamp& lamp = OfflineCar();
        (lamp.*c.first)();
        Frames(3);
        (lamp.*c.then)();
        EXPECT_EQ(lamp.isKiri, c.kiri);
        EXPECT_EQ(lamp.isKanan, c.kanan);
        EXPECT_EQ(lamp.isHazard, c.hazard);
        EXPECT_EQ(Blinks(lamp, static_cast<int>(c.after.size())), c.after);
        Destroy(lamp.gameObject());
        Frames(1);
    }
}

TEST_F(Lamps, TheHazardTicksLouderThanASignal) {
    VehicleLamp& lamp = OfflineCar();
    lamp.TombolSignalLeft();
    EXPECT_NEAR(Heard(), 0.15f, 1e-6f);  // 0.5 x 0.3
    lamp.TombolHazard();
    EXPECT_NEAR(Heard(), 0.15f + 0.25f, 1e-6f);  // the signal's tick, and the hazard's at 0.5
}

TEST_F(Lamps, LeftThenHazardReplaysToTheHazardForAPlayerWhoJoinsLater) {
    VehicleLamp& lamp = OnlineCar();
    lamp.TombolLampu();
    lamp.TombolLampu();
    lamp.TombolLampu();
    lamp.TombolSignalLeft();
    lamp.TombolHazard();
    Frames(2);
    EXPECT_TRUE(lamp.isShowing && lamp.isHazard && !lamp.isKiri);

    // A late joiner receives the buffered calls in order; run them on a fresh copy.
    Device& late = DeviceInRoom("Cici", "Room One", false);
    GameObject* copy = Instantiate("LampCar");
    Frames(1);
    const std::string prefix = "rpc " + std::to_string(viewId) + " ";
    int replayed = 0;
    for (const std::string& e : late.events) {
        if (e.rfind(prefix, 0) != 0) continue;
        const std::string method = e.substr(prefix.size(), e.find('(') - prefix.size());
        replayed += net::RpcRegistry::Dispatch(*copy, method, {}, {});
    }
    // The room keeps the calls that decide the state: one toggle of three, and the hazard
    // that cleared the left signal.
    EXPECT_EQ(replayed, 2);
    const VehicleLamp& seen = copy->Get<VehicleLamp>();
    EXPECT_TRUE(seen.isShowing);
    EXPECT_TRUE(seen.isHazard);
    EXPECT_FALSE(seen.isKiri);
    EXPECT_TRUE(Lit(seen.HeadLamp));
}

}  // namespace
}  // namespace kemudi::test
