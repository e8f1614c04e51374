/*
 * Tests TimeLimit, whose token cancels after a duration or when its parent cancels. The expiry
 * callback runs only when the duration ends, and destroying the limit leaves its token
 * uncancelled. Cancelled polls the token's WaitFd for up to 30 s before reading the state.
 */
#include "util/cancellation.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>

namespace zorv {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the token is cancelled.
bool Cancelled(const CancellationToken& token) {
  pollfd p{token.WaitFd(), POLLIN, 0};
  poll(&p, 1, 30000);
  return token.IsCancelled();
}

TEST(TimeLimit, EndsAtTheLimitOrWithItsParent) {
  CancellationSource parent;
  std::atomic<int> expired{0};
  {
    TimeLimit limit(parent.Token(), 20ms, [&] { ++expired; });
    EXPECT_TRUE(Cancelled(limit.Token()));
  }
  // The callback ran once, on expiry, and the parent was not cancelled by it.
  EXPECT_EQ(expired.load(), 1);
  EXPECT_FALSE(parent.IsCancelled());

  TimeLimit forever(parent.Token(), 1h, [&] { ++expired; });
  EXPECT_FALSE(forever.Token().IsCancelled());
  parent.Cancel();
  EXPECT_TRUE(Cancelled(forever.Token()));
  // A parent cancellation ends the token without counting as expiry.
  EXPECT_EQ(expired.load(), 1) << "Ctrl+C is not the limit";
}

TEST(TimeLimit, StoppingLeavesTheTokenAsItIs) {
  CancellationToken token;
  {
    TimeLimit limit({}, 1h);
    token = limit.Token();
  }
  // Destroying the limit early neither cancels nor expires the copied token.
  EXPECT_FALSE(token.IsCancelled());
}

}  // namespace
}  // namespace zorv
