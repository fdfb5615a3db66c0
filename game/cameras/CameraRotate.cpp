#include "game/cameras/CameraRotate.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

namespace {
constexpr int kFrames = 20;
}

void CameraRotate::Step(float degrees) {
    Vec3 e = transform().LocalEulerAngles();
    e.y += degrees;
    transform().SetLocalEulerAngles(e);
}

Routine CameraRotate::Turn(float step) {
    ++running_;
    isRotating = true;
    for (int i = 0; i < kFrames; ++i) {
        Step(step);
        co_await NextFrame{};
    }
    isRotating = --running_ > 0;
}

Routine CameraRotate::Return(float step) {
    ++running_;
    isRotating = true;
    for (int i = 0; i < kFrames; ++i) {
        // Already facing forward (to the whole degree): nothing more to undo. Read as a
        // signed angle, so a yaw a hair below zero (359.9999 after the steps) counts too.
        const float yaw = Mathf::DeltaAngle(0.0f, transform().LocalEulerAngles().y);
        if (static_cast<int>(yaw) == 0) break;
        Step(step);
        co_await NextFrame{};
    }
    isRotating = --running_ > 0;
}

void CameraRotate::KeKanan() { StartRoutine(Turn(2.0f)); }
void CameraRotate::KeKiri() { StartRoutine(Turn(-2.0f)); }
void CameraRotate::NoKanan() { StartRoutine(Return(-2.0f)); }
void CameraRotate::NoKiri() { StartRoutine(Return(2.0f)); }

void CameraRotate::Describe(StateWriter& w) const {
    w.Field("isRotating", isRotating);
    w.Field("yaw", transform().LocalEulerAngles().y);
}

}  // namespace kemudi
