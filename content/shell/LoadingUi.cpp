#include "content/shell/ShellUi.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/AppOpen.h"
#include "game/ads/Interstitial.h"
#include "game/services/DialogQueue.h"
#include "game/shell/LoadingManager.h"

namespace kemudi::content {

using Ui::Place;

LoadingManager& BuildLoadingManager(bool setupAds) {
    // First, so every dialog built after it takes its turn.
    GameObject::Create("DialogQueue").AddComponent<DialogQueue>();
    // Above every other canvas: the fade must cover the whole screen, panels included.
    auto& canvas = Ui::MakeCanvas("LoadingManager", 1000);
    Transform& c = canvas.transform();
    auto& lm = canvas.gameObject().AddComponent<LoadingManager>();
    lm.setupAds = setupAds;

    auto& ads = GameObject::Create("AdsObject", &c);
    ads.AddComponent<AppOpen>();
    ads.AddComponent<Interstitial>();
    ads.SetActive(false);  // switched on at start-up unless the game is ad-free
    lm.AdsObject = &ads;

    const Ui::Theme& th = Ui::DefaultTheme();
    auto& panel = Ui::MakePanel(c, "LoadingPanel", Place::Fill(), Ui::WithAlpha(th.panel, 1));
    auto& back =
        Ui::MakeProgressCircle(panel.transform(), "CircleBack", Place::Center({220, 220}, {0, 40}),
                               Ui::WithAlpha(th.text, 0.12f));
    back.fillAmount = 1.0f;
    auto& circle =
        Ui::MakeProgressCircle(panel.transform(), "circle", Place::Center({220, 220}, {0, 40}));
    circle.fillAmount = 0.0f;
    lm.circle = &circle;
    lm.percent = &Ui::MakeText(panel.transform(), "percent", "0%",
                               Place::Center({200, 60}, {0, 40}), 40, TextAnchor::MiddleCenter);
    lm.loadingInfo =
        &Ui::MakeText(panel.transform(), "loadingInfo", "", Place::Center({500, 50}, {0, -120}), 28,
                      TextAnchor::MiddleCenter);
    Ui::MakeText(panel.transform(), "Title", "KEMUDI", Place::At({0.5f, 1}, {0, -60}, {600, 80}),
                 56, TextAnchor::MiddleCenter);
    panel.gameObject().SetActive(false);
    lm.LoadingPanel = &panel.gameObject();

    auto& fade = Ui::MakeImage(c, "screenFade", Place::Fill(), nullptr, Color{0, 0, 0, 1});
    fade.raycastTarget = false;  // a fading screen never swallows a press
    lm.screenFade = &fade;
    return lm;
}

}  // namespace kemudi::content
