#pragma once
// The game's outside services for the whole run: analytics, remote config (the update
// offer and the billboard banner), push messages shown as a promotion popup, and the
// notification permission. One instance; a later copy destroys itself.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "platform/PushMessages.h"

namespace kemudi {

class Button;
class Image;
class Text;
class Toggle;
class Texture;

class ServicesManager : public Behaviour {
public:
    static inline Ref<ServicesManager> Instance;

    Ref<GameObject> UpdatePanel;
    Ref<GameObject> popupPanel;
    Ref<Text> gameTitle;
    Ref<Text> gameDescription;
    Ref<Image> gameIcon;
    Ref<Button> downloadButton;
    Ref<Toggle> promoToggle;
    float version = 0, targetVersion = 0;
    std::string bannerAds;
    std::string Url;

    // Where the game's own server answers ("http://HOST:PORT"); empty: remote config,
    // server messages and event upload stay off (the local inbox and log still work).
    std::string servicesUrl;
    std::string updatePage;  // where the update offer sends the player
    static constexpr const char* kNotificationPermission = "android.permission.POST_NOTIFICATIONS";

    void RequestPermission();
    void OnToggleChanged(bool isOn);
    void updateLink();
    void OpenGameURL();
    void LoadImage(const std::string& url);
    void LoadAds();
    void OnMessageReceived(const platform::PushData& data);

    // The same service's analytics, for every part of the game that sends events.
    static void LogEvent(std::string_view name);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StartServices();
    void FetchRemoteConfig();
    void ApplyRemoteConfig();
    bool bannerDownloaded_ = false;
};

// "http://HOST:PORT" of the game's own server: the "ServicesUrl" setting, or one port
// above the room server given with --server; empty when there is neither.
std::string ServicesAddress();

// A decimal number the way the version strings are written ("1.6"); nothing otherwise.
std::optional<float> ParseVersion(const std::string& text);

}  // namespace kemudi
