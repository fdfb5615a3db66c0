#include "Presentation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"

namespace kemudi::app {

namespace {
// Stands in for the game's scenes until they are registered.
class Spinner : public Behaviour {
public:
    float degreesPerSecond = 45;
    void Describe(StateWriter& w) const override { w.Field("degreesPerSecond", degreesPerSecond); }

private:
    void Update() override { transform().Rotate({0, degreesPerSecond * Time::DeltaTime(), 0}); }
};

class Headless final : public Presentation {
public:
    bool Click(std::string_view) override { return false; }
    bool Screenshot(const std::string& path) override {
        Log::Warning("no renderer in a headless run; screenshot " + path + " not taken");
        return false;
    }
};
}  // namespace

std::unique_ptr<Presentation> MakePresentation(const Options&) { return std::make_unique<Headless>(); }

void RegisterContent(const Options&) {
    SceneManager::Register("Test", [](Scene& s) {
        auto& cube = s.CreateObject("Cube");
        cube.AddComponent<Spinner>();
    });
}

std::string StartScene() { return SceneManager::Exists("Menu") ? "Menu" : "Test"; }

}  // namespace kemudi::app
