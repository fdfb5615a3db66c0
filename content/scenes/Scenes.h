#pragma once
// The game's scenes: "Menu" (the start screen) and "Play" (the world and the driving
// screen), and everything they need registered once per runtime.
namespace kemudi {
class Scene;
}

namespace kemudi::content {

struct PlaySceneOptions {
    bool traffic = true;  // lanes on the road tiles, and so computer cars
    int cars = -1;        // the live car limit; -1: the player's traffic density
};
// What the next Play scene build uses (benchmarks switch traffic off).
PlaySceneOptions& PlayOptions();

// Registers templates, resources and the two scenes with the current runtime.
void RegisterGameContent();
void BuildPlayScene(Scene& scene);
void BuildMenuScene(Scene& scene);

}  // namespace kemudi::content
