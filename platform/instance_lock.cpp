/*
 * Claims a named lock by holding an exclusive flock on a file in the user's runtime folder. The
 * open descriptor is both the claim and the record of it: TryAcquire stores it only once the lock
 * is taken, and Release, which the destructor also runs, resets it to -1.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace plat {

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::TryAcquire(char const* name, bool& busy, std::string& error) {
  busy = false;
  // An object that already holds a lock answers true without looking at `name`.
  if (fd_ >= 0) return true;
  if (!IsRuntimeEntryName(name)) {
    error = "not a lock name";
    return false;
  }
  std::string const folder = RuntimeFolder();
  if (folder.empty()) {
    error = "no runtime folder of this user";
    return false;
  }
  std::string const path = SystemNameRaw(folder.c_str()) + "/instance-" + name + ".lock";
  // The file only carries the lock; nothing is written to it, and a link planted in its place is not
  // followed.
  int const fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Kept before close, which may overwrite errno.
    int const e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      busy = true;
    } else {
      error = std::string("cannot lock ") + path + ": " + std::strerror(e);
    }
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace plat
