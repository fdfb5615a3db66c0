#pragma once
// The one object that outlives every scene load: the start-up loading panel (an 8 s
// fill while the advertisements get ready, then the app-open offer), the full-screen
// fades of every scene change, the progress panel while the drive loads and the
// interstitial offer on every way back to the menu. The menu scene builds a fresh copy
// each time it loads; that copy destroys itself, so start-up happens once per run.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace kemudi {

class AppOpen;
class Image;
class Interstitial;
class Text;

class LoadingManager : public Behaviour {
public:
    static inline Ref<LoadingManager> Instance;

    bool setupAds = false;  // ad-free: no advertising object, no offers, no start-up fill
    Ref<GameObject> AdsObject;
    Ref<AppOpen> appOpen;
    Ref<Interstitial> interstitial;
    Ref<GameObject> LoadingPanel;
    Ref<Image> circle;
    Ref<Text> percent;
    Ref<Text> loadingInfo;
    float fillDuration = 8.0f;
    float ProgressLerpSpeed = 0.3f;
    float ActualLoadPercentage = 0.0f;
    float CurrentLerpPercentage = 0.0f;
    float m_Time = 0.0f;
    bool prossesLoading = false;
    Ref<Image> screenFade;

    std::string playScene = "Play";
    std::string menuScene = "Menu";

    void LoadPlay();
    void LoadMenu();
    // A scene change is under way (its load has not finished).
    bool IsLoading() const { return pending_ && !pending_->IsDone(); }

    // The start-up step shown at p percent; null for p <= 0 (the label stays).
    static const char* StepLabel(int p);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine StartupFill();
    Routine LoadScenePlay();
    Routine LoadSceneMenu();
    Routine FadeIn(float speed);
    Routine FadeOut(float speed);
    void SetFade(float alpha);
    bool IsSurvivor() const { return Instance.Get() == this; }
    bool RefuseWhileLoading() const;
    std::shared_ptr<AsyncOperation> pending_;
};

// The entry point other screens call to change scene.
namespace SceneLoading {
void LoadPlay();
void LoadMenu();
// True while a change asked for earlier is still loading; a new one would be ignored.
bool Busy();
}  // namespace SceneLoading

}  // namespace kemudi
