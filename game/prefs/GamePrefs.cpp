#include "game/prefs/GamePrefs.h"

#include <cmath>
#include <cstdio>

namespace kemudi::prefs {
namespace {

std::string Shown(float v) {
    if (std::isnan(v)) return "unset";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
std::string Shown(int v) { return v == kMost ? "" : std::to_string(v); }

template <class T> std::string Bounds(T lo, T hi) {
    if (lo > hi) return "";
    return Shown(lo) + ".." + Shown(hi);
}

KeyInfo Info(const IntKey& k, const char* suffix = "") {
    return {std::string(k.name) + suffix, "int", std::to_string(k.def), Bounds(k.lo, k.hi),
            k.writer};
}
KeyInfo Info(const FloatKey& k, const char* suffix = "") {
    return {std::string(k.name) + suffix, "float", Shown(k.def), Bounds(k.lo, k.hi), k.writer};
}
KeyInfo Info(const TextKey& k, const char* suffix = "") {
    return {std::string(k.name) + suffix, "text", k.def, "", k.writer};
}
template <class Key> KeyInfo Info(const PerId<Key>& k) { return Info(k.key, "<id>"); }

}  // namespace

std::vector<KeyInfo> All() {
    return {Info(GameType),
            Info(VehicleID),
            Info(CharacterID),
            Info(Controller),
            Info(VehicleUnlock),
            Info(CharacterUnlock),
            Info(Username),
            Info(UserID),
            Info(PromoNotifications),
            Info(ServicesUrl),
            Info(Livery),
            Info(LiveryReady),
            Info(ModelRims),
            Info(RimsColor),
            Info(GalleryFolder),
            Info(Qualitylevel),
            Info(AntiAliaslevel),
            Info(AntiAliasSlider),
            Info(ShadowResolution),
            Info(FPSTarget),
            Info(RenderScale),
            Info(Mirror),
            Info(FarClip),
            Info(FullScreen),
            Info(ResolutionWidth),
            Info(ResolutionHeight),
            Info(Muted),
            Info(MainVolume),
            Info(FxVolume),
            Info(MusicVolume),
            Info(PadSwapTriggers),
            Info(PadSteerSensitivity),
            Info(TimeOfDay),
            Info(Rain),
            Info(TrafficDensity),
            Info(RuteSelesai),
            Info(RutePenumpang),
            Info(WheelSetting),
            Info(CamberFront),
            Info(CamberRear),
            Info(TravelFront),
            Info(TravelRear),
            Info(OffsetFront),
            Info(OffsetRear),
            Info(WheelFL_Y),
            Info(WheelFR_Y),
            Info(WheelRL_Y),
            Info(WheelRR_Y),
            Info(WheelFL_X),
            Info(WheelFR_X),
            Info(WheelRL_X),
            Info(WheelRR_X),
            Info(SireneUnlock),
            Info(TeloletV3Unlock),
            Info(TeloletV4Unlock),
            Info(AdAppID),
            Info(AdUnitAppOpen),
            Info(AdUnitInterstitial),
            Info(AdUnitRewarded),
            Info(AdUnitRewardedLivery),
            Info(AdTestDevice),
            Info(PromoImageUrl)};
}

}  // namespace kemudi::prefs
