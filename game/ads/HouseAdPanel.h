#pragma once
// Puts a house advertisement on screen: a full-screen panel with a countdown and a close
// button. The advertisement has been watched when the countdown ends; closing earlier
// leaves it unwatched. One instance for the run, like the other services.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "platform/Ads.h"

namespace kemudi {

class Text;

class HouseAdPanel : public Behaviour {
public:
    static inline Ref<HouseAdPanel> Instance;
    Ref<GameObject> panel;
    Ref<Text> countdown;
    Ref<Text> headline;
    Ref<GameObject> doneButton;  // takes the countdown's place once it has run out
    Ref<Text> doneLabel;

    void Present(platform::AdHandle ad, float seconds);
    void TombolTutupIklan();
    void TombolIklan();  // a press on the advertisement itself
    bool Showing() const { return ad_ != nullptr; }

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    platform::AdHandle ad_;
    float left_ = 0;
};

}  // namespace kemudi
