#include "game/online/VehicleNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/driving/VehicleInput.h"
#include "net/client/RoomClient.h"
#include "game/online/PoseStream.h"
#include "net/views/NetworkView.h"

namespace kemudi {

using PoseStream::InRange;

void VehicleNetwork::Awake() {
    if (!networkView) networkView = GetComponent<net::NetworkView>();
    if (!vehicleInput) vehicleInput = GetComponent<VehicleInput>();
    // The view streams what its observed components write; this one is always among
    // them, first (the character's values follow).
    if (networkView) {
        auto& observed = networkView->observed;
        const bool listed =
            std::any_of(observed.begin(), observed.end(),
                        [this](const Ref<Component>& c) { return c.Get() == this; });
        if (!listed) observed.insert(observed.begin(), Ref<Component>(this));
    }
}

void VehicleNetwork::Start() {
    const net::Player* owner = networkView ? networkView->Owner() : nullptr;
    if (!owner) return;
    // A nickname is another player's text: shown as typed, never read as markup.
    const std::string plate = EscapeRichText(owner->nickname);
    for (const Ref<Text>& label : {nama, FrontPlate, RearPlate})
        if (label) label->text = plate;
}

bool VehicleNetwork::IsRemoteCopy() const { return networkView && !networkView->IsMine(); }

void VehicleNetwork::OnStreamWrite(net::NetStream& stream) {
    if (!IsActiveAndEnabled()) return;
    // The kit takes steer and throttle in -1..1, brakes in 0..1; what goes out stays
    // within that, so the copies never have to refuse a sound owner's values.
    float steer = 0, accell = 0, handbrake = 0, brake = 0;
    if (vehicleInput) {
        steer = Mathf::Clamp(vehicleInput->Steer, -1.0f, 1.0f);
        accell = Mathf::Clamp(vehicleInput->Accell, -1.0f, 1.0f);
        handbrake = Mathf::Clamp(vehicleInput->Handbrake, 0.0f, 1.0f);
        brake = Mathf::Clamp(vehicleInput->Brake, 0.0f, 1.0f);
    }
    stream.Write(steer);
    stream.Write(accell);
    stream.Write(handbrake);
    stream.Write(brake);
    stream.Write(transform().Position());
    stream.Write(transform().Rotation());
}

void VehicleNetwork::OnStreamRead(net::NetStream& stream) {
    if (!IsActiveAndEnabled()) return;
    const float steer = stream.ReadFloat();
    const float accell = stream.ReadFloat();
    const float handbrake = stream.ReadFloat();
    const float brake = stream.ReadFloat();
    const Vec3 position = stream.ReadVec3();
    Quat rotation = stream.ReadQuat();
    // Values from another device: all of them or none.
    // What follows belongs to the view's other observed components (the driver's stream).
    const bool more = networkView && networkView->observed.size() > 1;
    if (!stream.Ok() || (stream.Remaining() != 0 && !more))
        return Refuse("not the vehicle stream's values");
    if (!InRange(steer, -1, 1) || !InRange(accell, -1, 1) || !InRange(handbrake, 0, 1) ||
        !InRange(brake, 0, 1))
        return Refuse("an input outside its range");
    if (const char* why = PoseStream::Check(position, rotation)) return Refuse(why);

    if (vehicleInput) {
        vehicleInput->Steer = steer;
        vehicleInput->Accell = accell;
        vehicleInput->Handbrake = handbrake;
        vehicleInput->Brake = brake;
    }
    targetPosition = position;
    targetRotation = rotation;
    hasTarget = true;
    ++received;
}

void VehicleNetwork::Refuse(const char* why) {
    // A misbehaving peer sends many: say it once per vehicle.
    if (refused++ == 0)
        Log::Warning("VehicleNetwork: stream of " + gameObject().name + " refused: " + why);
}

void VehicleNetwork::FixedUpdate() {
    if (hasTarget && IsRemoteCopy()) CorrectPose(Time::DeltaTime());
}

void VehicleNetwork::CorrectPose(float dt) {
    PoseStream::Pull(transform(), targetPosition, targetRotation, dt);
}

void VehicleNetwork::Describe(StateWriter& w) const {
    w.Field("targetPosition", targetPosition);
    w.Field("hasTarget", hasTarget);
    w.Field("received", received);
    w.Field("refused", refused);
}

}  // namespace kemudi
