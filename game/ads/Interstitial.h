#pragma once
// The interstitial advertisement, offered on every return from the drive to the menu;
// the next one loads when it closes.
#include "engine/core/Component.h"
#include "platform/Ads.h"

namespace kemudi {

class Interstitial : public Behaviour {
public:
    void LoadAd();
    void ShowAd();
    void DestroyAd();
    bool IsReady() const { return _interstitialAd && _interstitialAd->CanShowAd(); }

    void Describe(StateWriter& w) const override;

protected:
    void Start() override { LoadAd(); }

private:
    platform::AdHandle _interstitialAd;
};

}  // namespace kemudi
