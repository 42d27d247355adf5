// The elevation grid: cells and coordinates, single samples, the altitude lookup and the element
// operations. Files and the catalogue record are in dem_ficheros.cpp.

#include "engine/maps/elevation/dem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/elevation/filtro_dib_dem.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/maps/rect_coord_proy.h"

namespace {

// The integer part of a fractional index, kept inside the 32-bit range (huge or non-finite indexes
// come from points far outside a grid).
int32_t Parte_Entera(double v) {
  // Written as a negation so that NaN lands here too. The limits also leave room for the + 1 that
  // Rect_To_Cells adds. Other values are cut towards zero, so -0.5 becomes 0.
  if (!(v > -2.0e9)) return -2000000000;
  if (v > 2.0e9) return 2000000000;
  return static_cast<int32_t>(v);
}

// Swaps the two bytes of the low word and reads the result as signed: 0x6400 becomes 100, and
// 0xF1D8 becomes 0xD8F1, which is -9999.
int16_t Intercambia_Bytes(int32_t v) {
  auto const u = static_cast<uint16_t>(v & 0xFFFF);
  return static_cast<int16_t>(static_cast<uint16_t>(u << 8 | u >> 8));
}

}  // namespace

// Remembers the cells that could not be decoded. It is reached through a pointer, so the const
// sampling methods can add to it, and it has its own lock because several threads may sample at
// once.
struct Tdem::TCeldasFallidas {
  TCriticalSection seccion;
  // The viewer the cells belong to: another viewer (the file opened again) starts afresh.
  void const* visor = nullptr;
  // (column, row) of the finest level's cells, with their reasons.
  std::map<std::pair<int32_t, int32_t>, DString> celdas;
};

Tdem::Tdem(TElementoGPS* padre, TMapa* relieve)
    : TElementoGPS(TipoObj_Dem, padre),
      Sample_Bytes(0),
      Rows(0),
      Columns(0),
      Header_Rect{0.0, 0.0, 0.0, 0.0},
      Cell_Dx(1.0f),
      Cell_Dy(1.0f),
      Band_Count(1),
      Little_Endian(0),
      Cell_Size_Metres(5000.0f),
      Datum(-1),
      No_Data(-9999),
      Seen(0),
      Relief_Map(relieve),
      Colour_Filter(nullptr),
      Reader(nullptr),
      Reserved_A(0),
      Reserved_B(0),
      fallidas_(std::make_unique<TCeldasFallidas>()) {
  // Clear deletes Reader and Colour_Filter, so both must have been set to null above.
  Clear();
}

Tdem::~Tdem() {
  Clear();
  // Clear leaves the relief map alone, so it outlives a reload of the grid; it is deleted here,
  // and only when this grid owns it.
  if (relief_map_owned) delete Relief_Map;
  Relief_Map = nullptr;
}

void Tdem::Destroy_Reader() {
  // Comes first, while Reader still exists.
  Hand_Over_Viewer();
  delete Reader;
  // Null is what the sampling methods test for "no samples", and it makes a second call harmless.
  Reader = nullptr;
  reader_shared = false;
}

// Returns the grid to its empty state. No_Data, Cell_Dx, Cell_Dy, Bounds and the extents keep
// their values.
void Tdem::Clear() {
  Destroy_Reader();
  delete Colour_Filter;
  Colour_Filter = nullptr;
  Cell_Size_Metres = 5000.0f;
  Rows = 0;
  Columns = 0;
  Sample_Bytes = 0;
  Band_Count = 1;
  Little_Endian = 0;
  Datum = -1;
}

// A negative Datum means the grid has none of its own, and the engine's current one is used.
int32_t Tdem::Datum_Index() const { return Datum >= 0 ? Datum : Datums_Engine().Current_Index(); }

// ---- Cells and coordinates ----

void Tdem::Cell_To_XY(int32_t columna, int32_t fila, double& x, double& y) const {
  x = Bounds.left + columna * static_cast<double>(Cell_Dx);
  // The sign of Cell_Dy tells where row 0 lies. With top 500 and Cell_Dy 10, row 3 is at 470; with
  // bottom 100 and Cell_Dy -10, rows count upwards and row 3 is at 130.
  if (Cell_Dy > 0.0f) y = Bounds.top - fila * static_cast<double>(Cell_Dy);
  else y = Bounds.bottom - fila * static_cast<double>(Cell_Dy);
}

bool Tdem::Cell_Coord(int32_t columna, int32_t fila, TPuntoCoord& punto) const {
  // Only negative indexes are refused; a cell past the last column or row still gets a coordinate.
  if (columna < 0 || fila < 0) return false;
  double x = 0.0;
  double y = 0.0;
  Cell_To_XY(columna, fila, x, y);
  return Projection.Unproject_XY(x, y, punto, -1);
}

void Tdem::XY_To_Cell(double x, double y, float& columna, float& fila) const {
  // Inverse of Cell_To_XY, with fractions: left 1000, Cell_Dx 10 and x 1025 give column 2.5. The
  // subtraction is done in double before narrowing, because large projected coordinates would lose
  // their fractions in a float. A zero cell size gives a non-finite index, which callers reject or
  // pass through Parte_Entera.
  columna = static_cast<float>((x - Bounds.left) / static_cast<double>(Cell_Dx));
  if (Cell_Dy > 0.0f) fila = static_cast<float>(-(y - Bounds.top) / static_cast<double>(Cell_Dy));
  else fila = static_cast<float>(-(y - Bounds.bottom) / static_cast<double>(Cell_Dy));
}

bool Tdem::Rect_To_Cells(TRectCoord const& rect, bool limita, int32_t& col0, int32_t& col1, int32_t& fila0,
                         int32_t& fila1) const {
  TPuntoCoord a;
  TPuntoCoord b;
  double xa = 0.0, ya = 0.0, xb = 0.0, yb = 0.0;
  if (!rect.esquina1.Get_Coord(a, -1) || !rect.esquina2.Get_Coord(b, -1)) return false;
  if (!Projection.Project_XY(a, xa, ya, -1) || !Projection.Project_XY(b, xb, yb, -1)) return false;
  float ca = 0.0f, fa = 0.0f, cb = 0.0f, fb = 0.0f;
  XY_To_Cell(xa, ya, ca, fa);
  XY_To_Cell(xb, yb, cb, fb);
  if (!std::isfinite(ca) || !std::isfinite(fa) || !std::isfinite(cb) || !std::isfinite(fb)) return false;
  // Corners may come in any order, hence min and max. Columns 2.3 and 7.8 give 2 and 8: the upper
  // index is one past the cell that holds the corner.
  col0 = Parte_Entera(std::min(ca, cb));
  col1 = Parte_Entera(std::max(ca, cb)) + 1;
  fila0 = Parte_Entera(std::min(fa, fb));
  fila1 = Parte_Entera(std::max(fa, fb)) + 1;
  if (limita) {
    // The inner max keeps the upper limit from falling below 0 on an empty grid, where std::clamp
    // would be undefined.
    auto limite = [](int32_t v, int32_t n) { return std::clamp(v, 0, std::max(0, n - 1)); };
    col0 = limite(col0, Columns);
    col1 = limite(col1, Columns);
    fila0 = limite(fila0, Rows);
    fila1 = limite(fila1, Rows);
  }
  return true;
}

// ---- Samples ----

bool Tdem::Celda_Fallida(int32_t columna, int32_t fila, bool consulta_cache, DString* razon) const {
  // Looks first in the record of failed cells and then, if asked, in the cache, recording and
  // logging a new failure. Only a cached viewer has such cells. The cast gives null for any other
  // viewer, and the step checks protect the divisions below.
  auto* cache = Reader != nullptr ? dynamic_cast<TVisorQuorvGPSFormat_Cache*>(Reader->visor) : nullptr;
  if (cache == nullptr || cache->Num_Levels() == 0 || cache->cell_step_x < 1 || cache->cell_step_y < 1 ||
      columna < 0 || fila < 0)
    return false;
  // With a cell step of 256, column 600 belongs to cell 2.
  std::pair<int32_t, int32_t> const clave(columna / cache->cell_step_x, fila / cache->cell_step_y);
  {
    TCriticalSectionLock lock(&fallidas_->seccion, true);
    if (fallidas_->visor != cache) {
      fallidas_->celdas.clear();
      fallidas_->visor = cache;
    }
    auto const it = fallidas_->celdas.find(clave);
    if (it != fallidas_->celdas.end()) {
      if (razon != nullptr) *razon = it->second;
      return true;
    }
  }
  if (!consulta_cache || cache->CacheCeldas == nullptr) return false;
  TBlockerCelda blocker;
  // The record's lock has been released, so it is not held while the cache works. Find_Cell takes
  // the row before the column, the reverse of the key.
  TCeldaRaster_GENERAL* celda = cache->CacheCeldas->Find_Cell(cache->Level(0), clave.second, clave.first, blocker, false);
  if (celda == nullptr || !celda->Has_Failed()) return false;
  DString texto = celda->Error_Text();
  if (texto.IsEmpty()) texto = "Error Reading Tile Image";
  {
    TCriticalSectionLock lock(&fallidas_->seccion, true);
    // Another thread may have met it first: the line is written once.
    if (!fallidas_->celdas.emplace(clave, texto).second) {
      if (razon != nullptr) *razon = texto;
      return true;
    }
  }
  // Reached just by the thread whose emplace succeeded, and outside the lock, so logging does not
  // hold up other samplers.
  DString linea(nom.c_str());
  linea << ": elevation cell " << clave.first << "," << clave.second << " cannot be read: " << texto;
  RegistraComun(linea.c_str(), false);
  if (razon != nullptr) *razon = texto;
  return true;
}

bool Tdem::Failed_Cell(int32_t columna, int32_t fila, DString& razon) const {
  // Looks in the record alone, so a bad cell is reported only after a sample has run into it.
  return Celda_Fallida(columna, fila, false, &razon);
}

// Returns the stored word as a signed value, before any byte swap. kValorPendiente stands both for
// "still loading" and for "no sample"; intentos tells them apart, being above 0 only when another
// try may help.
int32_t Tdem::Raw_Value(int32_t columna, int32_t fila, int32_t nivel, int* intentos, TPixelMemo* memo) const {
  if (Reader == nullptr) return kValorPendiente;
  if (auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(Reader->visor)) {
    // A cell that cannot be decoded is final: no data, with no tries asked, and not loaded again. The
    // cache would otherwise answer a coarser level's sample with tries for ever, and create the cell
    // again once its purge dropped it.
    if (Celda_Fallida(columna, fila, false, nullptr)) {
      if (intentos != nullptr) *intentos = 0;
      return kValorPendiente;
    }
    // Cells without direct 16-bit access give the sample as its unsigned word.
    int32_t const v = cache->GetPixel_Index(columna, fila, nivel, intentos, memo);
    // With a try counter, a value that came with tries is still provisional; without one, only the
    // pending value shows it. The cache is asked about a failure just in these cases, which spares
    // finished samples that search.
    bool const sin_final = intentos != nullptr ? *intentos > 0 : v == kValorPendiente;
    if (sin_final && Celda_Fallida(columna, fila, true, nullptr)) {
      if (intentos != nullptr) *intentos = 0;
      return kValorPendiente;
    }
    // The word 65526 becomes -10.
    return v == kValorPendiente ? v : static_cast<int16_t>(v & 0xFFFF);
  }
  // The readers below answer at once, so there is never a reason to retry.
  if (intentos != nullptr) *intentos = 0;
  if (columna < 0 || fila < 0 || columna >= Columns || fila >= Rows) return kValorPendiente;
  if (Reader->visor != nullptr) {
    // A viewer without levels is read through its strip.
    if (columna >= Reader->visor->width || fila >= std::abs(Reader->visor->height)) return kValorPendiente;
    return static_cast<int16_t>(Reader->visor->GetPixel_Index(columna, fila) & 0xFFFF);
  }
  // A grid small enough to be loaded whole: its pixels, in memory rows.
  if (Reader->Bits_Per_Pixel() != 16 || columna >= Reader->Width() || fila >= Reader->AHeight())
    return kValorPendiente;
  // A negative height means the rows are stored top first. Otherwise they are stored bottom first,
  // and row 0 of a 100-row image is memory row 99.
  int32_t const fila_memoria = Reader->Height() < 0 ? fila : Reader->AHeight() - 1 - fila;
  return static_cast<int16_t>(Reader->GetPixelIndex(columna, fila_memoria) & 0xFFFF);
}

// Drops the pending flag, so a missing sample comes back as No_Data and only intentos shows
// whether it is still loading.
float Tdem::Cell_Value(int32_t columna, int32_t fila, int32_t resolucion, int* intentos, TPixelMemo* memo) const {
  bool pendiente = false;
  return Sample(columna, fila, resolucion, intentos, memo, pendiente);
}

float Tdem::Sample(int32_t columna, int32_t fila, int32_t resolucion, int* intentos, TPixelMemo* memo,
                   bool& pendiente) const {
  pendiente = false;
  if (Reader == nullptr) {
    if (intentos != nullptr) *intentos = 0;
    return static_cast<float>(No_Data);
  }
  // The level is a count of metres per cell: a geographic grid's Cell_Dx is in degrees.
  float const cociente = static_cast<float>(resolucion) / Cell_Size_Metres;
  // A request for 90 metres on 30-metre cells gives level 3. Zero, a negative request or a
  // quotient below 1 gives level 0.
  int32_t const nivel = cociente > 0.0f ? Parte_Entera(cociente) : 0;
  int32_t const v = Raw_Value(columna, fila, nivel, intentos, memo);
  // Tested before the byte swap, after which the marker would no longer compare equal. The flag is
  // also set for samples that will never come, so callers must look at intentos as well.
  if (v == kValorPendiente) {
    pendiente = true;
    return static_cast<float>(No_Data);
  }
  if (Little_Endian != 0) return static_cast<float>(v);
  return static_cast<float>(Intercambia_Bytes(v));
}

float Tdem::Single_Sample(int32_t columna, int32_t fila, int32_t resolucion, int* intentos, TPixelMemo* memo) const {
  bool pendiente = false;
  float const v = Sample(columna, fila, resolucion, intentos, memo, pendiente);
  // Whatever the grid's no-data value, a sample still loading tells the caller to try again.
  return pendiente && intentos != nullptr && *intentos > 0 ? static_cast<float>(kValorPendiente) : v;
}

float Tdem::Get_Altitude(double x, double y, int32_t modo, float defecto, int32_t resolucion, int* intentos,
                         TPixelMemo* memo) const {
  // Cleared first, so that the early returns below count as final answers.
  if (intentos != nullptr) *intentos = 0;
  // Without a reader no sample exists; the caller's default, never a made-up height.
  if (Reader == nullptr || !std::isfinite(x) || !std::isfinite(y)) return defecto;
  float col = 0.0f;
  float row = 0.0f;
  XY_To_Cell(x, y, col, row);
  if (!std::isfinite(col) || !std::isfinite(row)) return defecto;
  // Points up to one cell outside the grid are accepted and then pulled onto its edge.
  if (col < -1.0f || row < -1.0f || col > static_cast<float>(Columns) || row > static_cast<float>(Rows))
    return defecto;
  // Mode 4 gives the plain sample of the cell without interpolation, and No_Data instead of
  // defecto where there is none.
  if (modo == 4) return Single_Sample(Parte_Entera(col), Parte_Entera(row), resolucion, intentos, memo);
  col = std::max(col, 0.0f);
  row = std::max(row, 0.0f);
  if (col >= static_cast<float>(Columns)) col = static_cast<float>(Columns - 1);
  if (row >= static_cast<float>(Rows)) row = static_cast<float>(Rows - 1);
  // When the request is coarser than about twice the cell size, one sample of a coarser level
  // replaces the interpolation: 100 metres on 30-metre cells, as 50 > 30.
  if (static_cast<float>(resolucion >> 1) > Cell_Size_Metres)
    return Single_Sample(Parte_Entera(col), Parte_Entera(row), resolucion, intentos, memo);

  int32_t const c0 = Parte_Entera(col);
  int32_t const r0 = Parte_Entera(row);
  // The second column and row stay on the grid: a point on the last column or row is answered from
  // it instead of from one sample past the edge.
  int32_t const c1 = std::min(Parte_Entera(col + 1.0f), Columns - 1);
  int32_t const r1 = std::min(Parte_Entera(row + 1.0f), Rows - 1);
  float const nodata = static_cast<float>(No_Data);
  // Goes round the square from (c0, r0): 0 and 1 are on the first row, 3 and 2 below them. The
  // formulas further down depend on this order.
  int32_t const celdas[4][2] = {{c0, r0}, {c1, r0}, {c1, r1}, {c0, r1}};
  float s[4];
  bool valida[4];
  int ultimo = 0;
  for (int i = 0; i < 4; ++i) {
    int t = 0;
    bool pendiente = false;
    s[i] = Sample(celdas[i][0], celdas[i][1], 0, intentos != nullptr ? &t : nullptr, memo, pendiente);
    // The most tries of the four: a sample that came from a coarser level while its own cell loads
    // asks for a retry even when the last read found its cell.
    ultimo = std::max(ultimo, t);
    // Anything at or below No_Data counts as missing, not just the exact value.
    valida[i] = s[i] > nodata;
    if (!valida[i]) {
      // A sample still loading, or the viewer's -32767 itself (a grid whose no-data value it is).
      if ((pendiente && t > 0) || static_cast<int32_t>(s[i]) == kValorPendiente) {
        // Gives up the whole lookup, since a height made from partly loaded corners would change
        // once the rest arrived.
        if (intentos != nullptr) *intentos = std::max(ultimo, 0);
        return static_cast<float>(kValorPendiente);
      }
      // Modes 1 to 3 use the corners directly, so a missing one needs a usable value.
      s[i] = defecto;
    }
  }
  if (intentos != nullptr) *intentos = std::max(ultimo, 0);
  float const fx = col - static_cast<float>(c0);
  // Uses the unclamped next index so that fx + gx stays 1. On a 100-column grid, column 99.7 gives
  // 0.7 and 0.3; with c1, clamped to 99, gx would be -0.7.
  float const gx = static_cast<float>(Parte_Entera(col + 1.0f)) - col;
  float const fy = row - static_cast<float>(r0);
  float const gy = static_cast<float>(Parte_Entera(row + 1.0f)) - row;
  float t = defecto;
  // Interpolates along the first row, or takes the one valid corner. For corners 100 and 120 with
  // fx = 0.25, t is 105.
  if (valida[0] && valida[1]) t = s[0] * gx + s[1] * fx;
  else if (valida[0]) t = s[0];
  else if (valida[1]) t = s[1];
  float b = defecto;
  if (valida[2] && valida[3]) b = s[3] * gx + s[2] * fx;
  else if (valida[2]) b = s[2];
  else if (valida[3]) b = s[3];
  // Blends the two rows: t = 105, b = 145 and fy = 0.5 give 125. A row at or below defecto counts
  // as missing and the other row answers alone, so defecto has to lie below any real height.
  float v = fy * b + gy * t;
  if (t <= defecto) v = b;
  if (b <= defecto) v = t;
  if (modo != 1 && modo != 2 && modo != 3) return v;
  float const izquierda = fy * s[3] + gy * s[0];
  float const derecha = fy * s[2] + gy * s[1];
  // Modes 1 and 2 treat the square as two flat triangles instead of a curved surface. Mode 1
  // splits it from corner 0 to corner 2, mode 2 from corner 1 to corner 3, and mode 3 takes the
  // higher. With corners 0, 10, 0, 10 and a lower defecto, the centre is 0 in mode 1, 10 in modes
  // 2 and 3, and 5 by plain interpolation.
  float const p1 = fy > fx ? (b - s[3]) + izquierda : (t - s[1]) + derecha;
  if (modo == 1) return p1;
  float const p2 = fy >= gx ? (b - s[2]) + derecha : (t - s[0]) + izquierda;
  if (modo == 2) return p2;
  return std::max(p1, p2);
}

float Tdem::Altitude_At(TPuntoCoord const& punto, int32_t modo, float defecto, int* intentos) const {
  vector3D p;
  if (!punto.Rellenado() || !Projection.Project(punto, p, -1)) {
    if (intentos != nullptr) *intentos = 0;
    return defecto;
  }
  // A resolution of -1 can never exceed the cell size, so this always interpolates at the finest
  // level, except in mode 4.
  return Get_Altitude(p.x, p.y, modo, defecto, -1, intentos, nullptr);
}

bool Tdem::Has_Data_At(TPuntoCoord const& punto, bool margen, bool con_datos) const {
  double x = 0.0;
  double y = 0.0;
  if (!punto.Rellenado() || !Projection.Project_XY(punto, x, y, -1)) return false;
  return Has_Data_At_XY(x, y, margen, con_datos);
}

bool Tdem::Has_Data_At_XY(double x, double y, bool margen, bool con_datos) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  vector2D const p(x, y);
  if (!Bounds.Contains(p)) {
    if (!margen) return false;
    TRectIGd ampliado = Bounds;
    // Cell_Dy may be negative, which would shrink the rectangle instead of growing it.
    ampliado.Inflate(std::fabs(Cell_Dx), std::fabs(Cell_Dy));
    if (!ampliado.Contains(p)) return false;
  }
  float col = 0.0f;
  float row = 0.0f;
  XY_To_Cell(x, y, col, row);
  // No try counter is passed, so a sample still loading reads as No_Data, and with con_datos the
  // answer is false until it arrives.
  float const v = Cell_Value(Parte_Entera(col), Parte_Entera(row), 1, nullptr, nullptr);
  if (con_datos && static_cast<int32_t>(v) == No_Data) return false;
  return true;
}

bool Tdem::Min_Max(TRectCoord const& rect, float& minimo, float& maximo) const {
  if (Reader == nullptr) return false;
  int32_t c0 = 0, c1 = 0, f0 = 0, f1 = 0;
  if (!Rect_To_Cells(rect, true, c0, c1, f0, f1)) return false;
  // Starts reversed, so that the first positive sample replaces both limits.
  int32_t bajo = 32767;
  int32_t alto = 0;
  if (Reader->visor != nullptr) {
    if (!Reader->visor->Get_Value_Range(TRectIG(c0, f1, c1, f0), bajo, alto)) return false;
  } else {
    // A grid loaded whole is one cell: the range of its positive values, as the viewer gives a cell's.
    bool hay = false;
    for (int32_t f = 0; f < Rows; ++f)
      for (int32_t c = 0; c < Columns; ++c) {
        int32_t const v = Raw_Value(c, f, 0, nullptr, nullptr);
        if (v == kValorPendiente || v <= 0) continue;
        bajo = std::min(bajo, v);
        alto = std::max(alto, v);
        hay = true;
      }
    // A grid without positive samples has no range; the outputs are written on success alone.
    if (!hay) return false;
  }
  minimo = static_cast<float>(bajo);
  maximo = static_cast<float>(alto);
  return true;
}

double Tdem::Resolution() const {
  // The reciprocal of the cell size, so 25 metres gives 0.04. A size near zero gives 0 instead of
  // a huge number.
  return Cell_Size_Metres > 0.0001f ? 1.0 / static_cast<double>(Cell_Size_Metres) : 0.0;
}

// Derives Bounds, in projected units, and the cell size in metres from Geo_Extent, so it has to
// run after each change to that extent.
void Tdem::Update_Bounds() {
  Geo_Extent.Normalize();
  Header_Extent.Normalize();
  double x[2] = {0.0, 0.0};
  double y[2] = {0.0, 0.0};
  TPuntoCoordE const* esquinas[2] = {&Geo_Extent.esquina1, &Geo_Extent.esquina2};
  for (int i = 0; i < 2; ++i) {
    // For UTM the zone must match too, because the same x and y mean another place in another
    // zone.
    TPuntoCoordE const& e = *esquinas[i];
    // Corners still in the grid's own projection need no round trip through degrees.
    if (e.Tipo() == Projection.Id() && (Projection.Id() != TPuntoCoordE::kTipoUTM || e.zona == static_cast<int8_t>(Projection.Get_Zone() & 0xFF))) {
      x[i] = e.x;
      y[i] = e.y;
      continue;
    }
    TPuntoCoord c;
    if (!e.Get_Coord(c, -1) || !Projection.Project_XY(c, x[i], y[i], -1)) {
      // A corner that cannot be projected keeps its own numbers.
      x[i] = e.x;
      y[i] = e.y;
    }
  }
  Bounds = TRectIGd(x[0], x[1], y[0], y[1]);
  // Cell_To_XY and XY_To_Cell count from left, top and bottom, so these must be the right way
  // round whatever order the corners came in.
  Bounds.Normalize();
  if (Rows < 1 || Columns < 1) return;
  double const alto = Geo_Extent.Height_Metres();
  double const ancho = Geo_Extent.Width_Metres();
  // An extent that cannot be measured keeps the previous size rather than a negative one.
  if (!(alto >= 0.0) || !(ancho >= 0.0)) return;
  // The mean of both directions: 3000 metres over 100 rows and 2000 over 100 columns give 25. The
  // negated test above also stops NaN.
  auto const tam = static_cast<float>(0.5 * (alto / Rows + ancho / Columns));
  if (tam > 0.0f && std::isfinite(tam)) Cell_Size_Metres = tam;
}

void Tdem::Apply_Datum() {
  // Starts again from the header's extent, so that repeated calls do not shift an already shifted
  // Geo_Extent.
  Geo_Extent.esquina1 = Header_Extent.esquina1;
  Geo_Extent.esquina2 = Header_Extent.esquina2;
  Geo_Extent.valido = Header_Extent.valido;
  int32_t const configurado = Datums_Engine().Current_Index();
  // Both branches end in Update_Bounds, since Cambia_Datums_Todo calls it itself.
  if (Datum >= 0 && Datum != configurado) Cambia_Datums_Todo(Datum, configurado);
  else Update_Bounds();
}

// ---- Element ----

void Tdem::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  // Header_Extent stays in its original datum, which is what lets Apply_Datum start over from it.
  Geo_Extent.esquina1.Change_Datum(datum_desde, datum_hacia);
  Geo_Extent.esquina2.Change_Datum(datum_desde, datum_hacia);
  Update_Bounds();
  if (Relief_Map != nullptr) Relief_Map->Cambia_Datums_Todo(datum_desde, datum_hacia);
}

bool Tdem::Incre_Extremos(TRectCoord& rect) {
  TPuntoCoord p;
  // Adds the first and the last cell; a corner without a coordinate is left out and the result is
  // still true. On an empty grid the second call gets index -1 and is refused.
  if (Cell_Coord(0, 0, p)) rect.Extend(p);
  if (Cell_Coord(Columns - 1, Rows - 1, p)) rect.Extend(p);
  return true;
}

bool Tdem::Incre_Extremos2(TRectCoordProy& rect) { return Incre_Extremos(rect.rect); }

TDibIGyMask* Tdem::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = 1;
  fitx_icono.Empty();
  return nullptr;
}

void Tdem::Obten_Campos_Props(TCampos& campos) {
  for (TEnumCampo c : {kCampoNombre, kCampoTamCelda, kCampoProyeccion, kCampoDatum, kCampoFilas, kCampoColumnas,
                       kCampoMemoria})
    campos.Anyade(c);
}

bool Tdem::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool /*en_unidad_usuario*/,
                                    bool /*con_unidad*/) {
  char texto[128];
  switch (campo) {
    case kCampoTamCelda: {
      double kx = 1.0;
      double ky = 1.0;
      TPuntoCoord esquina;
      // The scale is taken at this one corner. If the corner has no coordinate, both factors stay
      // 1 and the size is shown in the grid's own units.
      if (Geo_Extent.esquina1.Get_Coord(esquina, -1)) Projection.Scale_Factors(esquina, kx, ky);
      std::snprintf(texto, sizeof texto, "%.2f x %.2f", static_cast<double>(Cell_Dx) * kx,
                    static_cast<double>(Cell_Dy) * ky);
      valor.SetString(texto);
      return true;
    }
    case kCampoFilas:
      valor.SetInteger(Rows);
      return true;
    case kCampoColumnas:
      valor.SetInteger(Columns);
      return true;
    case kCampoProyeccion: {
      DString nombre;
      Projection.Full_Name(nombre);
      valor.SetString(nombre.c_str());
      return true;
    }
    case kCampoTamano:
      std::snprintf(texto, sizeof texto, "%d x %d", Columns, Rows);
      valor.SetString(texto);
      return true;
    case kCampoVacio:
      valor.SetString("");
      return true;
    case kCampoDatum: {
      // Goes through Datum_Index, so a grid without its own datum shows the current one. An
      // unknown index gives an empty text but still counts as answered.
      TDatum const* d = Datums_Engine().Find_Index(Datum_Index());
      valor.SetString(d != nullptr ? d->nombre.c_str() : "");
      return true;
    }
    default:
      valor.texto.Empty();
      return false;
  }
}

bool Tdem::OpenBits(DString& error, TMonitorProc* monitor, char const* opciones) {
  // Makes repeated calls cheap: samples already loaded are not read again.
  if (BitsLoaded()) return true;
  return LeeEx(nom, error, monitor, false, opciones);
}

// Drops the reader alone. Rows, Columns and Bounds stay, so coordinates still work and OpenBits
// can load the samples again.
void Tdem::CloseBits() { Destroy_Reader(); }
