#pragma once
// The garage's list of built-in liveries: a press previews one on the shown vehicle's
// body (never the glass), the dialog's confirm keeps it after a rewarded advertisement,
// and a change of tab without keeping restores what is kept.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class Material;
class Texture;

class LiveryReadyManager : public Behaviour {
public:
    bool setupAds = false;
    int VehicleID = 0;
    Ref<GameObject> LiveryReadyModal;
    std::vector<std::shared_ptr<Texture>> DesignLivery;
    int LiveryNumber = 0;
    // The shown vehicle's shared body and glass materials and its default livery, handed
    // over when a vehicle is selected.
    std::shared_ptr<Material> vehicleBody, vehicleGlass;
    std::shared_ptr<Texture> vehicleLivery;
    bool isPreviewing = false;

    void TombolChangeLivery(int nomer);
    void ResetGlassLivery();
    void ResetToDefault();
    void TombolRewardedLiveryReady();
    void ResetLiveryPreview();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
};

// One button of the built-in grid, named like "Livery (7)" for list index 6.
class ChangeLivery : public Behaviour {
public:
    Ref<LiveryReadyManager> liveryReadyManager;
    Ref<class Text> LiveryIDText;
    Ref<class RawImage> thumbnail;  // shows the livery itself (the loaded texture, shared)
    std::string parentName;
    int LiveryID = 0;

    void TombolChangeLivery();

protected:
    void Start() override;
};

}  // namespace kemudi
