#pragma once
// bench_render --scene play: the game's Play scene against its own floor.
namespace kemudi::bench {

struct PlayBenchOptions {
    int width = 1280, height = 720;
    int level = -1;                      // -1: the level the game picks for this renderer
    int turns = 21, framesPerTurn = 10;  // an even count keeps the turns in step
};

// Prints the figures; the last line is a JSON object of the headline ones.
int RunPlayScene(const PlayBenchOptions& options);

}  // namespace kemudi::bench
