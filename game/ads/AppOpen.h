#pragma once
// The app-open advertisement: offered once when the start-up loading ends and whenever
// the game comes back to the foreground; a loaded one is good for four hours.
#include <chrono>

#include "engine/core/Component.h"
#include "platform/Ads.h"

namespace kemudi {

class AppOpen : public Behaviour {
public:
    static constexpr std::chrono::hours TIMEOUT{4};

    void LoadAd();
    void ShowAd();
    void DestroyAd();
    void LogResponseInfo() const;
    bool IsReady() const;
    // The clock the expiry reads (tests move it by hand).
    static inline std::function<std::chrono::system_clock::time_point()> Now = [] {
        return std::chrono::system_clock::now();
    };

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    platform::AdHandle _appOpenAd;
    std::chrono::system_clock::time_point _expireTime{};
    float retry_ = 2.0f;  // before the next load after a failed one
};

}  // namespace kemudi
