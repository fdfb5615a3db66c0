#pragma once
// bench_render --scene play: the game's Play scene against its own floor.
namespace kemudi::bench {

struct PlayBenchOptions {
    int width = 1280, height = 720;
    int level = -1;                      // -1: the level the game picks for this renderer
    int turns = 21, framesPerTurn = 10;  // an even count keeps the turns in step
    int timeOfDay = 1;                   // 0 morning, 1 noon, 2 dusk, 3 night (lamps on)
    bool rain = false;
    bool driverView = false;  // the driver's seat instead of the follow view
    // Noon in the follow view against night (lamps on), rain and the driver's view, drawn
    // in turns in one run so the machine's drift falls on all of them alike.
    bool compare = false;
};

// Prints the figures; the last line is a JSON object of the headline ones.
int RunPlayScene(const PlayBenchOptions& options);
int ComparePlayViews(const PlayBenchOptions& options);

}  // namespace kemudi::bench
