/*
 * Registers four remote calls on this component and passes each one, with its argument unchanged,
 * to the CharacterManager in driver. A call that arrives while driver is unset is dropped, not
 * kept for later.
 */
#include "game/character/DriverLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "game/character/CharacterManager.h"
#include "net/views/Rpc.h"

namespace kemudi {

void DriverLink::RPC_naikKendaraan() {
    if (driver) driver->RPC_naikKendaraan();
}
void DriverLink::RPC_turunKendaraan() {
    if (driver) driver->RPC_turunKendaraan();
}
void DriverLink::RPC_Dancing(int gerakan) {
    if (driver) driver->RPC_Dancing(gerakan);
}
void DriverLink::RPC_Character(int sapi) {
    if (driver) driver->RPC_Character(sapi);
}

void DriverLink::Describe(StateWriter& w) const {
    // An unset driver gives an empty name, so the field is written either way.
    w.Field("driver", driver ? std::string_view(driver->gameObject().name) : std::string_view());
}

KEMUDI_RPC(DriverLink, RPC_naikKendaraan);
KEMUDI_RPC(DriverLink, RPC_turunKendaraan);
KEMUDI_RPC(DriverLink, RPC_Dancing);
KEMUDI_RPC(DriverLink, RPC_Character);

}  // namespace kemudi
