#pragma once
// A lamp panel of the play screen: switches a fixed set of lamp renderers by swapping
// whole materials (off, yellow, white, red, strobe on and off) and keeps the panel's
// indicator icons in step. Local only: it has no network behaviour. On the driving screen
// it works the high beam (held) and the strobe switch of the player's vehicle: without
// authored materials it lights the vehicle's own lamps, and the strobe switch starts and
// stops the vehicle's strobe animations.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class Image;
class Material;
class Renderer;

class LampController : public Behaviour {
public:
    Ref<GameObject> player;           // the player's own vehicle, found on the first frame
    Color originalColor{1, 1, 1, 1};  // the icons' idle colour, taken on the first frame
    Color activeColor{1, 1, 1, 1};
    Color yellowColor{1, 0.92156863f, 0.015686275f, 1};
    Ref<Image> IndRetingKiri, IndRetingKanan, IndLampu, IndLampuJauh, IndStrobo;
    Ref<GameObject> LampuJauh, LampuNyalaDepan, LampuNyalaBelakang, Reting;
    Ref<Renderer> LampuDepan, LampuBelakang, LampuBelakangG;
    Ref<Renderer> LampuRetingKiri, LampuRetingKanan, LampuRetingKiriG, LampuRetingKananG;
    Ref<Renderer> StroboLamp, StroboList;
    std::shared_ptr<Material> LampuMati, LampuKuning, LampuPutih, LampuMerah, LampuStroboOff,
        LampuStroboOn;
    bool isShowing = false, isHazard = false, isKiri = false, isKanan = false, isStrobo = false;
    // Whether the main lamps are on, shared by every panel.
    static inline bool LampuOn = false;

    void TombolLampuUtama();
    void TombolLampuJauh();
    void TombolLampuJauhMati();
    void TombolLampuRem();
    void TombolLampuRemMati();
    void TombolLampuMundur();
    void TombolLampuMundurMati();
    void TombolLampuStrobo();
    void TombolLampuKiri();
    void TombolLampuKanan();
    void TombolLampuHazard();

    // Takes the high beam ("LampuJauh"), the head lamp and the strobes of a vehicle.
    void UseVehicle(GameObject& vehicle);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    Routine Indicator(bool LampController::*flag, Ref<Image> LampController::*icon);
    Routine HazardIndicator();
    void EnsureVehicle();
    std::vector<Ref<Behaviour>> strobes_;  // the strobe variants' frame animations
};

}  // namespace kemudi
