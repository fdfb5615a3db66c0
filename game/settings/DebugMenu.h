#pragma once
// An optional on-screen report of the engine and sound settings, refreshed twice a
// second, and two test sounds kept playing so volume changes can be heard.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class AudioSource;
class Text;

class DebugMenu : public Behaviour {
public:
    bool debugOn = false;
    Ref<Text> debugText;
    Ref<AudioSource> fxsAudio, musicAudio;
    Ref<GameObject> clearSaveObj;  // shown only in debug mode

    // The report as the label shows it.
    static std::string Report();

protected:
    void Start() override;
    void Update() override;

private:
    Routine Refresh();
};

}  // namespace kemudi
