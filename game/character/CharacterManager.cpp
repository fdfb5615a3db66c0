#include "game/character/CharacterManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterInput.h"
#include "game/driving/VehicleAudio.h"
#include "game/calls/EquipmentAction.h"
#include "net/client/RoomClient.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

namespace {
bool IsOnline() { return prefs::IsOnline(); }
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// The name label's plate (its parent) is up only while walking online.
void ShowName(const Ref<Text>& name, bool on) {
    Transform* plate = name ? name->transform().Parent() : nullptr;
    if (plate) plate->gameObject().SetActive(on);
}
}  // namespace

void CharacterManager::Awake() {
    networkView = GetComponent<net::NetworkView>();
    if (!networkView) networkView = GetComponentInParent<net::NetworkView>();
    CharacterID = prefs::CharacterID.Get();
    characters.clear();
    for (const auto& asset : Resources::LoadAll<TemplateAsset>("Character"))
        characters.push_back(*asset);
    if (!characters.empty() &&
        (CharacterID < 0 || CharacterID >= static_cast<int>(characters.size()))) {
        Log::Error("stored CharacterID " + std::to_string(CharacterID) +
                   " is not in Character/; the first is used");
        CharacterID = 0;
    }
    if (SceneManager::ActiveSceneName() == "Play") {
        if (IsOnline()) {
            // The others hear of the model on the first frame (see Start).
            if (networkView && networkView->IsMine()) RPC_Character(CharacterID);
        } else {
            RPC_Character(CharacterID);
        }
    }
    for (const auto& c : gameObject().Components())
        if (c->TypeName() == "CharacterNetwork") characterNetwork = c.get();
    characterRigidbody = GetComponent<Rigidbody>();
    characterCollider = GetComponent<Collider>();
    characterController = GetComponent<kemudi::CharacterController>();
    characterInput = GetComponent<kemudi::CharacterInput>();
    myPosition = transform().LocalPosition();
    myRotation = transform().LocalRotation();
    Show(Communicator, false);
}

void CharacterManager::Start() {
    // Not on creation: the room learns of a networked vehicle only after its template
    // is built, and refuses calls for a view it does not know yet.
    if (EquipmentAction::IsStartupSync(networkView.Get()))
        networkView->RPC("RPC_Character", net::RpcTarget::OthersBuffered, CharacterID);
    CharacterComponent(false);
    if (IsOnline()) {
        // The owner is known from the first frame on (as on the vehicle's plate).
        if (namePlayer && networkView)
            if (const net::Player* owner = networkView->Owner())
                namePlayer->text = EscapeRichText(owner->nickname);
        if (characterNetwork) characterNetwork->SetEnabled(true);
        // Only our own vehicle's door lets us in.
        if (DoorSensor)
            DoorSensor->tag = networkView && networkView->IsMine() ? "BikeTrigger" : "Untagged";
        if (!Driving) {
            // A buffered "out of the vehicle" arrived before our first frame.
            CharacterComponent(true);
            if (animator) animator->SetBool("DriveBike", false);
            Show(CarSound, false);
            if (vehicleAudio) vehicleAudio->SetEnabled(false);
            Detach();
        }
    } else if (characterNetwork) {
        characterNetwork->SetEnabled(false);
    }
}

void CharacterManager::Update() {
    if (!Driving || !Vehicle) return;
    Transform& t = transform();
    // ActivitasNaik only sets Driving; this is where the character rejoins the vehicle. The seat
    // pose is local to the vehicle, so it is written after the parenting.
    if (t.Parent() != &Vehicle->transform()) t.SetParent(&Vehicle->transform(), false);
    t.SetLocalPosition(myPosition);
    t.SetLocalRotation(myRotation);
}

void CharacterManager::OnAnimatorIK(int) {
    if (!animator) return;
    const std::pair<AvatarIKGoal, const Ref<GameObject>*> goals[] = {
        {AvatarIKGoal::LeftHand, &leftHand},
        {AvatarIKGoal::RightHand, &rightHand},
        {AvatarIKGoal::LeftFoot, &leftFoot},
        {AvatarIKGoal::RightFoot, &rightFoot}};
    for (auto [goal, target] : goals) {
        // A released or missing grip gets weight 0, so the limb goes back to the animation instead
        // of staying at its last goal.
        const bool hold = Driving && *target;
        animator->SetIKPositionWeight(goal, hold ? 1.0f : 0.0f);
        animator->SetIKRotationWeight(goal, hold ? 1.0f : 0.0f);
        if (!hold) continue;
        animator->SetIKPosition(goal, (*target)->transform().Position());
        animator->SetIKRotation(goal, (*target)->transform().Rotation());
    }
}

void CharacterManager::CharacterComponent(bool active) {
    if (characterController) characterController->SetEnabled(active);
    // Seated, the body is kinematic and its collider is off, so it neither falls nor pushes
    // against the vehicle around it.
    if (characterRigidbody) characterRigidbody->isKinematic = !active;
    if (characterCollider) characterCollider->SetEnabled(active);
    if (characterInput) characterInput->SetEnabled(active);
}

void CharacterManager::naikKendaraan() {
    EquipmentAction::RunAlwaysLocal(networkView.Get(), "RPC_naikKendaraan",
                                    [this] { ActivitasNaik(); });
}

void CharacterManager::ActivitasNaik() {
    gameObject().tag = "Untagged";
    Driving = true;
    CharacterComponent(false);
    if (animator) animator->SetBool("DriveBike", true);
    Show(CarSound, true);
    if (vehicleAudio) vehicleAudio->SetEnabled(true);
    if (IsOnline()) Show(Communicator, false);
    ShowName(namePlayer, false);
}

void CharacterManager::RPC_naikKendaraan() { ActivitasNaik(); }

void CharacterManager::turunKendaraan() {
    EquipmentAction::RunAlwaysLocal(networkView.Get(), "RPC_turunKendaraan",
                                    [this] { ActivitasTurun(); });
}

void CharacterManager::ActivitasTurun() {
    gameObject().tag = "Player";
    Driving = false;
    CharacterComponent(true);
    if (animator) animator->SetBool("DriveBike", false);
    Show(CarSound, false);
    if (vehicleAudio) vehicleAudio->SetEnabled(false);
    Transform& t = transform();
    if (PersonPoint)
        t.SetPositionAndRotation(PersonPoint->transform().Position(),
                                 PersonPoint->transform().Rotation());
    Detach();
    if (IsOnline()) Show(Communicator, true);
    ShowName(namePlayer, IsOnline());
}

void CharacterManager::RPC_turunKendaraan() { ActivitasTurun(); }

void CharacterManager::Detach() {
    Transform& t = transform();
    t.SetParent(nullptr, true);
    // Keeps the heading only: a vehicle pitched 20 and heading 90 leaves the character upright at
    // 90.
    t.SetRotation(Quaternion::Euler(0.0f, t.EulerAngles().y, 0.0f));
}

// Looks through the layers for the name, such as "Dance 3" for 3. A non-empty result also proves
// that the animator exists, which lets both callers use it unchecked.
std::string CharacterManager::DanceState(int gerakan) const {
    std::string state = "Dance " + std::to_string(gerakan);
    const auto& controller = animator ? animator->Controller() : nullptr;
    if (!controller) return {};
    for (const auto& layer : controller->layers)
        if (layer.FindState(state) >= 0) return state;
    return {};
}

void CharacterManager::PlayDancing(int gerakan) {
    const std::string state = DanceState(gerakan);
    if (state.empty()) {
        Log::Warning("no dance " + std::to_string(gerakan) + " for the character");
        return;
    }
    // The action holds state by reference, so it has to run before this method returns.
    EquipmentAction::RunAlwaysLocal(
        networkView.Get(), "RPC_Dancing", [&] { animator->Play(state); }, gerakan);
}

void CharacterManager::RPC_Dancing(int gerakan) {
    const std::string state = DanceState(gerakan);
    if (state.empty()) {
        // A number from another player that our animator does not know.
        if (!std::exchange(warnedDance_, true))
            Log::Warning("RPC_Dancing: dance " + std::to_string(gerakan) +
                         " ignored, not one of ours");
        return;
    }
    animator->Play(state);
}

void CharacterManager::RPC_Character(int sapi) {
    // Checked before the old model is destroyed, so a bad number leaves the current character in
    // place.
    if (sapi < 0 || sapi >= static_cast<int>(characters.size())) {
        if (!std::exchange(warnedCharacter_, true))
            Log::Warning("RPC_Character: character " + std::to_string(sapi) + " ignored, " +
                         std::to_string(characters.size()) + " in Character/");
        return;
    }
    CharacterID = sapi;
    if (Character) Destroy(*Character);
    Transform* parent = parentObject ? &parentObject->transform() : &transform();
    GameObject* model =
        Instantiate(characters[sapi], parent->Position(), parent->Rotation(), parent);
    if (!model) return;
    model->transform().SetLocalPosition(Vec3(0.0f));
    model->transform().SetLocalRotation(Quat(1, 0, 0, 0));
    Character = model;
    animator = GetComponent<kemudi::Animator>();
    // The bones are those of the new model, so the animator has to bind to them again.
    if (animator) animator->Rebind();
}

// The call names given as strings above must match these methods; renaming one means changing
// both.
KEMUDI_RPC(CharacterManager, RPC_naikKendaraan);
KEMUDI_RPC(CharacterManager, RPC_turunKendaraan);
KEMUDI_RPC(CharacterManager, RPC_Dancing);
KEMUDI_RPC(CharacterManager, RPC_Character);

void CharacterManager::OnTriggerStay(Collider& other) {
    // Set again on each step inside, not just on entry, so leaving one of two overlapping zones is
    // put right on the next step. Online, Start gives this tag only to the player's own door.
    if (other.CompareTag("BikeTrigger")) SensorButtonDriving = true;
}

void CharacterManager::OnTriggerExit(Collider& other) {
    if (other.CompareTag("BikeTrigger")) SensorButtonDriving = false;
}

void CharacterManager::Describe(StateWriter& w) const {
    w.Field("CharacterID", CharacterID);
    w.Field("Character", Character ? std::string_view(Character->name) : std::string_view());
    w.Field("Driving", Driving);
    w.Field("SensorButtonDriving", SensorButtonDriving);
}

}  // namespace kemudi
