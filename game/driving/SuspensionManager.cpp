#include "game/driving/SuspensionManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Slider.h"

namespace kemudi {

namespace {
float ValueOf(const Ref<Slider>& s) { return s ? s->Value() : 0.0f; }
void Show(const Ref<Slider>& s, float v) {
    if (s) s->SetValue(v);  // a changed value re-applies and stores it once the listeners exist
}
}  // namespace

void SuspensionManager::OnEnable() {
    VehicleID = prefs::VehicleID.Get();
    vehicleSuspension = Player ? Player->GetComponent<VehicleSuspension>() : nullptr;
    if (vehicleSuspension) {
        WheelFL = vehicleSuspension->WheelFL;
        WheelFR = vehicleSuspension->WheelFR;
        WheelRL = vehicleSuspension->WheelRL;
        WheelRR = vehicleSuspension->WheelRR;
    }
    if (prefs::WheelSetting.Get(VehicleID) != 3) {
        prefs::WheelSetting.Set(VehicleID, 3);
        stance.TakeBase(WheelFL.Get(), WheelFR.Get(), WheelRL.Get(), WheelRR.Get());
        stance.StoreBase(VehicleID);
    } else {
        stance.LoadBase(VehicleID);
    }
    if (prefs::WheelSetting.Has(VehicleID)) {
        stance.LoadValues(VehicleID);
        Show(camberFrontSlider, stance.CamberFront);
        Show(camberRearSlider, stance.CamberRear);
        Show(travelFrontSlider, stance.TravelFront);
        Show(travelRearSlider, stance.TravelRear);
        Show(offsetFrontSlider, stance.OffsetFront);
        Show(offsetRearSlider, stance.OffsetRear);
    }
}

void SuspensionManager::Start() {
    Ref<SuspensionManager> self(this);
    // The sliders may outlive the panel, so the listener checks self before calling. It ignores
    // the value passed in, because the handlers read the sliders themselves.
    auto listen = [&](Ref<Slider>& s, void (SuspensionManager::*handler)()) {
        if (s)
            s->onValueChanged.AddListener([self, handler](float) {
                if (self) (self.Get()->*handler)();
            });
    };
    listen(camberFrontSlider, &SuspensionManager::changeCamberFront);
    listen(camberRearSlider, &SuspensionManager::changeCamberRear);
    // Travel and offset share one handler per axle, as a single apply call covers both.
    listen(travelFrontSlider, &SuspensionManager::changeFront);
    listen(offsetFrontSlider, &SuspensionManager::changeFront);
    listen(travelRearSlider, &SuspensionManager::changeRear);
    listen(offsetRearSlider, &SuspensionManager::changeRear);
}

void SuspensionManager::changeCamberFront() {
    stance.CamberFront = ValueOf(camberFrontSlider);
    stance.ApplyCamberFront(WheelFL.Get(), WheelFR.Get());
    prefs::CamberFront.Set(VehicleID, stance.CamberFront);
}

void SuspensionManager::changeCamberRear() {
    stance.CamberRear = ValueOf(camberRearSlider);
    stance.ApplyCamberRear(WheelRL.Get(), WheelRR.Get());
    prefs::CamberRear.Set(VehicleID, stance.CamberRear);
}

void SuspensionManager::changeFront() {
    stance.TravelFront = ValueOf(travelFrontSlider);
    stance.OffsetFront = ValueOf(offsetFrontSlider);
    stance.ApplyFront(WheelFL.Get(), WheelFR.Get());
    prefs::TravelFront.Set(VehicleID, stance.TravelFront);
    prefs::OffsetFront.Set(VehicleID, stance.OffsetFront);
}

void SuspensionManager::changeRear() {
    stance.TravelRear = ValueOf(travelRearSlider);
    stance.OffsetRear = ValueOf(offsetRearSlider);
    stance.ApplyRear(WheelRL.Get(), WheelRR.Get());
    prefs::TravelRear.Set(VehicleID, stance.TravelRear);
    prefs::OffsetRear.Set(VehicleID, stance.OffsetRear);
}

void SuspensionManager::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    w.Field("CamberFront", stance.CamberFront);
    w.Field("TravelFront", stance.TravelFront);
    w.Field("OffsetFront", stance.OffsetFront);
}

}  // namespace kemudi
