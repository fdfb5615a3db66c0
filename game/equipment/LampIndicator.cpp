#include "game/equipment/LampIndicator.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/parts/PlayerVehicle.h"
#include "game/equipment/ColorImg.h"
#include "game/equipment/VehicleLamp.h"

namespace kemudi {

namespace {
// Reads the same _EMISSION keyword that SetLampLit writes. A missing renderer or material counts
// as dark.
bool Lit(const Ref<Renderer>& r) {
    const auto m = r ? r->SharedMaterial() : nullptr;
    return m && m->IsKeywordEnabled("_EMISSION");
}
void Paint(const Ref<Image>& image, const Color& c) {
    if (image) image->color = c;
}
}  // namespace

void LampIndicator::LateUpdate() {
    // The search is repeated each frame until a vehicle with a VehicleLamp turns up; until then
    // the icons keep their colours.
    if (!vehicleLamp) {
        GameObject* own = FindPlayerVehicle();
        vehicleLamp = own ? own->GetComponent<VehicleLamp>() : nullptr;
        if (!vehicleLamp) return;
    }
    const VehicleLamp& v = *vehicleLamp;
    Paint(IndLampu, v.isShowing ? activeColor : originalColor);
    Paint(IndRetingKiri,
          (v.isKiri || v.isHazard) && Lit(v.TurnSignalLeft) ? yellowColor : originalColor);
    Paint(IndRetingKanan,
          (v.isKanan || v.isHazard) && Lit(v.TurnSignalRight) ? yellowColor : originalColor);
    Paint(IndHazard, v.isHazard && Lit(v.TurnSignalLeft) ? yellowColor : originalColor);
    // Acts on a change only, so ColorImg is not set every frame.
    if (v.isShowing != lampuOn_) {
        lampuOn_ = v.isShowing;
        ColorImg::SetAll(lampuOn_ ? 1 : 0);
    }
}

void LampIndicator::Describe(StateWriter& w) const {
    w.Field("LampuOn", lampuOn_);
    w.Field("IndRetingKiri", IndRetingKiri && IndRetingKiri->color == yellowColor);
    w.Field("IndRetingKanan", IndRetingKanan && IndRetingKanan->color == yellowColor);
}

}  // namespace kemudi
