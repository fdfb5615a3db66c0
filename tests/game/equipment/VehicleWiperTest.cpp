#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "game/equipment/VehicleWiper.h"

using namespace kemudi;

TEST(VehicleWiper, SetupPutsThePivotAtTheFrontFaceAndTheSoundStartsHidden) {
    Log::SetConsole(false);
    Runtime rt;
    // Built inactive, as a template is, so the fields are set before the wiper wakes.
    auto& vehicle = GameObject::Create("Bus");
    vehicle.SetActive(false);
    auto& box = vehicle.AddComponent<BoxCollider>();
    box.center = Vec3(0, 1.3f, 0.5f);
    box.size = Vec3(2.4f, 2.6f, 10.0f);
    auto& wiper = GameObject::Create("Wiper", &vehicle.transform());
    auto& left = GameObject::Create("wiper-kiri", &wiper.transform());
    auto& right = GameObject::Create("wiper-kanan", &wiper.transform());
    auto& sound = GameObject::Create("wiper_Suara", &vehicle.transform());
    auto& w = vehicle.AddComponent<VehicleWiper>();
    vehicle.SetActive(true);
    EXPECT_TRUE(sound.ActiveSelf());  // not yet named: nothing to hide

    w.Generate();
    EXPECT_EQ(w.Wiper.Get(), &wiper);
    EXPECT_EQ(w.WiperKiri.Get(), &left);
    EXPECT_EQ(w.WiperKanan.Get(), &right);
    EXPECT_EQ(w.SuaraWiper.Get(), &sound);
    const Vec3 at = wiper.transform().Position();
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.5f + 5.0f, 1e-4f);

    // Another vehicle's wiper elsewhere in the scene is not taken for this one's.
    auto& other = GameObject::Create("Van");
    auto& otherWiper = GameObject::Create("Wiper", &other.transform());
    auto& ow = other.AddComponent<VehicleWiper>();
    ow.Generate();
    EXPECT_EQ(ow.Wiper.Get(), &otherWiper);
    EXPECT_EQ(w.Wiper.Get(), &wiper);

    // The saved template wakes with the sound object hidden.
    vehicle.SetActive(false);
    auto& copy = GameObject::Create("Bus 2");
    copy.SetActive(false);
    auto& copySound = GameObject::Create("wiper_Suara", &copy.transform());
    copy.AddComponent<VehicleWiper>().SuaraWiper = copySound;
    copy.SetActive(true);
    EXPECT_FALSE(copySound.ActiveSelf());
}
