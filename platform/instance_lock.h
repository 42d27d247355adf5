#pragma once

// The program's claim to be the one running instance of this user: an exclusive lock on a file named
// after the window class in the per-user runtime folder. The kernel drops the lock with the process,
// however it ends, so a crashed instance never leaves a claim behind that stops the next start.

#include <string>

#include "platform/export.h"

namespace plat {

class PLATFORM_API InstanceLock {
 public:
  InstanceLock() = default;
  // Releases the lock when held.
  ~InstanceLock();
  InstanceLock(InstanceLock const&) = delete;
  InstanceLock& operator=(InstanceLock const&) = delete;

  // Takes the lock of that name (letters, digits, '_', '-' and '.', at most 64) without waiting: true
  // when this object holds it now. False when another holder has it (`busy` set) or the lock file
  // cannot be opened (`error` tells why, `busy` clear).
  bool TryAcquire(char const* name, bool& busy, std::string& error);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace plat
