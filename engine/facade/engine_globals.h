#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TVectorComandas;

// The engine's process-wide objects from the library's load to its unload.
//
// The library's load makes them, in the order of the inventory, before the application calls the
// facade; nothing is read from a file then (the settings and the language are read on first use or by
// the facade's start-up). The facade's destructor gives back to its first state every object the
// facade's run filled: lists emptied, threads stopped, callbacks forgotten. The objects themselves are
// freed only when the library is unloaded, so that a worker ending after the facade, or a second
// facade in the same process, finds valid, empty objects.

// One object of the inventory.
struct TEngineGlobal {
  // The object's name, as the start-up check names it when it is missing.
  char const* nombre;
  // Where it lives: the accessor or the file that keeps it.
  char const* titular;
  // Its state after the load and after the facade's destructor.
  char const* inicial;
  // What the facade's destructor and the unload do with it.
  char const* fin;
  // Made at the load on the heap (the first table), else a static one (the second) or a record of
  // zero memory (the last two).
  enum class TClase : uint8_t { kHeap, kStatic, kZero } clase;
};

namespace engine_globals {

// The inventory in its order of creation.
QUORV_API TEngineGlobal const* Inventory();
QUORV_API int32_t Inventory_Count();
// Whether the load made the object of that row (false for a row out of range).
QUORV_API bool Created(int32_t fila);

// The start-up check: false with "Engine global not created: " and the first missing object's name.
QUORV_API bool Check(DString& error);

// The facade's destructor's end of the process-wide objects (after the document and the viewer have
// gone and their workers have ended).
QUORV_API void End_Facade();

// A clean-up run at the library's close; the clean-ups run in the reverse order of registration. They
// run before the library's static objects are destroyed once a facade has ended, else after them: one
// may reach only heap objects and plain data. When the process ends, or other threads still run, only
// the backlight's release runs and the heap objects are left to the system.
QUORV_API void Register_Unload(void (*limpieza)());

// ---- Objects of the inventory without an owner of their own ----

// The viewer's three flag bytes.
struct TViewerFlags {
  uint8_t primero = 1;
  uint8_t segundo = 0;
  uint8_t tercero = 0;
};
QUORV_API TViewerFlags& Viewer_Flags();

// The five standard command lists, bound to their menu and key files.
constexpr int32_t kMenus = 5;
QUORV_API TVectorComandas* const* Menus();

// ---- Tests only ----

// Names the object whose creation the next load fails (the load reads it from the environment variable
// QUORV_TEST_ENGINE_GLOBAL_FAIL, since nothing of the program runs before it); the name of a row.
constexpr char const* kVariableFallo = "QUORV_TEST_ENGINE_GLOBAL_FAIL";

}  // namespace engine_globals

// Tests only, plain names for a program that opens the library by name: the backlight hook sees
// every change of the display's backlight hold (null clears it); the second holds the backlight.
extern "C" QUORV_API void Quorv_Set_Backlight_Hook_For_Testing(void (*hook)(int held));
extern "C" QUORV_API void Quorv_Hold_Backlight_For_Testing();
