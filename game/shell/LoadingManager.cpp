#include "game/shell/LoadingManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AppOpen.h"
#include "game/ads/Interstitial.h"
#include "game/services/DialogQueue.h"

namespace kemudi {

namespace {
void SetText(const Ref<Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

// Null at 0 or below tells StartupFill to leave the text as it is. The limits are inclusive: 33
// still reads "Loading...", 34 reads "Preparing...".
const char* LoadingManager::StepLabel(int p) {
    if (p <= 0) return nullptr;
    if (p <= 33) return "Loading...";
    if (p <= 67) return "Preparing...";
    if (p <= 97) return "Please wait...";
    return "Complete";
}

void LoadingManager::Awake() {
    if (Instance && Instance.Get() != this) {
        // The menu scene was loaded again: the first copy keeps running the show. Off at
        // once so this copy neither starts nor draws before it is gone.
        gameObject().SetActive(false);
        Destroy(gameObject());
        return;
    }
    Instance = this;
    // The loading routines and the bar run on this object while one scene replaces another, so it
    // must outlive both.
    DontDestroyOnLoad(gameObject());
}

void LoadingManager::Start() {
    if (!IsSurvivor()) return;
    if (AdsObject) {
        appOpen = AdsObject->GetComponent<AppOpen>();
        interstitial = AdsObject->GetComponent<Interstitial>();
    }
    if (setupAds) {
        SetActive(AdsObject, false);
        SetActive(LoadingPanel, false);
        StartRoutine(FadeOut(1.0f));
        DialogQueue::StartupDone();
        return;
    }
    SetActive(AdsObject, true);
    StartRoutine(StartupFill());
}

Routine LoadingManager::StartupFill() {
    float elapsed = 0.0f;
    const float start = circle ? circle->fillAmount : 0.0f;
    const float target = 1.0f;
    StartRoutine(FadeOut(1.0f));
    SetActive(LoadingPanel, true);
    while (elapsed < fillDuration) {
        const float fill =
            start + std::clamp(elapsed / fillDuration, 0.0f, 1.0f) * (target - start);
        if (circle) circle->fillAmount = fill;
        elapsed += Time::DeltaTime();
        const int p = int(fill * 100.0f);
        if (const char* label = StepLabel(p)) SetText(loadingInfo, label);
        SetText(percent, std::to_string(p) + "%");
        co_await NextFrame{};
    }
    if (circle) circle->fillAmount = 1.0f;
    // However coarse the last frames were, the full circle reads as done.
    SetText(loadingInfo, StepLabel(100));
    SetText(percent, "100%");
    Log::Info("Komplit");
    // A newcomer has just answered the consent: the first start goes to the menu without
    // an advertisement; later starts offer it.
    if (appOpen && !DialogQueue::FirstStart()) appOpen->ShowAd();
    SetActive(LoadingPanel, false);
    DialogQueue::StartupDone();
    StartRoutine(FadeOut(0.5f));
    co_await Seconds{0.5f};
    Log::Info("Komplit 2");
}

bool LoadingManager::RefuseWhileLoading() const {
    if (!IsLoading()) return false;
    // A second press while the scene loads would build it twice (and online, connect twice).
    Log::Info("a scene is already loading; the request is ignored");
    return true;
}

void LoadingManager::LoadPlay() {
    if (!RefuseWhileLoading()) StartRoutine(LoadScenePlay());
}
void LoadingManager::LoadMenu() {
    if (!RefuseWhileLoading()) StartRoutine(LoadSceneMenu());
}

Routine LoadingManager::LoadScenePlay() {
    ActualLoadPercentage = CurrentLerpPercentage = m_Time = 0.0f;
    auto op = pending_ = SceneManager::LoadAsync(playScene);
    // From here Update draws the bar; this routine only feeds ActualLoadPercentage.
    prossesLoading = true;
    SetActive(LoadingPanel, true);
    while (op) {
        if (op->IsDone()) {
            ActualLoadPercentage = 100.0f;
            co_return;
        }
        ActualLoadPercentage = op->Progress() * 100.0f;
        co_await NextFrame{};
    }
}

void LoadingManager::Update() {
    if (!prossesLoading) return;
    SetText(percent, std::to_string(int((circle ? circle->fillAmount : 0.0f) * 100.0f)) + "%");
    SetText(loadingInfo, "");
    m_Time += ProgressLerpSpeed * Time::DeltaTime();
    // Time scales the real progress: with 80 loaded and m_Time at 0.5 the bar shows 40. Even an
    // instant load fills over 1 / ProgressLerpSpeed seconds.
    CurrentLerpPercentage = ActualLoadPercentage * std::clamp(m_Time, 0.0f, 1.0f);
    if (circle) circle->fillAmount = CurrentLerpPercentage / 100.0f;
    // The exact comparison works because the routine stores 100.0f at the end and the clamp stops
    // at 1.0f, so the product is exactly 100.
    if (CurrentLerpPercentage == 100.0f) {
        if (circle) circle->fillAmount = 0.0f;
        SetText(percent, "0%");
        prossesLoading = false;
        SetActive(LoadingPanel, false);
        StartRoutine(FadeOut(1.0f));
    }
}

// Leaves prossesLoading alone, so Update shows no panel during a menu load.
Routine LoadingManager::LoadSceneMenu() {
    auto op = pending_ = SceneManager::LoadAsync(menuScene);
    if (!setupAds && interstitial) interstitial->ShowAd();
    StartRoutine(FadeIn(1.0f));
    while (op && !op->IsDone()) co_await NextFrame{};
    StartRoutine(FadeOut(1.0f));
}

void LoadingManager::SetFade(float alpha) {
    if (screenFade) screenFade->color.a = alpha;
}

// The fade image comes in, not the scene: alpha rises to 1 by speed per second, so speed 1 takes
// about one second.
Routine LoadingManager::FadeIn(float speed) {
    float alpha = 0.0f;
    SetFade(alpha);
    while (alpha < 1.0f) {
        alpha += Time::DeltaTime() * speed;
        SetFade(alpha);
        co_await NextFrame{};
    }
}

Routine LoadingManager::FadeOut(float speed) {
    float alpha = 1.0f;
    SetFade(alpha);
    while (alpha > 0.0f) {
        alpha -= Time::DeltaTime() * speed;
        SetFade(alpha);
        co_await NextFrame{};
    }
}

void LoadingManager::Describe(StateWriter& w) const {
    w.Field("setupAds", setupAds);
    w.Field("prossesLoading", prossesLoading);
    w.Field("ActualLoadPercentage", ActualLoadPercentage);
    w.Field("CurrentLerpPercentage", CurrentLerpPercentage);
    w.Field("fill", circle ? circle->fillAmount : 0.0f);
    w.Field("percent", percent ? std::string_view(percent->text) : std::string_view());
    w.Field("loadingInfo", loadingInfo ? std::string_view(loadingInfo->text) : std::string_view());
    w.Field("fade", screenFade ? screenFade->color.a : 0.0f);
}

namespace SceneLoading {
void LoadPlay() {
    if (auto* lm = LoadingManager::Instance.Get()) return lm->LoadPlay();
    // A drive started without the menu (a test or --scene run): no panel, no fade.
    SceneManager::LoadAsync("Play");
}
bool Busy() {
    // Without a manager the answer is false.
    auto* lm = LoadingManager::Instance.Get();
    return lm && lm->IsLoading();
}
void LoadMenu() {
    if (auto* lm = LoadingManager::Instance.Get()) return lm->LoadMenu();
    SceneManager::LoadAsync("Menu");
}
}  // namespace SceneLoading

}  // namespace kemudi
