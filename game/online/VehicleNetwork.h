#pragma once
// The vehicle's state stream: the owner writes its four driving inputs and its pose;
// every other copy drives its own input component from them and is pulled toward the
// received pose each physics step. Also puts the owner's nickname on the name and
// number plates. The vehicle's manager switches it on online and off offline.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "net/views/NetStream.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class Text;
class VehicleInput;

class VehicleNetwork : public Behaviour, public net::StreamObserver {
public:
    Ref<net::NetworkView> networkView;  // found on the same object when not set
    Ref<VehicleInput> vehicleInput;     // likewise
    // The pose received from the owner, which a copy is pulled toward.
    Vec3 targetPosition{0.0f};
    Quat targetRotation{1, 0, 0, 0};
    // Until the first values arrive a copy keeps its spawn pose.
    bool hasTarget = false;
    Ref<Text> nama;        // name plate above the vehicle
    Ref<Text> FrontPlate;  // number plates
    Ref<Text> RearPlate;
    int received = 0;  // stream packets taken
    int refused = 0;   // stream packets turned away (wrong shape, not finite, out of range)

    void OnStreamWrite(net::NetStream& stream) override;
    void OnStreamRead(net::NetStream& stream) override;
    // One physics step of the pull toward the received pose.
    void CorrectPose(float dt);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    bool IsRemoteCopy() const;
    void Refuse(const char* why);
};

}  // namespace kemudi
