#pragma once
// The garage's tab bar (CustomCar), the switch between mod panels (ModMenuManager) and
// a mod panel's title (ModHeader). Every change of tab first undoes the previews that
// were not kept.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class LiveryReadyManager;
class Text;

class ModMenuManager : public Behaviour {
public:
    Ref<GameObject> modPanelRoot;
    void ShowOnly(const std::string& modName);
};

class ModHeader : public Behaviour {
public:
    Ref<Text> titleText;

protected:
    void OnEnable() override;
};

class CustomCar : public Behaviour {
public:
    Ref<LiveryReadyManager> liveryReadyManager;
    int VehicleID = 0;
    Ref<GameObject> LiveryReady, Livery, Suspension, Body, Rims, RimsColor, Horn, Customize;
    Ref<GameObject> ModButton;

    void TombolLiveryReady();
    void TombolLivery();
    void TombolSuspension();
    void TombolBody();
    void TombolRims();
    void TombolRimsColor();
    void TombolHorn();
    void TombolCustomize();
    void ResetUnpurchasedModPreviews();

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;

private:
    // Shows `shown`, hides the other panels (Customize too unless keepCustomize).
    void Tab(Ref<GameObject>& shown, bool keepCustomize, bool modButtons);
};

}  // namespace kemudi
