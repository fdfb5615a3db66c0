#pragma once
// Vector math on GLM with the game's conventions: metres, seconds and degrees in every
// public function; a left-handed world (+x right, +y up, +z forward); Euler angles
// (pitch x, yaw y, roll z) compose as q = yaw * pitch * roll.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kemudi {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace Vec {
inline constexpr Vec3 Zero{0, 0, 0};
inline constexpr Vec3 One{1, 1, 1};
inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Down{0, -1, 0};
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Left{-1, 0, 0};
inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Back{0, 0, -1};
}  // namespace Vec

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int Clamp(int v, int lo, int hi);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  // clamped to 0..1
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);  // shortest difference, -180..180
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);
// Critically damped spring toward target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = 1e30f);
float RoundHalfEven(float v);  // 2.5 -> 2, 3.5 -> 4
int RoundToInt(float v);       // half to even
bool Approximately(float a, float b);
bool IsFinite(float v);
float Sign(float v);  // 1 for v >= 0, else -1
}  // namespace Mathf

namespace Vector3 {
float Distance(const Vec3& a, const Vec3& b);
float Magnitude(const Vec3& v);
float SqrMagnitude(const Vec3& v);
Vec3 Normalized(const Vec3& v);  // zero for tiny vectors
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed = 1e30f);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 Scale(const Vec3& a, const Vec3& b);
float Angle(const Vec3& from, const Vec3& to);  // unsigned, degrees 0..180
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
bool IsFinite(const Vec3& v);
}  // namespace Vector3

namespace Quaternion {
Quat Identity();
Quat Euler(float pitchX, float yawY, float rollZ);  // degrees; q = yaw * pitch * roll
Quat Euler(const Vec3& euler);
Vec3 ToEuler(const Quat& q);  // degrees, each 0..360
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec::Up);
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
Quat Nlerp(const Quat& a, const Quat& b, float t);  // normalized lerp along the short arc
Quat Lerp(const Quat& a, const Quat& b, float t);   // same as Nlerp
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);  // degrees 0..180
Quat Inverse(const Quat& q);
Vec3 Rotate(const Quat& q, const Vec3& v);
bool IsFinite(const Quat& q);
}  // namespace Quaternion

namespace ColorUtil {
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", ...).
std::optional<Color> ParseHtml(std::string_view text);
std::string ToHtmlRGB(const Color& c);   // "RRGGBB"
std::string ToHtmlRGBA(const Color& c);  // "RRGGBBAA"
Color Lerp(const Color& a, const Color& b, float t);
Color FromHSV(float h, float s, float v);  // each 0..1
void ToHSV(const Color& c, float& h, float& s, float& v);
}  // namespace ColorUtil

// Translation, rotation, scale to a matrix and back.
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
Vec3 TransformPoint(const Mat4& m, const Vec3& p);
Vec3 TransformVector(const Mat4& m, const Vec3& v);

}  // namespace kemudi
