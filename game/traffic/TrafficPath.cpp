#include "game/traffic/TrafficPath.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/traffic/MoverCar.h"

namespace kemudi {

namespace {
// Every lane looks at the same folder; an empty one is reported once per run, not once
// per lane.
struct TrafficFolderReport : Service {
    // Kept in a runtime service, so that all lanes share the one flag.
    bool reported = false;
};

bool IsCarOrPlayer(const Collider& c) {
    const GameObject& go = c.gameObject();
    return go.CompareTag("Car") || go.CompareTag("Player");
}
}  // namespace

void TrafficPath::Awake() {
    Id = Random::Id128();
    TrafficFolder = GameObject::FindWithTag("TrafficFolder");
    TrafficCars = Resources::LoadAll<TemplateAsset>("Traffic/");
    // SpawnCar dereferences the template it draws without a check, so null entries must go here.
    TrafficCars.erase(std::remove(TrafficCars.begin(), TrafficCars.end(), nullptr),
                      TrafficCars.end());
    if (TrafficCars.empty()) {
        auto& report = Runtime::Current().Get<TrafficFolderReport>();
        if (!report.reported) {
            report.reported = true;
            Log::Error("No traffic car templates in \"Traffic/\": no traffic will spawn.");
        }
    }
}

void TrafficPath::Start() {
    if (prefs::IsOnline()) reSpawn = false;
    player = GameObject::FindWithTag("Player");
    if (player && reSpawn) InitialSpawn();
}

void TrafficPath::FixedUpdate() {
    if (reSpawn && player) ContinuousSpawn(Time::DeltaTime());
}

bool TrafficPath::PointClear(const Vec3& p) const {
    return !Physics::CheckSphere(p, kClearRadius, layerMask);
}

void TrafficPath::InitialSpawn() {
    const int count = static_cast<int>(pathPositions.size());
    // Skips the first and last points, so a car's target i + 1 always lies on the lane. Five
    // points allow spawns at 1, 2 and 3; fewer than three allow none.
    for (int i = 1; i < count - 1; ++i) {
        GameObject* point = pathPositions[i].Get();
        if (!point || !player) continue;
        const Vec3 p = point->transform().Position();
        const float d = Vector3::Distance(player->transform().Position(), p);
        JarakPlayer = d;
        if (d < kInitialRadius && PointClear(p)) SpawnCar(i);
    }
}

// Requires a live player, which FixedUpdate checks. The timer runs faster with more points in the
// ring: three points at a step of 0.02 s add 0.06 per step, so 5 is passed after about 84 steps,
// or 1.7 s.
void TrafficPath::ContinuousSpawn(float dt) {
    const int count = static_cast<int>(pathPositions.size());
    const Vec3 from = player->transform().Position();
    for (int i = 1; i < count - 1; ++i) {
        GameObject* point = pathPositions[i].Get();
        if (!point) continue;
        const Vec3 p = point->transform().Position();
        const float d = Vector3::Distance(from, p);
        JarakPlayer = d;
        // Every point in the ring adds to the lane's timer; only once a spawn is due does
        // a point cost a query, and a blocked one passes the turn to the next.
        if (d > kRingInner && d < kRingOuter) {
            timeDelta += dt;
            if (timeDelta > kSpawnInterval && PointClear(p)) {
                // Reset before the spawn, so the interval starts again even if SpawnCar returns
                // without a car, for instance at the limit.
                timeDelta = 0.0f;
                SpawnCar(i);
            }
        }
    }
}

void TrafficPath::SpawnCar(int i) {
    if (TrafficCars.empty() || i < 0 || i >= static_cast<int>(pathPositions.size())) return;
    GameObject* point = pathPositions[i].Get();
    if (!point) return;
    // The limit counts the folder's children across all lanes, so it applies only when a folder
    // was found.
    if (TrafficFolder && TrafficFolder->transform().ChildCount() >= maxCars) return;
    const TemplateAsset& asset =
        *TrafficCars[Random::Range(0, static_cast<int>(TrafficCars.size()))];
    GameObject* car =
        Instantiate(asset, point->transform().Position(), point->transform().Rotation());
    if (!car) return;
    // Set right after creation because MoverCar's Start reads both: without a lane the car removes
    // itself.
    if (auto* mover = car->GetComponent<MoverCar>()) {
        mover->trafficPath = this;
        mover->targetPoint = i + 1;
    }
    // Joining the folder is what makes the car count toward maxCars.
    if (TrafficFolder) car->transform().SetParent(&TrafficFolder->transform(), true);
}

void TrafficPath::OnTriggerEnter(Collider& other) { padat = IsCarOrPlayer(other); }

void TrafficPath::OnTriggerExit(Collider& other) {
    if (IsCarOrPlayer(other)) padat = false;
}

void TrafficPath::Clean() { pathPositions.clear(); }

// Starts from an empty list, so repeating an authoring operation adds no duplicates.
void TrafficPath::CollectPoints() {
    pathPositions.clear();
    for (Transform* child : transform().Children())
        pathPositions.emplace_back(&child->gameObject());
}

void TrafficPath::TrafficLeft() {
    left = true;
    CollectPoints();
}

// The list is rebuilt in child order before the reversal, so a second call gives the same order
// instead of flipping it back.
void TrafficPath::TrafficRight() {
    right = true;
    CollectPoints();
    std::reverse(pathPositions.begin(), pathPositions.end());
}

void TrafficPath::Describe(StateWriter& w) const {
    w.Field("padat", padat);
    w.Field("reSpawn", reSpawn);
    w.Field("pathPositions", static_cast<int>(pathPositions.size()));
    w.Field("nextPaths", static_cast<int>(nextPaths.size()));
    w.Field("timeDelta", timeDelta);
    w.Field("JarakPlayer", JarakPlayer);
    w.Field("TrafficCars", static_cast<int>(TrafficCars.size()));
}

}  // namespace kemudi
