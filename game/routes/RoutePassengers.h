#pragma once
// The people of a route as the player sees them: figures standing at a stop, walking to
// the passenger door and getting off through it. The figures are the character models;
// the content says how one is made.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

namespace RouteFigures {
// Makes a figure (an object with an animator that moves a character model) at a place;
// the variant picks the model. Without a maker nothing is shown.
using Maker = std::function<GameObject*(int variant, const Vec3& position, float yaw)>;
void SetMaker(Maker maker);
GameObject* Make(int variant, const Vec3& position, float yaw);
}  // namespace RouteFigures

// Walks its figure from one point to another in a given time, facing the way it goes,
// then stands (or, when told, goes away).
class RouteWalker : public Behaviour {
public:
    Vec3 from{0.0f}, to{0.0f};
    float seconds = 1.5f;
    bool removeAtEnd = false;

    void Walk(const Vec3& a, const Vec3& b, float time, bool remove);
    // Places the figure part of the way (0..1), for walks the route steps itself.
    void Place(float progress);
    bool Arrived() const { return t_ >= 1.0f; }

protected:
    void Update() override;

private:
    void SetSpeed(float s);
    float t_ = 1.0f;
    bool stepped_ = false;  // placed by hand this frame
};

}  // namespace kemudi
