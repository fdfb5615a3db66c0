/*
 * Scalar, vector, quaternion and colour arithmetic over glm types. Angles come in and go out in
 * degrees and become radians only inside the trigonometric steps. Small helpers carry the larger
 * ones: the wrapped angle difference serves the angle blends, and the guarded normalise serves the
 * rotation builders. Nothing is remembered between calls, so damping keeps its speed in a velocity
 * the caller passes back each time.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace kemudi {

namespace Mathf {
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// Floor wraps negative input upward: Repeat(-30, 360) gives 330. A tiny negative t can round up to
// length itself, so callers must cope with that end value.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// Signed shortest turn, above -180 and up to 180: from 350 to 10 the raw -340 wraps to 20, and
// from 10 to 350 the 340 becomes -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    // Caps speed through distance: the spring pulls toward a point at most maxSpeed * smoothTime
    // away, so a speed of 10 with a time of 0.5 allows 5 units.
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Never overshoot the target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    // Re-aims at the equal angle nearest to current: from 350 to 10 the target is 370, so the
    // motion crosses 360 rather than turning back through 180.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float RoundHalfEven(float v) { return std::nearbyint(v); }
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// The tolerance grows with the larger value, about 0.001 at 1000, and the Epsilon term takes over
// near 0.
bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
bool IsFinite(float v) { return std::isfinite(v); }
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
}  // namespace Mathf

namespace Vector3 {
float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float Magnitude(const Vec3& v) { return glm::length(v); }
float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
Vec3 Normalized(const Vec3& v) {
    const float m = glm::length(v);
    return m > 1e-5f ? v / m : Vec3(0.0f);
}
float Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }
Vec3 Cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const Vec3 originalTo = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    const Vec3 t2 = current - change;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vec3 output = t2 + (change + temp) * e;
    // Positive once output lies beyond the target along the line of travel: on one axis from 0 to
    // 10 with output 10.2, 10 * 0.2 is above 0.
    if (glm::dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = Vec3(0.0f);
    }
    return output;
}
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) { return v - Project(v, normal); }
// Dividing by the squared length means onNormal need not be unit: (3, 4, 0) on (0, 2, 0) gives 8 /
// 4 = 2, so (0, 4, 0). A near-zero onNormal gives zero, and ProjectOnPlane then returns v
// unchanged.
Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    const float sq = glm::dot(onNormal, onNormal);
    return sq < Mathf::Epsilon ? Vec3(0.0f) : onNormal * (glm::dot(v, onNormal) / sq);
}
Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}
Vec3 Scale(const Vec3& a, const Vec3& b) { return a * b; }
float Angle(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine a hair past 1, where acos returns NaN.
    const float d = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float a = Angle(from, to);
    // The sign follows the cross product: (1, 0, 0) to (0, 1, 0) is 90 about (0, 0, 1) and -90
    // about (0, 0, -1).
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}
bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace Vector3

namespace Quaternion {
Quat Identity() { return Quat(1, 0, 0, 0); }
Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, Vector3::Normalized(axis));
}
Quat Euler(float x, float y, float z) {
    // The rightmost factor acts first: z, then x, then y. ToEuler undoes exactly this order, so
    // change both together.
    return AngleAxis(y, Vec::Up) * AngleAxis(x, Vec::Right) * AngleAxis(z, Vec::Forward);
}
Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 can round to 360 itself; this brings it back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// Gives one of several equal triples, with pitch between -90 and 90 before wrapping: Euler(100, 0,
// 0) comes back as about (80, 180, 180).
Vec3 ToEuler(const Quat& q) {
    // With M = Ry * Rx * Rz: m12 = -sin(pitch), m02/m22 give yaw, m10/m11 give roll.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sp = Mathf::Clamp(-at(1, 2), -1.0f, 1.0f);
    float pitch, yaw, roll;
    // Near a pitch of 90 or -90, yaw and roll turn about the same axis and the usual terms fade to
    // zero, so yaw takes the whole turn: Euler(90, 30, 10) gives yaw 20, roll 0.
    if (std::fabs(sp) > 0.99999f) {
        pitch = std::asin(sp);
        yaw = std::atan2(-at(2, 0), at(0, 0));
        roll = 0.0f;
    } else {
        pitch = std::asin(sp);
        yaw = std::atan2(at(0, 2), at(2, 2));
        roll = std::atan2(at(1, 0), at(1, 1));
    }
    return {Wrap360(pitch * Mathf::Rad2Deg), Wrap360(yaw * Mathf::Rad2Deg),
            Wrap360(roll * Mathf::Rad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = Vector3::Normalized(forward);
    if (glm::dot(f, f) < 0.5f) return Identity();
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-10f) {
        // Looking straight along up: any right vector will do, keep it stable.
        r = glm::cross(std::fabs(f.y) < 0.9f ? Vec::Up : Vec::Forward, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    // The columns are where the right, up and forward axes land; r is made unit first because up
    // need not be square to f.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Vector3::Normalized(from), b = Vector3::Normalized(to);
    const float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // For opposite vectors the cross product vanishes and s would near 0, so a half turn about
        // a perpendicular axis is used, with a second choice when a lies along Right.
        Vec3 axis = glm::cross(Vec::Right, a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec::Up, a);
        return AngleAxis(180.0f, axis);
    }
    // With d = cos(angle), s is twice the cosine of the half angle, so s / 2 is w and dividing the
    // cross product by s leaves the half-angle sine: 90 degrees gives s = 1.414, w = 0.707.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const Vec3 c = glm::cross(a, b) / s;
    return glm::normalize(Quat(s * 0.5f, c.x, c.y, c.z));
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, t); }
Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Mathf::Clamp01(t)); }
Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping b when the dot product is negative takes the
    // shorter way round.
    const Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t,
                               a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}
Quat Lerp(const Quat& a, const Quat& b, float t) { return Nlerp(a, b, t); }
// Takes the absolute dot product because q and -q count as equal. Rotations closer than roughly
// 0.16 degrees read as exactly 0, and RotateTowards relies on that to return its target and avoid
// dividing by 0.
float Angle(const Quat& a, const Quat& b) {
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}
Quat Inverse(const Quat& q) { return glm::inverse(q); }
Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace Quaternion

namespace ColorUtil {
namespace {
struct Named {
    const char* name;
    unsigned rgba;
};
// Names must be lower case, as ParseHtml lowers its input before comparing; each value packs red
// in the top byte and alpha in the lowest.
constexpr Named kNames[] = {
    {"red", 0xFF0000FF},      {"cyan", 0x00FFFFFF},      {"blue", 0x0000FFFF},
    {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},
    {"yellow", 0xFFFF00FF},   {"lime", 0x00FF00FF},      {"fuchsia", 0xFF00FFFF},
    {"white", 0xFFFFFFFF},    {"silver", 0xC0C0C0FF},    {"grey", 0x808080FF},
    {"gray", 0x808080FF},     {"black", 0x000000FF},     {"orange", 0xFFA500FF},
    {"brown", 0xA52A2AFF},    {"maroon", 0x800000FF},    {"green", 0x008000FF},
    {"olive", 0x808000FF},    {"navy", 0x000080FF},      {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},     {"magenta", 0xFF00FFFF},
};
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
Color FromRGBA(unsigned v) {
    return {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
            (v & 0xFF) / 255.0f};
}
int Byte(float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

std::optional<Color> ParseHtml(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s[0] != '#') {
        std::string lower(s);
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& n : kNames)
            if (lower == n.name) return FromRGBA(n.rgba);
        return std::nullopt;
    }
    s.remove_prefix(1);
    // Checked up front so the loops below never shift in Hex's -1.
    for (char c : s)
        if (Hex(c) < 0) return std::nullopt;
    unsigned v = 0;
    if (s.size() == 3 || s.size() == 4) {
        // Times 17 doubles a hex digit: A is 10, and 170 is AA, so #F80 reads as FF8800 and gets
        // alpha FF.
        for (char c : s) v = (v << 8) | static_cast<unsigned>(Hex(c) * 17);
        if (s.size() == 3) v = (v << 8) | 0xFF;
    } else if (s.size() == 6 || s.size() == 8) {
        for (char c : s) v = (v << 4) | static_cast<unsigned>(Hex(c));
        if (s.size() == 6) v = (v << 8) | 0xFF;
    } else {
        return std::nullopt;
    }
    return FromRGBA(v);
}
std::string ToHtmlRGB(const Color& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b));
    return buf;
}
std::string ToHtmlRGBA(const Color& c) {
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    return buf;
}
Color Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Color FromHSV(float h, float s, float v) {
    h = Mathf::Repeat(h, 1.0f) * 6.0f;
    // The remainder covers Repeat returning 1, which makes h 6. For a hue of 0.5 with s = v = 1, i
    // is 3 and f is 0, giving {0, 1, 1}.
    const int i = static_cast<int>(std::floor(h)) % 6;
    const float f = h - std::floor(h);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}
void ToHSV(const Color& c, float& h, float& s, float& v) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == c.r)
        h = (c.g - c.b) / d;
    else if (mx == c.g)
        h = 2 + (c.b - c.r) / d;
    else
        h = 4 + (c.r - c.g) / d;
    h /= 6.0f;
    // Red on top with more blue than green lands below 0: (1, 0, 0.5) gives -0.5 / 6, then about
    // 0.917.
    if (h < 0) h += 1.0f;
}
}  // namespace ColorUtil

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns equals translation * rotation * scale, so a point is scaled
    // first, then turned, then moved.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}
// The w of 1 lets the translation act; the 0 in TransformVector drops it.
Vec3 TransformPoint(const Mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }
Vec3 TransformVector(const Mat4& m, const Vec3& v) { return Vec3(m * Vec4(v, 0.0f)); }

}  // namespace kemudi
