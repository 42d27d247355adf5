/*
 * Keeps a line or area of positions and derives from it an integer extent, ring counts, projected
 * points, a length and cumulative distances. Project_Points fills the projected cache and, when a
 * distance table exists, that table as well. Queries for a place along the line first call
 * Build_Cumulative_Distances, which builds the table only when it is absent or has the wrong size,
 * then interpolate between two vertices. Code that edits the points must drop both caches, or
 * stale values are served. TeModifique does so after a direct edit, renews extent and rings, then
 * offers the change to the parent.
 */
#include "engine/geo/polilinea_coords.h"

#include <cmath>
#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/base/unidades.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/rect_coord_proy.h"
#include "engine/viewer/alt_server.h"

namespace {

constexpr double kDosPi = 2.0 * kPi;
// Segments shorter than this have no direction or length worth interpolating along.
constexpr double kSegmentoCorto = 0.1;
// Stretch bounds are widened by this, so that a stretch ending on a vertex keeps it.
constexpr double kMargenTramo = 0.01;
// Neighbours closer than this give no bearing to smooth with.
constexpr double kVecinoCercano = 5.0;
// End_Bearing at the end of a line gives no direction from points closer together than this.
constexpr double kRumboMinimo = 0.5;
constexpr double kLongitudRumbo = 20.0;
// Fractions below this, negative ones included, count as the start of the line.
constexpr double kFraccionMinima = 1e-5;
constexpr float kSinAltitud = -9999.0f;
// Stream form: the file version from which point format 2 carries its extra word.
constexpr int kVersionPalabraExtra = 21;
// Smallest stream size of one point: three doubles, or easting, northing, altitude, zone and band;
// in text, a digit and a separator per value.
constexpr int64_t kBytesGeografico = 24;
constexpr int64_t kBytesUTM = 22;
constexpr int64_t kBytesTexto = 6;
constexpr TEnumTipoMagnitudes kMagnitudAltitud = 2;
constexpr int32_t kPuntosValidados = 6;  // the first points Valida checks

// n elements in one packed block, each a default value (SetSize alone only makes room).
template <class T>
void Dimensiona(VectorQ<T>& v, int32_t n) {
  // Whatever v held is gone after this, so the elements to be copied in must not live in v itself.
  v.Clear(true);
  v.SetSize(n, true);
  for (int32_t i = 0; i < n; ++i) v.New_Item() = T();
}

}  // namespace

// ---- Rings ----

TAnillosPolilinea::TAnillosPolilinea(TAnillosPolilinea const& otro) : n(0), cuentas(nullptr), propio(true), modo(otro.modo) {
  // The table pointer is already null here, so the delete[] inside Pon has nothing to free. The
  // copy owns its own table even when the source only borrowed one.
  Pon(otro.n, otro.cuentas, otro.modo);
}

TAnillosPolilinea::~TAnillosPolilinea() {
  if (propio) delete[] cuentas;
}

int32_t TAnillosPolilinea::Cuenta(int32_t anillo) const {
  if (cuentas == nullptr) Error_Vectores_DG_x(2, "anillos", n, anillo, n, 0);
  if (anillo < 0 || anillo >= n) Error_Vectores_DG_x(1, "anillos", n, anillo, n, 0);
  return cuentas[anillo];
}

// Frees the old table before it copies, so c must not point into cuentas; Build_Rings passes a
// separate array for that reason. A count of 0 or less leaves an empty list with a null table.
void TAnillosPolilinea::Pon(int32_t n_, int32_t const* c, int32_t modo_) {
  if (propio) delete[] cuentas;
  cuentas = nullptr;
  n = n_ > 0 ? n_ : 0;
  propio = true;
  modo = modo_;
  if (n == 0) return;
  cuentas = new int32_t[static_cast<size_t>(n)];
  std::memcpy(cuentas, c, static_cast<size_t>(n) * sizeof(int32_t));
}

// ---- Construction ----

TPolilineaCoords::TPolilineaCoords() : TPolilineaCoords(nullptr) {}

TPolilineaCoords::TPolilineaCoords(TElementoGPS* padre_) : TElementoGPS(TipoObj_Polilinea, padre_) {}

TPolilineaCoords::~TPolilineaCoords() {
  delete anillos;
  delete etiqueta;
  delete estilo;
  Borra_Distancias();
}

void TPolilineaCoords::Limpia_Cache() {
  proyectados.Clear(true);
  // Id 0 means that no projection is cached. Project_Points turns 0 away before it compares ids,
  // so its shortcuts cannot match after this.
  id_proyeccion = 0;
  proyeccion_fallida = 0;
}

void TPolilineaCoords::Borra_Distancias() {
  delete distancias;
  // Null is what makes Build_Cumulative_Distances build a new table.
  distancias = nullptr;
}

void TPolilineaCoords::Vacia() {
  puntos.Clear(true);
  Limpia_Cache();
  Borra_Distancias();
}

void TPolilineaCoords::Ensure_Style() {
  if (estilo == nullptr) estilo = new TEstiloPolilinea;
}

void TPolilineaCoords::Copy_Attributes(TPolilineaCoords const& otra) {
  tipo = otra.tipo;
  // The style is copied by value into an own object, since each polyline deletes its style.
  // Without a style in the other line, the own one stays.
  if (otra.estilo != nullptr) {
    Ensure_Style();
    *estilo = *otra.estilo;
  }
  extension = otra.extension;
  longitud = otra.longitud;
  atributos = otra.atributos;
  capa = otra.capa;
  atributo = otra.atributo;
  direccion = otra.direccion;
  nom = otra.nom;
  // Only the visible bit comes from the other line; selection and highlighting stay as they are
  // here.
  flags = (flags & ~kFlagVisible) | (otra.flags & kFlagVisible);
}

// ---- Element operations ----

void TPolilineaCoords::Nom__Elemento(DString& nombre) { nombre = nom; }

void TPolilineaCoords::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord*, TTemps64_UTC) {
  texto = nom;
  double const alt = Altitude();
  // An unset altitude (-9999) fails this test, as does anything at or below -0.5, and the hint is
  // then the name alone.
  if (!(alt > -0.5)) return;
  if (!texto.IsEmpty()) texto += "  ";
  TUnidades& u = Unidades_Engine();
  DString numero;
  numero.itoa(static_cast<int>(u.Convierte_a_Usuario(alt, kMagnitudAltitud)));
  texto += numero;
  texto += ' ';
  texto += u.Nombre_Unidad_Mag(kMagnitudAltitud);
}

bool TPolilineaCoords::Valida(DString& error) {
  int32_t const n = puntos.Count() < kPuntosValidados ? puntos.Count() : kPuntosValidados;
  for (int32_t i = 0; i < n; ++i) {
    if (!puntos.Exists(i) || !puntos[i].Rellenado()) {
      error = "Error in Coordinates";
      return false;
    }
  }
  // Too few points give false with no text in error; only an unset point sets the message.
  return puntos.Count() >= 3;
}

void TPolilineaCoords::Cambia_Datums_Todo(int32_t desde, int32_t hacia) {
  for (int32_t i = 0; i < puntos.Count(); ++i)
    if (puntos.Exists(i)) puntos[i].Change_Datum(desde, hacia);
  Limpia_Cache();
  Borra_Distancias();
  Update_Extent();
}

bool TPolilineaCoords::Incre_Extremos(TRectCoord& rect) {
  if (rect.Extend_By_RectInt(extension)) return true;
  // A refusal may only mean that the extent was not computed yet, so it is built from the points
  // and tried once more.
  if (extension.Is_Empty() && puntos.Count() > 0) {
    Update_Extent();
    return rect.Extend_By_RectInt(extension);
  }
  return false;
}

bool TPolilineaCoords::Incre_Extremos2(TRectCoordProy& rect) {
  if (!Incre_Extremos(rect.rect)) return false;
  bool primero = true;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    double x = 0, y = 0;
    if (!rect.proyeccion.Project_XY(puntos[i], x, y, -1)) continue;
    if (primero) {
      rect.proyectado = TRectIGd(x, x, y, y);
      primero = false;
    } else {
      rect.proyectado.IncludePoint(x, y);
    }
  }
  return true;
}

void TPolilineaCoords::TeModifique() {
  Limpia_Cache();
  Borra_Distancias();
  // Extent and rings are renewed before the parent is called, so SaveElement sees them up to date.
  // The base class handles the change only when there is no parent or it did not take the element.
  Update_Extent();
  if (anillos != nullptr && anillos->n >= 1) Build_Rings();
  if (padre != nullptr && padre->SaveElement(this)) return;
  TElementoGPS::TeModifique();
}

void TPolilineaCoords::Max_Ground_Altitude(TAltServer& servidor, int32_t& altitud) {
  altitud = 0;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    // Reset for each point, so that a failed query does not reuse the altitude of the point
    // before.
    int32_t a = 0;
    servidor.Get_Altitude(puntos[i], a);
    if (a > altitud) altitud = a;
  }
}

// ---- Points ----

bool TPolilineaCoords::Read_Binary(TFicheroZKV& fichero, bool geografico) {
  int32_t t = 0, n = 0;
  fichero >> t;
  fichero >> n;
  if (fichero.eof()) return false;
  // The point format is not in the stream; formato_punto must be set before reading, and to the
  // same value as when writing, or the extra words shift the points after them.
  bool const extra = formato_punto == 2 && fichero.GetVersion() >= kVersionPalabraExtra;
  bool const texto = (fichero.GetModo() & FZKV_TEXT) != 0;
  // For example, 1000 geographic points with the extra word need at least 1000 * (24 + 4) = 28000
  // bytes in binary form. The product is taken in 64 bits, so a damaged count cannot overflow it.
  int64_t por_punto = texto ? kBytesTexto : (geografico ? kBytesGeografico : kBytesUTM);
  if (extra) por_punto += texto ? 2 : 4;
  int64_t const quedan = fichero.FileSize64() - fichero.PosActual64();
  // A count the rest of the file cannot hold is damage, not a reason to allocate.
  if (n < 0 || static_cast<int64_t>(n) * por_punto > quedan) return false;
  tipo = static_cast<int8_t>(t & 0xFF);
  Dimensiona(puntos, n);
  for (int32_t i = 0; i < n; ++i) {
    puntos[i].Read_Stream(fichero, geografico);
    if (extra) {
      int32_t ignorada = 0;
      fichero >> ignorada;
    }
  }
  Limpia_Cache();
  Borra_Distancias();
  // Running into the end of the file gives false, but the points read so far are already in place
  // of the old ones.
  return !fichero.eof();
}

bool TPolilineaCoords::Write_Binary(TFicheroZKV& fichero, bool geografico) const {
  bool const extra = formato_punto == 2 && fichero.GetVersion() >= kVersionPalabraExtra;
  fichero << static_cast<int32_t>(tipo);
  fichero << static_cast<int32_t>(puntos.Count());
  // Stands in for missing points, so that the number of records matches the count already written.
  TPuntoCoord vacio;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    (puntos.Exists(i) ? puntos[i] : vacio).Write_Stream(fichero, geografico);
    if (extra) fichero << static_cast<int32_t>(0);
  }
  return true;
}

void TPolilineaCoords::Update_Extent() {
  extension.Clear();
  for (int32_t i = 0; i < puntos.Count(); ++i)
    if (puntos.Exists(i)) extension.Extend(puntos[i]);
}

void TPolilineaCoords::Copy_Points(TPolilineaCoords const& otra) {
  for (int32_t i = 0; i < otra.puntos.Count(); ++i) {
    if (!otra.puntos.Exists(i)) continue;
    // Each point goes in at its index in the other line, so points already here end up behind the
    // copied ones.
    puntos.Insert(new TPuntoCoord(otra.puntos[i]), i);
  }
  Limpia_Cache();
  Borra_Distancias();
  Update_Extent();
}

void TPolilineaCoords::Set_From_Waypoints(TBalizasBase const& lista) {
  // Counted first because the list may have gaps and the block is sized once; k below then
  // advances only over waypoints that exist.
  int32_t n = 0;
  for (int32_t i = 0; i < lista.Numero(); ++i)
    if (lista.Existe(i)) ++n;
  Dimensiona(puntos, n);
  int32_t k = 0;
  for (int32_t i = 0; i < lista.Numero(); ++i)
    if (lista.Existe(i)) puntos[k++] = lista.Waypoint(i).posicion;
  delete anillos;
  anillos = nullptr;
  Limpia_Cache();
  Borra_Distancias();
  // The old extent would describe points that are gone.
  Update_Extent();
}

void TPolilineaCoords::Copy_Range(TPolilineaCoords const& otra, int32_t primero, int32_t ultimo) {
  // Dimensiona would empty the source before it was read.
  if (&otra == this) return;
  int32_t const n = otra.puntos.Count();
  // With 10 points, a range of -2 to 20 becomes 0 to 9 and copies 10. A first index after the last
  // gives no points, and a missing source point leaves a default one, so positions keep their
  // offset.
  if (primero < 0) primero = 0;
  if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
  int32_t const cuantos = ultimo >= primero ? ultimo - primero + 1 : 0;
  Dimensiona(puntos, cuantos);
  for (int32_t i = 0; i < cuantos; ++i)
    if (otra.puntos.Exists(primero + i)) puntos[i] = otra.puntos[primero + i];
  delete anillos;
  anillos = otra.anillos != nullptr ? new TAnillosPolilinea(*otra.anillos) : nullptr;
  Limpia_Cache();
  Borra_Distancias();
  Copy_Attributes(otra);
}

void TPolilineaCoords::Append_Points(TPolilineaCoords const& otra) {
  int32_t desde = 0;
  // An empty polyline takes every point; otherwise a first point that repeats the last is dropped.
  if (puntos.Count() > 0 && otra.puntos.Count() > 0 && otra.puntos.Exists(0) && puntos.Exists(puntos.Count() - 1) &&
      otra.puntos[0].Same_Position(puntos[puntos.Count() - 1]))
    desde = 1;
  for (int32_t i = desde; i < otra.puntos.Count(); ++i)
    if (otra.puntos.Exists(i)) puntos.New_Item() = otra.puntos[i];
  Limpia_Cache();
  Borra_Distancias();
  Update_Extent();
  Compute_Length();
}

bool TPolilineaCoords::Join(TPolilineaCoords const* otra, int32_t quitar) {
  // At least two points must remain after the removal: with 5 points quitar may be 3 but not 4.
  // Joining a line to itself is refused because Append_Points would lengthen the list it is
  // walking, and the loop would not end.
  if (otra == nullptr || otra == this || puntos.Count() <= quitar + 1 || quitar < 0 ||
      !extension.Intersects(otra->extension)) {
    Update_Extent();
    return false;
  }
  // The removal comes before the append, so that the test for a repeated point compares with the
  // new last point.
  for (int32_t k = 0; k < quitar; ++k) puntos.Remove_At(puntos.Count() - 1, true, true);
  Append_Points(*otra);
  // Back into one packed block.
  int32_t const n = puntos.Count();
  VectorQ<TPuntoCoord> compacto;
  Dimensiona(compacto, n);
  for (int32_t i = 0; i < n; ++i)
    if (puntos.Exists(i)) compacto[i] = puntos[i];
  puntos.Swap(compacto);
  Update_Extent();
  return true;
}

void TPolilineaCoords::Reverse() {
  int32_t const n = puntos.Count();
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    if (!puntos.Exists(i) || !puntos.Exists(j)) continue;
    TPuntoCoord const t = puntos[i];
    puntos[i] = puntos[j];
    puntos[j] = t;
  }
  // Distances run from the first point and the projected points follow the order, so both go. The
  // extent holds for any order and stays.
  Limpia_Cache();
  Borra_Distancias();
  direccion = static_cast<int8_t>(-direccion);
}

// With proyectado the cache is read as it stands and nothing is projected here; call
// Project_Points first, or the answer is false.
bool TPolilineaCoords::Get_Point_XY(int32_t i, vector2D& p, bool proyectado) const {
  if (proyectado) {
    if (!proyectados.Exists(i)) return false;
    p = vector2D(proyectados[i]);
    return true;
  }
  if (!puntos.Exists(i)) return false;
  puntos[i].Get_Position(p.x, p.y);
  return true;
}

bool TPolilineaCoords::Get_Point_XYZ(int32_t i, vector3D& p, bool proyectado) const {
  vector2D q;
  // The cache holds only x and y, so the altitude comes from the stored point, which must exist
  // even when projected coordinates are asked for.
  if (!Get_Point_XY(i, q, proyectado) || !puntos.Exists(i)) return false;
  p = vector3D(q.x, q.y, puntos[i].altitud);
  return true;
}

// ---- Measures ----

void TPolilineaCoords::Compute_Length() {
  float total = 0.0f;
  for (int32_t i = 1; i < puntos.Count(); ++i) {
    // A missing point drops the segments on both of its sides; they are not bridged, whereas
    // Project_Points measures across implausible points.
    if (!puntos.Exists(i) || !puntos.Exists(i - 1)) continue;
    double const d = puntos[i - 1].Distance(puntos[i], 1);
    // Unset points add nothing.
    if (d > 0) total += static_cast<float>(d);
  }
  longitud = total;
}

// Entry i is the distance from the first point to point i: segments of 100 and 50 m give 0, 100,
// 150. A table of the right size is kept whatever projection is asked for, so after moving points
// it must be dropped first.
void TPolilineaCoords::Build_Cumulative_Distances(uint16_t proyeccion) {
  int32_t const n = puntos.Count();
  if (distancias != nullptr && distancias->Count() != n) Borra_Distancias();
  if (distancias != nullptr) return;
  distancias = new VectorQ<float>;
  Dimensiona(*distancias, n);
  if (proyeccion != 0) {
    // Project_Points fills the table only if it exists, hence the allocation above. Clearing the
    // id keeps it from returning early with points that are already projected.
    id_proyeccion = 0;
    Project_Points(proyeccion, false);
    return;
  }
  // Summed in double and rounded once per entry, so that rounding does not pile up along lines
  // with many points.
  double suma = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    if (puntos.Exists(i) && puntos.Exists(i - 1)) {
      double const d = puntos[i - 1].Distance(puntos[i], 1);
      if (d > 0) suma += d;
    }
    (*distancias)[i] = static_cast<float>(suma);
  }
}

// Signed: with a table of 0, 100, 150, from 2 to 0 gives -150. It does not build the table, and 0
// is also the answer when there is none.
double TPolilineaCoords::Distance_Between(int32_t i, int32_t j) const {
  if (distancias == nullptr || !distancias->Exists(i) || !distancias->Exists(j)) return 0.0;
  return static_cast<double>((*distancias)[j]) - (*distancias)[i];
}

namespace {

// The bearing of a segment (method 0) when its end differs in position from its start and lies more
// than 5 m away; false otherwise.
bool Rumbo_Vecino(TPuntoCoord const& a, TPuntoCoord const& b, double& rumbo) {
  if (a.Same_Position(b) || !(a.Distance(b, 1) > kVecinoCercano)) return false;
  float const r = a.Bearing_To(b, 0);
  // A negative bearing is taken as no bearing.
  if (r < 0.0f) return false;
  rumbo = r;
  return true;
}

// Moves the angle by a full turn when it is more than half a turn from the reference, so that
// averaging the two goes the short way round. An angle of 6.1 against 0.2 becomes about -0.18. One
// turn is enough because both come in within a single turn.
double Cerca_De(double angulo, double referencia) {
  if (angulo - referencia > kPi) return angulo - kDosPi;
  if (referencia - angulo > kPi) return angulo + kDosPi;
  return angulo;
}

}  // namespace

// Finds the segment whose distances enclose d, interpolates position and altitude along it, and
// blends its bearing with that of the neighbouring segment. The two outer points continue the line
// beyond its ends and affect only the bearing. False when d lies before the start or past the
// total, or with fewer than two points.
bool TPolilineaCoords::Point_At_Distance(double d, TPuntoCoord& punto, float& rumbo, TPuntoCoord const* anterior,
                                         TPuntoCoord const* siguiente) {
  Build_Cumulative_Distances(0);
  int32_t const n = puntos.Count();
  VectorQ<float> const& dist = *distancias;
  int32_t i = 1;
  // The first match wins, so a distance that falls exactly on a vertex belongs to the segment that
  // ends there.
  for (; i < n; ++i)
    if (dist[i - 1] <= d && d <= dist[i]) break;
  if (i >= n || !puntos.Exists(i) || !puntos.Exists(i - 1)) return false;
  TPuntoCoord const& p0 = puntos[i - 1];
  TPuntoCoord const& p1 = puntos[i];
  double const s = static_cast<double>(dist[i]) - dist[i - 1];
  if (s < kSegmentoCorto) {
    punto = p0;
    rumbo = p0.Bearing_To(p1, 0);
    return true;
  }
  double const t = (d - dist[i - 1]) / s;
  double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
  p0.Get_Position(lon0, lat0);
  p1.Get_Position(lon1, lat1);
  TPuntoGrados g((1 - t) * lon0 + t * lon1, (1 - t) * lat0 + t * lat1,
                 static_cast<float>((1 - t) * p0.altitud + t * p1.altitud));
  punto.Set_Grados(g);
  double b = p0.Bearing_To(p1, 0);
  if (b >= kDosPi) b -= kDosPi;
  double resultado = b;
  // The segment's own bearing holds at its middle and mixes towards half and half at its ends, so
  // the bearing does not jump at a vertex. With bearings 1.0 and then 1.4, t = 0.75 gives w = 0.25
  // and 1.1; t = 1 gives 1.2, and so does t = 0 on the next segment.
  if (t >= 0.5) {
    double const w = t - 0.5;
    double b2 = b;
    if (i + 1 < n && puntos.Exists(i + 1)) {
      if (!Rumbo_Vecino(p1, puntos[i + 1], b2)) b2 = b;
    } else if (i == n - 1 && siguiente != nullptr && siguiente->Rellenado()) {
      if (!Rumbo_Vecino(p1, *siguiente, b2)) b2 = b;
    }
    b2 = Cerca_De(b2, b);
    resultado = w * b2 + (1 - w) * b;
  } else {
    double const w = t + 0.5;
    double b0 = b;
    if (i >= 2 && puntos.Exists(i - 2)) {
      if (!Rumbo_Vecino(puntos[i - 2], p0, b0)) b0 = b;
    } else if (i == 1 && anterior != nullptr && anterior->Rellenado()) {
      if (!Rumbo_Vecino(*anterior, p0, b0)) b0 = b;
    }
    double const bb = Cerca_De(b, b0);
    resultado = (1 - w) * b0 + w * bb;
  }
  // Cerca_De can move an angle outside one turn, so the mix is brought back by a turn.
  if (resultado > kDosPi) resultado -= kDosPi;
  if (resultado < 0) resultado += kDosPi;
  rumbo = static_cast<float>(resultado);
  return true;
}

// With distances 0, 100, 150 and f = 0.8 the target is 120, which lies between points 1 and 2 at t
// = (120 - 100) / 50 = 0.4. Only longitude and latitude are interpolated, unlike in
// Point_At_Distance.
bool TPolilineaCoords::Point_At_Fraction(double f, bool, TPuntoCoord& punto) {
  int32_t const n = puntos.Count();
  if (n == 0 || !puntos.Exists(0)) return false;
  if (f < kFraccionMinima || n == 1) {
    punto = puntos[0];
    return true;
  }
  Build_Cumulative_Distances(0);
  VectorQ<float> const& dist = *distancias;
  double const total = static_cast<double>(dist[n - 1]) - dist[0];
  double const objetivo = f * total;
  if (objetivo < 0) {
    punto = puntos[0];
    return true;
  }
  int32_t inicio = 0, fin = 1;
  if (objetivo > 0) {
    int32_t k = 1;
    while (k < n && dist[k] < objetivo) ++k;
    // The target is past the table, as with f above 1; the last segment is used and t comes out
    // above 1, which continues the line straight on.
    if (k >= n) {
      inicio = n - 2;
      fin = n - 1;
    } else if (dist[k] == objetivo && k < n - 1) {
      inicio = k;
      fin = k + 1;
    } else {
      inicio = k - 1;
      fin = k;
    }
  }
  if (!puntos.Exists(inicio) || !puntos.Exists(fin)) return false;
  double const largo = static_cast<double>(dist[fin]) - dist[inicio];
  // Avoids dividing by almost nothing, as when all points coincide and the total is 0.
  if (largo < kSegmentoCorto) {
    punto = puntos[fin];
    return true;
  }
  double const t = (objetivo - dist[inicio]) / largo;
  double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
  puntos[inicio].Get_Position(lon0, lat0);
  puntos[fin].Get_Position(lon1, lat1);
  punto.Set_Grados(TPuntoGrados(lon0 + t * (lon1 - lon0), lat0 + t * (lat1 - lat0)));
  return true;
}

// Copies the vertices within the stretch and adds an interpolated point at each cut. Expects r to
// be empty, since vertices are appended and the starting point goes in at index 0. A stretch that
// contains no vertex adds nothing.
void TPolilineaCoords::Extract_Range(TPolilineaCoords& r, double desde, double hasta) {
  Build_Cumulative_Distances(0);
  int32_t const n = puntos.Count();
  VectorQ<float> const& dist = *distancias;
  double const a = desde - kMargenTramo;
  double const b = hasta + kMargenTramo;
  int32_t f = -1, l = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (!puntos.Exists(i)) continue;
    if (dist[i] > a && dist[i] < b) {
      r.puntos.New_Item() = puntos[i];
      if (f < 0) f = i;
      l = i;
    }
  }
  if (f < 0) return;
  // End points interpolated only on segments long enough to divide by.
  double const largo_inicio = f > 0 ? static_cast<double>(dist[f]) - dist[f - 1] : 0.0;
  if (f > 0 && dist[f] - a > 0 && largo_inicio > kMargenTramo && puntos.Exists(f - 1)) {
    TPuntoCoord p;
    // The factor is the weight of the first point, here and at the other end. With distances 0,
    // 100, 150 and a stretch from 40 to 120, only point 1 is kept; the start takes (100 - 39.99) /
    // 100 = 0.6001, and the end, where u is 0.4002, takes 0.5998.
    p.Interpolate(puntos[f - 1], puntos[f], static_cast<float>((dist[f] - a) / largo_inicio));
    r.puntos.Insert(new TPuntoCoord(p), 0);
  }
  if (l < n - 1 && b - dist[l] > 0 && puntos.Exists(l + 1)) {
    double const largo_fin = static_cast<double>(dist[l + 1]) - dist[l];
    if (largo_fin > kMargenTramo) {
      double const u = (b - dist[l]) / largo_fin;
      TPuntoCoord p;
      p.Interpolate(puntos[l], puntos[l + 1], static_cast<float>(1 - u));
      r.puntos.New_Item() = p;
    }
  }
  r.Limpia_Cache();
  r.Borra_Distancias();
}

// Expects a list without gaps, as the points are read without asking whether they exist. 0 also
// stands for no bearing.
float TPolilineaCoords::End_Bearing(bool al_final, double largo) {
  int32_t const n = puntos.Count();
  if (n < 2) return 0.0f;
  if (largo < 0) largo = kLongitudRumbo;
  if (al_final) {
    int32_t k = n - 2;
    double d = 0.0;
    // Walks back to the nearest vertex at least largo away in a straight line from the last point,
    // or to the first point on a shorter line, so that tiny closing segments do not decide the
    // direction.
    for (; k >= 0; --k) {
      d = puntos[k].Distance(puntos[n - 1], 1);
      if (d >= largo || k == 0) break;
    }
    if (!(d >= kRumboMinimo)) return 0.0f;
    return puntos[k].Bearing_To(puntos[n - 1], 0);
  }
  int32_t j = 1;
  for (; j < n - 1; ++j)
    if (puntos[0].Distance(puntos[j], 1) >= largo) break;
  return puntos[j - 1].Bearing_To(puntos[j], 0);
}

double TPolilineaCoords::Altitude() const {
  // A fixed altitude in the style, as contour lines have, wins over the points. The limit sits
  // just above the unset value -9999 to avoid an exact comparison of floats.
  if (estilo != nullptr && estilo->altitud > -9998.0f) return estilo->altitud;
  if (puntos.Count() > 0 && puntos.Exists(0)) return puntos[0].altitud;
  return kSinAltitud;
}

// Counts the edges crossed to one side of the point, at lower longitude; an odd number means
// inside. The extent discards distant points cheaply, and a point exactly on its lowest or highest
// latitude counts as outside.
bool TPolilineaCoords::Contains_Point(TPuntoCoord const& q) {
  if (extension.Is_Empty()) Update_Extent();
  if (!extension.Contains_With_Margin(q, 0) || q.lat == extension.lat_min || q.lat == extension.lat_max) return false;
  int32_t const n = puntos.Count();
  if (n < 2) return false;
  bool cerrada = puntos.Exists(0) && puntos.Exists(n - 1) && puntos[0].Same_Position(puntos[n - 1]);
  // An open line is closed by an edge from the last point to the first; when the last repeats the
  // first, that edge would have no length and is left out.
  int32_t const aristas = cerrada ? n - 1 : n;
  int cruces = 0;
  int64_t const qx = int64_t{q.lon} * 1024;
  for (int32_t i = 0; i < aristas; ++i) {
    int32_t const j = (i + 1) % n;
    if (!puntos.Exists(i) || !puntos.Exists(j)) continue;
    TPuntoCoord const& a = puntos[i];
    TPuntoCoord const& b = puntos[j];
    if (a.lat == b.lat) continue;
    TPuntoCoord const& lo = a.lat < b.lat ? a : b;
    TPuntoCoord const& hi = a.lat < b.lat ? b : a;
    // The lower end counts and the upper one does not, so a vertex shared by two rising edges is
    // crossed once, not twice.
    if (!(lo.lat <= q.lat && q.lat < hi.lat)) continue;
    // Longitudes are scaled by 1024 to keep a fraction in integers. An edge from longitude 0,
    // latitude 0 to longitude 10, latitude 20 has slope 512; at latitude 10 it gives 5120, that is
    // longitude 5. The product stays within the edge's own span times 1024, so 64 bits hold it.
    int64_t const pendiente = (int64_t{hi.lon} - lo.lon) * 1024 / (int64_t{hi.lat} - lo.lat);
    int64_t const x = int64_t{lo.lon} * 1024 + pendiente * (int64_t{q.lat} - lo.lat);
    if (x < qx) ++cruces;
  }
  return (cruces & 1) != 0;
}

// An estimate: packed vectors count their whole capacity, the others their elements plus 4 bytes
// per slot. Rings, style and label are not included, and the result stops at INT32_MAX.
int32_t TPolilineaCoords::Memory_Size() const {
  int64_t total = sizeof(TPolilineaCoords);
  total += puntos.Packed() ? int64_t{puntos.Capacity()} * 12 : int64_t{puntos.Count()} * 12 + int64_t{puntos.Capacity()} * 4;
  total += proyectados.Packed() ? int64_t{proyectados.Capacity()} * 8
                                : int64_t{proyectados.Count()} * 8 + int64_t{proyectados.Capacity()} * 4;
  if (distancias != nullptr)
    total += distancias->Packed() ? int64_t{distancias->Capacity()} * 4
                                  : (int64_t{distancias->Capacity()} + distancias->Count()) * 4;
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

void TPolilineaCoords::Build_Rings() {
  int32_t const n = puntos.Count();
  if (anillos != nullptr && anillos->modo == 1) {
    int64_t suma = 0;
    for (int32_t i = 0; i < anillos->n; ++i) suma += anillos->cuentas[i];
    // Given counts of 5 and 4 with 12 points become 5, 4, 3. Counts that already cover all the
    // points are left alone.
    if (suma < n) {
      VectorQ<int32_t> c;
      for (int32_t i = 0; i < anillos->n; ++i) c.New_Item() = anillos->cuentas[i];
      c.New_Item() = static_cast<int32_t>(n - suma);
      int32_t* tabla = new int32_t[static_cast<size_t>(c.Count())];
      for (int32_t i = 0; i < c.Count(); ++i) tabla[i] = c[i];
      anillos->Pon(c.Count(), tabla, 1);
      delete[] tabla;
    }
    return;
  }
  if (tipo != kArea) return;
  VectorQ<int32_t> cuentas;
  int32_t s = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (!puntos.Exists(i) || !puntos.Exists(s)) continue;
    // A ring closes where a point repeats its start, with at least 4 points: a triangle and its
    // closing point. The last point is left to the remainder below. A square of 5 points followed
    // by a triangle of 4 closes at index 4, leaves 9 - 5 = 4, and gives 5 and 4.
    if (i != n - 1 && puntos[i].Same_Position(puntos[s]) && i - s + 1 >= 4) {
      cuentas.New_Item() = i - s + 1;
      s = i + 1;
    }
  }
  if (cuentas.Count() >= 1) {
    int32_t const resto = n - s;
    // One or two stray points after a single ring are no second ring; the area then counts as
    // simple and keeps no table.
    if (!(resto < 3 && cuentas.Count() == 1) && resto > 0) cuentas.New_Item() = resto;
  }
  if (cuentas.Count() > 1) {
    int32_t* tabla = new int32_t[static_cast<size_t>(cuentas.Count())];
    for (int32_t i = 0; i < cuentas.Count(); ++i) tabla[i] = cuentas[i];
    if (anillos == nullptr) anillos = new TAnillosPolilinea;
    anillos->Pon(cuentas.Count(), tabla, 0);
    delete[] tabla;
  } else {
    delete anillos;
    anillos = nullptr;
  }
}

bool TPolilineaCoords::Project_Points(uint16_t p, bool grados) {
  int32_t const n = puntos.Count();
  if (n == 0) return false;
  // Degrees go into the same cache and are rebuilt on each call. The id should be 0 here: under a
  // nonzero one, a later call for that projection would take the degrees for its result.
  if (grados) {
    Dimensiona(proyectados, n);
    for (int32_t i = 0; i < n; ++i) {
      double lon = 0, lat = 0;
      if (puntos.Exists(i)) puntos[i].Get_Position(lon, lat);
      proyectados[i] = vector2Df(static_cast<float>(lon), static_cast<float>(lat));
    }
    id_proyeccion = p;
    return true;
  }
  if (p == 0) return false;
  // A failure is remembered, so the points are not projected again in vain until the cache is
  // dropped or another projection is asked for.
  if (p == id_proyeccion && proyeccion_fallida) return false;
  if (p == id_proyeccion && proyectados.Count() == n) return true;
  Dimensiona(proyectados, n);
  if (distancias != nullptr) Dimensiona(*distancias, n);
  longitud = 0.0f;
  TProyeccionStock const proy(p);
  bool todo = true;
  for (int32_t i = 0; i < n; ++i) {
    bool const plausible = puntos.Exists(i) && puntos[i].Is_Plausible();
    if (!plausible) {
      // The stored point stays; the cache repeats its neighbour's projection, so the line is drawn
      // without a jump to nowhere.
      vector2Df vecino;
      if (i > 0) vecino = proyectados[i - 1];
      proyectados[i] = vecino;
      continue;
    }
    double x = 0, y = 0;
    if (!proy.Project_XY(puntos[i], x, y, -1)) {
      todo = false;
      // One plausible point that cannot be projected rejects the whole line; a partial cache is
      // not kept.
      break;
    }
    proyectados[i] = vector2Df(static_cast<float>(x), static_cast<float>(y));
  }
  // A leading implausible point takes the first projected one once it is known.
  for (int32_t i = 0; todo && i < n; ++i) {
    if (puntos.Exists(i) && puntos[i].Is_Plausible()) {
      for (int32_t k = 0; k < i; ++k) proyectados[k] = proyectados[i];
      break;
    }
  }
  // Set on failure too, since the failure flag refers to this id.
  id_proyeccion = p;
  if (extension.Is_Empty()) Update_Extent();
  if (!todo) {
    proyectados.Clear(true);
    proyeccion_fallida = 1;
    return false;
  }
  proyeccion_fallida = 0;
  float total = 0.0f;
  int32_t previo = -1;
  for (int32_t i = 0; i < n; ++i) {
    bool const plausible = puntos.Exists(i) && puntos[i].Is_Plausible();
    if (plausible && previo >= 0) {
      // Measured from the last plausible point, so implausible ones are bridged and repeat the
      // running total: A, a bad point and C, with 80 m from A to C, give 0, 0, 80.
      double const d = puntos[previo].Distance(puntos[i], 2);
      if (d > 0) total += static_cast<float>(d);
    }
    if (plausible) previo = i;
    if (distancias != nullptr) (*distancias)[i] = total;
  }
  longitud = total;
  return true;
}
