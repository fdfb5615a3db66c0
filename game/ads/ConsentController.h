#pragma once
// The advertising consent: on the first frame the consent information is updated, and
// the form is shown while consent is required; after it is dismissed a fresh form is
// loaded, so one is ready if consent is asked again (the settings can ask again).
#include "engine/core/Component.h"

namespace kemudi {

class ConsentController : public Behaviour {
public:
    // The settings' button: forgets the answer and shows the form again.
    void AskAgain();

protected:
    void Start() override;

private:
    void LoadForm();
    bool _consentForm = false;
};

}  // namespace kemudi
