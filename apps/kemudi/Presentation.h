#pragma once
// What the game shows and hears: a window with GL, or nothing when headless. Also
// where the game's content is registered.
#include <memory>
#include <string>
#include <string_view>

#include "Options.h"

namespace kemudi::app {

class Presentation {
public:
    virtual ~Presentation() = default;
    // Presses a UI object by path or name through the event system.
    virtual bool Click(std::string_view name) = 0;
    virtual bool Screenshot(const std::string& path) = 0;
    // Holds the loop to the frame-rate target (windowed runs).
    virtual void WaitForFrame() {}
};

// Null when a window was asked for and none could be opened.
std::unique_ptr<Presentation> MakePresentation(const Options& options);

void RegisterContent(const Options& options);

}  // namespace kemudi::app
