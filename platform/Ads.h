#pragma once
// Advertising on this machine: house advertisements built from the game's own content.
// Loads take `AdLoadSeconds` and fill `AdFillRate` of the requests (settings, so every
// path can be tried); a shown advertisement is put on screen by the game's presenter (a
// full-screen panel with a countdown and a close button) for `AdSeconds`. A rewarded one
// earns its reward only when the countdown ends; closing it early earns nothing.
// Advertising consent is asked once through the game's dialog and kept.
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

enum class AdFormat { AppOpen, Interstitial, Rewarded };

class Ad : public std::enable_shared_from_this<Ad> {
public:
    Ad(AdFormat format, std::string unitId);
    AdFormat Format() const { return format_; }
    const std::string& UnitId() const { return unitId_; }
    std::string ResponseInfo() const;

    bool CanShowAd() const { return !shown_ && !destroyed_; }
    // Rewarded advertisements call `onReward` when the reward is earned.
    void Show(std::function<void()> onReward = {});
    void Destroy() { destroyed_ = true; }

    std::function<void(long long value, const std::string& currency)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded, OnAdClicked, OnAdFullScreenContentOpened,
        OnAdFullScreenContentClosed;
    std::function<void(const std::string& error)> OnAdFullScreenContentFailed;

    // What the presenter reports.
    void Clicked();
    void Earned();  // watched to the end
    void Closed();

private:
    AdFormat format_;
    std::string unitId_;
    bool shown_ = false, destroyed_ = false, earned_ = false, closed_ = false;
    std::function<void()> onReward_;
};
using AdHandle = std::shared_ptr<Ad>;

class AdService : public Service {
public:
    using LoadDone = std::function<void(AdHandle ad, std::optional<std::string> error)>;
    // Puts an advertisement on screen for `seconds`; none set: it opens, earns and closes at once.
    using Presenter = std::function<void(AdHandle ad, float seconds)>;
    using Adapters = std::vector<std::pair<std::string, std::string>>;  // name, state

    static AdService& Get() { return Runtime::Current().Get<AdService>(); }

    void Initialize(std::function<void(std::optional<Adapters>)> done);
    bool Initialized() const { return initialized_; }
    void Load(AdFormat format, std::string unitId, LoadDone done);
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    void Present(const AdHandle& ad);

    void InputPoll() override;

private:
    struct Pending {
        double due;
        std::function<void()> run;
    };
    void Later(float seconds, std::function<void()> run);
    bool initialized_ = false;
    Presenter presenter_;
    std::vector<Pending> pending_;
    std::mt19937 fill_{20261225};  // its own dice: loading ads never moves the game's
};

// The advertising consent: required until the player has answered the form once;
// the settings can ask again.
class AdConsent : public Service {
public:
    enum class Status { Unknown, Required, NotRequired, Obtained };
    using Prompt = std::function<void(std::function<void(bool agreed)>)>;

    static AdConsent& Get() { return Runtime::Current().Get<AdConsent>(); }

    void Update(std::function<void(std::optional<std::string> error)> done);
    bool IsConsentFormAvailable() const { return updated_; }
    Status ConsentStatus() const;
    bool Agreed() const;
    void LoadForm(std::function<void(std::optional<std::string> error)> done);
    void ShowForm(std::function<void(std::optional<std::string> error)> dismissed);
    // Forgets the answer, so the form is asked again.
    void Reset();
    void SetPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    void InputPoll() override;

private:
    bool updated_ = false, formLoaded_ = false;
    Prompt prompt_;
    std::vector<std::function<void()>> later_;
};

}  // namespace kemudi::platform
