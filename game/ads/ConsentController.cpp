/*
 * Runs the consent steps as a chain of callbacks: update the information, load a form, show it if
 * consent is required, and load again once it is dismissed. An error at any step is logged and
 * ends the chain.
 */
#include "game/ads/ConsentController.h"

#include "engine/core/Log.h"
#include "platform/Ads.h"

namespace kemudi {

void ConsentController::Start() {
    Ref<ConsentController> self(*this);
    platform::AdConsent::Get().Update([self](std::optional<std::string> error) {
        if (error) return Log::Error(*error);
        if (self && platform::AdConsent::Get().IsConsentFormAvailable()) self->LoadForm();
    });
}

void ConsentController::LoadForm() {
    Ref<ConsentController> self(*this);
    auto& consent = platform::AdConsent::Get();
    consent.LoadForm([self](std::optional<std::string> error) {
        if (error) return Log::Error(*error);
        if (!self) return;
        self->_consentForm = true;
        auto& c = platform::AdConsent::Get();
        if (c.ConsentStatus() != platform::AdConsent::Status::Required) return;
        c.ShowForm([self](std::optional<std::string> dismissError) {
            if (dismissError) return Log::Error(*dismissError);
            // Goes through the status check again, so a form dismissed with consent still required
            // is shown once more.
            if (self) self->LoadForm();
        });
    });
}

void ConsentController::AskAgain() {
    // Reset comes first because LoadForm decides from the current status whether to show the form.
    platform::AdConsent::Get().Reset();
    LoadForm();
}

}  // namespace kemudi
