#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

// The storage-card scan. On Linux a storage card is a mounted removable folder: a mount point of
// /proc/self/mountinfo whose block device (or, for a partition, whose disk) has sysfs "removable" 1.
// The card's name is the mount point in the internal form without its leading '\', so '\' plus the
// name is the card's folder, as on the device.

// The find-data record: the card's name.
struct TFlashCardFindData {
  DString cFileName;
};

// Starts the scan; the search handle when a card was found (its name in `datos`), null when none.
QUORV_API void* PocketSH_FindFirstFlashCard(TFlashCardFindData& datos);
// Continues the scan of that handle; true with the next card's name.
QUORV_API bool PocketSH_FindNextFlashCard(void* busqueda, TFlashCardFindData& datos);
// Ends a scan that PocketSH_FindFirstFlashCard started (FindClose on the device); null is ignored.
QUORV_API void PocketSH_FindCloseFlashCard(void* busqueda);

// The sysfs root that the engine's readers of sysfs use (the card scan, the power status), as a
// Linux path: "/sys" unless a test has set another.
QUORV_API DString Sysfs_Root();

// Tests only: the mount table and the sysfs root the scan reads, as Linux paths (null: the system's).
QUORV_API void Set_Flash_Card_Sources_For_Testing(char const* mountinfo, char const* sysfs_root);
