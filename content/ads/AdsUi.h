#pragma once
// The advertising screens: the house advertisement panel, the consent dialog and the
// "no advertisement ready" notice, which outlive scene loads, and the advertising
// components on the loading manager's advertising object.
#include "engine/core/Transform.h"

namespace kemudi {
class LoadingManager;
}

namespace kemudi::content {

void BuildAds(LoadingManager& loading);
// The settings' way to answer the consent question again.
void BuildConsentSetting(Transform& settingsBox);

}  // namespace kemudi::content
