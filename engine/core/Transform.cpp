/*
 * Keeps an object's place relative to its parent and works out world values from it on demand. The
 * local position, rotation and scale are what is stored; the world matrix, its inverse and the
 * world rotation are caches that MarkDirty invalidates down the subtree after a change.
 * World-space setters convert into the parent's space and store the local result. An object with a
 * parent sits in that parent's child list, and one without sits in its scene's root list, so
 * hierarchy changes must update both sides. Const getters may refill caches, so they are not plain
 * reads across threads.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace kemudi {

// Children that are already dirty are visited again, because version_ has to rise with each
// change, not only with the first since the last read. The cost grows with the size of the
// subtree.
void Transform::MarkDirty() {
    dirty_ = inverseDirty_ = rotationDirty_ = true;
    ++version_;
    for (auto* c : children_) c->MarkDirty();
}

// Refreshes dirty ancestors first by recursion. With an unrotated, unscaled parent at (10, 0, 0),
// a local position of (1, 0, 0) gives a world position of (11, 0, 0).
const Mat4& Transform::LocalToWorldMatrix() const {
    if (dirty_) {
        const Mat4 local = TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->LocalToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}
// Needs a nonzero scale on each axis up the chain, or the matrix has no inverse.
const Mat4& Transform::WorldToLocalMatrix() const {
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(LocalToWorldMatrix());
        inverseDirty_ = false;
    }
    return worldInverse_;
}

Vec3 Transform::LocalEulerAngles() const { return Quaternion::ToEuler(localRotation_); }
void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& r) {
    // Normalized because Rotation hands this value out as it is for a root, and repeated small
    // turns would drift from unit length.
    localRotation_ = glm::normalize(r);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Quaternion::Euler(e)); }

// The fourth column of the matrix holds the translation.
Vec3 Transform::Position() const { return Vec3(LocalToWorldMatrix()[3]); }
// Multiplies rotations up the chain instead of reading them out of the matrix, so scale can't
// distort the result.
Quat Transform::Rotation() const {
    if (!parent_) return localRotation_;
    if (rotationDirty_) {
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
        rotationDirty_ = false;
    }
    return worldRotation_;
}
Vec3 Transform::EulerAngles() const { return Quaternion::ToEuler(Rotation()); }
// Multiplies axis by axis and ignores rotation: a parent scale of 2 and a local scale of 3 give 6.
// Under a rotated child of an unevenly scaled parent it is only an approximation.
Vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}
void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(const Quat& r) {
    // Solves parent rotation * local = r for the local part.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}
void Transform::SetEulerAngles(const Vec3& e) { SetRotation(Quaternion::Euler(e)); }
// Writes both values before a single MarkDirty, so the subtree is walked once and its versions
// rise once.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * r);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(r);
    }
    MarkDirty();
}

Vec3 Transform::Forward() const { return Rotation() * Vec::Forward; }
Vec3 Transform::Right() const { return Rotation() * Vec::Right; }
Vec3 Transform::Up() const { return Rotation() * Vec::Up; }

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return kemudi::TransformPoint(LocalToWorldMatrix(), p);
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return kemudi::TransformPoint(WorldToLocalMatrix(), p);
}
// Uses the rotation alone, so scale does not change the length.
Vec3 Transform::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return glm::inverse(Rotation()) * d;
}
Vec3 Transform::TransformVector(const Vec3& v) const {
    return kemudi::TransformVector(LocalToWorldMatrix(), v);
}
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return kemudi::TransformVector(WorldToLocalMatrix(), v);
}

void Transform::Translate(const Vec3& delta, Space space) {
    // A delta in Self space is turned but not scaled, so its length stays in world units.
    SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}
// The side of the multiplication picks the axes: q on the right turns about the object's own axes,
// q on the left about the world's.
void Transform::Rotate(const Vec3& eulers, Space space) {
    const Quat q = Quaternion::Euler(eulers);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}
void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    const Quat q = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}
// Turns the offset from the point and the object itself by the same q, so the same side keeps
// facing the point. From (1, 0, 0), a half turn about the origin on an axis at right angles to
// that offset ends at (-1, 0, 0).
void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = Quaternion::AngleAxis(degrees, axis);
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}
void Transform::LookAt(const Vec3& point, const Vec3& up) {
    const Vec3 dir = point - Position();
    // Closer than about 1e-6 there is no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}
void Transform::LookAt(const Transform& target, const Vec3& up) { LookAt(target.Position(), up); }

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Leaves the object in neither list, with scene_ still set; SetParent uses that to put it back
// among the roots of the same scene.
void Transform::DetachFromParent() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    } else if (gameObject_->scene_) {
        gameObject_->scene_->RemoveRoot(gameObject_);
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would leave the walks up and down the hierarchy without an end.
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // no cycles
    // World values and the active state depend on the old parent, so they are read before anything
    // is detached.
    const Vec3 wp = Position();
    const Quat wr = Rotation();
    const Vec3 ws = LossyScale();
    const bool wasActive = gameObject_->activeInHierarchy_;
    DetachFromParent();
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // Children live in their root's scene.
        Scene* s = parent->gameObject_->scene_;
        // The whole subtree moves, this object included, since each object holds its own scene
        // pointer.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject_->scene_ = s;
            for (auto* c : t->children_) stack.push_back(c);
        }
    } else if (gameObject_->scene_) {
        gameObject_->scene_->AddRoot(gameObject_);
    }
    // Without this the local values stay as they are, and the object shifts with its new parent.
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * wr);
            const Vec3 ps = parent->LossyScale();
            // A world scale of 6 under a parent scale of 2 becomes 3; a zero parent scale gives 0
            // instead of a division by zero.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                               ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Comes before the runtime is told, so world values read from there on already reflect the new
    // parent.
    MarkDirty();
    if (Runtime::Exists()) Runtime::Current().OnParentChanged(*gameObject_, wasActive);
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[index] : nullptr;
}

// Goes down one level for each part of the path and takes the first child with that name, without
// going back to try a later namesake. An empty path gives null, and "A/" finds the same child as
// "A".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : t->children_)
            if (c->gameObject_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t == this ? nullptr : t);
}

// Counts within the parent's children or the scene's roots; 0 when there is neither.
int Transform::GetSiblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (parent_) {
        auto it = std::find(sib.begin(), sib.end(), this);
        return static_cast<int>(it - sib.begin());
    }
    if (gameObject_->scene_) {
        const auto& roots = gameObject_->scene_->RootObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject_);
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (Runtime::Exists()) Runtime::Current().StructureChanged();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        // Clamped after the removal, so the index counts among the remaining siblings: moving A to
        // 1 in A, B, C gives B, A, C.
        index = std::clamp(index, 0, static_cast<int>(sib.size()));
        sib.insert(sib.begin() + index, this);
    } else if (gameObject_->scene_) {
        gameObject_->scene_->RemoveRoot(gameObject_);
        gameObject_->scene_->AddRoot(gameObject_, index);
    }
}
// For a child, the clamp in SetSiblingIndex turns this large index into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace kemudi
