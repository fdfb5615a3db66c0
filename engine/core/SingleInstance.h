#pragma once
// The single-instance rule of the game's services: the first copy becomes `instance` and
// survives scene loads; a later copy (a scene loaded again) destroys its own object.
#include "engine/core/GameObject.h"

namespace kemudi {

// Call from Awake; true for the copy that stays.
template <class T> bool KeepSingleInstance(Ref<T>& instance, T& self) {
    if (instance && instance.Get() != &self) {
        Destroy(self.gameObject());
        return false;
    }
    instance = &self;
    DontDestroyOnLoad(self.gameObject());
    return true;
}

}  // namespace kemudi
