#pragma once
// A headless runtime with the class-wide driving state reset, for the driving tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/input/GameInput.h"
#include "game/input/Setir.h"

namespace kemudi::test {

inline void ResetDrivingStatics() {
    GameInput::accelAmount = GameInput::steerAmount = 0.0f;
    GameInput::brakeAmount = GameInput::handbrakeAmount = 0.0f;
    GameInput::Jump = false;
    Setir::wheelAngle = 0.0f;
    Setir::maxAngle = 540.0f;
    Setir::keyboardSteer = 0.0f;
}

class DrivingTest : public ::testing::Test {
protected:
    DrivingTest() {
        Log::SetConsole(false);
        Fresh();
    }
    ~DrivingTest() override {
        runtime.reset();
        ResetDrivingStatics();
    }

    // A new runtime (and fresh class-wide state) for the next case of a table.
    Runtime& Fresh() {
        runtime.reset();
        ResetDrivingStatics();
        runtime = std::make_unique<Runtime>();
        return *runtime;
    }
    Runtime& rt() { return *runtime; }

    // Flat ground and a van built by the vehicle kit, tagged "Player", at the origin.
    GameObject& VanOnGround() {
        auto& ground = GameObject::Create("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {400, 1, 400};
        auto& van = GameObject::Create("Van");
        van.tag = "Player";
        BuildVehicle(van, VehicleSetup::Van());
        return van;
    }

    // Builds a scene by code and lets it load and wake (the first frame runs).
    void LoadScene(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        SceneManager::Load(name);
        rt().Frame(0.02f);
    }

    std::unique_ptr<Runtime> runtime;
};

}  // namespace kemudi::test
