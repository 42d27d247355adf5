#pragma once

// Menus: a menu handle holding a list of items, each a command id with its text and flags, or a
// separator. The application's toolkit shows them; the engine fills them (the recent-files menu).
// Handles that were never made, or were destroyed, are refused. All functions are safe to call from
// any thread.

#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

PLATFORM_API HMENU CreatePopupMenu();
// Frees the menu; false for a handle that is not a live menu.
PLATFORM_API bool DestroyMenu(HMENU menu);

// Appends an item: MF_STRING with its text (UTF-16, may be null for an empty text), MF_SEPARATOR
// without; MF_GRAYED and MF_CHECKED are kept with it.
PLATFORM_API bool AppendMenuW(HMENU menu, uint32_t flags, uintptr_t id, const char16_t* text);
// Removes the first item whose command id is `item` (MF_BYCOMMAND) or the item at that position
// (MF_BYPOSITION); false when there is none.
PLATFORM_API bool RemoveMenu(HMENU menu, uint32_t item, uint32_t flags);

// -1 for a handle that is not a live menu.
PLATFORM_API int GetMenuItemCount(HMENU menu);
// The command id of the item at a position; -1 for a separator or a position outside the menu.
PLATFORM_API int GetMenuItemID(HMENU menu, int position);
// The text and flags of the item at a position; false outside the menu.
PLATFORM_API bool GetMenuItem(HMENU menu, int position, std::u16string* text, uint32_t* flags);

}  // namespace plat
