#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class IDC;
class TThreadPitidos;

// The small gauge beside the moving map: the current speed against the road's limit and the limit of
// the next speed-controlled item, with beeps while a limit is exceeded. The viewer fills the values on
// every timer beat from the moving object's fields (speed 21, road limit 99, item limit 352, item
// distance and its text 351), in the units it shows them in, then asks for the beeps and the painting.
// User-interface thread.
struct QUORV_API TSpeedLimitGauge {
  static constexpr uint32_t kIntervaloCalleMs = 30000;
  // Per metre to the item.
  static constexpr uint32_t kMsPorMetroItem = 5;
  static constexpr int32_t kMaxPitidos = 5;
  // The item is near from this far behind up to below this far ahead (metres).
  static constexpr int32_t kItemDetras = -499;
  static constexpr int32_t kItemDelante = 2000;
  // Nothing is painted below this speed.
  static constexpr int32_t kVelocidadMinima = 10;
  static constexpr int32_t kAlfa = 128;
  // Warning kinds.
  static constexpr int32_t kSinAviso = 0;
  static constexpr int32_t kAvisoCalle = 1;
  static constexpr int32_t kAvisoItem = 2;

  // Every value 0, the scale 1.0 and 0.0.
  void Reset();
  // lo = the smallest of the speed, the road limit above 0 and the item limit above 1, less 10 and not
  // below 0; hi = the largest of the three plus 10. hi lands on the rectangle's top row, lo on its bottom.
  void Set_Scale(TRectIG const& rect);
  // value × factor + offset, rounded.
  int32_t Y_Of(int32_t valor) const;
  // The bar, the current speed's line and box, and the item's line and box (which reaches 20 pixels
  // beyond the rectangle's right edge). Nothing below speed 10 or in an empty rectangle.
  void Paint(IDC& dc, TRectIG const& rect);
  // Queues (excess + 5) / 10 beeps, at most 5, for the limit exceeded: the item's when the item is near
  // and its limit (at least 1) is exceeded, else the road's. A new kind of warning sounds at once; the
  // same kind again after 30 s for the road, after 5 ms per metre to the item for the item. Nothing
  // without the engine's sound queue.
  void Beep();
  // The same with the sound queue given (null: none).
  void Beep(TThreadPitidos* cola);

  int32_t velocidad = 0;
  int32_t limite_calle = 0;
  int32_t limite_item = 0;
  // The text of the distance to the next item.
  DString etiqueta;
  // Metres.
  int32_t distancia_item = 0;
  double factor = 1.0;
  double desplazamiento = 0.0;
  int32_t tipo_aviso = kSinAviso;
  // The view tick of the last warning.
  uint32_t tick_aviso = 0;
};
