#pragma once
// One lane of a road tile: an ordered list of point objects (the lane object's children)
// that a traffic car drives through, the lanes it continues on after its last point,
// and the spawner that puts traffic cars on its points around the player's vehicle
// (offline only): an initial batch within 350 m on the first frame, then one car at a
// time in the ring between 300 m and 400 m: each point in the ring adds the step to the
// lane's timer, and once it passes 5 s the next point in the ring with no car within
// 35 m gets one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;

class TrafficPath : public Behaviour {
public:
    static constexpr float kInitialRadius = 350.0f;
    static constexpr float kRingInner = 300.0f;
    static constexpr float kRingOuter = 400.0f;
    static constexpr float kClearRadius = 35.0f;  // no other car this near a spawn point
    static constexpr float kSpawnInterval = 5.0f;
    // Most cars alive at once in the traffic folder. In a town smaller than the spawn
    // ring, a parked player would otherwise keep every car within reach and the streets
    // would fill until they jam.
    static inline int maxCars = 36;

    // Set while a car or the player is inside the lane's trigger volume (status only).
    bool padat = false;
    // Whether this lane spawns traffic; forced off in an online game.
    bool reSpawn = true;
    // The points in driving order.
    std::vector<Ref<GameObject>> pathPositions;
    // Lanes a car may take after the last point; linked by the tile on the first frame.
    std::vector<Ref<TrafficPath>> nextPaths;
    std::string TileId;
    std::string Id;
    int layerMask = 64;  // layers whose colliders block a spawn point: the traffic cars' layer 6
    float timeDelta = 0.0f;
    Ref<GameObject> player;
    float JarakPlayer = 0.0f;
    std::vector<std::shared_ptr<TemplateAsset>> TrafficCars;  // the "Traffic/" templates
    Ref<GameObject> TrafficFolder;
    // Authoring marks (left lane: driven in child order; right lane: reversed).
    bool left = false, right = false;
    Color gizmoColor{1, 1, 1, 1};

    // Authoring operations.
    void Clean();
    void TrafficLeft();
    void TrafficRight();

    // Puts a random traffic car on point i, heading for point i + 1.
    void SpawnCar(int i);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void InitialSpawn();
    void ContinuousSpawn(float dt);
    bool PointClear(const Vec3& p) const;
    void CollectPoints();
};

}  // namespace kemudi
