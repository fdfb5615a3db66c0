#include "content/ads/AdsUi.h"

#include "content/kit/Dialog.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ConsentController.h"
#include "game/ads/HouseAdPanel.h"
#include "game/ads/RewardedAdManager.h"
#include "game/customization/RewardedLivery.h"
#include "game/settings/SoundManager.h"
#include "game/services/DialogQueue.h"
#include "game/shell/LoadingManager.h"
#include "platform/Ads.h"

namespace kemudi::content {

using Ui::Place;

void BuildAds(LoadingManager& loading) {
    if (loading.AdsObject) {
        loading.AdsObject->AddComponent<AdsController>();
        loading.AdsObject->AddComponent<ConsentController>();
        loading.AdsObject->AddComponent<AdsManager>();
    }
    // Above the loading overlay: an advertisement offered at the end of start-up covers it.
    auto& canvas = Ui::MakeCanvas("HouseAds", 1100);
    Transform& c = canvas.transform();
    auto& house = canvas.gameObject().AddComponent<HouseAdPanel>();
    Ref<HouseAdPanel> h(house);

    auto& panel =
        Ui::MakePanel(c, "HouseAd", Place::Fill(), Ui::WithAlpha(Ui::DefaultTheme().panel, 0.97f));
    Ui::MakeText(panel.transform(), "Label", "Iklan", Place::At({0, 1}, {30, -20}, {200, 40}), 22);
    house.headline =
        &Ui::MakeText(panel.transform(), "Headline", "", Place::Center({1000, 120}, {0, 60}), 56,
                      TextAnchor::MiddleCenter);
    Ui::MakeButton(panel.transform(), "TombolIklan", "Lihat", Place::Center({260, 70}, {0, -60}),
                   [h] {
                       if (h) h->TombolIklan();
                   });
    house.countdown =
        &Ui::MakeText(panel.transform(), "Countdown", "", Place::At({0.5f, 0}, {0, 60}, {600, 40}),
                      26, TextAnchor::MiddleCenter);
    auto& done = Ui::MakeButton(panel.transform(), "TombolSelesaiIklan", "Tutup iklan",
                                Place::At({0.5f, 0}, {0, 50}, {520, 64}), [h] {
                                    SoundManager::playClick();
                                    if (h) h->TombolTutupIklan();
                                });
    done.gameObject().SetActive(false);
    house.doneButton = &done.gameObject();
    house.doneLabel = done.transform().Find("Text")->gameObject().GetComponent<Text>();
    Ui::MakeButton(panel.transform(), "TombolTutupIklan", "X",
                   Place::At({1, 1}, {-20, -20}, {64, 64}), [h] {
                       SoundManager::playClick();
                       if (h) h->TombolTutupIklan();
                   });
    panel.gameObject().SetActive(false);
    house.panel = &panel.gameObject();

    auto& consent = MakeDialog(c, "ConsentPanel", "Persetujuan iklan", {760, 340}, false);
    Ui::MakeText(consent.transform(), "Info",
                 "Kemudi menampilkan iklan. Boleh kami memakai data untuk iklan yang sesuai?",
                 Place::Center({680, 90}, {0, 20}), 22, TextAnchor::MiddleCenter);
    Ref<GameObject> consentPanel(DialogBackdrop(consent));
    auto answer = std::make_shared<std::function<void(bool)>>();
    const char* names[] = {"ConsentAgree", "ConsentDecline"};
    const char* labels[] = {"Setuju", "Tidak"};
    for (int i = 0; i < 2; ++i)
        Ui::MakeButton(consent.transform(), names[i], labels[i],
                       Place::At({0.5f, 0}, {i == 0 ? -130.0f : 130.0f, 30}, {220, 64}),
                       [consentPanel, answer, agreed = i == 0] {
                           SoundManager::playClick();
                           if (consentPanel) consentPanel->SetActive(false);
                           if (auto f = std::move(*answer)) f(agreed);
                       });
    platform::AdConsent::Get().SetPrompt([consentPanel, answer](std::function<void(bool)> reply) {
        *answer = std::move(reply);
        if (consentPanel) DialogQueue::Open(*consentPanel, DialogQueue::Consent);
    });

    auto& notReady = MakeDialog(c, "ModalAdsNotReady", "Iklan belum siap", {600, 260}, false);
    Ref<GameObject> notReadyPanel(DialogBackdrop(notReady));
    Ui::MakeButton(notReady.transform(), "TombolOkIklan", "OK",
                   Place::At({0.5f, 0}, {0, 30}, {200, 64}), [notReadyPanel] {
                       SoundManager::playClick();
                       if (notReadyPanel) notReadyPanel->SetActive(false);
                   });
    auto& early = MakeDialog(c, "ModalNotEarned", "Iklan ditutup", {640, 280}, false);
    Ui::MakeText(early.transform(), "Info",
                 "Iklan ditutup sebelum selesai: belum ada yang terbuka.",
                 Place::Center({580, 70}, {0, 20}), 22, TextAnchor::MiddleCenter);
    Ref<GameObject> earlyPanel(DialogBackdrop(early));
    Ui::MakeButton(early.transform(), "TombolOkTutup", "OK",
                   Place::At({0.5f, 0}, {0, 30}, {200, 64}), [earlyPanel] {
                       SoundManager::playClick();
                       if (earlyPanel) earlyPanel->SetActive(false);
                   });
    auto& rewarded = GameObject::Create("RewardedAdManager", &c).AddComponent<RewardedAdManager>();
    rewarded.ModalAdsNotReady = notReadyPanel;
    rewarded.ModalNotEarned = earlyPanel;
    auto& livery = GameObject::Create("RewardedLivery", &c).AddComponent<RewardedLivery>();
    livery.ModalAdsNotReady = notReadyPanel;
    livery.ModalNotEarned = earlyPanel;
}

void BuildConsentSetting(Transform& settingsBox) {
    Ui::MakeButton(settingsBox, "AskConsentAgain", "Izin iklan",
                   Place::At({0, 0}, {30, 24}, {220, 56}), [] {
                       SoundManager::playClick();
                       platform::AdConsent::Get().Reset();
                       // The form is shown from the load's callback, because loading finishes in
                       // its own time. An empty error means success; after a failed load nothing
                       // is shown.
                       platform::AdConsent::Get().LoadForm([](std::optional<std::string> error) {
                           if (!error) platform::AdConsent::Get().ShowForm({});
                       });
                   });
}

}  // namespace kemudi::content
