#pragma once
// The driver of a vehicle: spawns the chosen character model, holds it in the seat with
// hands and feet on the controls while driving, gets it out at PersonPoint and back in,
// and plays its dances. Online, getting out, in, the model and the dances reach the
// other players as buffered calls.
//
// For the character stream: while `Driving` is false the character walks free, its pose
// is the driver object's world transform and its inputs are CharacterInput's values;
// while `Driving` is true the seat holds it (any received pose would be overwritten).
// The driver has no network view of its own: `networkView` is the vehicle's, so a stream
// component on the driver object joins that view's `observed` list on creation (while
// the driver still sits in the vehicle), and calls to the driver arrive on the vehicle,
// where DriverLink hands them on.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/math/Math.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class Animator;
class CharacterController;
class CharacterInput;
class Collider;
class Rigidbody;
class Text;
class VehicleAudio;

class CharacterManager : public Behaviour {
public:
    Ref<net::NetworkView> networkView;  // its own, or the vehicle's it rides in
    Ref<GameObject> Character;          // the spawned model
    int CharacterID = 0;
    std::vector<TemplateAsset> characters;  // "Character/"
    Ref<GameObject> parentObject;           // where the model goes
    Ref<GameObject> Vehicle;
    bool Driving = true;
    bool SensorButtonDriving = false;  // standing in a door zone
    Ref<Text> namePlayer;
    Ref<kemudi::Animator> animator;
    Ref<Component> characterNetwork;  // the character stream, when the object has one
    Ref<Rigidbody> characterRigidbody;
    Ref<Collider> characterCollider;
    Ref<kemudi::CharacterController> characterController;
    Ref<kemudi::CharacterInput> characterInput;
    Ref<GameObject> DoorSensor;   // the vehicle's door zone
    Ref<GameObject> PersonPoint;  // where the character stands after getting out
    float speed = 0.0f;
    Ref<GameObject> CarSound;
    Ref<kemudi::VehicleAudio> vehicleAudio;
    Ref<GameObject> Communicator;  // shown while out of the vehicle online
    Vec3 myPosition{0.0f};
    Quat myRotation{1, 0, 0, 0};
    Ref<GameObject> rightHand, leftHand, rightFoot, leftFoot;

    void CharacterComponent(bool active);
    void naikKendaraan();
    void ActivitasNaik();
    void RPC_naikKendaraan();
    void turunKendaraan();
    void ActivitasTurun();
    void RPC_turunKendaraan();
    void PlayDancing(int gerakan);
    void RPC_Dancing(int gerakan);
    void RPC_Character(int sapi);

    // The animator state of a dance; empty when the animator has no such dance.
    std::string DanceState(int gerakan) const;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnAnimatorIK(int layer) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Detach();
    bool warnedCharacter_ = false, warnedDance_ = false;
};

}  // namespace kemudi
