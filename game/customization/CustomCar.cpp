#include "game/customization/CustomCar.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "game/customization/LiveryReadyManager.h"
#include "game/customization/ModController.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

void ModMenuManager::ShowOnly(const std::string& modName) {
    if (!modPanelRoot) return;
    // Touches direct children only; a modName that matches none of them hides them all.
    for (Transform* child : modPanelRoot->transform().Children())
        child->gameObject().SetActive(child->gameObject().name == "Panel_" + modName);
}

void ModHeader::OnEnable() {
    if (!titleText) return;
    std::string t = gameObject().name;
    // rfind from position 0 can match only at the front. "Panel_Body" ends up as "BODY".
    if (t.rfind("Panel_", 0) == 0) t.erase(0, 6);
    // The unsigned char matters: toupper is undefined for the negative values a plain char may
    // hold.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
    titleText->text = t;
}

void CustomCar::OnEnable() { VehicleID = prefs::VehicleID.Get(); }

void CustomCar::ResetUnpurchasedModPreviews() {
    for (ModController* c : ModController::All()) {
        c->ShowLocked();
        c->CancelPreview();
    }
    if (liveryReadyManager) liveryReadyManager->ResetLiveryPreview();
}

void CustomCar::Tab(Ref<GameObject>& shown, bool keepCustomize, bool modButtons) {
    ResetUnpurchasedModPreviews();
    // The list holds the addresses of the members, so p == &shown asks which member was passed,
    // not which object it refers to. A copy of a Ref passed as shown would match none, and its
    // panel would be hidden.
    for (Ref<GameObject>* p :
         {&LiveryReady, &Livery, &Suspension, &Body, &Rims, &RimsColor, &Horn, &Customize}) {
        if (!*p) continue;
        if (p == &shown)
            (*p)->SetActive(true);
        else if (!(keepCustomize && p == &Customize))
            (*p)->SetActive(false);
    }
    SoundManager::playClick();
    if (ModButton) ModButton->SetActive(modButtons);
}

void CustomCar::TombolLiveryReady() { Tab(LiveryReady, false, false); }
void CustomCar::TombolLivery() { Tab(Livery, false, false); }
void CustomCar::TombolSuspension() { Tab(Suspension, false, false); }
// Leaves Customize as it was, open or closed, while ModButton is still hidden.
void CustomCar::TombolBody() { Tab(Body, true, false); }
void CustomCar::TombolRims() { Tab(Rims, false, false); }
void CustomCar::TombolRimsColor() { Tab(RimsColor, false, false); }
void CustomCar::TombolHorn() { Tab(Horn, false, false); }
void CustomCar::TombolCustomize() { Tab(Customize, false, true); }

void CustomCar::Describe(StateWriter& w) const {
    std::string open;
    // Both arrays must keep the same order, as one index pairs name and panel. Body opened over
    // Customize gives "Body,Customize".
    const char* names[] = {"LiveryReady", "Livery",    "Suspension", "Body",
                           "Rims",        "RimsColor", "Horn",       "Customize"};
    const Ref<GameObject>* panels[] = {&LiveryReady, &Livery,    &Suspension, &Body,
                                       &Rims,        &RimsColor, &Horn,       &Customize};
    for (int i = 0; i < 8; ++i)
        if (*panels[i] && (*panels[i])->ActiveSelf())
            open += (open.empty() ? "" : ",") + std::string(names[i]);
    w.Field("open", open);
}

}  // namespace kemudi
