#pragma once
// The online screens of the play scene (connecting, lobby, room creation, password,
// reconnect, the in-room panel with chat and players), the online parts of a vehicle
// (name plate, distance culling) and the word list the filter reads.
namespace kemudi {
class GameObject;
class Transform;
class OnlineManager;
class VehicleNetwork;
}  // namespace kemudi

namespace kemudi::content {

// Registers the "badword" text resource.
void RegisterOnlineContent();
const char* BadWordList();

// Builds the screens on the online canvas and wires them to the room logic, whose
// object also gets the lobby and room components. Returns the in-room panel.
GameObject& BuildOnlineScreens(Transform& canvas, GameObject& online, OnlineManager& om);

// The name plate above a vehicle (filled with its owner's nickname) under the vehicle's
// online-only child, the culling of far vehicles and the driver's stream (build the
// driver first).
void BuildOnlineVehicleParts(GameObject& root, GameObject& online, VehicleNetwork& stream,
                             float height);

}  // namespace kemudi::content
