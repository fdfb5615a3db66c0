/*
 * Runs house advertisements and the consent question without an ad network. Load makes an Ad, at
 * once or after a delay, and Show hands it to AdService::Present, which passes it to the game's
 * presenter or finishes it on the spot. The presenter reports back through Clicked, Earned and
 * Closed, which fire the ad's callbacks. Delayed work in AdService and AdConsent waits in queues
 * that InputPoll empties, so both need regular polling. For consent the order is Update, LoadForm,
 * ShowForm, with a prompt set before the form is loaded.
 */
#include "platform/Ads.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"

namespace kemudi::platform {

namespace {
const char* FormatName(AdFormat f) {
    switch (f) {
        case AdFormat::AppOpen: return "app-open";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
    }
    return "?";
}
// A setting in range, or its default (with a warning) when it is not a finite number in it.
float Setting(const char* key, float def, float lo, float hi) {
    // Written either way ("--set AdSeconds=0" stores a whole number).
    float v = Prefs::GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    // NaN marks that no float was found. The default is cut to a whole number here, which is exact
    // for the defaults in use: 0, 1 and 5.
    if (std::isnan(v)) v = static_cast<float>(Prefs::GetInt(key, static_cast<int>(def)));
    // Both ends of the range are allowed. AdSeconds accepts 0 to 60, so 90 logs the warning and
    // gives 5.
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    Log::Warning(std::string(key) + " out of range; using " + std::to_string(def));
    return def;
}
}  // namespace

Ad::Ad(AdFormat format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}

std::string Ad::ResponseInfo() const {
    return std::string("house ") + FormatName(format_) + " " + unitId_;
}

void Ad::Show(std::function<void()> onReward) {
    if (!CanShowAd()) {
        if (OnAdFullScreenContentFailed)
            OnAdFullScreenContentFailed("the advertisement was shown already");
        return;
    }
    // Set before the callbacks run, so a callback that calls Show again is refused instead of
    // presenting the ad twice.
    shown_ = true;
    onReward_ = std::move(onReward);
    if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
    if (OnAdImpressionRecorded) OnAdImpressionRecorded();
    if (OnAdPaid) OnAdPaid(0, "IDR");  // a house advertisement earns nothing
    // shared_from_this needs the ad to be owned by a shared_ptr, as those from Load are. Without a
    // presenter, Earned and Closed have already run when this returns.
    AdService::Get().Present(shared_from_this());
}

void Ad::Clicked() {
    if (OnAdClicked) OnAdClicked();
}

void Ad::Earned() {
    // A reward counts once and only before closing, so a presenter must report Earned ahead of
    // Closed.
    if (earned_ || closed_) return;
    earned_ = true;
    if (format_ == AdFormat::Rewarded && onReward_) onReward_();
}

void Ad::Closed() {
    if (closed_) return;
    closed_ = true;
    if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
}

void AdService::Later(float seconds, std::function<void()> run) {
    pending_.push_back({Time::UnscaledElapsed() + seconds, std::move(run)});
}

void AdService::Initialize(std::function<void(std::optional<Adapters>)> done) {
    // Even with no delay this goes through the queue, so done runs from InputPoll and not inside
    // Initialize.
    Later(0, [this, done = std::move(done)] {
        initialized_ = true;
        if (done) done(Adapters{{"HouseAds", "Ready"}});
    });
}

void AdService::Load(AdFormat format, std::string unitId, LoadDone done) {
    const float seconds = Setting("AdLoadSeconds", 0.0f, 0.0f, 60.0f);
    const float fill = Setting("AdFillRate", 1.0f, 0.0f, 1.0f);
    // The draw comes first in the expression, so each load uses the generator even at a rate of 1.
    // At 0.25 a draw of 0.2 fills and 0.7 does not; at 0 nothing is below the rate. The second
    // test makes a rate of 1 certain whatever is drawn.
    const bool filled =
        std::uniform_real_distribution<float>(0.0f, 1.0f)(fill_) < fill || fill >= 1.0f;
    auto finish = [format, unitId = std::move(unitId), filled, done = std::move(done)] {
        if (!done) return;
        if (filled)
            done(std::make_shared<Ad>(format, unitId), std::nullopt);
        else
            done(nullptr, "No fill.");
    };
    // Local advertisements that take no time arrive within the call, as a cache would.
    if (seconds <= 0.0f)
        finish();
    else
        Later(seconds, std::move(finish));
}

void AdService::Present(const AdHandle& ad) {
    const float seconds = Setting("AdSeconds", 5.0f, 0.0f, 60.0f);
    if (!presenter_ || seconds <= 0.0f) {
        // Earned comes first because it is ignored once the ad is closed.
        ad->Earned();
        ad->Closed();
        return;
    }
    presenter_(ad, seconds);
}

void AdService::InputPoll() {
    const double now = Time::UnscaledElapsed();
    // Due work is moved out before it runs, because a callback may call Load and grow pending_,
    // which would invalidate the iterator. Callbacks run in the order they were queued, not by due
    // time, and what they queue waits for a later poll.
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(it->run));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& f : due) f();
}

AdConsent::Status AdConsent::ConsentStatus() const {
    if (!updated_) return Status::Unknown;
    // Having an answer is what counts, not which one: a player who declined is Obtained too, and
    // Agreed tells the two apart.
    return Prefs::HasKey("AdConsent") ? Status::Obtained : Status::Required;
}

bool AdConsent::Agreed() const { return Prefs::GetString("AdConsent") == "agreed"; }

void AdConsent::Update(std::function<void(std::optional<std::string>)> done) {
    later_.push_back([this, done = std::move(done)] {
        updated_ = true;
        if (done) done(std::nullopt);
    });
}

void AdConsent::LoadForm(std::function<void(std::optional<std::string>)> done) {
    later_.push_back([this, done = std::move(done)] {
        // The prompt is looked at when the queue runs, so one set after LoadForm but before the
        // next poll still counts.
        formLoaded_ = prompt_ != nullptr;
        if (done)
            done(formLoaded_ ? std::nullopt : std::optional<std::string>("no consent dialog"));
    });
}

void AdConsent::ShowForm(std::function<void(std::optional<std::string>)> dismissed) {
    if (!formLoaded_ || !prompt_) {
        if (dismissed) dismissed("the consent form is not loaded");
        return;
    }
    prompt_([dismissed = std::move(dismissed)](bool agreed) {
        // Stored before dismissed runs, so the callback already sees the new ConsentStatus and
        // Agreed.
        Prefs::SetString("AdConsent", agreed ? "agreed" : "declined");
        if (dismissed) dismissed(std::nullopt);
    });
}

void AdConsent::Reset() { Prefs::DeleteKey("AdConsent"); }

void AdConsent::InputPoll() {
    // The queue is taken whole, so a callback that calls LoadForm, as after Update, adds to a
    // fresh list that runs on the next poll.
    auto now = std::move(later_);
    later_.clear();
    for (auto& f : now) f();
}

}  // namespace kemudi::platform
