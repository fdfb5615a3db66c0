#pragma once
// Lamps that play a looping frame animation on their material while their object is
// shown: the animated signal lamps and the strobes. The frame shown follows the global
// game time, so lamps with the same rate run in step. Each class below is one setting of
// the same behaviour: which frame folder, how fast, whether it changes the shared
// material or its own copy, how often it reloads its frames and how it colours them.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Material;
class Texture;

class FrameAnimatedLamp : public Behaviour {
public:
    std::shared_ptr<Material> material;  // taken from this object's renderer on the first frame
    std::vector<std::shared_ptr<Texture>> loadedTextures;
    float Timer = 10.0f;  // frames per second

    void Describe(StateWriter& w) const override;

protected:
    enum class Colour { None, Random, RedBlue };
    struct Setting {
        std::string_view folder;
        float timer;
        bool sharedMaterial;
        float reloadEvery;  // seconds; 0 loads once
        Colour colour;
        bool firstFrameWhenHidden;
    };
    explicit FrameAnimatedLamp(const Setting& setting);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartRoutines();
    void Load();
    Routine Reload();
    Routine RandomColour();
    Routine RedAndBlue();

    Setting setting_;
    bool warnedEmpty_ = false;
};

// Signal lamps: both sides play the "Kanan" frames.
class RetingKanan : public FrameAnimatedLamp {
public:
    RetingKanan() : FrameAnimatedLamp({"Kanan", 10, false, 0, Colour::None, true}) {}
};
class RetingKiri : public FrameAnimatedLamp {
public:
    RetingKiri() : FrameAnimatedLamp({"Kanan", 10, false, 0, Colour::None, true}) {}
};
// Roof strobes: every lamp of the shared material flashes and changes colour together.
class StroboAtas : public FrameAnimatedLamp {
public:
    StroboAtas() : FrameAnimatedLamp({"Strobo/StroboAtas", 20, true, 2, Colour::Random, true}) {}
};
class StroboBelakang : public FrameAnimatedLamp {
public:
    StroboBelakang()
        : FrameAnimatedLamp({"Strobo/StroboBelakang", 20, false, 4, Colour::Random, true}) {}
};
class StroboDepan : public FrameAnimatedLamp {
public:
    StroboDepan() : FrameAnimatedLamp({"Strobo/StroboDepan", 10, false, 2, Colour::None, true}) {}
};
// Police lights: red and blue in turn; hidden, they keep the frame they were showing.
class StroboPolisi : public FrameAnimatedLamp {
public:
    StroboPolisi()
        : FrameAnimatedLamp({"Strobo/StroboAtas", 20, true, 2, Colour::RedBlue, false}) {}
};
class StroboRotator : public FrameAnimatedLamp {
public:
    StroboRotator()
        : FrameAnimatedLamp({"Strobo/StroboBelakang", 20, false, 2, Colour::None, true}) {}
};

}  // namespace kemudi
