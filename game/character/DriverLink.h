#pragma once
// The vehicle's end of its driver: the driver's calls travel through the vehicle's
// network view (the driver has none of its own), so they arrive on the vehicle and are
// handed on here, even while the driver walks outside it.
#include "engine/core/Component.h"

namespace kemudi {

class CharacterManager;

class DriverLink : public Behaviour {
public:
    Ref<CharacterManager> driver;

    void RPC_naikKendaraan();
    void RPC_turunKendaraan();
    void RPC_Dancing(int gerakan);
    void RPC_Character(int sapi);

    // Defined with the calls, so whoever adds this component links them in.
    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
