#pragma once
// The vehicle's musical horns: sirens and the V3 and V4 multi-tone horns, each family
// a resource folder of clips addressed by number. A press cuts off the horn still
// sounding and plays the chosen one here at once; online the others hear it through a
// buffered call. The plain horn sounds while its key or button is held.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioClip;
class AudioSource;

namespace net {
class NetworkView;
}

class TeloletManager : public Behaviour {
public:
    Ref<net::NetworkView> networkView;  // fetched on creation
    Ref<AudioSource> audioSource;
    Ref<AudioSource> klakson;  // the plain horn's, looping
    // Loaded on creation from "Sirene/", "V3/" and "V4/", in the folders' order.
    std::vector<std::shared_ptr<AudioClip>> sirene, teloletV3, teloletV4;

    void TombolSirene(int nomor);
    void TombolTeloletV3(int nomor);
    void TombolTeloletV4(int nomor);

    void RPC_Sirene(int nomor);
    void RPC_TeloletV3(int nomor);
    void RPC_TeloletV4(int nomor);
    // The plain horn: held from TombolKlakson to TombolKlaksonOff.
    void TombolKlakson();
    void TombolKlaksonOff();
    void RPC_Klakson();
    void RPC_KlaksonOff();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    using Family = std::vector<std::shared_ptr<AudioClip>> TeloletManager::*;
    void Press(Family family, std::string_view method, int nomor);
    void Sound(Family family, std::string_view method, int nomor);
};

}  // namespace kemudi
