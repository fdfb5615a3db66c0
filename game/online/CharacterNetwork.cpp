#include "game/online/CharacterNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "game/online/PoseStream.h"
#include "net/views/NetworkView.h"

namespace kemudi {

using PoseStream::InRange;

void CharacterNetwork::Awake() {
    if (!networkView) networkView = GetComponentInParent<net::NetworkView>();
    if (!characterInput) characterInput = GetComponent<CharacterInput>();
    if (!characterManager) characterManager = GetComponent<CharacterManager>();
    networked_ = static_cast<bool>(networkView);
    // After the vehicle's values, on every device alike.
    if (networkView) {
        auto& observed = networkView->observed;
        if (std::none_of(observed.begin(), observed.end(),
                         [this](const Ref<Component>& c) { return c.Get() == this; }))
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
    if (!InRange(steer, -1, 1) || !InRange(accell, -1, 1))
        return Refuse("an input outside its range");
    if (const char* why = PoseStream::Check(position, rotation)) return Refuse(why);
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
    if (refused++ == 0)
        Log::Warning("CharacterNetwork: stream of " + gameObject().name + " refused: " + why);
}

// Seated, the character rides with its vehicle, whose own stream places it.
void CharacterNetwork::FixedUpdate() {
    if (hasTarget && Walking() && networkView && !networkView->IsMine())
        CorrectPose(Time::DeltaTime());
}

void CharacterNetwork::CorrectPose(float dt) {
    PoseStream::Pull(transform(), targetPosition, targetRotation, dt);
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
