// The OpenGL binding string of the settings: library names and the frame delay.

#include <string>

#include "engine/gl3d/opengl_functions.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  TOpenGLBinding const b = ParseOpenGLBinding(texto.c_str());
  if (b.frame_delay < 0) __builtin_trap();
  (void)b.gl_library.c_str();
  (void)b.egl_library.c_str();
  return 0;
}
