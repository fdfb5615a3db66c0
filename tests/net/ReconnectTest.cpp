// When the game tries a lost connection again.
#include <gtest/gtest.h>

#include "net/client/Reconnect.h"

using namespace kemudi::net;

TEST(Reconnect, OnlyALossByItselfIsTriedAgain) {
    const std::pair<CloseCause, bool> cases[] = {
        {CloseCause::Timeout, true},         {CloseCause::ConnectFailed, true},
        {CloseCause::ServerShutdown, true},  {CloseCause::ServerFull, true},
        {CloseCause::TooSlow, true},         {CloseCause::None, false},  // the player left
        {CloseCause::Kicked, false},         {CloseCause::VersionMismatch, false},
        {CloseCause::Idle, false},           {CloseCause::Flooding, false},
        {CloseCause::Malformed, false},
    };
    for (const auto& [cause, retried] : cases) {
        Reconnect r;
        EXPECT_EQ(r.Ended(cause, 100), retried) << CloseCauseName(cause);
        EXPECT_EQ(r.Due(1000), retried) << CloseCauseName(cause);
    }
}

TEST(Reconnect, TheDelayDoublesUpToHalfAMinuteAndStartsOverOnceConnected) {
    Reconnect r;
    double now = 0;
    std::vector<double> delays;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(r.Ended(CloseCause::ConnectFailed, now));
        const double at = r.NextAt();
        EXPECT_FALSE(r.Due(at - 0.01));
        EXPECT_TRUE(r.Due(at));
        EXPECT_FALSE(r.Due(at + 100)) << "once per planned try";
        delays.push_back(at - now);
        now = at;
    }
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 30, 30, 30}));
    EXPECT_EQ(r.Tries(), 8);
    r.Connected();
    ASSERT_TRUE(r.Ended(CloseCause::Timeout, now));
    EXPECT_EQ(r.NextAt() - now, 1);
    // The player left meanwhile: nothing planned any more.
    EXPECT_FALSE(r.Ended(CloseCause::None, now));
    EXPECT_FALSE(r.Due(now + 100));
}
