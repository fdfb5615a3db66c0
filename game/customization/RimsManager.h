#pragma once
// The garage's rim editor: a rim button previews its model on the shown vehicle, the
// colour picker recolours the rims at once; only the two confirm buttons store.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class ColorPicker;
class GameObject;
class Mesh;
class Text;
class VehicleMod;

class RimsManager : public Behaviour {
public:
    bool setupAds = false;
    Ref<GameObject> RimsColorModal, RimsModelModal;
    int VehicleID = 0;
    Ref<VehicleMod> vehicle;  // the shown vehicle, whose four rims are edited
    Ref<ColorPicker> colorPicker;
    std::string ColorCode;
    Color color{1, 1, 1, 1};
    std::vector<std::shared_ptr<Mesh>> ModelRims;
    int RimNumber = 0;
    bool displayAlpha = false;

    void TombolChangeRims(int nomer);
    void RimsPaint();
    void UpdateColor(const Color& newColor);
    std::string ColorToHex(const std::uint8_t rgba[4]) const;
    void TombolRewardedRimsColor();
    void TombolRewardedRimsModel();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    bool listening_ = false;
};

// One button of the rim grid, named like "Rims (3)" for model index 2.
class ChangeRims : public Behaviour {
public:
    Ref<RimsManager> rimsManager;
    Ref<Text> NoRims;
    Ref<class RawImage> thumbnail;  // shows the rim's picture (loaded once, shared)
    std::string parentName;
    int RimsID = 0;

    void TombolChangeRims();

protected:
    void Start() override;
};

}  // namespace kemudi
