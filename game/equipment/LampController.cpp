#include "game/equipment/LampController.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/parts/PlayerVehicle.h"
#include "game/equipment/ColorImg.h"
#include "game/equipment/FrameAnimatedLamp.h"
#include "game/equipment/VehicleLamp.h"
#include "game/parts/VehiclePart.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

namespace {
constexpr float kIconBlink = 0.2f;

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void Paint(const Ref<Image>& image, const Color& c) {
    if (image) image->color = c;
}
void Wear(const Ref<Renderer>& r, const std::shared_ptr<Material>& m) {
    if (r && m) r->SetSharedMaterial(m);
}
}  // namespace

void LampController::Start() {
    player = FindPlayerVehicle();
    if (IndRetingKiri) originalColor = IndRetingKiri->color;
    if (player && !LampuJauh) UseVehicle(*player);
}

void LampController::UseVehicle(GameObject& vehicle) {
    player = &vehicle;
    if (GameObject* beam = FindVehiclePart(vehicle.transform(), "LampuJauh")) LampuJauh = beam;
    if (auto* lamp = vehicle.GetComponent<VehicleLamp>()) LampuDepan = lamp->HeadLamp;
    strobes_.clear();
    for (auto* anim : vehicle.GetComponentsInChildren<FrameAnimatedLamp>(true))
        if (anim->gameObject().name.rfind("Strobo", 0) == 0 ||
            (anim->transform().Parent() &&
             anim->transform().Parent()->gameObject().name.rfind("Strobo", 0) == 0))
            strobes_.push_back(anim);
    isStrobo = !strobes_.empty();  // a vehicle's strobes flash until switched off
}

void LampController::TombolLampuUtama() {
    isShowing = !isShowing;
    Show(LampuNyalaDepan, isShowing);
    Show(LampuNyalaBelakang, isShowing);
    Wear(LampuDepan, isShowing ? LampuPutih : LampuMati);
    Wear(LampuBelakang, isShowing ? LampuMerah : LampuMati);
    Wear(LampuBelakangG, isShowing ? LampuMerah : LampuMati);
    // The static copy outlives the press and is seen by every panel, while isShowing belongs to
    // this one.
    LampuOn = isShowing;
    Paint(IndLampu, isShowing ? activeColor : originalColor);
    ColorImg::SetAll(isShowing ? 1 : 0);
    SoundManager::playClick();
}

// Online the vehicle arrives after the panel started: taken at the first press.
void LampController::EnsureVehicle() {
    if (player) return;
    if (GameObject* v = FindPlayerVehicle()) UseVehicle(*v);
}

void LampController::TombolLampuJauh() {
    EnsureVehicle();
    Wear(LampuDepan, LampuPutih);
    if (!LampuPutih) SetLampLit(LampuDepan.Get(), true);
    Show(LampuJauh, true);
    if (isShowing) Show(LampuNyalaDepan, false);
    Paint(IndLampuJauh, activeColor);
    SoundManager::playClick();
}

void LampController::TombolLampuJauhMati() {
    Show(LampuJauh, false);
    Paint(IndLampuJauh, originalColor);
    Wear(LampuDepan, LampuOn ? LampuPutih : LampuMati);
    if (!LampuPutih) {
        // The head lamps as the lamp button left them.
        const auto* lamp = player ? player->GetComponent<VehicleLamp>() : nullptr;
        SetLampLit(LampuDepan.Get(), lamp && lamp->isShowing);
    }
    if (isShowing) Show(LampuNyalaDepan, true);
}

// Leaves isShowing and LampuOn alone, so TombolLampuRemMati can still tell how the rear lamps
// looked before.
void LampController::TombolLampuRem() {
    Show(LampuNyalaBelakang, true);
    Wear(LampuBelakang, LampuMerah);
    Wear(LampuBelakangG, LampuMerah);
}

void LampController::TombolLampuRemMati() {
    // The rear lamps serve for both uses: with LampuOn true they stay red and shown, otherwise
    // they go dark.
    Show(LampuNyalaBelakang, LampuOn);
    Wear(LampuBelakang, LampuOn ? LampuMerah : LampuMati);
    Wear(LampuBelakangG, LampuOn ? LampuMerah : LampuMati);
}

void LampController::TombolLampuMundur() { Wear(LampuBelakang, LampuPutih); }

void LampController::TombolLampuMundurMati() {
    // The press borrowed LampuBelakang alone, so only that renderer is put back.
    Wear(LampuBelakang, LampuOn ? LampuMerah : LampuMati);
}

void LampController::TombolLampuStrobo() {
    EnsureVehicle();
    isStrobo = !isStrobo;
    Wear(StroboLamp, isStrobo ? LampuStroboOn : LampuStroboOff);
    Wear(StroboList, isStrobo ? LampuStroboOn : LampuStroboOff);
    for (auto& s : strobes_)
        if (s) {
            s->SetEnabled(isStrobo);
            if (!isStrobo)
                if (auto* r = s->GetComponent<Renderer>()) SetLampLit(r, false);
        }
    Paint(IndStrobo, isStrobo ? activeColor : originalColor);
    SoundManager::playClick();
}

void LampController::TombolLampuKiri() {
    // The other side is darkened whichever way the toggle goes, which also clears it when the
    // hazard had lit all four renderers.
    Wear(LampuRetingKanan, LampuMati);
    Wear(LampuRetingKananG, LampuMati);
    isKiri = !isKiri;
    if (isKiri) {
        Wear(LampuRetingKiri, LampuKuning);
        Wear(LampuRetingKiriG, LampuKuning);
        Show(Reting, true);
        // The flag must already be true here, since Indicator tests it before its first paint and
        // would otherwise end at once. The routines of the other two flags end at their next test
        // after the flags are cleared below.
        StartRoutine(Indicator(&LampController::isKiri, &LampController::IndRetingKiri));
        isKanan = false;
        isHazard = false;
    } else {
        Wear(LampuRetingKiri, LampuMati);
        Wear(LampuRetingKiriG, LampuMati);
        Show(Reting, false);
    }
    SoundManager::playClick();
}

// Mirror image of TombolLampuKiri. Pressed while the left signal is on, it ends with isKanan true
// and isKiri false, and Reting stays shown throughout.
void LampController::TombolLampuKanan() {
    Wear(LampuRetingKiri, LampuMati);
    Wear(LampuRetingKiriG, LampuMati);
    isKanan = !isKanan;
    if (isKanan) {
        Wear(LampuRetingKanan, LampuKuning);
        Wear(LampuRetingKananG, LampuKuning);
        Show(Reting, true);
        StartRoutine(Indicator(&LampController::isKanan, &LampController::IndRetingKanan));
        isKiri = false;
        isHazard = false;
    } else {
        Wear(LampuRetingKanan, LampuMati);
        Wear(LampuRetingKananG, LampuMati);
        Show(Reting, false);
    }
    SoundManager::playClick();
}

void LampController::TombolLampuHazard() {
    isHazard = !isHazard;
    Show(Reting, isHazard);
    // One material goes to all four renderers, so switching on overrides a single signal and
    // switching off leaves no side lit.
    const auto& m = isHazard ? LampuKuning : LampuMati;
    for (const Ref<Renderer>* r :
         {&LampuRetingKiri, &LampuRetingKiriG, &LampuRetingKanan, &LampuRetingKananG})
        Wear(*r, m);
    if (isHazard) {
        StartRoutine(HazardIndicator());
        isKiri = false;
        isKanan = false;
    }
    SoundManager::playClick();
}

// Only the icon blinks; the panel's lamps stay yellow while the signal is on.
Routine LampController::Indicator(bool LampController::*flag, Ref<Image> LampController::*icon) {
    // The flag is tested once per 0.4 s cycle, after the idle half, so the loop ends with the icon
    // in originalColor. A press that clears the flag early in a cycle takes up to 0.4 s to end the
    // routine.
    while (this->*flag) {
        Paint(this->*icon, yellowColor);
        co_await Seconds{kIconBlink};
        Paint(this->*icon, originalColor);
        co_await Seconds{kIconBlink};
    }
}

// One loop paints both icons, which keeps them in phase; two Indicator routines started at
// different moments would not be.
Routine LampController::HazardIndicator() {
    while (isHazard) {
        Paint(IndRetingKiri, yellowColor);
        Paint(IndRetingKanan, yellowColor);
        co_await Seconds{kIconBlink};
        Paint(IndRetingKiri, originalColor);
        Paint(IndRetingKanan, originalColor);
        co_await Seconds{kIconBlink};
    }
}

void LampController::Describe(StateWriter& w) const {
    w.Field("isShowing", isShowing);
    w.Field("isHazard", isHazard);
    w.Field("isKiri", isKiri);
    w.Field("isKanan", isKanan);
    w.Field("isStrobo", isStrobo);
    w.Field("strobes", static_cast<int>(strobes_.size()));
    w.Field("highBeam", LampuJauh && LampuJauh->ActiveSelf());
    w.Field("LampuOn", LampuOn);
}

}  // namespace kemudi
