#pragma once
// A simple local horn pad of six fixed horns, heard here only.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioClip;
class AudioSource;

class Telolet : public Behaviour {
public:
    Ref<AudioSource> audioSource;  // this object's, taken on the first frame
    // Set by the content author; the pad plays the first six.
    std::shared_ptr<AudioClip> Telolet1, Telolet2, Telolet3, Telolet4, Telolet5, Telolet6, Telolet7,
        Telolet8, Telolet9, Telolet10;

    void HornTelolet1() { Horn(Telolet1); }
    void HornTelolet2() { Horn(Telolet2); }
    void HornTelolet3() { Horn(Telolet3); }
    void HornTelolet4() { Horn(Telolet4); }
    void HornTelolet5() { Horn(Telolet5); }
    void HornTelolet6() { Horn(Telolet6); }

protected:
    void Start() override;

private:
    void Horn(const std::shared_ptr<AudioClip>& clip);
};

}  // namespace kemudi
