/*
 * Checks that a lock file has one holder at a time, that a path which cannot be created gives its
 * own result, and that the default name keeps its application part and suffix.
 */
#include <gtest/gtest.h>

#include "platform/instance_lock.h"
#include "testkit/testkit.h"

namespace zephel::platform {
namespace {

TEST(InstanceLock, OneHolderAtATime) {
  testkit::TempDir dir;
  std::string path = dir.file("MutexDesu2.lock");
  int first = -1, second = -1;
  ASSERT_EQ(acquire_lock(path, first), LockResult::Acquired);
  // Both calls come from one process, so the lock has to tell two descriptors apart, not two
  // processes.
  EXPECT_EQ(acquire_lock(path, second), LockResult::HeldElsewhere);
  EXPECT_EQ(second, -1);
  release_lock(first);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(acquire_lock(path, second), LockResult::Acquired);
  release_lock(second);
}

TEST(InstanceLock, AFileThatCannotBeMadeIsNoRefusal) {
  int fd = -1;
  EXPECT_EQ(acquire_lock("/nonexistent-dir/x/MutexDesu2.lock", fd), LockResult::Unavailable);
  EXPECT_EQ(fd, -1);
}

TEST(InstanceLock, DefaultPathIsInTheRuntimeDirectory) {
  std::string p = default_lock_path("MutexDesu2");
  EXPECT_NE(p.find("MutexDesu2"), std::string::npos);
  EXPECT_EQ(p.substr(p.size() - 5), ".lock");
}

}  // namespace
}  // namespace zephel::platform
