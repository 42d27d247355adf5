/*
 * Keeps the data of one vector map cell, reads names and points out of it, and computes edge
 * shading. Features refer by index to point and name arrays shared by the whole cell. Points come
 * either packed in grid units or from an alternative array in the map's projection, and Point
 * returns grid units in both cases. Shading first gives the chosen features a 3D record and then
 * fills one colour array for the cell.
 */
#include "engine/vectormaps/dib_vect.h"

#include <cstring>
#include <memory>

#include "engine/gl3d/light3d.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/layers/capa_polilineas.h"

TDibVect::TDibVect() : etiquetas(0, 100) {}

TDibVect::~TDibVect() { Vacia(); }

// Pointers are nulled and counts zeroed, so a second call, such as the destructor's, frees nothing
// twice. No other thread may still be reading a direction table or a name obtained from this cell.
void TDibVect::Vacia() {
  delete[] direcciones.exchange(nullptr);
  delete[] features;
  features = nullptr;
  delete[] nombres;
  nombres = nullptr;
  delete[] registros3d;
  registros3d = nullptr;
  delete[] sombreado;
  sombreado = nullptr;
  delete[] subentradas;
  subentradas = nullptr;
  delete[] puntos_alternativos;
  puntos_alternativos = nullptr;
  delete[] puntos;
  puntos = nullptr;
  delete[] pares;
  pares = nullptr;
  delete[] alturas;
  alturas = nullptr;
  delete[] pintor_alturas;
  pintor_alturas = nullptr;
  delete[] pintor_a;
  pintor_a = nullptr;
  delete[] pintor_b;
  pintor_b = nullptr;
  Delete_Cell_Drawing(dibujo);
  dibujo = nullptr;
  num_puntos = num_features = longitud_nombres = feature_mas_larga = 0;
  num_sombreado = sombreado_por_estilo = num_subentradas = 0;
  capacidad_pares = num_pares = rango_pares_1 = rango_pares_2 = 0;
  capacidad_alturas = num_alturas = 0;
  flag_3d = 0;
  etiquetas.Clear(true);
  fondo.Deletea();
  texto_celda.Vacia();
}

char const* TDibVect::Name(int32_t i) const {
  if (i < 0 || i >= num_features || nombres == nullptr) return nullptr;
  int32_t const o = features[i].offset_nombre;
  if (o < 0 || o >= longitud_nombres) return nullptr;
  return nombres + o;
}

namespace {

// The zero-ended text after the one at p, inside the names (whose zero beyond the end stops it).
char const* Siguiente(char const* nombres, int32_t longitud, char const* p) {
  if (p == nullptr) return nullptr;
  char const* q = p + std::strlen(p) + 1;
  // With "Ab" and "Cd", each zero-ended, in 6 bytes, the text after offset 0 is at 3; the next
  // would be at 6, the length, so null is returned.
  if (q >= nombres + longitud) return nullptr;
  return q;
}

}  // namespace

char const* TDibVect::Second_Text(int32_t i) const {
  char const* n = Name(i);
  if (n == nullptr || features[i].Kind() != kGeomPoint) return nullptr;
  char const* s = Siguiente(nombres, longitud_nombres, n);
  return s != nullptr && *s != 0 ? s : nullptr;
}

char const* TDibVect::Third_Text(int32_t i) const {
  // An empty text after the name is the entry's second separator: the entry ends there, and what
  // follows is the next entry's name, not a third text.
  char const* s = Siguiente(nombres, longitud_nombres, Name(i));
  if (s == nullptr || *s == 0) return nullptr;
  s = Siguiente(nombres, longitud_nombres, s);
  return s != nullptr && *s != 0 ? s : nullptr;
}

void TDibVect::Packed_Point(int32_t i, int32_t& x, int32_t& y) const {
  x = y = 0;
  if (puntos == nullptr || i < 0 || i >= num_puntos) return;
  // Two 12-bit values share three bytes, low bits first: 0x34, 0x52, 0x61 give x = 0x234 (564) and
  // y = 0x615 (1557).
  uint8_t const* p = puntos + 3 * static_cast<int64_t>(i);
  x = p[0] | (p[1] & 0x0F) << 8;
  y = p[1] >> 4 | p[2] << 4;
}

void TDibVect::Point(int32_t i, double& x, double& y) const {
  if (puntos_alternativos != nullptr && i >= 0 && i < num_puntos) {
    Frame_To_Grid(puntos_alternativos[2 * i], puntos_alternativos[2 * i + 1], x, y);
    return;
  }
  int32_t px = 0;
  int32_t py = 0;
  Packed_Point(i, px, py);
  x = px;
  y = py;
}

// A set bit tells the side the point lies beyond: 8 west, 4 east, 1 south, 2 north, so a point
// past the north-west corner gives 10. A segment whose two ends share a bit cannot enter the cell
// widened by the margin.
int TDibVect::Outcode(int32_t i, int32_t margen) const {
  double x = 0;
  double y = 0;
  Point(i, x, y);
  int c = 0;
  if (x < min_coordenada - margen) c |= 8;
  if (x > max_coordenada + margen) c |= 4;
  if (y < min_coordenada - margen) c |= 1;
  if (y > max_coordenada + margen) c |= 2;
  return c;
}

// Neighbours form a run when they share the offset, not merely an equal text: with offsets 5, 5,
// 5, 9, index 1 gives 0 to 2. On false the outputs are left as they were.
bool TDibVect::Name_Run(int32_t i, int32_t& primero, int32_t& ultimo) const {
  if (i < 0 || i >= num_features || features[i].offset_nombre < 0) return false;
  int32_t const o = features[i].offset_nombre;
  primero = ultimo = i;
  while (primero > 0 && features[primero - 1].offset_nombre == o) --primero;
  while (ultimo + 1 < num_features && features[ultimo + 1].offset_nombre == o) ++ultimo;
  return true;
}

// An estimate from fixed sizes per item, so it does not follow changes in the structures' layout.
int64_t TDibVect::Cell_Memory() const {
  int64_t m = puntos_alternativos != nullptr ? 8 * (int64_t{num_puntos} + 60) : 480;
  if (puntos != nullptr) m += 3 * int64_t{num_puntos};
  m += longitud_nombres;
  m += 48 * int64_t{num_features};
  if (registros3d != nullptr) m += 19 * int64_t{num_features};
  if (pares != nullptr) m += 4 * int64_t{capacidad_pares};
  m += 4 * int64_t{num_subentradas};
  if (fondo.GetBits() != nullptr) m += int64_t{fondo.LineSizeBytes()} * fondo.AHeight();
  if (pintor_alturas != nullptr) m += 2 * int64_t{num_puntos};
  if (pintor_a != nullptr) m += num_puntos;
  if (pintor_b != nullptr) m += num_puntos;
  return m;
}

void TDibVect::Grid_To_Frame(double gx, double gy, double& fx, double& fy) const {
  fx = oeste + (gx - min_coordenada) * (este - oeste) / (max_coordenada - min_coordenada);
  fy = sur + (gy - min_coordenada) * (norte - sur) / (max_coordenada - min_coordenada);
}

// The inverse of Grid_To_Frame. It divides by the cell's width and height, so both must be
// nonzero; Nearest_Feature_In_Cell rejects a cell without extent before it converts.
void TDibVect::Frame_To_Grid(double fx, double fy, double& gx, double& gy) const {
  gx = min_coordenada + (fx - oeste) * (max_coordenada - min_coordenada) / (este - oeste);
  gy = min_coordenada + (fy - sur) * (max_coordenada - min_coordenada) / (norte - sur);
}

// The low bits stay 0, so 0xFFFF becomes 248, 252, 248 rather than full white.
TColorIG Color_565_A_888(uint16_t c) { return TColorIG((c >> 11) << 3, ((c >> 5) & 63) << 2, (c & 31) << 3); }

// Shades the features chosen, one colour per point from the edge to the next point (the last closes
// to the first), in the order of the features.
void Sombrea_Features(TDibVect& d, bool const* elegidas, TColorIG const* colores);

// Each chosen feature must already have its registro3d, which is written through here; both arrays
// are indexed by feature. A first pass counts the points so that the colours fit one exact
// allocation.
void Sombrea_Features(TDibVect& d, bool const* elegidas, TColorIG const* colores) {
  int64_t total = 0;
  for (int32_t i = 0; i < d.num_features; ++i) {
    if (elegidas[i]) total += d.features[i].Point_Count();
  }
  delete[] d.sombreado;
  d.sombreado = nullptr;
  d.num_sombreado = 0;
  if (total == 0) return;
  d.sombreado = new uint32_t[static_cast<size_t>(total)];
  TLight3D const& luz = Default_Light3D();
  int32_t k = 0;
  for (int32_t i = 0; i < d.num_features; ++i) {
    if (!elegidas[i]) continue;
    TFeatureVect& f = d.features[i];
    int32_t const n = f.Point_Count();
    f.registro3d->inicio_sombreado = static_cast<uint16_t>(k + 1);
    for (int32_t p = 0; p < n; ++p) {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      d.Point(f.primer_punto + p, x0, y0);
      d.Point(f.primer_punto + (p + 1) % n, x1, y1);
      // The outward normal of a ring written clockwise, y growing north.
      vector3D normal(-(y1 - y0), x1 - x0, 0.0);
      // An edge going north, (0, 1), gives (-1, 0), to the west: a clockwise ring has its inside
      // on the right.
      normal.Normalize();
      TColorIG c = colores[i];
      luz.Shade(c, normal, false);
      d.sombreado[k++] = c.color;
    }
  }
  d.num_sombreado = k;
}

bool TDibVect::Shade_By_Style() {
  // Existing 3D records are never replaced, so after a successful call another one returns false
  // until the cell is emptied.
  if (registros3d != nullptr || num_features <= 0) return false;
  bool hay = false;
  for (int32_t i = 0; i < num_features; ++i) {
    hay = hay || (features[i].capa != nullptr && features[i].capa->segundo_valor_float > 0.0f);
  }
  if (!hay) return false;
  registros3d = new TRegistro3D[static_cast<size_t>(num_features)];
  auto elegidas = std::make_unique<bool[]>(static_cast<size_t>(num_features));
  auto colores = std::make_unique<TColorIG[]>(static_cast<size_t>(num_features));
  for (int32_t i = 0; i < num_features; ++i) {
    TFeatureVect& f = features[i];
    elegidas[i] = f.capa != nullptr && f.capa->segundo_valor_float > 0.0f && f.Point_Count() > 0;
    if (!elegidas[i]) continue;
    TRegistro3D& r = registros3d[i];
    r = TRegistro3D{};
    r.valor_p = r.valor_q = 0;
    f.registro3d = &r;
    colores[i] = TColorIG(static_cast<int>(f.capa->Current_Style().color_pluma & 0xFFFFFF));
  }
  // Has to follow the loop, because it writes through the registro3d pointers set there. If no
  // feature was chosen for lack of points, sombreado stays null and the result is still true.
  Sombrea_Features(*this, elegidas.get(), colores.get());
  sombreado_por_estilo = 1;
  return true;
}
