#pragma once
// The app shell's screens, built by code: the loading overlay that outlives scene
// loads, and the panels the menu and the drive share.
#include "engine/core/GameObject.h"

namespace kemudi {
class LoadingManager;
}

namespace kemudi::content {

// The loading overlay with its progress circle, labels, full-screen fade and the
// advertising object, on one root object the LoadingManager keeps across loads.
LoadingManager& BuildLoadingManager(bool setupAds);

// The settings dialogs' rows into a dialog box, their components on `host`: an object
// that is active from the start, so stored settings apply when the scene loads, not
// when the dialog first opens.
void BuildGraphicsSettings(Transform& box, GameObject& host);
void BuildAudioSettings(Transform& box, GameObject& host);

}  // namespace kemudi::content
