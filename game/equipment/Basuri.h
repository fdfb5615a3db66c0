#pragma once
// One numbered button of a local horn pad: named "Bel" and a number ("Bel (12)"), it
// plays that V3 horn on the pad's audio source, here only.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioClip;
class AudioSource;
class Text;

class Basuri : public Behaviour {
public:
    Ref<AudioSource> audioSource;  // the parent's
    std::shared_ptr<AudioClip> clip;
    std::string parentName;
    int trackID = 0;
    Ref<Text> NoTrack;  // shows the number

    void TombolPlay();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
};

}  // namespace kemudi
