/*
 * Adds the light to the render system when enabled and removes it on disable or destruction, with
 * registered_ making repeated calls do nothing.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"

namespace kemudi {

Light::~Light() { Unregister(); }

void Light::OnEnable() {
    if (registered_) return;
    Graphics::System().Add(this);
    registered_ = true;
}
void Light::OnDisable() { Unregister(); }
void Light::Unregister() {
    if (!registered_) return;
    registered_ = false;
    // The runtime may be gone before the light is, so its absence is accepted.
    if (!Runtime::Exists()) return;
    if (auto* rs = Runtime::Current().Find<RenderSystem>()) rs->Remove(this);
}

Vec3 Light::Direction() const { return Vector3::Normalized(transform().Forward()); }

}  // namespace kemudi
