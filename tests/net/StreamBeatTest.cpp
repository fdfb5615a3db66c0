#include "net/client/StreamBeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace kemudi::net {
namespace {

// Steps a member's clock in milliseconds over [from, to) and lists where streams were due.
std::vector<int> DueAt(StreamBeat& beat, double clockAtZero, int from, int to, double rtt = 0,
                       int rate = 10) {
    std::vector<int> due;
    if (rtt > 0) beat.RoundTrip(rtt);
    for (int ms = from; ms < to; ++ms)
        if (beat.Due(clockAtZero + ms / 1000.0, rate)) due.push_back(ms);
    return due;
}

TEST(StreamBeat, WithoutARoomClockStreamsKeepTheirOwnSchedule) {
    StreamBeat beat;
    EXPECT_EQ(DueAt(beat, 50, 0, 350), (std::vector<int>{0, 100, 200, 300}));
    // A late frame does not bring the next send closer than half an interval.
    StreamBeat late;
    EXPECT_TRUE(late.Due(0, 10));
    EXPECT_TRUE(late.Due(0.29, 10));
    EXPECT_FALSE(late.Due(0.33, 10));
    EXPECT_TRUE(late.Due(0.34, 10));
}

// Two members with clocks of their own, who heard the room's clock with different delays,
// send on the same beats; the first beat after hearing is skipped, so a room that learns
// its clock at once does not send all at once.
TEST(StreamBeat, MembersSendOnTheRoomsBeats) {
    // True time t (seconds): the room's clock reads t + 0.437; A's reads t + 1000; B's t - 5.
    StreamBeat a, b;
    a.Heard(0.437 + 0.010, 1000 + 0.0125);  // heard 2.5 ms after it was sent
    b.Heard(0.437 + 0.020, -5 + 0.030);     // 10 ms
    b.Heard(0.437 + 0.100, -5 + 0.1005);    // 0.5 ms: the later but quicker one counts
    // Beats of the room's clock fall at t = 0.063, 0.163, ...; A runs 2.5 ms behind and
    // B 0.5 ms. Each skips the beat under way when it starts asking (at t = 0.2).
    EXPECT_EQ(DueAt(a, 1000, 200, 700), (std::vector<int>{266, 366, 466, 566, 666}));
    EXPECT_EQ(DueAt(b, -5, 200, 700), (std::vector<int>{264, 364, 464, 564, 664}));
    // A round trip of 30 ms sends 30 ms earlier, so the packet arrives on the beat; the
    // shortest round trip seen is the one that counts.
    StreamBeat c;
    c.Heard(0.437, 0);
    c.RoundTrip(0.5);
    EXPECT_EQ(DueAt(c, 0, 100, 400, 0.0305), (std::vector<int>{133, 233, 333}));
}

TEST(StreamBeat, OnlyRecentSamplesCountAndANewRoomForgetsThem) {
    StreamBeat beat;
    beat.Heard(10.0, 0);  // the quickest, and the oldest
    for (int i = 1; i <= 3; ++i) beat.Heard(10.0 + i * 5, i * 5 + 0.004);
    EXPECT_NEAR(*beat.RoomTime(20), 30.0, 1e-9);
    beat.Heard(10.0 + 20, 20 + 0.004);  // the fifth pushes the first out
    EXPECT_NEAR(*beat.RoomTime(20), 29.996, 1e-9);
    // The room's clock wraps (after 49 days): it is followed at once, and streams go on.
    beat.Heard(0.5, 30);
    EXPECT_NEAR(*beat.RoomTime(31), 1.5, 1e-9);
    EXPECT_EQ(DueAt(beat, 31, 0, 250).size(), 2u);
    beat.Reset();
    EXPECT_FALSE(beat.RoomTime(20));
}

}  // namespace
}  // namespace kemudi::net
