// The instance claim: one holder at a time per name and user, free again when the holder releases it
// or its process dies, whatever the death.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/instance_lock.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = quorv_test::NewTempSubdir("lock_runtime");
    fs::permissions(runtime_, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  std::string runtime_;
};

TEST_F(InstanceLockTest, OneHolderAtATimeUntilReleased) {
  std::string error;
  bool busy = true;
  plat::InstanceLock first;
  ASSERT_TRUE(first.TryAcquire("ZEVEVOZIVUVEROVA", busy, error)) << error;
  EXPECT_FALSE(busy);
  struct stat st {};
  ASSERT_EQ(stat((runtime_ + "/instance-ZEVEVOZIVUVEROVA.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    plat::InstanceLock second;
    EXPECT_FALSE(second.TryAcquire("ZEVEVOZIVUVEROVA", busy, error));
    EXPECT_TRUE(busy);
    EXPECT_FALSE(second.Held());
    plat::InstanceLock other;
    EXPECT_TRUE(other.TryAcquire("OTHERCLASS", busy, error)) << "names are claimed apart";
  }
  first.Release();
  plat::InstanceLock third;
  EXPECT_TRUE(third.TryAcquire("ZEVEVOZIVUVEROVA", busy, error)) << error;
}

TEST_F(InstanceLockTest, NamesThatWouldLeaveTheFolderAndAMissingFolderAreRefused) {
  std::string error;
  bool busy = true;
  plat::InstanceLock lock;
  for (char const* name : {"", "../x", "a/b", "sixty-five-characters-are-one-more-than-the-sixty-four-allowed-xx"}) {
    EXPECT_FALSE(lock.TryAcquire(name, busy, error)) << name;
    EXPECT_FALSE(busy);
  }
  // No runtime folder at all: an error, not a claim someone else holds.
  setenv("XDG_RUNTIME_DIR", (runtime_ + "/missing").c_str(), 1);
  EXPECT_FALSE(lock.TryAcquire("ZEVEVOZIVUVEROVA", busy, error));
  EXPECT_FALSE(busy);
  EXPECT_FALSE(error.empty());
}

// A holder killed with SIGKILL, which runs no clean-up of its own, leaves the lock free.
TEST_F(InstanceLockTest, AKilledHolderLeavesNothingBehind) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t const child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::InstanceLock lock;
    bool busy = false;
    std::string error;
    char const ok = lock.TryAcquire("ZEVEVOZIVUVEROVA", busy, error) ? 1 : 0;
    (void)!write(ready[1], &ok, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 1);
  std::string error;
  bool busy = false;
  plat::InstanceLock mine;
  EXPECT_FALSE(mine.TryAcquire("ZEVEVOZIVUVEROVA", busy, error));
  EXPECT_TRUE(busy);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine.TryAcquire("ZEVEVOZIVUVEROVA", busy, error)) << error;
}

}  // namespace
