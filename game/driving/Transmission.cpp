#include "game/driving/Transmission.h"

#include "engine/core/StateWriter.h"
#include "engine/ui/Image.h"
#include "engine/vehicle/VehicleController.h"
#include "game/input/GameInput.h"
#include "game/parts/PlayerVehicle.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

namespace {
constexpr Color kSelected{0.0f, 148.0f / 255.0f, 1.0f, 1.0f};
constexpr Color kUnselected{193.0f / 255.0f, 193.0f / 255.0f, 193.0f / 255.0f, 1.0f};

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void Paint(const Ref<Image>& image, const Color& c) {
    if (image) image->color = c;
}
bool Shown(const Ref<GameObject>& go) { return go && go->ActiveSelf(); }
}  // namespace

void Transmission::Start() {
    // Stays null when no own vehicle exists at this moment; the search is not repeated.
    player = FindPlayerVehicle();
    if (player) vehicleController = player->GetComponent<VehicleController>();
}

void Transmission::buttonR() {
    reverse = true;
    Paint(ButtonR, kSelected);
    Paint(ButtonD, kUnselected);
    Show(Accelerator, false);
    Show(Reverse, true);
    SoundManager::playClick();
}

void Transmission::buttonD() {
    reverse = false;
    Paint(ButtonR, kUnselected);
    Paint(ButtonD, kSelected);
    Show(Accelerator, true);
    Show(Reverse, false);
    SoundManager::playClick();
}

// Each handbrake button hides itself and reveals its counterpart, so the player is offered only
// the opposite action next.
void Transmission::tombolHandbrakeOn() {
    isHandbrake = true;
    Show(HandBrakeOn, false);
    Show(HandBrakeOff, true);
    SoundManager::playClick();
}

void Transmission::tombolHandbrakeOff() {
    isHandbrake = false;
    Show(HandBrakeOn, true);
    Show(HandBrakeOff, false);
    // The warning is about a set handbrake, so releasing the brake takes it down as well.
    Show(warningBrake, false);
    SoundManager::playClick();
}

void Transmission::ToggleHandbrake() {
    if (isHandbrake) {
        tombolHandbrakeOff();
        GameInput::VehicleHandbrake(0.0f);
    } else {
        tombolHandbrakeOn();
        GameInput::VehicleHandbrake(1.0f);
    }
}

bool Transmission::ReverseChosen(const std::vector<Ref<Transmission>>& panels) {
    for (const auto& t : panels)
        if (t && t->IsActiveAndEnabled()) return t->reverse;
    return false;
}

// With the handbrake released, this hides the warning without a click, so only a press that really
// warns is heard.
void Transmission::tombolWarningHandbrake() {
    if (isHandbrake) {
        Show(warningBrake, true);
        SoundManager::playClick();
    } else {
        Show(warningBrake, false);
    }
}

void Transmission::Describe(StateWriter& w) const {
    w.Field("isHandbrake", isHandbrake);
    w.Field("reverse", reverse);
    w.Field("Accelerator", Shown(Accelerator));
    w.Field("Reverse", Shown(Reverse));
    w.Field("warningBrake", Shown(warningBrake));
}

}  // namespace kemudi
