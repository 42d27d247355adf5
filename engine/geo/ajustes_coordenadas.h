#pragma once

#include "engine/base/export.h"

class TintConfig;

// The settings of section "Coordenadas" that positions are read, converted and shown with. Until the
// engine's settings object binds its own, the engine keeps settings bound to no store with the
// defaults given here. They are read and changed on the UI thread only.
struct QUORV_API TAjustesCoordenadas {
  TintConfig* datum = nullptr;               // "Datum", 0: index of the current datum
  TintConfig* datum_display = nullptr;       // "DatumDisplay", 0: datum of shown positions
  TintConfig* sistema = nullptr;             // "Sistema", 1: projection id of shown positions
  TintConfig* default_utm_zone = nullptr;    // "Default_UTM_Zone", 30
  TintConfig* modo_grados_min_seg = nullptr; // "Modo_Grados_Min_Seg", 1: angle text mode 0 to 4
  TintConfig* precision_display = nullptr;   // "Precision_Display", 0: 2 gives UTM metres with 2 decimals
  TintConfig* sistema_guardar = nullptr;     // "Sistema_Guardar", 1: coordinate system of saved text files
};

// Binds the settings given; a member left null, or a null argument for all of them, goes back to the
// engine's own setting. The bound settings must outlive the binding.
QUORV_API void Bind_Coord_Settings(TAjustesCoordenadas const* ajustes);

// The bound settings (never null).
QUORV_API TAjustesCoordenadas const& Coord_Settings();

// The engine's text code page (the settings object fixes it at 65001, UTF-8): it chooses the bytes of
// the degree mark in coordinate texts.
QUORV_API int Coord_Text_Codepage();
QUORV_API void Set_Coord_Text_Codepage(int codepage);
