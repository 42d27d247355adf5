#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/graphics/rect_ig.h"

class IDCcoord;
class TDibIGyMask;
class TDibVect;
class TGLTextureFont;
struct TParamsPintadoVect;

// The tunnel mouths met while a level is painted, drawn after its last cell.
class QUORV_API TStackBocaTunel {
 public:
  struct TPointBocaTunel {
    int32_t x = 0;
    int32_t y = 0;
    // Radians.
    float angulo = 0.0f;
  };
  // At most this many mouths are recorded per level.
  static constexpr int32_t kMaxBocas = 21;

  TStackBocaTunel() = default;
  TStackBocaTunel(TStackBocaTunel const&) = delete;
  TStackBocaTunel& operator=(TStackBocaTunel const&) = delete;

  void Vacia() {
    num_bocas = 0;
    bocas.Clear(true);
  }

  // Not owned; null until the symbol is found.
  TDibIGyMask* bitmap = nullptr;
  int32_t num_bocas = 0;
  // 0 not looked for, 1 found, 2 missing.
  uint8_t estado_bitmap = 0;
  Vector<TPointBocaTunel> bocas{24, 12};
};

// The road-name record of a decoded cell: the path of connected road pieces whose name is still to
// be written along them.
struct QUORV_API TRegistroNombreVia {
  static constexpr int32_t kCapacidad = 100;
  TPointIG* puntos = nullptr;
  int32_t num_puntos = 0;
  int32_t capacidad = kCapacidad;
  int32_t ancho = 0;
  DString nombre_pendiente;
  DString ultimo_ofrecido;
  DString ultimo_dibujado;
  // -2 none, else -1, 0 or 1.
  int32_t sentido_pendiente = -2;
  // The code page of the cell's names.
  int32_t codepage = 0;

  TRegistroNombreVia() = default;
  TRegistroNombreVia(TRegistroNombreVia const&) = delete;
  TRegistroNombreVia& operator=(TRegistroNombreVia const&) = delete;
  ~TRegistroNombreVia() { delete[] puntos; }
  void Vacia();
};

// The process-wide font road names are written with, built on first use; null when it cannot be
// built (logged once). UI thread only.
QUORV_API TGLTextureFont* Label_Font();
// Deletes the label font at engine close; the next use builds it again.
QUORV_API void Release_Label_Font();

// ---- What the feature painter hands to the labels ----

// A drawn road of at least 2 screen points offers itself to the road-name labels: its name (null
// for none), its width in pixels and its direction (-1 reverse, 1 one-way, 0 both).
QUORV_API void Offer_Road_Name(TRegistroNombreVia& registro, IDCcoord& dc, TPointIG const* puntos, int32_t n,
                               char const* nombre, int32_t ancho, int32_t sentido);
// Writes the cell's pending road-name path, after its last feature.
QUORV_API void Write_Pending_Road_Name(TRegistroNombreVia& registro, IDCcoord& dc);
// The symbol and name of a single-point feature, ringed when selected.
QUORV_API void Paint_Point_Symbol(IDCcoord& dc, TDibVect& celda, int32_t feature, TParamsPintadoVect const& params,
                                  bool seleccionado);
// A drawn tunnel line records its two ends as tunnel mouths.
QUORV_API void Record_Tunnel_Mouths(TStackBocaTunel& pila, IDCcoord& dc, TPointIG const* puntos, int32_t n);
// Draws the level's tunnel mouths and empties the stack.
QUORV_API void Draw_Tunnel_Mouths(TStackBocaTunel& pila, IDCcoord& dc);
