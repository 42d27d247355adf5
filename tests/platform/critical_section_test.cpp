#include "platform/critical_section.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

bool TryEnterFromAnotherThread(plat::CriticalSection& cs) {
  bool got = false;
  std::thread other([&] {
    got = cs.TryEnter();
    if (got) cs.Leave();
  });
  other.join();
  return got;
}

}  // namespace

TEST(PlatCriticalSectionThreads, IsRecursiveForItsOwnerAndFreeOnlyAfterTheLastLeave) {
  plat::CriticalSection cs;
  cs.Enter();
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter()) << "the owner may enter without waiting";
  EXPECT_FALSE(TryEnterFromAnotherThread(cs));
  EXPECT_TRUE(cs.Leave());
  EXPECT_TRUE(cs.Leave());
  EXPECT_FALSE(TryEnterFromAnotherThread(cs)) << "one Enter still unmatched";
  EXPECT_TRUE(cs.Leave());
  EXPECT_TRUE(TryEnterFromAnotherThread(cs));
}

TEST(PlatCriticalSectionThreads, OnlyTheOwnerCanLeave) {
  plat::CriticalSection cs;
  EXPECT_FALSE(cs.Leave()) << "nobody holds it";
  cs.Enter();
  bool left = true;
  std::thread other([&] { left = cs.Leave(); });
  other.join();
  EXPECT_FALSE(left);
  EXPECT_FALSE(TryEnterFromAnotherThread(cs)) << "a foreign Leave must not free it";
  EXPECT_TRUE(cs.Leave());
}

TEST(PlatCriticalSectionThreads, KeepsOutOtherThreads) {
  plat::CriticalSection cs;
  int64_t total = 0;  // deliberately unguarded but for the section: ThreadSanitizer sees any gap
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        cs.Enter();
        cs.Enter();
        ++total;
        cs.Leave();
        cs.Leave();
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(total, 8000);
}
