#pragma once

// A window published under a class name, so that another process of the same user (a second start of
// the program) finds it, posts it plain message numbers and raises it. The published window listens on
// a Unix socket named after the class in the per-user runtime folder (0700); a peer of another user is
// refused, and only the numbers the window accepts from outside (6050 and 6051, the reload requests)
// reach its queue. No pointer or text crosses with a message.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// The message numbers a published window takes from another process.
constexpr uint32_t kReloadMenuMessage = 6050;
constexpr uint32_t kReloadKeysMessage = 6051;

class PLATFORM_API WindowClass {
 public:
  WindowClass();
  // Stops listening and removes the socket (when it is still this one's).
  ~WindowClass();
  WindowClass(WindowClass const&) = delete;
  WindowClass& operator=(WindowClass const&) = delete;

  // Publishes the window under the name (letters, digits, '_', '-' and '.', at most 64): a socket left
  // by a process that ended is replaced, one another process still listens on is not. False with the
  // reason otherwise.
  bool Publish(char const* class_name, HWND window, std::string& error);

  struct Listener;

 private:
  std::unique_ptr<Listener> listener_;
};

// What a peer's frame asks of a published window: two 32-bit words in the host's order (both ends are
// this program on this machine), the request (1 post, 2 raise) and the message number. Anything else,
// a frame of another size or a number the window does not take from outside, is refused.
struct WindowClassRequest {
  enum Kind { kRefused, kPost, kRaise };
  Kind kind = kRefused;
  uint32_t message = 0;
};
PLATFORM_API WindowClassRequest ReadWindowClassRequest(void const* frame, size_t n);

// Whether a window of this user is published under the class name (something listens on its socket).
PLATFORM_API bool FindWindowClass(char const* class_name);
// Posts the message number to that window; false when none listens or it refused the number.
PLATFORM_API bool PostToWindowClass(char const* class_name, uint32_t message);
// Raises that window above the others; false when none listens.
PLATFORM_API bool RaiseWindowClass(char const* class_name);

}  // namespace plat
