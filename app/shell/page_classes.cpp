#include "app/shell/page_classes.h"

#include "app/pages/page_menu_choose_with_map.h"
#include "app/pages/page_show_in_map.h"
#include "app/shell/page_main.h"

namespace {

using TPageTest = bool (*)(TPDAUIEngineElementPage*);

template <class T>
bool Is(TPDAUIEngineElementPage* page) {
  return dynamic_cast<T*>(page) != nullptr;
}

// Pages that show the map or the satellites: the engine's redraw requests are for them.
constexpr TPageTest kRedrawnForEngine[] = {
    &Is<TPageMain>,
    &Is<TPageShowInMap>,
    &Is<TPageMenuChooseWithMap>,
};

// Pages that show the engine's check marks.
constexpr TPageTest kTakesGlobalChecks[] = {
    &Is<TPageMain>,
};

template <size_t N>
bool AnyOf(TPageTest const (&tests)[N], TPDAUIEngineElementPage* page) {
  if (page == nullptr) return false;
  for (TPageTest t : tests) {
    if (t(page)) return true;
  }
  return false;
}

}  // namespace

bool RedrawnForEngine(TPDAUIEngineElementPage* page) { return AnyOf(kRedrawnForEngine, page); }
bool TakesGlobalChecks(TPDAUIEngineElementPage* page) { return AnyOf(kTakesGlobalChecks, page); }
