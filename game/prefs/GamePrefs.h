#pragma once
// The game's preference keys in one place: each with its stored name, type, default,
// the bounds its reader holds it to and who writes it. The stored names never change
// (players' stores and the other devices' expectations rely on them); code reads and
// writes a key through its entry here, never by spelling the name again.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Prefs.h"

namespace kemudi::prefs {

struct IntKey {
    const char* name;
    int def;
    int lo, hi;  // what a reader accepts; lo > hi: any value
    const char* writer;

    bool Has() const { return Prefs::HasKey(name); }
    int Get() const { return Prefs::GetInt(name, def); }
    void Set(int v) const { Prefs::SetInt(name, v); }
    void Delete() const { Prefs::DeleteKey(name); }
};

struct FloatKey {
    const char* name;
    float def;
    float lo, hi;
    const char* writer;

    bool Has() const { return Prefs::HasKey(name); }
    float Get() const { return Prefs::GetFloat(name, def); }
    void Set(float v) const { Prefs::SetFloat(name, v); }
    void Delete() const { Prefs::DeleteKey(name); }
};

struct TextKey {
    const char* name;
    const char* def;
    const char* writer;

    bool Has() const { return Prefs::HasKey(name); }
    std::string Get() const { return Prefs::GetString(name, def); }
    void Set(std::string_view v) const { Prefs::SetString(name, v); }
    void Delete() const { Prefs::DeleteKey(name); }
};

// One key per vehicle (or character): the name followed by its id, "Livery2".
template <class Key> struct PerId {
    Key key;  // key.name is the prefix

    std::string Name(int id) const { return key.name + std::to_string(id); }
    std::string Name(std::string_view id) const { return key.name + std::string(id); }
    template <class Id> bool Has(const Id& id) const { return Prefs::HasKey(Name(id)); }
    template <class Id> void Delete(const Id& id) const { Prefs::DeleteKey(Name(id)); }
    template <class Id> auto Get(const Id& id) const { return With(Name(id)).Get(); }
    template <class Id, class V> void Set(const Id& id, const V& v) const { With(Name(id)).Set(v); }

private:
    // The entry under a full name; `name` lives for the statement that uses it.
    Key With(const std::string& name) const {
        Key k = key;
        k.name = name.c_str();
        return k;
    }
};

// Bounds: lo > hi is any value; kMost is no upper bound.
inline constexpr int kAny = 1, kNone = 0;
inline constexpr int kMost = std::numeric_limits<int>::max();
inline constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

// --- what the player plays ---------------------------------------------------------------
inline constexpr TextKey GameType{"GameType", "", "the menu's play buttons: Online, Offline"};
inline bool IsOnline() { return GameType.Get() == "Online"; }
inline bool IsOffline() { return GameType.Get() == "Offline"; }
inline constexpr IntKey VehicleID{"VehicleID", 0, 0, kMost, "the menu's vehicle list"};
inline constexpr IntKey CharacterID{"CharacterID", 0, kAny, kNone, "the character menu"};
inline constexpr TextKey Controller{"Controller", "Steer",
                                    "the menu's controls: Steer, Arrow, Tilt"};
inline constexpr PerId<IntKey> VehicleUnlock{
    {"Vehicle", 0, kAny, kNone, "the menu's unlocks: 3 is unlocked"}};
inline constexpr PerId<IntKey> CharacterUnlock{
    {"Character", 0, kAny, kNone, "the character menu: 3 is unlocked"}};

// --- the account ---------------------------------------------------------------------------
inline constexpr TextKey Username{"Username", "", "the account manager"};
inline constexpr TextKey UserID{"UserID", "", "the account manager, at login"};
inline constexpr IntKey PromoNotifications{"promo_notifications", 1, 0, 1,
                                           "the account screen's switch"};
inline constexpr TextKey ServicesUrl{"ServicesUrl", "", "the operator (publisher setting)"};

// --- the vehicle's looks -------------------------------------------------------------------
inline constexpr PerId<TextKey> Livery{{"Livery", "", "the garage's gallery picker: a path"}};
inline constexpr PerId<IntKey> LiveryReady{
    {"LiveryReady", -1, 0, kMost, "the garage's built-in liveries"}};
inline constexpr PerId<IntKey> ModelRims{{"ModelRims", 0, kAny, kNone, "the garage's rims"}};
inline constexpr PerId<TextKey> RimsColor{{"RimsColor", "", "the garage's rim colours: #RRGGBB"}};
inline constexpr TextKey GalleryFolder{"GalleryFolder", "", "the gallery picker"};

// --- settings panels -----------------------------------------------------------------------
inline constexpr IntKey Qualitylevel{"Qualitylevel", 0, kAny, kNone, "the graphics panel"};
inline constexpr IntKey AntiAliaslevel{"AntiAliaslevel", 0, kAny, kNone, "the graphics panel"};
inline constexpr IntKey AntiAliasSlider{"antiAliasSlider", -1, kAny, kNone, "the graphics panel"};
inline constexpr IntKey ShadowResolution{"ShadowResolution", 0, kAny, kNone, "the graphics panel"};
// -1: uncapped; absent: the display's rate (60 where it does not say).
inline constexpr IntKey FPSTarget{"FPSTarget", 60, -1, 360, "the graphics panel"};
inline constexpr FloatKey RenderScale{"RenderScale", 1.0f, 0.5f, 1.0f, "the graphics panel"};
inline constexpr IntKey Mirror{"mirror", 0, 0, 1, "the graphics panel"};
inline constexpr FloatKey FarClip{"farClip", kUnset, 1.0f, 0.0f, "the camera panel"};
inline constexpr IntKey FullScreen{"FullScreen", 0, 0, 1, "the display panel"};
inline constexpr IntKey ResolutionWidth{"ResolutionWidth", 0, kAny, kNone, "the display panel"};
inline constexpr IntKey ResolutionHeight{"ResolutionHeight", 0, kAny, kNone, "the display panel"};
inline constexpr IntKey Muted{"muted", 0, 0, 1, "the audio panel"};
inline constexpr FloatKey MainVolume{"mainVolume", 1.0f, 0.0f, 1.0f, "the audio panel"};
inline constexpr FloatKey FxVolume{"fxVolume", 1.0f, 0.0f, 1.0f, "the audio panel"};
inline constexpr FloatKey MusicVolume{"musicVolume", 1.0f, 0.0f, 1.0f, "the audio panel"};
inline constexpr IntKey PadSwapTriggers{"PadSwapTriggers", 0, 0, 1, "the gamepad panel"};
inline constexpr FloatKey PadSteerSensitivity{"PadSteerSensitivity", 1.0f, 1.0f, 0.0f,
                                              "the gamepad panel"};

// --- the world and the routes ----------------------------------------------------------------
inline constexpr IntKey TimeOfDay{"TimeOfDay", 1, 0, 3, "the weather panel and the day cycle"};
inline constexpr IntKey Rain{"Rain", 0, 0, 1, "the weather panel and the day cycle"};
inline constexpr IntKey TrafficDensity{"TrafficDensity", 1, 0, 2,
                                       "the settings panel: few, normal, many"};
inline constexpr IntKey RuteSelesai{"RuteSelesai", 0, 0, kMost, "the route manager: routes done"};
inline constexpr IntKey RutePenumpang{"RutePenumpang", 0, 0, kMost,
                                      "the route manager: passengers carried"};

// --- the stance, per vehicle: the suspension panel's values and the wheels' base -----------
inline constexpr PerId<IntKey> WheelSetting{
    {"WheelSetting", 0, kAny, kNone, "the suspension panel: 3 once the base is stored"}};
inline constexpr PerId<FloatKey> CamberFront{
    {"CamberFront", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> CamberRear{
    {"CamberRear", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> TravelFront{
    {"TravelFront", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> TravelRear{
    {"TravelRear", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> OffsetFront{
    {"OffsetFront", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> OffsetRear{
    {"OffsetRear", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelFL_Y{{"WheelFL_Y", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelFR_Y{{"WheelFR_Y", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelRL_Y{{"WheelRL_Y", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelRR_Y{{"WheelRR_Y", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelFL_X{{"WheelFL_X", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelFR_X{{"WheelFR_X", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelRL_X{{"WheelRL_X", 0.0f, 1.0f, 0.0f, "the suspension panel"}};
inline constexpr PerId<FloatKey> WheelRR_X{{"WheelRR_X", 0.0f, 1.0f, 0.0f, "the suspension panel"}};

// --- horns, per vehicle: 3 is unlocked ------------------------------------------------------
inline constexpr PerId<IntKey> SireneUnlock{{"Sirene_v0_", 0, kAny, kNone, "the horn menu"}};
inline constexpr PerId<IntKey> TeloletV3Unlock{{"TeloletV3_v0_", 0, kAny, kNone, "the horn menu"}};
inline constexpr PerId<IntKey> TeloletV4Unlock{{"TeloletV4_v0_", 0, kAny, kNone, "the horn menu"}};

// --- the advertising layer (publisher settings) ---------------------------------------------
inline constexpr TextKey AdAppID{"AdAppID", "kemudi-house-ads", "the operator"};
inline constexpr TextKey AdUnitAppOpen{"AdUnitAppOpen", "house/app-open", "the operator"};
inline constexpr TextKey AdUnitInterstitial{"AdUnitInterstitial", "house/interstitial",
                                            "the operator"};
inline constexpr TextKey AdUnitRewarded{"AdUnitRewarded", "house/rewarded", "the operator"};
inline constexpr TextKey AdUnitRewardedLivery{"AdUnitRewardedLivery", "house/rewarded-livery",
                                              "the operator"};
inline constexpr TextKey AdTestDevice{"AdTestDevice", "00000000000000000000000000000000",
                                      "the operator"};
// Empty default: the services' own picture, when there is a services address.
inline constexpr TextKey PromoImageUrl{"PromoImageUrl", "", "the operator"};

// Every entry, for the settings reference and its test.
struct KeyInfo {
    std::string name;  // a per-id key's prefix ends in "<id>"
    const char* type;  // "int", "float", "text"
    std::string def, bounds;
    const char* writer;
};
std::vector<KeyInfo> All();

}  // namespace kemudi::prefs
