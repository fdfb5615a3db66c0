/*
 * Start copies the lane's points and successors into the car and aims finishPos at the target
 * point given by the spawner. Each physics step then compares the car's position with finishPos,
 * and Advance moves the target on, changing lanes after the last point. The car's copies are
 * replaced together at each lane change, so targetPoint indexes the current lane's list. When no
 * usable target or lane remains, the car requests its own destruction.
 */
#include "game/traffic/MoverCar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "game/traffic/TrafficPath.h"

namespace kemudi {

// Takes the angle from the dot product of the two sides: sides (1,0,0) and (0,0,1) give 0, so acos
// yields 90 degrees. Rounding can push the cosine slightly past 1, where acos would return NaN,
// hence the clamp.
float MoverCar::CheckAngle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 u = a - b, v = c - b;
    const double denom =
        std::sqrt(double(Vector3::SqrMagnitude(u)) * double(Vector3::SqrMagnitude(v)));
    if (denom < 1e-15) return 0.0f;
    const double cosine = std::clamp(double(Vector3::Dot(u, v)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

// Fails for an index outside the list or a point object that is gone, and then leaves out
// untouched, so callers keep their previous value.
bool MoverCar::PointPosition(int index, Vec3& out) const {
    if (index < 0 || index >= static_cast<int>(pathPositions.size())) return false;
    const GameObject* point = pathPositions[index].Get();
    if (!point) return false;
    out = point->transform().Position();
    return true;
}

void MoverCar::Remove() {
    if (!gameObject().DestroyRequested()) Destroy(gameObject());
}

void MoverCar::Start() {
    start = transform().Position();
    TrafficPath* path = trafficPath.Get();
    if (!path) {
        Log::Warning("Traffic car " + gameObject().name + " has no lane; removed.");
        Remove();
        return;
    }
    nextPaths = path->nextPaths;
    pathPositions = path->pathPositions;
    targetPointsTotal = static_cast<int>(pathPositions.size());
    Posisi = path->gameObject().name;
    if (!PointPosition(targetPoint, finishPos)) Remove();  // a target past the lane's end
}

void MoverCar::FixedUpdate() {
    if (gameObject().DestroyRequested()) return;
    const Vec3 pos = transform().Position();
    if (Vector3::Distance(pos, finishPos) < kReachDistance && !Advance()) return;
    // The bend is measured at the car itself, between the target and the point after it: both
    // straight ahead give about 0 degrees. It needs a further point on this lane; on the last one
    // Breaking keeps its value.
    if (targetPoint + 1 < static_cast<int>(pathPositions.size())) {
        Vec3 a, c;
        if (PointPosition(targetPoint, a) && PointPosition(targetPoint + 1, c))
            Breaking = CheckAngle(a, pos, c) > kBendAngle;
    }
}

bool MoverCar::Advance() {
    if (targetPoint < static_cast<int>(pathPositions.size()) - 1) {
        ++targetPoint;
    } else {
        // The end of the lane: carry on where the network leads, or leave the road.
        const size_t n = nextPaths.size();
        if (n == 0) {
            Remove();
            return false;
        }
        // Beyond this first case n is at least 2, so index 1 exists. Posisi is set once in Start
        // and does not follow lane changes.
        if (n == 1)
            trafficPath = nextPaths[0];
        else if (Posisi == "Kiri")
            trafficPath = nextPaths[0];
        else if (Posisi == "Kanan")
            trafficPath = nextPaths[1];
        TrafficPath* path = trafficPath.Get();
        if (!path) {
            Remove();
            return false;
        }
        nextPaths = path->nextPaths;
        pathPositions = path->pathPositions;
        targetPoint = 0;
        targetPointsTotal = static_cast<int>(pathPositions.size());
        PointPosition(1, nextFinishPos);
    }
    if (!PointPosition(targetPoint, finishPos)) {
        Remove();
        return false;
    }
    return true;
}

void MoverCar::Describe(StateWriter& w) const {
    w.Field("Posisi", Posisi);
    w.Field("targetPoint", targetPoint);
    w.Field("targetPointsTotal", targetPointsTotal);
    w.Field("finishPos", finishPos);
    w.Field("Breaking", Breaking);
    w.Field("trafficPath", trafficPath ? trafficPath->Id.c_str() : "");
}

}  // namespace kemudi
