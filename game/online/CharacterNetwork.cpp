#include "game/online/CharacterNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "net/views/NetworkView.h"

namespace kemudi {

namespace {
bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}  // namespace

void CharacterNetwork::Awake() {
    if (!networkView) networkView = GetComponentInParent<net::NetworkView>();
    if (!characterInput) characterInput = GetComponent<CharacterInput>();
    if (!characterManager) characterManager = GetComponent<CharacterManager>();
    networked_ = static_cast<bool>(networkView);
    // After the vehicle's values, on every device alike.
    if (networkView) {
        auto& observed = networkView->observed;
        if (std::none_of(observed.begin(), observed.end(), [this](const Ref<Component>& c) { return c.Get() == this; }))
            observed.push_back(Ref<Component>(this));
    }
}

// A character out of its vehicle no longer goes with it: when the vehicle goes (its
// owner left the room or was kicked), the character goes too.
void CharacterNetwork::Update() {
    if (networked_ && !networkView) Destroy(gameObject());
}

bool CharacterNetwork::Walking() const { return characterManager && !characterManager->Driving; }

// Written and read whether or not the character is out, so the view's stream always
// has the same values in the same order.
void CharacterNetwork::OnStreamWrite(net::NetStream& stream) {
    float steer = 0, accell = 0;
    bool jump = false;
    if (characterInput) {
        steer = Mathf::Clamp(characterInput->Steer, -1.0f, 1.0f);
        accell = Mathf::Clamp(characterInput->Accell, -1.0f, 1.0f);
        jump = characterInput->Jump;
    }
    stream.Write(steer);
    stream.Write(accell);
    stream.Write(jump);
    stream.Write(transform().Position());
    stream.Write(transform().Rotation());
}

void CharacterNetwork::OnStreamRead(net::NetStream& stream) {
    if (stream.Remaining() == 0) return;  // an owner whose vehicle streams no character
    const float steer = stream.ReadFloat();
    const float accell = stream.ReadFloat();
    const bool jump = stream.ReadBool();
    const Vec3 position = stream.ReadVec3();
    Quat rotation = stream.ReadQuat();
    if (!stream.Ok() || stream.Remaining() != 0) return Refuse("not the character stream's values");
    if (!InRange(steer, -1, 1) || !InRange(accell, -1, 1)) return Refuse("an input outside its range");
    for (int i = 0; i < 3; ++i)
        if (!InRange(position[i], -kMaxCoordinate, kMaxCoordinate)) return Refuse("a position outside the world");
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    if (!std::isfinite(length) || std::fabs(length - 1.0f) > 0.01f) return Refuse("a rotation that is not one");
    rotation = Quat(rotation.w / length, rotation.x / length, rotation.y / length, rotation.z / length);
    if (characterInput) {
        characterInput->Steer = steer;
        characterInput->Accell = accell;
        characterInput->Jump = jump;
    }
    targetPosition = position;
    targetRotation = rotation;
    hasTarget = true;
    ++received;
}

void CharacterNetwork::Refuse(const char* why) {
    if (refused++ == 0) Log::Warning("CharacterNetwork: stream of " + gameObject().name + " refused: " + why);
}

// Seated, the character rides with its vehicle, whose own stream places it.
void CharacterNetwork::FixedUpdate() {
    if (hasTarget && Walking() && networkView && !networkView->IsMine()) CorrectPose(Time::DeltaTime());
}

void CharacterNetwork::CorrectPose(float dt) {
    Transform& t = transform();
    const Vec3 current = t.Position();
    if (Vector3::Distance(current, targetPosition) < kSnapDistance) {
        const float k = Mathf::Clamp01(dt * kPullRate);
        t.SetPositionAndRotation(current + (targetPosition - current) * k,
                                 Quaternion::Nlerp(t.Rotation(), targetRotation, k));
    } else {
        t.SetPositionAndRotation(targetPosition, targetRotation);
    }
}

void CharacterNetwork::Describe(StateWriter& w) const {
    w.Field("owner", networkView ? networkView->OwnerActor() : 0);
    w.Field("walking", Walking());
    w.Field("targetPosition", targetPosition);
    w.Field("hasTarget", hasTarget);
    w.Field("received", received);
    w.Field("refused", refused);
}

}  // namespace kemudi
