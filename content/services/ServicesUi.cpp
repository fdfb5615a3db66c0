#include "content/services/ServicesUi.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "content/kit/Dialog.h"
#include "engine/ui/UiBuilder.h"
#include "game/shell/AccountManager.h"
#include "game/services/ServicesManager.h"
#include "game/settings/GamepadSettings.h"
#include "game/settings/SoundManager.h"
#include "game/services/DialogQueue.h"
#include "game/shell/MenuManager.h"
#include "platform/Permissions.h"

namespace kemudi::content {

using Ui::Place;

namespace {
// The billboard's picture until the banner arrives: a plain sign in the game's colours.
void RegisterBannerAssets() {
    if (Resources::Load<Material>("ads")) return;
    Bitmap sign(256, 128, Color{0.16f, 0.42f, 0.86f, 1});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            if (x < 8 || x >= 248 || y < 8 || y >= 120)
                sign.SetPixel(x, y, Color{0.98f, 0.72f, 0.12f, 1});
    auto texture = Texture::FromImage(std::move(sign));
    Resources::Add<Texture>("ads", texture);
    auto material = std::make_shared<Material>();
    material->mainTexture = texture;
    Resources::Add<Material>("ads", material);
}

}  // namespace

ServicesManager& BuildServicesManager() {
    RegisterBannerAssets();
    auto& canvas = Ui::MakeCanvas("ServicesManager", 900);
    Transform& c = canvas.transform();
    auto& sm = canvas.gameObject().AddComponent<ServicesManager>();
    sm.servicesUrl = ServicesAddress();
    sm.updatePage = LinkConfig::kWeb;
    Ref<ServicesManager> self(sm);

    auto& update = MakeDialog(c, "UpdatePanel", "Versi baru tersedia", {640, 300});
    Ui::MakeText(update.transform(), "Info", "Perbarui Kemudi untuk fitur terbaru.",
                 Place::Center({560, 60}, {0, 20}), 24, TextAnchor::MiddleCenter);
    Ui::MakeButton(update.transform(), "updateLink", "Perbarui",
                   Place::At({0.5f, 0}, {0, 30}, {240, 64}), [self] {
                       if (self) self->updateLink();
                   });
    sm.UpdatePanel = &DialogBackdrop(update);

    auto& popup = MakeDialog(c, "popupPanel", "Promosi", {720, 420});
    sm.gameIcon =
        &Ui::MakeImage(popup.transform(), "gameIcon", Place::At({0, 1}, {40, -90}, {128, 128}));
    sm.gameTitle = &Ui::MakeText(popup.transform(), "gameTitle", "",
                                 Place::At({0, 1}, {200, -90}, {480, 50}), 30);
    sm.gameDescription =
        &Ui::MakeText(popup.transform(), "gameDescription", "",
                      Place::At({0, 1}, {200, -150}, {480, 120}), 22, TextAnchor::UpperLeft);
    sm.downloadButton = &Ui::MakeButton(popup.transform(), "downloadButton", "Unduh",
                                        Place::At({0.5f, 0}, {0, 30}, {240, 64}));
    sm.popupPanel = &DialogBackdrop(popup);

    // The notification question, asked once (or again after a plain "no").
    auto& ask = MakeDialog(c, "PermissionPanel", "Izinkan notifikasi?", {640, 300});
    GameObject& askPanel = DialogBackdrop(ask);
    auto answer = std::make_shared<std::function<void(platform::Permissions::Answer)>>();
    const char* labels[] = {"Izinkan", "Tolak", "Jangan lagi"};
    const platform::Permissions::Answer answers[] = {
        platform::Permissions::Answer::Granted, platform::Permissions::Answer::Denied,
        platform::Permissions::Answer::DeniedAndDontAskAgain};
    const char* names[] = {"PermissionAllow", "PermissionDeny", "PermissionNever"};
    Ref<GameObject> askRef(askPanel);
    for (int i = 0; i < 3; ++i)
        Ui::MakeButton(ask.transform(), names[i], labels[i],
                       Place::At({0.5f, 0}, {(i - 1) * 200.0f, 40}, {190, 60}),
                       [answer, askRef, a = answers[i]] {
                           SoundManager::playClick();
                           if (askRef) askRef->SetActive(false);
                           if (auto f = std::move(*answer)) f(a);
                       });
    platform::Permissions::Get().SetPrompt([askRef, answer](const std::string&, auto reply) {
        *answer = std::move(reply);
        if (askRef) DialogQueue::Open(*askRef, DialogQueue::Notification);
    });
    return sm;
}

AccountManager& BuildAccountUi(MenuManager& menu, Transform& canvas, Transform& home) {
    auto& am = canvas.gameObject().AddComponent<AccountManager>();
    am.menuManager = &menu;
    am.accountServer = ServicesAddress();
    MenuManager::analyticsEvent = [](std::string_view event) { ServicesManager::LogEvent(event); };
    Ref<AccountManager> self(am);
    auto call = [self](void (AccountManager::*f)()) {
        return [self, f] {
            SoundManager::playClick();
            if (self) (self.Get()->*f)();
        };
    };

    auto& card = Ui::MakePanel(home, "Akun", Place::At({0, 1}, {40, -210}, {340, 96}));
    am.PemainName = &Ui::MakeText(card.transform(), "PemainName", "Tamu",
                                  Place::At({0, 1}, {16, -10}, {220, 40}), 26);
    am.PemainID =
        &Ui::MakeText(card.transform(), "PemainID", "", Place::At({0, 0}, {16, 10}, {220, 30}), 16);
    Ui::MakeButton(card.transform(), "TombolUsername", "Nama",
                   Place::At({1, 0.5f}, {-12, 0}, {90, 56}), call(&AccountManager::TombolUsername));
    auto& promo = Ui::MakeToggle(home, "promoToggle", "Notifikasi promosi",
                                 Place::At({0, 1}, {40, -320}, {340, 40}),
                                 prefs::PromoNotifications.Get() == 1);
    promo.onValueChanged.AddListener([](bool on) {
        if (ServicesManager::Instance) ServicesManager::Instance->OnToggleChanged(on);
    });
    if (ServicesManager::Instance) ServicesManager::Instance->promoToggle = &promo;

    auto& login = MakeDialog(canvas, "LoginPanel", "Nama pemain", {700, 380});
    am.NameInputField =
        &Ui::MakeInputField(login.transform(), "NameInputField", Place::Center({520, 64}, {0, 40}),
                            "Paling sedikit 5 huruf", 24);
    Ui::MakeButton(login.transform(), "RegisterDisplayName", "Simpan",
                   Place::At({0.5f, 0}, {-130, 30}, {220, 64}),
                   call(&AccountManager::RegisterDisplayName));
    am.buttonCancel = &Ui::MakeButton(login.transform(), "buttonCancel", "Batal",
                                      Place::At({0.5f, 0}, {130, 30}, {220, 64}),
                                      [self] {
                                          SoundManager::playClick();
                                          if (self && self->LoginPanel)
                                              self->LoginPanel->SetActive(false);
                                      })
                           .gameObject();
    am.buttonDelete = &Ui::MakeButton(login.transform(), "DeleteAccount", "Hapus akun",
                                      Place::At({0, 1}, {20, -20}, {200, 50}),
                                      call(&AccountManager::DeleteAccount))
                           .gameObject();
    auto note = [&](const char* name, const char* text, Color color) {
        auto& t = Ui::MakeText(login.transform(), name, text, Place::Center({600, 40}, {0, -30}),
                               22, TextAnchor::MiddleCenter, color);
        t.gameObject().SetActive(false);
        return &t.gameObject();
    };
    am.ToShort =
        note("ToShort", "Nama terlalu pendek (paling sedikit 5 huruf)", {1, 0.8f, 0.3f, 1});
    am.Warning = note("Warning", "Nama itu tidak bisa dipakai", {1, 0.45f, 0.4f, 1});
    am.Taken = note("Taken", "Nama itu sudah dipakai pemain lain", {1, 0.45f, 0.4f, 1});
    am.Sukses = note("Sukses", "Nama tersimpan", {0.5f, 1, 0.6f, 1});
    am.LoginPanel = &DialogBackdrop(login);

    auto& offline = MakeDialog(canvas, "NoInternetPannel", "Tidak ada koneksi", {640, 260});
    Ui::MakeText(offline.transform(), "Info", "Server akun tidak bisa dihubungi.",
                 Place::Center({560, 60}, {0, -10}), 24, TextAnchor::MiddleCenter);
    am.NoInternetPannel = &DialogBackdrop(offline);

    auto& loading =
        Ui::MakePanel(canvas, "AccountLoading", Place::At({1, 0}, {-30, 30}, {300, 50}));
    Ui::MakeText(loading.transform(), "Text", "Masuk...", Place::Fill(8), 22,
                 TextAnchor::MiddleCenter);
    loading.gameObject().SetActive(false);
    am.LoadingPanel = &loading.gameObject();
    return am;
}

void BuildGamepadSettings(Transform& canvas, Transform& settingsBox) {
    auto& box = MakeDialog(canvas, "GamepadPanel", "Gamepad", {640, 380});
    auto& gs = DialogBackdrop(box).AddComponent<GamepadSettings>();
    gs.padName =
        &Ui::MakeText(box.transform(), "PadName", "", Place::At({0.5f, 1}, {0, -80}, {560, 40}), 24,
                      TextAnchor::MiddleCenter);
    gs.swapTriggers =
        &Ui::MakeToggle(box.transform(), "PadSwapTriggers", "Tukar pelatuk gas dan rem",
                        Place::At({0.5f, 1}, {0, -140}, {480, 40}));
    Ui::MakeText(box.transform(), "SensitivityLabel", "Kepekaan setir",
                 Place::At({0, 1}, {40, -200}, {220, 40}), 22);
    gs.sensitivity = &Ui::MakeSlider(box.transform(), "PadSteerSensitivity",
                                     Place::At({1, 1}, {-40, -200}, {320, 30}), 0.25f, 2.0f, 1.0f);
    Ref<GamepadSettings> g(gs);
    Ui::MakeButton(box.transform(), "SaveGamepad", "Simpan",
                   Place::At({0.5f, 0}, {0, 30}, {220, 64}), [g] {
                       if (g) g->Save();
                   });
    Ref<GameObject> panel(DialogBackdrop(box));
    Ui::MakeButton(settingsBox, "TombolGamepad", "Gamepad", Place::At({0, 0}, {270, 24}, {220, 56}),
                   [panel] {
                       SoundManager::playClick();
                       if (panel) panel->SetActive(true);
                   });
}

}  // namespace kemudi::content
