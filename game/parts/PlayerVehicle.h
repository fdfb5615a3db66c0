#pragma once
// The player's own vehicle. Online every copy of every player's vehicle carries the
// "Player" tag, so the first tagged object may well be another player's copy; the
// player's own is the tagged object owned here (offline: the only one).
namespace kemudi {

class GameObject;

GameObject* FindPlayerVehicle();

}  // namespace kemudi
