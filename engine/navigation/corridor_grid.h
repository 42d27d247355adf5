#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/export.h"
#include "engine/geo/punto_coord.h"

// A rectangle in angle units: left and right are longitudes, top and bottom latitudes (either order).
struct TRectCaja {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A sparse raster over the whole globe recording, for every small cell an old route's boxes cover,
// the road level allowed there. Coarse cells of 0.703125 degrees are allocated on their first mark,
// each holding 128 x 128 fine cells.
//
// Longitudes are shifted by 2^30 (512 columns cover -180..+180 degrees) and latitudes by 2^29 (256 rows
// cover -90..+90, +90 itself in the last row), so that recalculations anywhere find their corridor.
class QUORV_API TCorridorGrid {
 public:
  static constexpr int32_t kColumnas = 512;
  static constexpr int32_t kFilas = 256;
  static constexpr int32_t kFinas = 128;
  static constexpr int32_t kBytesCelda = kFinas * kFinas + 4;

  struct TCelda {
    uint8_t valores[kFinas * kFinas];
    // The smallest box index that marked the cell; -1 before any mark.
    int32_t caja = -1;
  };

  TCorridorGrid(TPuntoCoord const& inicio, TPuntoCoord const& objetivo);
  TCorridorGrid(TCorridorGrid const&) = delete;
  TCorridorGrid& operator=(TCorridorGrid const&) = delete;
  ~TCorridorGrid();

  // The allowed level (cell value - 1) and the L1 fine-cell distance from the start's cell; false
  // outside the corridor.
  bool Lookup(TPuntoCoord const& posicion, int32_t& nivel, int32_t& distancia) const;
  bool Lookup_Units(int32_t x, int32_t y, int32_t& nivel, int32_t& distancia) const;
  // Every fine cell of the rectangle gets level + 1; a coarse cell that cannot be allocated throws
  // TXErrorRouting(0).
  void Mark_Rect(TRectCaja const& r, int32_t nivel, int32_t caja);
  // The table and 16388 bytes per allocated coarse cell.
  int64_t Memory_Size() const;
  void Clear();
  int32_t Cells() const { return celdas_; }
  // The coarse cell at a position, null when not allocated.
  TCelda const* Cell_At(int32_t x, int32_t y) const;

  // Fine cells (global indices) of start and goal.
  int32_t Start_X = 0, Start_Y = 0, Goal_X = 0, Goal_Y = 0;

  static int64_t Fina_X(int32_t x);
  static int64_t Fina_Y(int32_t y);

 private:
  std::unique_ptr<std::unique_ptr<TCelda>[]> tabla_;
  int32_t celdas_ = 0;
};
