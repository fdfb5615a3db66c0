#include "content/characters/DriverRig.h"

#include "content/characters/CharacterModels.h"
#include "content/kit/Kit.h"
#include "content/vehicles/VehicleModel.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/online/NamePlate.h"
#include "game/online/UIBillboard.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "game/character/DriverLink.h"
#include "game/driving/VehicleAudio.h"
#include "game/cameras/VehicleView.h"

namespace kemudi::content {

GameObject& AddDriver(GameObject& root, const VehicleModelParts& parts,
                      const VehicleDimensions& d) {
    Transform& r = root.transform();
    const Vec3 seat = r.InverseTransformPoint(parts.driverSeat->transform().Position());
    // The seat box is 0.5 m high; the seated pose puts the hips about half a metre above
    // the driver's origin.
    auto& driver = Child(root, "Driver", seat + Vec3(0, -0.16f, -0.05f));
    auto& model = Child(driver, "Model");
    auto& communicator = Child(driver, "Communicator", {0, 2.05f, 0}, {0, 45, 45});
    AddMesh(communicator, BoxMesh({0.14f, 0.14f, 0.03f}),
            Mat("Communicator", {0.2f, 0.9f, 0.35f, 1}));

    auto& animator = driver.AddComponent<Animator>();
    animator.SetController(CharacterAnimator());
    animator.SetBool("DriveBike", true);
    auto& body = driver.AddComponent<Rigidbody>();
    body.mass = 70.0f;
    body.isKinematic = true;  // seated
    auto& capsule = driver.AddComponent<CapsuleCollider>();
    capsule.center = {0, 0.9f, 0};
    capsule.radius = 0.28f;
    capsule.height = 1.8f;
    capsule.SetEnabled(false);
    auto& steps = driver.AddComponent<AudioSource>();
    steps.playOnAwake = false;
    steps.volume = 0.6f;
    // The input first: the walking step then turns its raw values into turn and forward.
    auto& input = driver.AddComponent<CharacterInput>();
    auto& walk = driver.AddComponent<CharacterController>();
    walk.m_StepInterval = 0.45f;
    walk.m_FootstepSounds = FootstepClips();
    walk.animator = &animator;
    input.characterController = &walk;

    // Hands on the wheel (they turn with it), feet on the pedals.
    Transform& wheel = parts.steeringWheel->transform();
    auto& leftHand = Child(wheel.gameObject(), "LeftHandTarget", {-0.19f, 0.02f, 0});
    auto& rightHand = Child(wheel.gameObject(), "RightHandTarget", {0.19f, 0.02f, 0});
    GameObject& cabin = parts.driverSeat->transform().Parent()->gameObject();
    const Vec3 seatInCabin = parts.driverSeat->transform().LocalPosition();
    auto& leftFoot = Child(cabin, "LeftFootTarget", seatInCabin + Vec3(-0.12f, -0.25f, 0.72f));
    auto& rightFoot = Child(cabin, "RightFootTarget", seatInCabin + Vec3(0.14f, -0.25f, 0.72f));
    for (auto* pedal : {&leftFoot, &rightFoot})
        Box(*pedal, "Pedal", {0.08f, 0.02f, 0.12f}, {0, -0.03f, 0},
            Mat("Pedal", {0.15f, 0.15f, 0.15f, 1}));

    // Out through the driver's door on the right: the door zone beside it, and the spot
    // on the ground where the driver stands, facing away from the vehicle.
    const float doorZ = d.length * 0.5f - 0.8f;
    auto& person = Child(root, "PersonPoint", {d.width * 0.5f + 0.9f, 0.05f, doorZ}, {0, 90, 0});
    auto& zone = Child(root, "DoorSensor", {d.width * 0.5f + 0.8f, 1.0f, doorZ});
    zone.tag = "BikeTrigger";
    zone.layer = Layers::kIgnoreRaycast;  // no camera or traffic sensor stops at it
    AddBoxCollider(zone, {2.4f, 2.0f, 3.2f}).isTrigger = true;

    // Online, the walker's nickname above the head, as on the vehicles: turned to the camera,
    // hidden behind things and over the player's own character. Shown only while walking.
    auto& plate = Child(driver, "NamePlayer", {0, 2.3f, 0});
    plate.AddComponent<RectTransform>();
    auto& canvas = plate.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.rectTransform().SetSizeDelta({300, 60});
    auto& label = Ui::MakeText(plate.transform(), "nama", "", Ui::Place::Fill(), 40,
                               TextAnchor::MiddleCenter);
    label.richText = false;  // a nickname is shown as typed
    auto& billboard = plate.AddComponent<UIBillboard>();
    billboard.scaleWithDistance = true;
    billboard.scaleMultiplier = 0.05f;
    billboard.growUntil = 30.0f;
    auto& seen = plate.AddComponent<NamePlate>();  // hides it over the player's own character
    seen.label = &label.gameObject();
    seen.vehicleBody = &body;  // its own capsule does not hide it
    // Its view (the player's own stays hidden) is the vehicle's, set with the online parts.
    plate.SetActive(false);

    auto& manager = driver.AddComponent<CharacterManager>();
    manager.namePlayer = &label;
    manager.parentObject = &model;
    manager.Vehicle = &root;
    manager.animator = &animator;
    manager.DoorSensor = &zone;
    manager.PersonPoint = &person;
    manager.CarSound = r.Find("Audio") ? &r.Find("Audio")->gameObject() : nullptr;
    manager.vehicleAudio = root.GetComponent<VehicleAudio>();
    manager.Communicator = &communicator;
    manager.leftHand = &leftHand;
    manager.rightHand = &rightHand;
    manager.leftFoot = &leftFoot;
    manager.rightFoot = &rightFoot;
    root.AddComponent<DriverLink>().driver = &manager;

    if (auto* audio = root.GetComponent<VehicleAudio>()) audio->Driver = &driver;
    // The cabin view hides the model, not the driver's logic.
    if (auto* view = root.GetComponent<VehicleView>()) view->Driver = &model;
    return driver;
}

}  // namespace kemudi::content
