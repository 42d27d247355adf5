// Requests that another process sends to the published window: whatever the bytes, only a post of the
// two reload messages or a raise is taken.
// Seeds: a post of 6050, a post of 6051, a raise, a post of another number, a short frame.

#include <cstdint>
#include <cstdlib>

#include "platform/window_class.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  plat::WindowClassRequest const r = plat::ReadWindowClassRequest(datos, n);
  if (r.kind == plat::WindowClassRequest::kPost && r.message != plat::kReloadMenuMessage &&
      r.message != plat::kReloadKeysMessage)
    std::abort();
  if (r.kind != plat::WindowClassRequest::kRefused && n != 8) std::abort();
  return 0;
}
