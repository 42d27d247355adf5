/*
 * Keeps the points of a route along roads, each carrying the link to its neighbour with length,
 * speed and time, and edits, reverses and compacts them. Add_Point derives the time from length
 * and speed, and the later operations keep the stored times fit for Total_Time to add up. Points
 * may sit in one packed block or in a table with empty slots, so loops test Exists and Reverse and
 * Shrink treat the two layouts differently. A point owns its arrow, which is why points are moved
 * with Swap or Move_From rather than by plain field copies.
 */
#include "engine/tracks/ruta_on_road.h"

#include <cmath>
#include <utility>

#include "engine/base/temps.h"
#include "engine/geo/polilinea_coords.h"

namespace {

// Each point deletes its own arrow, so a copied point needs a polyline of its own; no arrow copies
// as none.
TPolilineaCoords* Copia_Flecha(TPolilineaCoords const* flecha) {
  if (flecha == nullptr) return nullptr;
  auto* copia = new TPolilineaCoords();
  copia->Copy_From(*flecha);
  return copia;
}

}  // namespace

TPuntRutaOnRoad::TPuntRutaOnRoad(TPuntRutaOnRoad const& otro)
    : nodo(otro.nodo),
      nodo_previo(otro.nodo_previo),
      carretera(otro.carretera),
      carretera_previa(otro.carretera_previa),
      longitud(otro.longitud),
      velocidad(otro.velocidad),
      tiempo(otro.tiempo),
      nivel(otro.nivel),
      extra(otro.extra),
      rapido(otro.rapido),
      flecha(Copia_Flecha(otro.flecha)),
      flag(otro.flag) {}

TPuntRutaOnRoad& TPuntRutaOnRoad::operator=(TPuntRutaOnRoad const& otro) {
  if (this == &otro) return *this;
  // The copy is complete before this point changes; after the swap the temporary holds the old
  // arrow and deletes it on leaving.
  TPuntRutaOnRoad copia(otro);
  Swap(copia);
  return *this;
}

TPuntRutaOnRoad::~TPuntRutaOnRoad() { delete flecha; }

void TPuntRutaOnRoad::Move_From(TPuntRutaOnRoad& otro) {
  // Moving a point onto itself would delete its arrow and then clear the pointer.
  if (this == &otro) return;
  nodo = otro.nodo;
  nodo_previo = otro.nodo_previo;
  carretera = otro.carretera;
  carretera_previa = otro.carretera_previa;
  longitud = otro.longitud;
  velocidad = otro.velocidad;
  tiempo = otro.tiempo;
  nivel = otro.nivel;
  extra = otro.extra;
  rapido = otro.rapido;
  flag = otro.flag;
  // The old arrow goes and the other's is taken over. The source keeps its plain values but no
  // arrow, so the two never delete the same one.
  delete flecha;
  flecha = otro.flecha;
  otro.flecha = nullptr;
}

void TPuntRutaOnRoad::Swap(TPuntRutaOnRoad& otro) {
  std::swap(nodo, otro.nodo);
  std::swap(nodo_previo, otro.nodo_previo);
  std::swap(carretera, otro.carretera);
  std::swap(carretera_previa, otro.carretera_previa);
  std::swap(longitud, otro.longitud);
  std::swap(velocidad, otro.velocidad);
  std::swap(tiempo, otro.tiempo);
  std::swap(nivel, otro.nivel);
  std::swap(extra, otro.extra);
  std::swap(rapido, otro.rapido);
  std::swap(flecha, otro.flecha);
  std::swap(flag, otro.flag);
}

// Takes ownership of the arrow given and deletes the one held; null just removes it. The equality
// test keeps a second call with the same pointer from deleting the arrow it is about to store.
void TPuntRutaOnRoad::Set_Arrow(TPolilineaCoords* arrow) {
  if (arrow == flecha) return;
  delete flecha;
  flecha = arrow;
}

void TRutaOnRoad::Add_Point(int32_t nodo, int32_t carretera, float longitud, float velocidad, uint8_t nivel,
                            int32_t extra) {
  TPuntRutaOnRoad& p = puntos.New_Item();
  // Starts from default values, so fields not set below, such as the previous node and road, are
  // those of a new point.
  p = TPuntRutaOnRoad();
  p.nodo = nodo;
  p.carretera = carretera;
  p.longitud = longitud;
  // A speed that is not a number would make every time and estimate on the route not a number.
  p.velocidad = (std::isnan(velocidad) || velocidad < kVelocidadMinima) ? kVelocidadMinima : velocidad;
  // Computed from the corrected speed, so it must follow the line above.
  p.tiempo = p.longitud / p.velocidad;
  p.nivel = nivel;
  p.extra = extra;
  p.rapido = p.velocidad > kVelocidadRapida ? 1 : 0;
}

void TRutaOnRoad::Shift_Links() {
  // After the reversal each link sits on the wrong end, so every point takes that of its
  // successor. With A, B, C and lengths 100, 200, 0, the reversal gives C 0, B 200, A 100, and the
  // shift gives C 200, B 100, A 0. Going upwards, each value is read before it is overwritten.
  Reverse();
  int32_t const n = puntos.Count();
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (!puntos.Exists(i) || !puntos.Exists(i + 1)) continue;
    TPuntRutaOnRoad& p = puntos[i];
    TPuntRutaOnRoad const& q = puntos[i + 1];
    p.carretera = q.carretera;
    p.longitud = q.longitud;
    p.velocidad = q.velocidad;
    p.tiempo = q.tiempo;
    p.nivel = q.nivel;
    p.extra = q.extra;
    p.rapido = q.rapido;
  }
  if (n > 0 && puntos.Exists(n - 1)) {
    TPuntRutaOnRoad& ultimo = puntos[n - 1];
    ultimo.carretera = -1;
    ultimo.longitud = 0.0f;
    // No link leaves the last point, so it takes no time either: Total_Time would count the first
    // link twice otherwise.
    ultimo.tiempo = 0.0f;
  }
}

void TRutaOnRoad::Clear_Points() {
  puntos.Clear(true);
  Detailed_Up_To = 0;
}

bool TRutaOnRoad::Merge_Points(int32_t i, int32_t j) {
  // Only direct neighbours, in order, can be joined; an empty slot in either place also refuses.
  if (j != i + 1 || !puntos.Exists(i) || !puntos.Exists(j)) return false;
  TPuntRutaOnRoad& p = puntos[i];
  TPuntRutaOnRoad const& q = puntos[j];
  // The speed is the joined length over the joined time, not the mean of the two: 100 in 10 and
  // 100 in 5 give 200 / 15, about 13.3, where the mean would be 15.
  p.longitud += q.longitud;
  p.tiempo += q.tiempo;
  // Two links of no time keep the speed they had rather than become infinite or not a number.
  if (p.tiempo > 0.0f) p.velocidad = p.longitud / p.tiempo;
  if (q.nivel > p.nivel) p.nivel = q.nivel;
  p.rapido = q.rapido;
  // Must come last: p and q refer to elements of the table, which Remove_Point may unpack and
  // whose point j it may delete.
  Remove_Point(j, true, true);
  return true;
}

TPuntRutaOnRoad* TRutaOnRoad::Remove_Point(int32_t i, bool cerrar, bool borrar) {
  puntos.Unpack();
  if (i < 0 || i >= puntos.Count()) return nullptr;
  TPuntRutaOnRoad* p = puntos.Exists(i) ? &puntos[i] : nullptr;
  // Deletion needs both the request and a table that owns its points. Otherwise the caller gets
  // the pointer to the removed point, or null if the slot was empty.
  bool const borra = borrar && puntos.Owns();
  puntos.Remove_At(i, cerrar, borra);
  return borra ? nullptr : p;
}

bool TRutaOnRoad::Swap_Points(int32_t i, int32_t j) {
  if (!puntos.Exists(i) || !puntos.Exists(j)) return false;
  if (i != j) puntos[i].Swap(puntos[j]);
  return true;
}

void TRutaOnRoad::Reverse() {
  int32_t const n = puntos.Count();
  if (n < 2) return;
  // A packed block is reversed in place from both ends; the middle point of an odd count stays. A
  // table of slots is rebuilt.
  if (puntos.Packed()) {
    for (int32_t i = 0, k = n - 1; i < k; ++i, --k) puntos[i].Swap(puntos[k]);
    return;
  }
  Rebuild_Table(true);
}

void TRutaOnRoad::Rebuild_Table(bool invertido) {
  int32_t const n = puntos.Count();
  VectorQ<TPuntRutaOnRoad> tabla(puntos.Owns());
  int32_t llenos = 0;
  for (int32_t s = 0; s < n; ++s)
    if (puntos.Exists(s)) ++llenos;
  // Room for every slot up front, so that no insertion below reallocates.
  tabla.SetSize(invertido ? n : llenos, false);
  int32_t destino = 0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t const s = invertido ? n - 1 - k : k;
    if (!puntos.Exists(s)) {
      // Reversed, an empty slot keeps its place among the points; compacted, it goes.
      if (invertido) ++destino;
      continue;
    }
    auto* p = new TPuntRutaOnRoad();
    // The contents move to a new point, arrow included, so the old points can go with the old
    // table after the swap without taking the arrows along.
    p->Move_From(puntos[s]);
    tabla.Insert(p, destino++);
  }
  puntos.Swap(tabla);
}

void TRutaOnRoad::Shrink(bool empaquetado) {
  int32_t const n = puntos.Count();
  // With no spare capacity nothing is done, even if some slots are empty.
  if (puntos.Capacity() <= n) return;
  int32_t llenos = 0;
  for (int32_t s = 0; s < n; ++s)
    if (puntos.Exists(s)) ++llenos;
  if (llenos == 0) {
    puntos.Clear(true);
    return;
  }
  if (!empaquetado) {
    Rebuild_Table(false);
    return;
  }
  // Moves the occupied points into one block of exactly their number, in the same order, which
  // drops the empty slots.
  VectorQ<TPuntRutaOnRoad> bloque(puntos.Owns());
  bloque.SetSize(llenos, true);
  for (int32_t s = 0; s < n; ++s)
    if (puntos.Exists(s)) bloque.New_Item().Move_From(puntos[s]);
  puntos.Swap(bloque);
}

double TRutaOnRoad::Total_Time() const {
  double total = 0.0;
  for (int32_t i = 0; i < puntos.Count(); ++i)
    if (puntos.Exists(i)) total += puntos[i].tiempo;
  return total;
}

int32_t TRutaOnRoad::Memory_Size() const {
  int32_t tamanyo = kBytesCabecera + kBytesPunto * puntos.Count();
  // Slots cost extra only when the points are not packed, and by capacity, not by count.
  if (!puntos.Packed()) tamanyo += kBytesSlot * puntos.Capacity();
  return tamanyo;
}

bool TRutaOnRoad::Field_Value(TEnumCampo campo, TValCampo& valor) const {
  // Sets both the number of seconds and its formatted text; horas picks the format, used for the
  // total time alone.
  auto tiempo = [&valor](double segundos, bool horas) {
    valor.SetDouble(segundos);
    valor.texto = "";
    TDifTemps(segundos).Format(valor.texto, horas, true, true, !horas);
    return true;
  };
  auto texto = [&valor](int32_t n) {
    DString t;
    t.strcatnum(n);
    valor.SetString(t.c_str());
    return true;
  };
  switch (campo) {
    case 108:
      return tiempo(Total_Time(), true);
    case 1209:
      return tiempo(Tiempos[2], false);
    case 1210:
      return tiempo(Tiempos[1], false);
    case 1211:
      return tiempo(Tiempos[0], false);
    case 1214:
      return tiempo(Tiempos[4], false);
    case 1215:
      return tiempo(Tiempos[3], false);
    case 1216:
      return tiempo(Tiempos[5], false);
    case 1217:
      return tiempo(Tiempos[7], false);
    case 1218:
      return tiempo(Tiempos[6], false);
    case 1212:
      return texto(Intentos);
    case 1213:
      return texto(Mas_Pasadas);
    case 1219:
      return texto(Penalizacion);
    case 1220:
      return texto(Max_Ramas);
    case 1221:
      return texto(Nodos_Visitados);
    default:
      // An unknown field leaves valor untouched, so the caller can tell that it was not answered
      // here.
      return false;
  }
}
