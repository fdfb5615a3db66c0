// The registry of preference keys: the names players' stores hold, defaults inside their
// bounds, and per-vehicle keys stored under the name and the id.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "game/prefs/GamePrefs.h"

namespace kemudi {
namespace {

TEST(GamePrefs, StoredNamesStayAsPlayersStoresHoldThem) {
    // Renaming one of these loses every player's stored value.
    const std::set<std::string> stored = {"GameType",
                                          "VehicleID",
                                          "CharacterID",
                                          "Controller",
                                          "Vehicle<id>",
                                          "Character<id>",
                                          "Username",
                                          "UserID",
                                          "promo_notifications",
                                          "ServicesUrl",
                                          "Livery<id>",
                                          "LiveryReady<id>",
                                          "ModelRims<id>",
                                          "RimsColor<id>",
                                          "GalleryFolder",
                                          "Qualitylevel",
                                          "AntiAliaslevel",
                                          "antiAliasSlider",
                                          "ShadowResolution",
                                          "FPSTarget",
                                          "RenderScale",
                                          "mirror",
                                          "farClip",
                                          "FullScreen",
                                          "ResolutionWidth",
                                          "ResolutionHeight",
                                          "muted",
                                          "mainVolume",
                                          "fxVolume",
                                          "musicVolume",
                                          "PadSwapTriggers",
                                          "PadSteerSensitivity",
                                          "TimeOfDay",
                                          "Rain",
                                          "TrafficDensity",
                                          "RuteSelesai",
                                          "RutePenumpang",
                                          "WheelSetting<id>",
                                          "CamberFront<id>",
                                          "CamberRear<id>",
                                          "TravelFront<id>",
                                          "TravelRear<id>",
                                          "OffsetFront<id>",
                                          "OffsetRear<id>",
                                          "WheelFL_Y<id>",
                                          "WheelFR_Y<id>",
                                          "WheelRL_Y<id>",
                                          "WheelRR_Y<id>",
                                          "WheelFL_X<id>",
                                          "WheelFR_X<id>",
                                          "WheelRL_X<id>",
                                          "WheelRR_X<id>",
                                          "Sirene_v0_<id>",
                                          "TeloletV3_v0_<id>",
                                          "TeloletV4_v0_<id>",
                                          "AdAppID",
                                          "AdUnitAppOpen",
                                          "AdUnitInterstitial",
                                          "AdUnitRewarded",
                                          "AdUnitRewardedLivery",
                                          "AdTestDevice",
                                          "PromoImageUrl"};
    std::set<std::string> listed;
    for (const auto& k : prefs::All()) {
        EXPECT_TRUE(listed.insert(k.name).second) << "twice: " << k.name;
        EXPECT_TRUE(k.writer && *k.writer) << k.name;
    }
    EXPECT_EQ(listed, stored);
}

TEST(GamePrefs, DefaultsLieWithinTheirBounds) {
    auto inside = [](auto def, auto lo, auto hi) { return lo > hi || (def >= lo && def <= hi); };
    for (const prefs::IntKey* k :
         {&prefs::VehicleID, &prefs::PromoNotifications, &prefs::FPSTarget, &prefs::Mirror,
          &prefs::FullScreen, &prefs::Muted, &prefs::PadSwapTriggers, &prefs::TimeOfDay,
          &prefs::Rain, &prefs::RuteSelesai, &prefs::RutePenumpang})
        EXPECT_TRUE(inside(k->def, k->lo, k->hi)) << k->name;
    for (const prefs::FloatKey* k : {&prefs::RenderScale, &prefs::MainVolume, &prefs::FxVolume,
                                     &prefs::MusicVolume, &prefs::PadSteerSensitivity})
        EXPECT_TRUE(inside(k->def, k->lo, k->hi)) << k->name;
    EXPECT_TRUE(std::isnan(prefs::FarClip.def));  // unset: the scene keeps its authored distance
}

TEST(GamePrefs, KeysReadTheirDefaultAndPerIdKeysStoreUnderNameAndId) {
    Runtime rt;
    EXPECT_EQ(prefs::Controller.Get(), "Steer");
    EXPECT_EQ(prefs::LiveryReady.Get(2), -1);
    EXPECT_FALSE(prefs::IsOnline() || prefs::IsOffline());  // neither before the menu says

    prefs::GameType.Set("Online");
    prefs::Livery.Set(2, "/pics/a.png");
    prefs::ModelRims.Set(std::string("1"), 4);
    EXPECT_TRUE(prefs::IsOnline());
    EXPECT_EQ(Prefs::GetString("Livery2"), "/pics/a.png");
    EXPECT_EQ(prefs::Livery.Get(std::string("2")), "/pics/a.png");
    EXPECT_EQ(Prefs::GetInt("ModelRims1"), 4);
    prefs::Livery.Delete(2);
    EXPECT_FALSE(Prefs::HasKey("Livery2"));
}

}  // namespace
}  // namespace kemudi
