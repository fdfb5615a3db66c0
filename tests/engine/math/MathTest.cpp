/*
 * Pins down the conventions of the maths helpers: axis directions, angle signs, clamping, rounding
 * and colour text. Most tests compare results with values worked out by hand, within a small
 * tolerance. Rotations are mostly judged by where they send a vector or by the angle between them,
 * since different Euler angles can describe the same rotation.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"

using namespace kemudi;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// Measures the difference around the circle, so 359.99 and 0 are 0.01 apart and not 359.99.
float AngleDiff(float a, float b) { return std::fabs(Mathf::DeltaAngle(a, b)); }
}  // namespace

TEST(Rotation, EulerConventions) {
    // Positive yaw turns forward toward right; positive pitch tips forward down.
    struct Case {
        Vec3 euler;
        Vec3 forwardBecomes;
    };
    // The last case fixes the order: pitch is applied first and lifts forward to up, which yaw
    // then leaves alone. With yaw first the result would be (1, 0, 0).
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},  {{0, -90, 0}, {-1, 0, 0}}, {{0, 180, 0}, {0, 0, -1}},
        {{90, 0, 0}, {0, -1, 0}}, {{0, 0, 90}, {0, 0, 1}},   {{-90, 90, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases)
        ExpectVec(Quaternion::Euler(c.euler) * Vec::Forward, c.forwardBecomes);
    // Roll turns right toward up... for positive z: +x goes to +y.
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vec::Right, {0, 1, 0});
}

TEST(Rotation, EulerRoundTripsIn0To360) {
    const Vec3 cases[] = {{10, 20, 30}, {350, 10, 5}, {45, 270, 180},
                          {0, 359, 0},  {80, 0, 300}, {0, 0, 0}};
    for (const auto& e : cases) {
        const Vec3 back = Quaternion::ToEuler(Quaternion::Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Equal rotations (angles may differ by a full turn).
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0.01f);
        // With pitch inside this range the conversion may return another triple for the same
        // rotation: (100, 0, 0) equals (80, 180, 180). Angles are therefore compared one by one
        // only outside it.
        if (e.x < 90 || e.x > 270) {
            EXPECT_LT(AngleDiff(back.x, e.x), 0.01f);
            EXPECT_LT(AngleDiff(back.y, e.y), 0.01f);
            EXPECT_LT(AngleDiff(back.z, e.z), 0.01f);
        }
    }
    // Gimbal lock at pitch 90 still gives the same rotation.
    const Vec3 g = Quaternion::ToEuler(Quaternion::Euler(90, 30, 0));
    // At this pitch yaw and roll turn about the same axis, so their split is not unique and only
    // the whole rotation can be compared.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(g), Quaternion::Euler(90, 30, 0)), 0.05f);
}

TEST(Rotation, LookRotationAndFromTo) {
    // The direction isn't unit length, and the result must not depend on that. Equal x and z parts
    // give a yaw of 45 degrees.
    const Quat q = Quaternion::LookRotation({1, 0, 1});
    ExpectVec(q * Vec::Forward, glm::normalize(Vec3(1, 0, 1)));
    ExpectVec(q * Vec::Up, {0, 1, 0});
    EXPECT_NEAR(Quaternion::ToEuler(q).y, 45.0f, 1e-3f);
    ExpectVec(Quaternion::LookRotation({0, 1, 0}) * Vec::Forward,
              {0, 1, 0});  // straight up is not NaN
    // Opposite vectors have a zero cross product, which gives no rotation axis. Any perpendicular
    // axis will do, so only the turned vector is checked.
    ExpectVec(Quaternion::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vec3(0, 0, 1), {0, 0, -1});
    ExpectVec(Quaternion::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(Rotation, InterpolationAndRotateTowards) {
    const Quat a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::ToEuler(Quaternion::Slerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::ToEuler(Quaternion::Slerp(a, b, 2.0f)).y, 90.0f, 1e-3f);  // clamped
    // Half as far again as the 90 degree arc gives 135, where the clamped version stops at 90.
    EXPECT_NEAR(Quaternion::ToEuler(Quaternion::SlerpUnclamped(a, b, 1.5f)).y, 135.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::ToEuler(Quaternion::Nlerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::ToEuler(Quaternion::RotateTowards(a, b, 30)).y, 30.0f, 1e-3f);
    // A step larger than the remaining 90 degrees must stop at the target.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 500), b), 0.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
}

TEST(Scalar, Helpers) {
    struct Case {
        float got, want;
    };
    // SmoothDamp takes the velocity by reference, so it needs a variable even for a single call.
    float vel = 0;
    // DeltaAngle takes the short way round, so 350 to 10 is +20, and an exact half turn comes out
    // as +180. Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const Case cases[] = {
        {Mathf::MoveTowards(0, 10, 3), 3},
        {Mathf::MoveTowards(9, 10, 3), 10},
        {Mathf::MoveTowards(0, -10, 3), -3},
        {Mathf::Lerp(0, 10, 1.5f), 10},
        {Mathf::LerpUnclamped(0, 10, 1.5f), 15},
        {Mathf::DeltaAngle(350, 10), 20},
        {Mathf::DeltaAngle(10, 350), -20},
        {Mathf::DeltaAngle(0, 180), 180},
        {Mathf::DeltaAngle(0, 540), 180},
        {Mathf::RoundHalfEven(2.5f), 2},
        {Mathf::RoundHalfEven(3.5f), 4},
        {Mathf::RoundHalfEven(-2.5f), -2},
        {Mathf::RoundHalfEven(0.5f), 0},
        {Mathf::RoundHalfEven(2.6f), 3},
        {Mathf::InverseLerp(10, 20, 15), 0.5f},
        {Mathf::Repeat(-1, 360), 359},
        {Mathf::SmoothDamp(0, 10, vel, 0.3f, 100.0f), 10},  // never overshoots
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].want, 1e-4f) << "case " << i;
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Scalar, SmoothDampApproachesSmoothly) {
    float x = 0, v = 0;
    float prev = 0;
    for (int i = 0; i < 60; ++i) {
        // The velocity in v must carry over from call to call, as each step continues the motion
        // of the one before. Sixty steps make one second.
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1.0f / 60.0f);
        EXPECT_GE(x, prev);
        EXPECT_LE(x, 10.0f);
        prev = x;
    }
    EXPECT_GT(x, 9.0f);  // about 3.3 smooth times: nearly there
    Vec3 vv(0);
    const Vec3 p = Vector3::SmoothDamp({0, 0, 0}, {0, 0, 10}, vv, 0.3f, 1.0f / 60.0f);
    EXPECT_GT(p.z, 0.0f);
    EXPECT_LT(p.z, 10.0f);
}

TEST(VectorAngles, SignedAndUnsigned) {
    EXPECT_NEAR(Vector3::Angle({0, 0, 1}, {1, 0, 0}), 90, 1e-4f);
    // A zero vector has no direction, and the result is defined as 0 instead of NaN.
    EXPECT_NEAR(Vector3::Angle({0, 0, 1}, {0, 0, 0}), 0, 1e-4f);
    // About +y, turning forward to right is positive, as yaw is.
    EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vec::Up), 90, 1e-4f);
    // The target lies halfway between forward and left, so the turn is 45 degrees against the
    // positive direction.
    EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {-1, 0, 1}, Vec::Up), -45, 1e-3f);
    ExpectVec(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4});
    ExpectVec(Vector3::ProjectOnPlane({1, 2, 3}, Vec::Up), {1, 0, 3});
}

TEST(Colors, HtmlParseAndFormat) {
    struct Case {
        const char* text;
        bool ok;
        Color c;
    };
    // Three, six and eight hex digits are accepted, and names match in lower or mixed case. In the
    // eight-digit form the last pair is alpha: 80 is 128, giving 128/255.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0, 1}},
        {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
        {"#fff", true, {1, 1, 1, 1}},
        {"red", true, {1, 0, 0, 1}},
        {"White", true, {1, 1, 1, 1}},
        {"#12345", false, {}},
        {"#GG0000", false, {}},
        {"notacolour", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        auto got = ColorUtil::ParseHtml(c.text);
        // Must be an ASSERT, because the lines below dereference the result when a colour is
        // expected.
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(got->r, c.c.r, 1e-3f) << c.text;
            EXPECT_NEAR(got->g, c.c.g, 1e-3f) << c.text;
            EXPECT_NEAR(got->a, c.c.a, 1e-3f) << c.text;
        }
    }
    // 0.5 of 255 is 127.5, which rounds up to 128, or 80 in hex. This form leaves alpha out.
    EXPECT_EQ(ColorUtil::ToHtmlRGB({1, 0.5f, 0, 1}), "FF8000");
    EXPECT_EQ(ColorUtil::ToHtmlRGBA({0, 0, 1, 0}), "0000FF00");
    float h, s, v;
    // Goes to RGB and back, with hue given as a fraction of a full turn.
    ColorUtil::ToHSV(ColorUtil::FromHSV(0.6f, 0.5f, 0.8f), h, s, v);
    EXPECT_NEAR(h, 0.6f, 1e-4f);
    EXPECT_NEAR(s, 0.5f, 1e-4f);
    EXPECT_NEAR(v, 0.8f, 1e-4f);
}
