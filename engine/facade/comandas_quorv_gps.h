#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/facade/vector_comandas.h"

// The command catalogue: what the engine tells menus, tool bars and key pages about a command id. What
// a command does is its executor's business, not the catalogue's.

// The display name of the command in the selected language ("_!!!!" for an id the catalogue does not
// know), without accelerator marks unless it holds "&&", recorded in the engine's code page.
QUORV_API void NomComanda(TComandasQuorvGPS comanda, DString& nombre);
// The index of the command's icon in the command icon strip, or -1; `variante` picks the second icon of
// the few commands that have one. The third argument is kept for callers and changes nothing.
QUORV_API int IDiconComanda(TComandasQuorvGPS comanda, bool variante, bool reservado);
// Whether the command repeats while its key is held.
QUORV_API bool ComandaRepetitiva(TComandasQuorvGPS comanda);
// Whether choosing the command closes the open menu (true for every unknown id).
QUORV_API bool ComandaCierraMenu(TComandasQuorvGPS comanda);
