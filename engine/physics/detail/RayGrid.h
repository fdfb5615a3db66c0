#pragma once
// What rays walk instead of the broadphase's trees: the objects that do not move (static
// colliders and triggers of no body) bucketed in a grid over the ground plane, and the
// rest (bodies and the triggers riding on them) in a list. A city of long, overlapping
// boxes makes the broadphase's tree a poor one for rays: each ray visited some seventy of
// its nodes to find one or two objects. The grid is rebuilt when an object comes, goes or
// a static one moves; the list reads each object's current broadphase bounds.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace kemudi::physics_detail {

class RayGrid {
public:
    // Sees the objects whose bounds the ray crosses before reach(); returns false to stop.
    struct Visitor {
        virtual ~Visitor() = default;
        virtual btScalar Reach() const = 0;  // fraction of the ray still worth walking
        virtual bool Visit(const btCollisionObject* obj) = 0;
    };

    // Sorts the world's objects into the grid and the list, in the world's order.
    void Build(const btCollisionObjectArray& objects);
    // Walks the list, then the grid cells the ray crosses, nearest first. False when the
    // list is too long for a walk of it to beat the broadphase's tree.
    bool Walk(const btVector3& from, const btVector3& to, Visitor& v);

    bool built = false;

private:
    struct Entry {
        btVector3 min, max;
        const btCollisionObject* obj;
    };
    std::vector<Entry> statics_;
    std::vector<const btCollisionObject*> movers_;
    std::vector<std::uint32_t> wide_;       // statics spanning too many cells to list
    std::vector<std::uint32_t> cellStart_;  // per cell, into items_; one past the end last
    std::vector<std::uint32_t> items_;
    std::vector<std::uint32_t> stamp_;  // per static: the last walk that looked at it
    std::uint32_t walk_ = 0;
    btScalar x0_ = 0, z0_ = 0, cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

}  // namespace kemudi::physics_detail
