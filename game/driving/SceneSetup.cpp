#include "game/driving/SceneSetup.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"

namespace kemudi {

void SceneSetup::Awake() { applied_ = Apply(); }

// A camera built after this object has not registered yet when we wake; the first
// frame finds it.
void SceneSetup::Start() {
    if (!applied_) applied_ = Apply();
}

bool SceneSetup::Apply() {
    if (!m_MainCamera) m_MainCamera = Camera::Main();
    if (!m_MainCamera) return false;
    if (!prefs::FarClip.Has()) return true;  // the authored distance stays
    // A key of another type, or a value no camera can use, is not a view distance.
    const float stored = prefs::FarClip.Get();
    if (!std::isfinite(stored) || stored <= m_MainCamera->nearClipPlane) {
        Log::Warning("farClip is not a usable view distance; the camera keeps " +
                     std::to_string(m_MainCamera->farClipPlane));
        return true;
    }
    currentFarClip = stored;
    m_MainCamera->farClipPlane = stored;
    return true;
}

void SceneSetup::Describe(StateWriter& w) const {
    w.Field("currentFarClip", currentFarClip);
    if (m_MainCamera) w.Field("farClipPlane", m_MainCamera->farClipPlane);
}

}  // namespace kemudi
