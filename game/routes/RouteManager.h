#pragma once
// Runs the chosen route for the player's vehicle: starts it at the route's depot once
// the vehicle exists, steps it with the vehicle's motion and passenger door every
// physics step, watches the traffic lights the vehicle passes, shows the waiting crowd
// and the people walking through the door, tells the vehicle (and so the other players)
// who is on board, and at the end keeps the best run and reports it to the account.
// Free roam is no route: then it only answers the state dump and the teleport event.
//
// The route is the preference "Route" (a route's name or number), read when the play
// scene starts; the route button and the menu's choice set it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/routes/RouteRun.h"

namespace kemudi {

class DoorController;
class Perempatan;
class RouteVehicle;

class RouteManager : public Behaviour {
public:
    // The driving panels' door controllers; the one in use is the player's.
    std::vector<Ref<DoorController>> doors;
    // The hour of the day the crowds are drawn for, when the scene has no day cycle.
    float hour = 12.0f;

    static RouteManager* Instance();

    const RouteRun* Run() const { return run_.get(); }
    GameObject* Vehicle() const { return vehicle_.Get(); }
    const std::string& Chosen() const { return chosen_; }
    // The summary of the run that ended last, until another starts.
    const std::optional<RouteSummary>& LastSummary() const { return summary_; }

    // Starts a route by name or number (from its depot), or free roam for "".
    void ChooseRoute(const std::string& name);
    // The route button: the next route this vehicle drives, then free roam again.
    void TombolRute();
    // Puts the player's vehicle at a named place, at rest: a teleport destination or a
    // stop (standing in its zone). False when there is no vehicle or no such place.
    bool Teleport(std::string_view place);

    // Preference keys.
    static constexpr const char* kRouteKey = "Route";
    // The stored choice: a name, or a number (--set Route=2 stores a whole number).
    static std::string Stored();
    static std::string BestKey(int number) { return "RuteTerbaik" + std::to_string(number); }

    std::string DumpJson() const;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Crowd {
        int stop = -1;
        std::vector<Ref<GameObject>> people;
    };
    bool FindVehicle();
    void Begin(const Route& route);
    void End();
    void Place(const Vec3& position, float yaw);
    bool DoorOpen() const;
    void WatchLights(const Vec3& position, float speed);
    void ShowCrowds();
    void ShowMoves();
    void Report(int moved);
    void Finish();
    std::uint64_t Seed() const;
    Vec3 ShelterSpot(const RouteStop& stop, int person) const;

    std::string chosen_;
    std::unique_ptr<RouteRun> run_;
    std::optional<RouteSummary> summary_;
    Ref<GameObject> vehicle_;
    Ref<RouteVehicle> routeVehicle_;
    bool pending_ = false;
    int vehicleId_ = 0;
    // Traffic lights and whether the vehicle was inside each crossing the last step.
    std::vector<Ref<Perempatan>> lights_;
    std::vector<bool> insideCrossing_;
    bool lightsFound_ = false;
    std::vector<Crowd> crowds_;
    Ref<GameObject> walker_;  // the one going through the door now
    RouteRun::Move walking_ = RouteRun::Move::None;
    int reportedOnBoard_ = -1;
    bool reportedDoor_ = false;
    bool finishedSeen_ = false;
};

}  // namespace kemudi
