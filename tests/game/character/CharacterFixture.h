#pragma once
// A play scene with flat ground and the game's own vehicle and character templates, so
// the tests see the driver exactly as the game builds it.
#include "../driving/DrivingFixture.h"
#include "content/characters/CharacterModels.h"
#include "content/assembly/VehicleTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterManager.h"

namespace kemudi::test {

class CharacterTest : public DrivingTest {
protected:
    CharacterTest() { Prefs::SetString("GameType", "Offline"); }

    // The van standing still on the ground; its driver seated.
    GameObject& SpawnVan() {
        content::RegisterVehicleTemplates();
        content::RegisterCharacterTemplates();
        LoadScene("Play", [](Scene& s) {
            auto& ground = s.CreateObject("Ground");
            ground.transform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<BoxCollider>().size = {200, 1, 200};
        });
        GameObject* van = Instantiate("Vehicles/Van", Vec3(0.0f));
        van->GetComponent<Rigidbody>()->isKinematic = true;  // parked for good
        rt().Frame(0.02f);
        driver = van->transform().Find("Driver")->gameObject().GetComponent<CharacterManager>();
        return *van;
    }
    CharacterController& Walker() { return *driver->characterController; }
    Animator& Anim() { return *driver->animator; }

    CharacterManager* driver = nullptr;
};

}  // namespace kemudi::test
