#include "game/ads/HouseAdPanel.h"

#include <cmath>

#include "engine/core/SingleInstance.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/services/DialogQueue.h"

namespace kemudi {

namespace {
// What a house advertisement promotes: the game's own vehicles and modes.
const char* const kHeadlines[] = {"Coba Bus Antar Kota!", "Main online bersama teman",
                                  "Hias bus dengan livery-mu"};
}  // namespace

void HouseAdPanel::Awake() {
    if (!KeepSingleInstance(Instance, *this)) return;
    Ref<HouseAdPanel> self(*this);
    platform::AdService::Get().SetPresenter([self](platform::AdHandle ad, float seconds) {
        if (self)
            self->Present(std::move(ad), seconds);
        else
            ad->Closed();
    });
}

void HouseAdPanel::OnDestroy() {
    // A duplicate that lost to the first instance must not remove that instance's presenter.
    if (Instance.Get() != this) return;
    Instance = nullptr;
    if (Runtime::Exists()) platform::AdService::Get().SetPresenter({});
    if (ad_) ad_->Closed();
}

void HouseAdPanel::Present(platform::AdHandle ad, float seconds) {
    if (ad_) ad_->Closed();  // one advertisement on screen at a time
    ad_ = std::move(ad);
    left_ = seconds;
    static int next = 0;
    if (headline) headline->text = kHeadlines[next++ % 3];
    if (panel) DialogQueue::Open(*panel, DialogQueue::Advertisement);
    Update();
}

void HouseAdPanel::Update() {
    if (!ad_) return;
    // The countdown runs only while the advertisement is on screen, not behind another dialog.
    const bool visible = !panel || panel->ActiveInHierarchy();
    if (left_ > 0 && visible) {
        left_ = std::max(0.0f, left_ - Time::UnscaledDeltaTime());
        if (left_ == 0) ad_->Earned();
    }
    const bool rewarded = ad_->Format() == platform::AdFormat::Rewarded;
    const bool done = left_ <= 0;
    if (doneButton) doneButton->SetActive(done);
    if (doneLabel) doneLabel->text = rewarded ? "Hadiah didapat - tutup iklan" : "Tutup iklan";
    if (!countdown) return;
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(left_)));
    if (!done)
        countdown->text =
            (rewarded ? "Hadiah dalam " : "Iklan selesai dalam ") + seconds + " detik";
    else
        countdown->text =
            doneButton ? "" : (rewarded ? "Hadiah didapat - tutup iklan" : "Tutup iklan");
}

void HouseAdPanel::TombolTutupIklan() {
    if (panel) panel->SetActive(false);
    // ad_ is emptied before Closed runs, so its handlers find no advertisement showing.
    if (auto ad = std::move(ad_)) ad->Closed();
}

void HouseAdPanel::TombolIklan() {
    if (ad_) ad_->Clicked();
}

void HouseAdPanel::Describe(StateWriter& w) const {
    w.Field("showing", Showing());
    w.Field("secondsLeft", left_);
}

}  // namespace kemudi
