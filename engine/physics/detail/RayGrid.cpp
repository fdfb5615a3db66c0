/*
 * Finds the objects a ray may hit by walking a uniform x/z grid, leaving the exact test to the
 * visitor. Build sorts the objects and lists the statics per cell in one packed array; PlaceMovers
 * then links the movers into the same cells, and Walk steps through both. PlaceMovers has to
 * follow each Build before the next Walk, because the lists it fills hold indices into movers_.
 * Objects that fit no reasonable set of cells go to side lists tried before the grid. Counters
 * stamped on cells and objects spare clearing whole arrays between passes.
 */
#include "engine/physics/detail/RayGrid.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/WorldImpl.h"

namespace kemudi::physics_detail {

namespace {

constexpr int kMaxCellsPerAxis = 256;
constexpr int kMaxCellsPerObject = 64;     // bigger ones are tried by every ray
constexpr btScalar kHugeExtent = 2000.0f;  // metres: left out of the grid's bounds
constexpr btScalar kPad = 1e-3f;           // metres around an object's bounds when bucketed
constexpr size_t kMaxLoose = 128;          // beyond this the broadphase's tree walks faster

// Whether the ray from + d t, t in [0, reach], crosses the box mn..mx.
inline bool Crosses(const btVector3& from, const btVector3& d, const btVector3& inv,
                    const btVector3& mn, const btVector3& mx, btScalar reach) {
    // Narrows [t0, t1] axis by axis to the part of the ray inside the box; starting at 0 drops
    // boxes behind the origin. Under IEEE comparisons a NaN bound leaves the interval as it was,
    // thanks to the argument order of max and min, so such a box is kept for the visitor.
    btScalar t0 = 0, t1 = reach;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (from[i] < mn[i] || from[i] > mx[i]) return false;
            continue;
        }
        btScalar a = (mn[i] - from[i]) * inv[i], b = (mx[i] - from[i]) * inv[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// A little past the nearest hit so far: the bounds test is a filter, the shapes decide.
btScalar Slack(btScalar reach) { return reach + 1e-4f; }

}  // namespace

void RayGrid::Build(const btCollisionObjectArray& objects) {
    statics_.clear();
    movers_.clear();
    wide_.clear();
    cellStart_.clear();
    items_.clear();
    nx_ = nz_ = 0;
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        // An object without a broadphase proxy has no bounds to bucket, so walks do not report it.
        if (!p) continue;
        const ObjRecord* r = RecordOf(o);
        if (r && r->kind != ObjKind::Body && !r->body)
            statics_.push_back({p->m_aabbMin, p->m_aabbMax, o});
        else
            movers_.push_back({p->m_aabbMin, p->m_aabbMax, o});
    }
    stamp_.assign(statics_.size(), 0);
    moverStamp_.assign(movers_.size(), 0);
    walk_ = 0;

    auto huge = [](const Entry& e) {
        const btVector3 size = e.max - e.min;
        // Written as a negation so that a NaN size also counts as huge and stays out of the
        // bounds.
        return !(size.x() < kHugeExtent && size.z() < kHugeExtent);
    };
    btVector3 mn(BT_LARGE_FLOAT, 0, BT_LARGE_FLOAT), mx(-BT_LARGE_FLOAT, 0, -BT_LARGE_FLOAT);
    size_t bucketed = 0;
    for (const Entry& e : statics_) {
        if (huge(e)) continue;
        mn.setMin(e.min);
        mx.setMax(e.max);
        ++bucketed;
    }
    if (bucketed > 0) {
        const btScalar ex = mx.x() - mn.x() + 2 * kPad, ez = mx.z() - mn.z() + 2 * kPad;
        // About two cells per object, square, at most kMaxCellsPerAxis a side.
        cell_ = std::sqrt(std::max(ex * ez, btScalar(1)) / static_cast<btScalar>(2 * bucketed));
        cell_ = std::max({cell_, btScalar(0.5f), ex / kMaxCellsPerAxis, ez / kMaxCellsPerAxis});
        x0_ = mn.x() - kPad;
        z0_ = mn.z() - kPad;
        nx_ = std::clamp(static_cast<int>(std::ceil(ex / cell_)), 1, kMaxCellsPerAxis);
        nz_ = std::clamp(static_cast<int>(std::ceil(ez / cell_)), 1, kMaxCellsPerAxis);
    }
    const size_t cells = static_cast<size_t>(nx_) * nz_;
    moverHead_.assign(cells, -1);
    moverPlacing_.assign(cells, 0);
    placing_ = 0;

    std::vector<Span> spans(statics_.size());
    cellStart_.assign(cells + 1, 0);
    for (std::uint32_t i = 0; i < statics_.size(); ++i) {
        Span& s = spans[i];
        // A negative x0 marks the entry as listed in wide_, so the filling pass below skips it;
        // SpanOf may have written a span before refusing it.
        if (!SpanOf(statics_[i], s)) {
            s.x0 = -1;
            wide_.push_back(i);
            continue;
        }
        // Counts go one slot late, so the running sum turns them into start offsets: cells holding
        // 2, 0 and 1 items give 0, 2, 2, 3.
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x) ++cellStart_[static_cast<size_t>(z) * nx_ + x + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    items_.resize(cellStart_.back());
    // A copy of the starts serves as write cursors, leaving cellStart_ intact for Walk.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::uint32_t i = 0; i < statics_.size(); ++i) {
        const Span& s = spans[i];
        if (s.x0 < 0) continue;
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x) items_[fill[static_cast<size_t>(z) * nx_ + x]++] = i;
    }
}

bool RayGrid::SpanOf(const Entry& e, Span& s) const {
    if (nx_ == 0) return false;
    const btScalar x1 = x0_ + nx_ * cell_, z1 = z0_ + nz_ * cell_;
    // Off the grid, or not a finite box: tried by every ray.
    if (!(e.min.x() >= x0_ && e.max.x() <= x1 && e.min.z() >= z0_ && e.max.z() <= z1)) return false;
    auto at = [&](btScalar v, btScalar origin, int n) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / cell_)), 0, n - 1);
    };
    // The padding lists a box that touches a cell border in both cells, so rounding in the walk's
    // stepping does not miss it.
    s = Span{at(e.min.x() - kPad, x0_, nx_), at(e.max.x() + kPad, x0_, nx_),
             at(e.min.z() - kPad, z0_, nz_), at(e.max.z() + kPad, z0_, nz_)};
    return (s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) <= kMaxCellsPerObject;
}

void RayGrid::PlaceMovers() {
    loose_.clear();
    links_.clear();
    // A new number makes every cell's old list stale at once. Zero is what Build stores in the
    // cells, so on wraparound they are reset and numbering restarts at 1.
    if (++placing_ == 0) {
        std::fill(moverPlacing_.begin(), moverPlacing_.end(), 0);
        placing_ = 1;
    }
    for (std::uint32_t i = 0; i < movers_.size(); ++i) {
        Entry& e = movers_[i];
        // The bounds come from the tree leaf, which requires the world's broadphase to be a
        // btDbvtBroadphase.
        const btDbvtVolume& b =
            static_cast<const btDbvtProxy*>(e.obj->getBroadphaseHandle())->leaf->volume;
        e.min = b.Mins();
        e.max = b.Maxs();
        Span s;
        if (!SpanOf(e, s)) {
            loose_.push_back(i);
            continue;
        }
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x) {
                const size_t c = static_cast<size_t>(z) * nx_ + x;
                if (moverPlacing_[c] != placing_) {
                    moverPlacing_[c] = placing_;
                    moverHead_[c] = -1;
                }
                // Each link is pushed in front of the cell's list, with -1 ending it.
                links_.push_back({i, moverHead_[c]});
                moverHead_[c] = static_cast<std::int32_t>(links_.size() - 1);
            }
    }
}

bool RayGrid::Walk(const btVector3& from, const btVector3& to, Visitor& v) {
    // Refuses before visiting anything, so a caller can fall back without seeing an object twice.
    if (loose_.size() > kMaxLoose) return false;
    const btVector3 d = to - from;
    btVector3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
    // Returns false to end the walk. Reach is read again for each entry, so a hit found earlier
    // shortens the ray for later ones.
    auto tryEntry = [&](const Entry& e) {
        const btScalar reach = v.Reach();
        if (!(reach > 0)) return false;
        return !Crosses(from, d, inv, e.min, e.max, Slack(reach)) || v.Visit(e.obj);
    };

    for (std::uint32_t i : loose_)
        if (!tryEntry(movers_[i])) return true;
    for (std::uint32_t i : wide_)
        if (!tryEntry(statics_[i])) return true;
    if (nx_ == 0) return true;

    // The part of the ray over the grid, then cell by cell along it.
    btScalar t0 = 0, t1 = 1;
    const btScalar lo[2] = {x0_, z0_}, hi[2] = {x0_ + nx_ * cell_, z0_ + nz_ * cell_};
    for (int k = 0; k < 2; ++k) {
        const int a = k * 2;
        if (d[a] == 0) {
            if (from[a] < lo[k] || from[a] > hi[k]) return true;
            continue;
        }
        btScalar p = (lo[k] - from[a]) * inv[a], q = (hi[k] - from[a]) * inv[a];
        if (p > q) std::swap(p, q);
        t0 = std::max(t0, p);
        t1 = std::min(t1, q);
    }
    if (t0 > t1) return true;
    if (++walk_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        std::fill(moverStamp_.begin(), moverStamp_.end(), 0);
        walk_ = 1;
    }
    // Where the ray enters the grid, or its origin if inside; the clamp absorbs rounding at the
    // outer edge.
    const btScalar px = from.x() + d.x() * t0, pz = from.z() + d.z() * t0;
    int ix = std::clamp(static_cast<int>(std::floor((px - x0_) / cell_)), 0, nx_ - 1);
    int iz = std::clamp(static_cast<int>(std::floor((pz - z0_) / cell_)), 0, nz_ - 1);
    const int sx = d.x() > 0 ? 1 : -1, sz = d.z() > 0 ? 1 : -1;
    const btScalar inf = BT_LARGE_FLOAT;
    // Ray fraction at which the next x border is crossed. With x0_ 0, cell_ 10, from.x 5 and d.x
    // 20, the first is at 0.25 and later ones follow every 0.5.
    btScalar nextX = d.x() == 0 ? inf : (x0_ + (ix + (sx > 0)) * cell_ - from.x()) * inv.x();
    btScalar nextZ = d.z() == 0 ? inf : (z0_ + (iz + (sz > 0)) * cell_ - from.z()) * inv.z();
    const btScalar stepX = d.x() == 0 ? inf : cell_ * std::fabs(inv.x());
    const btScalar stepZ = d.z() == 0 ? inf : cell_ * std::fabs(inv.z());
    for (;;) {
        const size_t c = static_cast<size_t>(iz) * nx_ + ix;
        for (std::uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
            const std::uint32_t i = items_[k];
            // An object listed in several cells is tried once per walk.
            if (stamp_[i] == walk_) continue;
            stamp_[i] = walk_;
            if (!tryEntry(statics_[i])) return true;
        }
        if (moverPlacing_[c] == placing_)
            for (std::int32_t k = moverHead_[c]; k >= 0; k = links_[k].next) {
                const std::uint32_t i = links_[k].mover;
                if (moverStamp_[i] == walk_) continue;
                moverStamp_[i] = walk_;
                if (!tryEntry(movers_[i])) return true;
            }
        // The fraction at which the ray leaves this cell. Past t1 it is off the grid, and past the
        // reach later cells hold nothing nearer.
        const btScalar next = std::min(nextX, nextZ);
        if (next > t1 || next > Slack(v.Reach())) return true;
        if (nextX < nextZ) {
            ix += sx;
            nextX += stepX;
        } else {
            iz += sz;
            nextZ += stepZ;
        }
        if (ix < 0 || ix >= nx_ || iz < 0 || iz >= nz_) return true;
    }
}

}  // namespace kemudi::physics_detail
