/*
 * Prepares a car's wheels and keeps the visible ones in step with the physics. Configure builds
 * the setup: it finds the visual wheels, ensures a body and a drive component, and creates one
 * wheel collider per visual wheel. Update then copies each collider's pose to its visual. Both
 * walk the wheels in the same order, front right, front left, rear right, rear left, and CarMove's
 * drive types depend on that order as well.
 */
#include "game/traffic/CarWheels.h"

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/traffic/CarMove.h"

namespace kemudi {

namespace {
// Must stay in the same order as the slots below, since one index is used for both.
constexpr const char* kWheelNames[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};

// Returns a reference to the field itself, so Configure can store a wheel it has found straight
// into wheelsTransforms.
Ref<GameObject>& Slot(WheelsTransforms& w, int i) {
    Ref<GameObject>* slots[4] = {&w.WheelFR, &w.WheelFL, &w.WheelRR, &w.WheelRL};
    return *slots[i];
}
}  // namespace

void CarWheels::Start() {
    if (!useCustomCenterOfMass) return;
    if (auto* rb = GetComponent<Rigidbody>()) rb->SetCenterOfMass(centerOfMassOffset);
}

void CarWheels::Update() {
    for (int i = 0; i < 4; ++i) wheel[i] = Slot(wheelsTransforms, i);
    // The list is public and may hold any number of colliders, while there are only four visual
    // slots.
    const int n = std::min<int>(static_cast<int>(WheelColliders.size()), 4);
    for (int i = 0; i < n; ++i) {
        WheelCollider* wc = WheelColliders[i].Get();
        GameObject* visual = wheel[i].Get();
        if (!wc || !visual) continue;
        Vec3 p;
        Quat q;
        // The pose is in world space, so it holds whatever parent the visual wheel sits under.
        wc->GetWorldPose(p, q);
        visual->transform().SetPositionAndRotation(p, q);
    }
}

void CarWheels::Configure() {
    GameObject& car = gameObject();
    Transform& root = car.transform();
    useCustomCenterOfMass = true;
    centerOfMassOffset = Vec3(0, 0.4f, 0);
    // The car is left at the world origin, so a caller that wants it elsewhere has to place it
    // after this call.
    root.SetPosition(Vec3(0.0f));
    car.tag = "Car";
    car.layer = 6;

    // The visual wheels, found by name below this car when not set.
    for (int i = 0; i < 4; ++i) {
        Ref<GameObject>& slot = Slot(wheelsTransforms, i);
        if (!slot) {
            // A depth-first search that returns the first match. It is held in a std::function so
            // that the lambda can call itself by name.
            std::function<GameObject*(Transform&)> find = [&](Transform& t) -> GameObject* {
                for (Transform* c : t.Children()) {
                    if (c->gameObject().name == kWheelNames[i] && c->Parent() &&
                        &c->Parent()->Root() == &root)
                        return &c->gameObject();
                    if (GameObject* g = find(*c)) return g;
                }
                return nullptr;
            };
            slot = find(root);
        }
        if (GameObject* w = slot.Get())
            for (Renderer* r : w->GetComponentsInChildren<Renderer>(true)) {
                r->shadowCastingMode = ShadowCastingMode::Off;
                r->receiveShadows = false;
            }
    }

    Rigidbody* rb = car.GetComponent<Rigidbody>();
    if (!rb) rb = &car.AddComponent<Rigidbody>();
    // Raises a light body to 2000 and leaves a heavier one as it is.
    if (rb->mass < 2000.0f) rb->mass = 2000.0f;
    rb->interpolation = Interpolation::Interpolate;
    if (!car.GetComponent<CarMove>()) car.AddComponent<CarMove>();

    // Emptied first so that configuring the same car again replaces its colliders instead of
    // adding four more.
    WheelColliders.clear();
    for (int i = 0; i < 4; ++i) {
        wheel[i] = Slot(wheelsTransforms, i);
        GameObject* visual = wheel[i].Get();
        if (!visual) continue;
        const std::string name = visual->name + "-WheelCollider";
        if (Transform* old = root.Find(name)) {
            old->gameObject().SetActive(false);  // leaves the physics at once
            // Renamed so that a lookup by name finds the new holder even while the old object
            // still awaits destruction.
            old->gameObject().name += " (old)";
            Destroy(old->gameObject());
        }
        // The holder hangs from the car's root, not from the visual wheel: Update moves the visual
        // to the collider's pose, and a collider below it would be dragged along.
        GameObject& holder = GameObject::Create(name, &root);
        holder.layer = car.layer;
        // Takes the wheel's place but the car's rotation, so a mesh modelled at an odd angle does
        // not tilt the collider.
        holder.transform().SetPositionAndRotation(visual->transform().Position(), root.Rotation());
        auto& wc = holder.AddComponent<WheelCollider>();
        wc.suspensionDistance = 0.28f;
        wc.mass = 20.0f;
        // The radius is half the mesh's z size, scaled and cut to 92%: an extent of 0.35 at scale
        // 1 gives 0.322. Without a mesh the collider keeps its default radius.
        if (auto* filter = visual->GetComponentInChildren<MeshFilter>(true);
            filter && filter->sharedMesh)
            wc.radius = filter->sharedMesh->GetBounds().extents.z *
                        visual->transform().LocalScale().z * 0.92f;
        WheelColliders.emplace_back(&wc);
    }
}

void CarWheels::Describe(StateWriter& w) const {
    int grounded = 0;
    for (const auto& wc : WheelColliders)
        if (wc && wc->IsGrounded()) ++grounded;
    w.Field("groundedWheels", grounded);
}

}  // namespace kemudi
