/*
 * Keeps menus as heap objects behind opaque handles and registers each one in a set of live
 * handles. Every public function takes the one mutex, and those given a handle look it up in the
 * set before following it. The mutex stays held until the work is done, so no other thread can
 * destroy the menu in between.
 */
#include "platform/menu.h"

#include <mutex>
#include <set>
#include <vector>

struct HMENU__ {
  struct Item {
    uint32_t flags;
    uintptr_t id;
    std::u16string texto;
  };
  std::vector<Item> items;
};

namespace plat {

namespace {

// The live menus: a handle is checked against them before it is used, so a stale handle is refused
// instead of reaching freed memory.
std::mutex& Cerrojo() {
  static std::mutex m;
  return m;
}

std::set<HMENU>& Vivos() {
  static std::set<HMENU> vivos;
  return vivos;
}

// The caller must hold Cerrojo. The handle is only compared as a value here, never followed.
bool Vivo(HMENU menu) { return menu != nullptr && Vivos().count(menu) != 0; }

}  // namespace

HMENU CreatePopupMenu() {
  HMENU menu = new HMENU__;
  std::lock_guard<std::mutex> cierre(Cerrojo());
  Vivos().insert(menu);
  return menu;
}

bool DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> cierre(Cerrojo());
  if (!Vivo(menu)) return false;
  Vivos().erase(menu);
  delete menu;
  return true;
}

bool AppendMenuW(HMENU menu, uint32_t flags, uintptr_t id, const char16_t* text) {
  std::lock_guard<std::mutex> cierre(Cerrojo());
  if (!Vivo(menu)) return false;
  HMENU__::Item item{flags, id, {}};
  // A separator's text is dropped, though its id is stored.
  if ((flags & MF_SEPARATOR) == 0 && text != nullptr) item.texto = text;
  menu->items.push_back(std::move(item));
  return true;
}

bool RemoveMenu(HMENU menu, uint32_t item, uint32_t flags) {
  std::lock_guard<std::mutex> cierre(Cerrojo());
  if (!Vivo(menu)) return false;
  auto& items = menu->items;
  if ((flags & MF_BYPOSITION) != 0) {
    if (item >= items.size()) return false;
    // Later items move down by one, so positions a caller noted earlier no longer fit.
    items.erase(items.begin() + item);
    return true;
  }
  for (auto it = items.begin(); it != items.end(); ++it) {
    // Separators are skipped because their stored id may equal a command's.
    if ((it->flags & MF_SEPARATOR) == 0 && it->id == item) {
      items.erase(it);
      return true;
    }
  }
  return false;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> cierre(Cerrojo());
  if (!Vivo(menu)) return -1;
  return static_cast<int>(menu->items.size());
}

int GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::mutex> cierre(Cerrojo());
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (!Vivo(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return -1;
  const HMENU__::Item& item = menu->items[static_cast<size_t>(position)];
  if ((item.flags & MF_SEPARATOR) != 0) return -1;
  return static_cast<int>(item.id);
}

bool GetMenuItem(HMENU menu, int position, std::u16string* text, uint32_t* flags) {
  std::lock_guard<std::mutex> cierre(Cerrojo());
  if (!Vivo(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return false;
  const HMENU__::Item& item = menu->items[static_cast<size_t>(position)];
  // The text is copied out under the lock, so it stays valid after the menu changes or is
  // destroyed.
  if (text != nullptr) *text = item.texto;
  if (flags != nullptr) *flags = item.flags;
  return true;
}

}  // namespace plat
