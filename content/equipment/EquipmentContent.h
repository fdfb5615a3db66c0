#pragma once
// The vehicle equipment's content: what every vehicle template carries (lamp glass,
// flare, signal and strobe lamps, the matrix lamp, wipers, horns), the sounds and frame
// folders they load, and the driving screen's equipment buttons.
#include <memory>

namespace kemudi {
class AudioClip;
class ButtonManager;
class GameObject;
}  // namespace kemudi

namespace kemudi::content {

struct VehicleDimensions;

// Registers the resource folders "Sirene/", "V3/", "V4/", "Kanan/" and "Strobo/...".
void RegisterEquipmentContent();
// Lamps, horns and the rest of the equipment on a vehicle template's root.
void BuildVehicleEquipment(GameObject& root, const VehicleDimensions& d);

// The lamp bar, the horn panel, the pedals' lamps and the keys on a driving panel.
void BuildEquipmentButtons(GameObject& panel, ButtonManager& hub);

// The horn families' clips, named by number ("V3/1", "V3/2", ...).
void RegisterHornClips();

// Sounds of the equipment, made once and shared.
std::shared_ptr<AudioClip> BrakeClip();  // a short air-brake sigh
std::shared_ptr<AudioClip> WiperClip();  // one swish and back, looping

}  // namespace kemudi::content
