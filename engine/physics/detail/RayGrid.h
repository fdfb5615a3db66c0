#pragma once
// What rays walk instead of the broadphase's trees: the objects that do not move (static
// colliders and triggers of no body) and the rest (bodies and the triggers riding on
// them) bucketed in a grid over the ground plane. A city of long, overlapping
// boxes makes the broadphase's tree a poor one for rays: each ray visited some seventy of
// its nodes to find one or two objects. The grid is laid again when an object comes, goes
// or a static one moves; the movers are placed in it again after each step or when one is
// put somewhere by hand.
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

    // Sorts the world's objects into statics and movers, in the world's order, and lays
    // the grid over the statics.
    void Build(const btCollisionObjectArray& objects);
    // Puts the movers in the cells their broadphase bounds cover now.
    void PlaceMovers();
    // Walks the cells the ray crosses, nearest first, each cell's statics then movers. False
    // when too many movers lie off the grid for a walk to beat the broadphase's tree.
    bool Walk(const btVector3& from, const btVector3& to, Visitor& v);

private:
    struct Entry {
        btVector3 min, max;
        const btCollisionObject* obj;
    };
    struct Span {
        int x0, x1, z0, z1;
    };
    struct Link {
        std::uint32_t mover;
        std::int32_t next;
    };
    // The cells e covers, or none when it lies off the grid or spans too many.
    bool SpanOf(const Entry& e, Span& s) const;

    std::vector<Entry> statics_, movers_;
    std::vector<std::uint32_t> wide_;       // statics spanning too many cells to list
    std::vector<std::uint32_t> loose_;      // movers off the grid or spanning too many cells
    std::vector<std::uint32_t> cellStart_;  // per cell, into items_; one past the end last
    std::vector<std::uint32_t> items_;
    std::vector<std::int32_t> moverHead_;  // per cell, into links_, valid for placing_
    std::vector<std::uint32_t> moverPlacing_;
    std::vector<Link> links_;
    std::uint32_t placing_ = 0;
    std::vector<std::uint32_t> stamp_, moverStamp_;  // the last walk that looked at each
    std::uint32_t walk_ = 0;
    btScalar x0_ = 0, z0_ = 0, cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

}  // namespace kemudi::physics_detail
