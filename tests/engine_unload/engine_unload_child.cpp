// Opens the engine library named on the command line, holds the display's backlight, closes the
// library and reports on standard output what the unload did. Exit status 0 when the unload released
// the hold and the library left the process.

#include <dlfcn.h>

#include <cstdio>

namespace {

int g_retenciones = 0;
int g_liberaciones = 0;
int g_ultimo = -1;

void Gancho(int held) {
  ++(held != 0 ? g_retenciones : g_liberaciones);
  g_ultimo = held;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_unload_child <engine library>\n");
    return 2;
  }
  void* motor = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (motor == nullptr) {
    std::printf("dlopen failed: %s\n", dlerror());
    return 3;
  }
  auto* pon_gancho = reinterpret_cast<void (*)(void (*)(int))>(dlsym(motor, "Quorv_Set_Backlight_Hook_For_Testing"));
  auto* retiene = reinterpret_cast<void (*)()>(dlsym(motor, "Quorv_Hold_Backlight_For_Testing"));
  if (pon_gancho == nullptr || retiene == nullptr) {
    std::printf("test entries missing\n");
    return 4;
  }
  pon_gancho(&Gancho);
  retiene();
  if (g_retenciones != 1 || g_liberaciones != 0) {
    std::printf("the hold was not seen\n");
    return 6;
  }
  if (dlclose(motor) != 0) {
    std::printf("dlclose failed: %s\n", dlerror());
    return 5;
  }
  bool const sigue = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) != nullptr;
  std::printf("released %d times, last %d, still loaded %d\n", g_liberaciones, g_ultimo, sigue ? 1 : 0);
  return g_liberaciones == 1 && g_ultimo == 0 && !sigue ? 0 : 1;
}
