#include "game/services/ServicesManager.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/services/DialogQueue.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "net/views/NetworkService.h"
#include "platform/Analytics.h"
#include "platform/Permissions.h"
#include "platform/RemoteConfig.h"
#include "platform/ServicesStatus.h"
#include "platform/WebClient.h"

namespace kemudi {

namespace {
// 4 << 20 is 4 x 1,048,576 = 4,194,304 bytes. It is the maxBytes limit of each picture request.
constexpr std::size_t kMaxImageBytes = 4u << 20;

// Downloads a picture and hands it on decoded (bounded in bytes and pixels), or nothing.
void DownloadPicture(const std::string& url, std::function<void(std::optional<Bitmap>)> done) {
    platform::WebRequest r;
    r.url = url;
    r.maxBytes = kMaxImageBytes;
    // The callback owns copies of the address and of done, since the caller's variables may be
    // gone when the answer comes. Each path through it calls done once: with nothing after a
    // failed request or an undecodable body, otherwise with the picture.
    platform::WebClient::Get().Send(
        std::move(r), [url, done = std::move(done)](const platform::WebResponse& a) {
            if (!a.Ok()) {
                Log::Warning("download of " + url + " failed: " +
                             (a.error.empty() ? "status " + std::to_string(a.status) : a.error));
                return done(std::nullopt);
            }
            // The span is a view into the response body and owns nothing, so decoding finishes
            // inside this callback.
            auto bytes =
                std::span(reinterpret_cast<const std::uint8_t*>(a.body.data()), a.body.size());
            auto picture = Bitmap::Decode(bytes);
            if (!picture)
                Log::Warning("download of " + url + " is not a picture the game can show");
            done(std::move(picture));
        });
}
}  // namespace

std::string ServicesAddress() {
    if (prefs::ServicesUrl.Has()) return prefs::ServicesUrl.Get();
    const std::string& rooms = net::NetworkService::Instance().ServerAddress();
    const auto colon = rooms.rfind(':');
    if (rooms.empty() || colon == std::string::npos) return {};
    try {
        return "http://" + rooms.substr(0, colon) + ":" +
               std::to_string(std::stoi(rooms.substr(colon + 1)) + 1);
    } catch (...) {
        return {};
    }
}

// The whole text has to be one finite number. "1.6" passes; "1.6.2" fails because strtof stops at
// the second dot, before the end of the text. Words such as "inf" and "nan", which strtof accepts,
// are turned away by the finite test.
std::optional<float> ParseVersion(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void ServicesManager::LogEvent(std::string_view name) {
    // Static, so callers need no manager; an event sent while no Runtime exists is dropped.
    if (Runtime::Exists()) platform::Analytics::Get().LogEvent(name);
}

void ServicesManager::Awake() {
    // A later copy stops here, so the permission request and the service start are not repeated.
    if (!KeepSingleInstance(Instance, *this)) return;
    // The answer is not awaited: the services start whether or not the player allows
    // notifications.
    RequestPermission();
    StartServices();
}

void ServicesManager::OnDestroy() {
    // The test matters for a duplicate being destroyed: it must not clear the reference to the
    // instance that stays.
    if (Instance.Get() == this) Instance = nullptr;
}

void ServicesManager::RequestPermission() {
    auto& permissions = platform::Permissions::Get();
    const std::string name = kNotificationPermission;
    if (permissions.HasPermission(name)) {
        Log::Info("Notifikasi sudah diizinkan.");
        return;
    }
    // The answer may come after this method has returned, so the name is captured by value. The
    // answer is logged and changes nothing else.
    permissions.Request(name, [name](platform::Permissions::Answer a) {
        switch (a) {
            case platform::Permissions::Answer::Granted: Log::Info(name + " granted."); break;
            case platform::Permissions::Answer::Denied: Log::Info(name + " denied."); break;
            case platform::Permissions::Answer::DeniedAndDontAskAgain:
                Log::Info(name + " denied and don't ask again.");
                break;
        }
    });
}

void ServicesManager::StartServices() {
    Ref<ServicesManager> self(*this);
    platform::ServicesStatus::Get().CheckAndFixDependenciesAsync(
        [self](platform::DependencyStatus status) {
            if (!self) return;
            // Leaving here skips all the setup below, including the config fetch, so the banner
            // material and the update panel are not touched either.
            if (status != platform::DependencyStatus::Available) {
                Log::Error(
                    "Layanan tidak tersedia: analytics, remote config and messages are off for "
                    "this run");
                return;
            }
            auto& analytics = platform::Analytics::Get();
            analytics.SetCollectionEnabled(true);
            // Collection is on either way; without a server address just the upload target is left
            // unset.
            if (!self->servicesUrl.empty())
                analytics.SetUploadUrl(self->servicesUrl + "/v1/events");
            auto& push = platform::PushMessages::Get();
            if (!self->servicesUrl.empty()) push.SetServerUrl(self->servicesUrl + "/v1/messages");
            push.onToken = [](const std::string&) {};  // the registration token is not used
            // Both handlers are set before Start, so a message delivered as soon as push begins
            // already finds its receiver.
            push.Subscribe([self](const platform::PushData& data) {
                if (self) self->OnMessageReceived(data);
            });
            push.Start();
            self->FetchRemoteConfig();
            Log::Info("Services fully initialized");
        });
}

void ServicesManager::FetchRemoteConfig() {
    auto& config = platform::RemoteConfig::Get();
    // A source that is already configured takes precedence over the game's own server.
    if (config.Source().empty() && !servicesUrl.empty())
        config.SetSource(servicesUrl + "/v1/config");
    Ref<ServicesManager> self(*this);
    config.FetchAsync([self](bool complete) {
        auto& c = platform::RemoteConfig::Get();
        // Fetching and activating are two asynchronous steps. A failed fetch ends here and leaves
        // the members as they were; self is tested again after activation because the object may
        // be destroyed in between.
        if (!self || !complete ||
            c.LastFetchStatus() != platform::RemoteConfig::FetchStatus::Success)
            return;
        c.ActivateAsync([self](bool) {
            if (self) self->ApplyRemoteConfig();
        });
    });
}

void ServicesManager::ApplyRemoteConfig() {
    auto& config = platform::RemoteConfig::Get();
    const auto remote = ParseVersion(config.GetString("version"));
    const auto installed = ParseVersion(Application::Version());
    if (!remote || !installed) {
        Log::Warning(
            "remote config: a version that is not a decimal number; no banner or update offer this "
            "run");
        return;
    }
    version = *remote;
    targetVersion = *installed;
    bannerAds = config.GetString("banner");
    LoadAds();
    if (version > targetVersion && UpdatePanel)
        DialogQueue::Open(*UpdatePanel, DialogQueue::UpdateOffer);
}

void ServicesManager::OnToggleChanged(bool isOn) {
    prefs::PromoNotifications.Set(isOn ? 1 : 0);
    Log::Info(std::string("Notifikasi promosi: ") + (isOn ? "Aktif" : "Nonaktif"));
}

void ServicesManager::updateLink() {
    // The store link of a phone does nothing on a desktop: the game's web page has the update.
    if (!updatePage.empty()) Application::OpenURL(updatePage);
}

void ServicesManager::OpenGameURL() {
    // Url comes from the latest push message. While it is empty, nothing is opened and no event is
    // logged.
    if (Url.empty()) return;
    Application::OpenURL(Url);  // http(s) only; anything else is refused there
    platform::Analytics::Get().LogEvent("CrossPromote", "CrossPromote", "auto");
}

void ServicesManager::LoadImage(const std::string& url) {
    if (url.empty()) return;
    Ref<ServicesManager> self(*this);
    DownloadPicture(url, [self](std::optional<Bitmap> picture) {
        if (!self || !picture || !self->gameIcon) return;  // a failed icon leaves the old one
        // The decoded pixels are moved into a new image, which avoids a second copy of the picture
        // in memory.
        auto image = UiImage::Create(picture->width, picture->height);
        image->pixels = std::move(picture->pixels);
        self->gameIcon->sprite = Sprite::FromImage(image, "icon");
    });
}

void ServicesManager::LoadAds() {
    auto material = Resources::Load<Material>("ads");
    if (!material) {
        Log::Warning("no \"ads\" material for the banner");
        return;
    }
    auto fallback = Resources::Load<Texture>("ads");
    // No banner address means no request: the built-in texture is put on the material at once.
    if (bannerAds.empty()) {
        material->mainTexture = fallback;
        return;
    }
    Ref<ServicesManager> self(*this);
    // The material and the fallback are captured themselves, so the texture is set even if the
    // manager is gone by then; just the flag needs self. A failed download puts the fallback on
    // the material.
    DownloadPicture(bannerAds, [self, material, fallback](std::optional<Bitmap> picture) {
        if (self) self->bannerDownloaded_ = picture.has_value();
        material->mainTexture = picture ? Texture::FromImage(std::move(*picture)) : fallback;
    });
}

void ServicesManager::OnMessageReceived(const platform::PushData& data) {
    if (data.empty()) return;
    auto value = [&](const char* key) {
        auto it = data.find(key);
        return it == data.end() ? std::string() : it->second;
    };
    const std::string title = value("title"), description = value("description"),
                      icon = value("icon");
    Url = value("url");
    if (Url.empty()) return;
    if (gameTitle) gameTitle->text = title;
    if (gameDescription) gameDescription->text = description;
    LoadImage(icon);
    if (popupPanel) DialogQueue::Open(*popupPanel, DialogQueue::Promotion);
    if (downloadButton) {
        downloadButton->onClick.RemoveAllListeners();
        Ref<ServicesManager> self(*this);
        downloadButton->onClick.AddListener([self] {
            if (self) self->OpenGameURL();
        });
    }
}

void ServicesManager::Describe(StateWriter& w) const {
    w.Field("version", version);
    w.Field("targetVersion", targetVersion);
    w.Field("bannerAds", bannerAds);
    w.Field("Url", Url);
    // Read from the panel itself, so it turns false again when the panel is closed; a missing
    // panel also gives false.
    w.Field("updateOffered", UpdatePanel && UpdatePanel->ActiveSelf());
    w.Field("popupShown", popupPanel && popupPanel->ActiveSelf());
    w.Field("bannerDownloaded", bannerDownloaded_);
}

}  // namespace kemudi
