#include "game/routes/RoutePassengers.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace kemudi {

namespace {
RouteFigures::Maker& TheMaker() {
    static RouteFigures::Maker maker;
    return maker;
}
}  // namespace

void RouteFigures::SetMaker(Maker maker) { TheMaker() = std::move(maker); }

GameObject* RouteFigures::Make(int variant, const Vec3& position, float yaw) {
    return TheMaker() ? TheMaker()(variant, position, yaw) : nullptr;
}

void RouteWalker::Walk(const Vec3& a, const Vec3& b, float time, bool remove) {
    from = a;
    to = b;
    seconds = std::max(0.05f, time);
    removeAtEnd = remove;
    t_ = 0.0f;
    Place(0.0f);
}

void RouteWalker::Place(float progress) {
    t_ = Mathf::Clamp01(progress);
    Vec3 d = to - from;
    d.y = 0;
    Transform& t = transform();
    t.SetPosition(Vector3::Lerp(from, to, t_));
    if (Vector3::Magnitude(d) > 0.05f) t.SetRotation(Quaternion::LookRotation(d));
    SetSpeed(t_ < 1.0f ? 1.0f : 0.0f);
    stepped_ = true;
}

void RouteWalker::SetSpeed(float s) {
    if (auto* a = gameObject().GetComponent<Animator>()) a->SetFloat("speed", s);
}

void RouteWalker::Update() {
    if (stepped_) {
        stepped_ = false;
        return;
    }
    if (t_ >= 1.0f) return;
    Place(t_ + Time::DeltaTime() / seconds);
    stepped_ = false;
    if (t_ >= 1.0f && removeAtEnd) Destroy(gameObject());
}

}  // namespace kemudi
