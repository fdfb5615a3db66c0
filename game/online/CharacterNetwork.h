#pragma once
// The character's state stream, beside the vehicle's on the vehicle's network view (the
// driver has none of its own): the owner writes the walking inputs and the character's
// pose; every other copy feeds the inputs to its character and, while the character is
// out of the vehicle, is pulled toward the received pose each physics step, as vehicles
// are.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "net/views/NetStream.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class CharacterInput;
class CharacterManager;

class CharacterNetwork : public Behaviour, public net::StreamObserver {
public:
    // The values this stream adds to its view's stream.
    static constexpr std::size_t kValues = 5;

    Ref<net::NetworkView> networkView;   // its own, or the vehicle's it rides in
    Ref<CharacterInput> characterInput;  // found on the same object when not set
    Ref<CharacterManager> characterManager;
    Vec3 targetPosition{0.0f};
    Quat targetRotation{1, 0, 0, 0};
    bool hasTarget = false;
    int received = 0;
    int refused = 0;

    void OnStreamWrite(net::NetStream& stream) override;
    void OnStreamRead(net::NetStream& stream) override;
    void CorrectPose(float dt);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    bool Walking() const;
    void Refuse(const char* why);
    bool networked_ = false;
};

}  // namespace kemudi
