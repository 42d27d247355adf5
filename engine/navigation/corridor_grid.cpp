/*
 * Turns positions into fine cells and keeps one byte for each in two steps: the table gives the
 * coarse cell, and the remainders give the byte inside it. Mark_Rect allocates and fills coarse
 * cells, while the lookups never allocate. A missing coarse cell and a zero byte both mean outside
 * the corridor. The start cell fixed at construction is the origin of the distances Lookup_Units
 * returns.
 */
#include "engine/navigation/corridor_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/navigation/routing_errors.h"

namespace {

constexpr int64_t kDesplazaX = int64_t{1} << 30;
constexpr int64_t kDesplazaY = int64_t{1} << 29;
constexpr int64_t kFinasX = int64_t{TCorridorGrid::kColumnas} * TCorridorGrid::kFinas;
constexpr int64_t kFinasY = int64_t{TCorridorGrid::kFilas} * TCorridorGrid::kFinas;

}  // namespace

// Positions beyond the globe's range fall into its edge cells rather than outside the table.
int64_t TCorridorGrid::Fina_X(int32_t x) { return std::clamp<int64_t>((int64_t{x} + kDesplazaX) >> 15, 0, kFinasX - 1); }
// The sum is made in 64 bits so that it cannot overflow. Latitude 0 gives 2^29 >> 15 = 16384, the
// first fine row of coarse row 128; +90 degrees gives 32768, which the clamp brings back to 32767.
int64_t TCorridorGrid::Fina_Y(int32_t y) { return std::clamp<int64_t>((int64_t{y} + kDesplazaY) >> 15, 0, kFinasY - 1); }

TCorridorGrid::TCorridorGrid(TPuntoCoord const& inicio, TPuntoCoord const& objetivo)
    : Start_X(static_cast<int32_t>(Fina_X(inicio.lon))),
      Start_Y(static_cast<int32_t>(Fina_Y(inicio.lat))),
      Goal_X(static_cast<int32_t>(Fina_X(objetivo.lon))),
      Goal_Y(static_cast<int32_t>(Fina_Y(objetivo.lat))) {
  try {
    tabla_.reset(new std::unique_ptr<TCelda>[kColumnas * kFilas]);
  } catch (std::bad_alloc const&) {
    throw TXErrorRouting(0);
  }
}

TCorridorGrid::~TCorridorGrid() = default;

TCorridorGrid::TCelda const* TCorridorGrid::Cell_At(int32_t x, int32_t y) const {
  int64_t const fx = Fina_X(x), fy = Fina_Y(y);
  return tabla_[(fy / kFinas) * kColumnas + fx / kFinas].get();
}

bool TCorridorGrid::Lookup_Units(int32_t x, int32_t y, int32_t& nivel, int32_t& distancia) const {
  int64_t const fx = Fina_X(x), fy = Fina_Y(y);
  TCelda const* c = tabla_[(fy / kFinas) * kColumnas + fx / kFinas].get();
  if (c == nullptr) return false;
  int32_t const v = c->valores[(fy % kFinas) * kFinas + fx % kFinas];
  // An unmarked byte 0 becomes -1 and is refused; distancia is then left as the caller had it.
  nivel = v - 1;
  if (nivel < 0) return false;
  distancia = static_cast<int32_t>(std::llabs(fx - Start_X) + std::llabs(fy - Start_Y));
  return true;
}

bool TCorridorGrid::Lookup(TPuntoCoord const& p, int32_t& nivel, int32_t& distancia) const {
  return Lookup_Units(p.lon, p.lat, nivel, distancia);
}

void TCorridorGrid::Mark_Rect(TRectCaja const& r, int32_t nivel, int32_t caja) {
  int64_t const x0 = Fina_X(std::min(r.left, r.right)), x1 = Fina_X(std::max(r.left, r.right));
  int64_t const y0 = Fina_Y(std::min(r.top, r.bottom)), y1 = Fina_Y(std::max(r.top, r.bottom));
  // The shift by one keeps level 0 distinct from an unmarked cell.
  uint8_t const valor = static_cast<uint8_t>(nivel + 1);
  for (int64_t cy = y0 / kFinas; cy <= y1 / kFinas; ++cy) {
    for (int64_t cx = x0 / kFinas; cx <= x1 / kFinas; ++cx) {
      std::unique_ptr<TCelda>& c = tabla_[cy * kColumnas + cx];
      if (!c) {
        try {
          c.reset(new TCelda);
        } catch (std::bad_alloc const&) {
          throw TXErrorRouting(0);
        }
        // A new cell's bytes have no defined value, and without this any left over would read as
        // marks.
        std::memset(c->valores, 0, sizeof c->valores);
        c->caja = -1;
        ++celdas_;
      }
      // The rectangle is clipped to this coarse cell and made relative to it. Fine columns 100 to
      // 300 become 100-127 in the first cell, 0-127 in the second and 0-44 in the third.
      int64_t const fx0 = std::max(x0, cx * kFinas) - cx * kFinas, fx1 = std::min(x1, cx * kFinas + kFinas - 1) - cx * kFinas;
      int64_t const fy0 = std::max(y0, cy * kFinas) - cy * kFinas, fy1 = std::min(y1, cy * kFinas + kFinas - 1) - cy * kFinas;
      for (int64_t fy = fy0; fy <= fy1; ++fy)
        std::memset(c->valores + fy * kFinas + fx0, valor, static_cast<size_t>(fx1 - fx0 + 1));
      // Bytes are overwritten by later marks, but the box index keeps the minimum whatever the
      // marking order.
      if (c->caja < 0 || caja < c->caja) c->caja = caja;
    }
  }
}

int64_t TCorridorGrid::Memory_Size() const {
  return static_cast<int64_t>(sizeof(std::unique_ptr<TCelda>)) * kColumnas * kFilas + 16 +
         int64_t{kBytesCelda} * celdas_;
}

void TCorridorGrid::Clear() {
  // The table itself stays, so lookups after this find nothing and new marks can be made at once.
  for (int32_t i = 0; i < kColumnas * kFilas; ++i) tabla_[i].reset();
  celdas_ = 0;
}
