#pragma once
// Walks a traffic car along the lane network: the current lane and target point, the
// choice at forks (by the name of the lane the car was spawned on) and whether the
// lane bends ahead. The car is steered toward finishPos by CarAIController.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class TrafficPath;

class MoverCar : public Behaviour {
public:
    static constexpr float kReachDistance = 5.0f;  // a target point nearer than this is passed
    static constexpr float kBendAngle = 15.0f;

    std::vector<Ref<TrafficPath>> nextPaths;  // copy of the current lane's
    Ref<TrafficPath> trafficPath;             // set by the spawner before the first frame
    std::vector<Ref<GameObject>> pathPositions;
    float speed = 5.0f;
    Vec3 finishPos{0.0f};
    Vec3 nextFinishPos{0.0f};
    Vec3 start{0.0f};
    int targetPoint = 0;  // set by the spawner: the spawn point's index + 1
    int targetPointsTotal = 0;
    std::string tipeRoad;
    std::string Posisi;  // the spawn lane's name: "Kiri" or "Kanan"
    bool Breaking = false;

    // Unsigned angle (degrees) at b between a - b and c - b; 0 for degenerate sides.
    static float CheckAngle(const Vec3& pointA, const Vec3& pointB, const Vec3& pointC);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    // Moves on to the next point (or lane); false when the car removed itself.
    bool Advance();
    bool PointPosition(int index, Vec3& out) const;
    void Remove();
};

}  // namespace kemudi
