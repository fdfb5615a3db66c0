#include "game/online/NamePlate.h"

#include "engine/core/StateWriter.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/online/PlayerCulling.h"
#include "net/views/NetworkView.h"

namespace kemudi {

// After the cameras have moved for the frame.
void NamePlate::LateUpdate() {
    bool see = (!culling || culling->shown) && !(view && view->IsMine());
    if (see) {
        const Camera* camera = Camera::Main();
        RaycastHit hit;
        // A hit where the line starts is the body the camera sits in (the driver's seat),
        // which the player looks out of.
        see = camera && !(Physics::Linecast(camera->transform().Position(), transform().Position(),
                                            hit, Layers::kDefaultRaycast, QueryTriggers::Ignore,
                                            vehicleBody.Get()) &&
                          hit.distance > 0.05f);
    }
    visible = see;
    if (label && label->ActiveSelf() != see) label->SetActive(see);
}

void NamePlate::Describe(StateWriter& w) const { w.Field("visible", visible); }

}  // namespace kemudi
