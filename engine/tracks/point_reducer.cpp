#include "engine/tracks/point_reducer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/gl3d/vector2d.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"

// ---- The source ----

TReduceSource::TReduceSource(TVolGPS* track_) : track(track_) {}

TReduceSource::TReduceSource(TPolilineaCoords* polilinea_) : polilinea(polilinea_) {}

int32_t TReduceSource::Count() const {
  if (track != nullptr) return track->puntos.Count();
  if (polilinea != nullptr) return polilinea->puntos.Count();
  return 0;
}

TPuntoCoord const* TReduceSource::Coords(int32_t i) const {
  if (track != nullptr) {
    TPuntVol const* p = track->Point(i);
    return p != nullptr ? &p->posicion : nullptr;
  }
  if (polilinea != nullptr && polilinea->puntos.Exists(i)) return &polilinea->puntos[i];
  return nullptr;
}

bool TReduceSource::Is_Kept(int32_t i) const {
  if (proteccion == 0 || track == nullptr) return false;
  TPuntVol const* p = track->Point(i);
  return p != nullptr && p->Has_Extras();
}

void TReduceSource::Remove_Point(int32_t i) {
  if (track != nullptr) {
    VectorQ<TPuntVol>& v = track->puntos;
    if (i < 0 || i >= v.Count()) return;
    if (v.Exists(i) && !v[i].Joined() && v.Exists(i + 1)) {
      v[i + 1].flags = static_cast<uint8_t>(v[i + 1].flags & ~TPuntVol::kUnido);
    }
    v.Remove_At(i, true, true);
    return;
  }
  if (polilinea != nullptr && i >= 0 && i < polilinea->puntos.Count()) polilinea->puntos.Remove_At(i, true, true);
}

int32_t TReduceSource::Remove_Points(uint8_t const* marcas) {
  int32_t const n = Count();
  if (marcas == nullptr || n == 0) return 0;
  int32_t quedan = 0;
  for (int32_t i = 0; i < n; ++i) quedan += marcas[i] == 0 ? 1 : 0;
  if (quedan == n) return 0;
  if (track != nullptr) {
    // One table rebuilt instead of a gap closed per point: removing a quarter of 10^5 points one by one
    // moves gigabytes.
    VectorQ<TPuntVol>& v = track->puntos;
    v.Unpack();
    VectorQ<TPuntVol> nuevos(v.Owns());
    nuevos.Grow_Table(quedan, 1);
    int32_t j = 0;
    bool frontera = false;
    for (int32_t i = 0; i < n; ++i) {
      TPuntVol* p = v.Exists(i) ? &v[i] : nullptr;
      if (marcas[i] != 0) {
        // The segment boundary moves on to the next point that stays.
        if (p != nullptr && !p->Joined()) frontera = true;
        if (p != nullptr && v.Owns()) delete p;
        continue;
      }
      if (p != nullptr) {
        if (frontera) p->flags = static_cast<uint8_t>(p->flags & ~TPuntVol::kUnido);
        frontera = false;
        nuevos.Insert(p, j);
      }
      ++j;
    }
    // The old table lets go of its pointers without deleting: they now live in the new one or are gone.
    v.Clear(false);
    v.Swap(nuevos);
    // A point missing from the old table leaves its slot empty at the end; the count is that of the
    // points that stayed.
    while (v.Count() > 0 && !v.Exists(v.Count() - 1)) v.Remove_At(v.Count() - 1, true, false);
    return n - v.Count();
  }
  VectorQ<TPuntoCoord>& v = polilinea->puntos;
  VectorQ<TPuntoCoord> nuevos;
  nuevos.SetSize(quedan, true);
  for (int32_t i = 0; i < n; ++i) {
    if (marcas[i] == 0) nuevos.New_Item() = v.Exists(i) ? v[i] : TPuntoCoord();
  }
  v.Swap(nuevos);
  return n - v.Count();
}

void TReduceSource::Mark_Modified() {
  if (track != nullptr) {
    track->TeModifique();
  } else if (polilinea != nullptr) {
    polilinea->TeModifique();
  }
}

// ---- Importance of a point ----

void Reduce_Offset(TPuntoCoord const& desde, TPuntoCoord const& hasta, vector2D& offset) {
  if (desde.UTM_Offset_To(hasta, offset)) return;
  offset = vector2D(0, 0);
  double const d = desde.Distance(hasta, 1);
  double const rumbo = desde.Bearing_To(hasta, 1);
  if (!(d > 0.0) || !(rumbo >= 0.0)) return;
  offset = vector2D(d * std::sin(rumbo), d * std::cos(rumbo));
}

namespace {

double Direccion(vector2D const& v) {
  if (std::fabs(v.x) > TPuntReduce::kSinDireccion || std::fabs(v.y) > TPuntReduce::kSinDireccion)
    return std::atan2(v.y, v.x);
  return 0.0;
}

vector2D Offset_Entre(TReduceSource const& fuente, int32_t i, int32_t j) {
  vector2D v(0, 0);
  TPuntoCoord const* a = fuente.Coords(i);
  TPuntoCoord const* b = fuente.Coords(j);
  if (a != nullptr && b != nullptr) Reduce_Offset(*a, *b, v);
  return v;
}

}  // namespace

TPuntReduce::TPuntReduce(TReduceSource const& fuente, int32_t i)
    : TPuntReduce(i, Offset_Entre(fuente, i - 1, i), Offset_Entre(fuente, i, i + 1), fuente.Is_Kept(i)) {}

TPuntReduce::TPuntReduce(int32_t i, vector2D const& a, vector2D const& b, bool protegido_)
    : indice(i), protegido(protegido_ ? 1 : 0) {
  double giro = Direccion(b) - Direccion(a);
  // Folded into (-pi, pi]: both directions lie in [-pi, pi], so one step of 2 pi is enough.
  if (giro > std::numbers::pi) giro -= 2.0 * std::numbers::pi;
  if (giro <= -std::numbers::pi) giro += 2.0 * std::numbers::pi;
  angulo = static_cast<float>(std::fabs(giro));
  largo = static_cast<float>((std::hypot(a.x, a.y) + std::hypot(b.x, b.y)) / 2.0);
}

// ---- The reducer ----

TPointReducer::TPointReducer(TReduceSource const& fuente_) : fuente(fuente_) {}

void TPointReducer::Build_List() {
  registros.Clear(true);
  orden_.clear();
  int32_t const n = fuente.Count();
  if (n < 3) return;
  orden_.reserve(static_cast<size_t>(n));
  // Each step's offset serves the record on either side of it: b of point i is a of point i + 1.
  vector2D entrada = Offset_Entre(fuente, 0, 1);
  TPuntReduce* anterior = nullptr;
  for (int32_t i = 1; i <= n - 2; ++i) {
    vector2D const salida = Offset_Entre(fuente, i, i + 1);
    auto* r = new TPuntReduce(i, entrada, salida, fuente.Is_Kept(i));
    registros.Insert(r);
    r->anterior = anterior;
    if (anterior != nullptr) anterior->siguiente = r;
    orden_.push_back(r);
    anterior = r;
    entrada = salida;
  }
}

void TPointReducer::Order_By_Angle() {
  std::stable_sort(orden_.begin(), orden_.end(),
                   [](TPuntReduce const* a, TPuntReduce const* b) { return a->angulo > b->angulo; });
}

void TPointReducer::Order_By_Length() {
  std::stable_sort(orden_.begin(), orden_.end(),
                   [](TPuntReduce const* a, TPuntReduce const* b) { return a->largo > b->largo; });
}

bool TPointReducer::Vecinos_Juntos(int32_t i) const {
  TPuntoCoord const* a = fuente.Coords(i - 1);
  TPuntoCoord const* b = fuente.Coords(i + 1);
  if (a == nullptr || b == nullptr) return false;
  double const d = b->Distance(*a, 1);
  return d >= 0.0 && d < kDistanciaMinima;
}

int32_t TPointReducer::Mark_Weakest(int32_t n) {
  int32_t const cuenta = fuente.Count();
  int32_t const limite = std::min(cuenta / 4, cuenta - n);
  int32_t marcados = 0;
  for (auto it = orden_.rbegin(); it != orden_.rend() && marcados < limite; ++it) {
    TPuntReduce& r = **it;
    if (r.protegido != 0 || r.marcado != 0) continue;
    if ((r.anterior != nullptr && r.anterior->marcado != 0) || (r.siguiente != nullptr && r.siguiente->marcado != 0))
      continue;
    // Its neighbours stay in this pass and would meet: at a dead end that the line comes back from,
    // they can sit on top of each other, and the next reduction would take one of them below the target.
    if (Vecinos_Juntos(r.indice)) continue;
    r.marcado = 1;
    ++marcados;
  }
  return marcados;
}

int32_t TPointReducer::Remove_Marked() {
  int32_t const n = fuente.Count();
  std::vector<uint8_t> marcas(static_cast<size_t>(n > 0 ? n : 0), 0);
  bool alguno = false;
  for (int32_t k = 0; k < registros.Count(); ++k) {
    TPuntReduce const& r = registros[k];
    if (r.marcado != 0 && r.indice > 0 && r.indice < n - 1) {
      marcas[static_cast<size_t>(r.indice)] = 1;
      alguno = true;
    }
  }
  if (!alguno) return 0;
  // The records name the points as they were: they go with them.
  registros.Clear(true);
  orden_.clear();
  return fuente.Remove_Points(marcas.data());
}

bool TPointReducer::Reduce(int32_t n) {
  TElementoGPS* elemento = fuente.track;
  if (elemento == nullptr) elemento = fuente.polilinea;
  TThreadBlockElem bloqueo(elemento, BlockElem_Escritura);
  uint32_t const proteccion = fuente.proteccion;
  int32_t const c0 = fuente.Count();

  // Points on top of the point before them. Each is compared with its neighbour in the line as it
  // came, so the first point of a cluster stays. The last point stays too: it is the line's end and
  // carries the end time.
  int32_t protegidos = 0;
  if (c0 > 1) {
    std::vector<uint8_t> marcas(static_cast<size_t>(c0), 0);
    bool alguno = false;
    for (int32_t i = c0 - 1; i >= 1; --i) {
      if (fuente.Is_Kept(i)) {
        ++protegidos;
        continue;
      }
      if (i == c0 - 1) continue;
      TPuntoCoord const* p = fuente.Coords(i);
      TPuntoCoord const* q = fuente.Coords(i - 1);
      if (p == nullptr || q == nullptr) continue;
      double const d = p->Distance(*q, 1);
      if (d >= 0.0 && d < kDistanciaMinima) {
        marcas[static_cast<size_t>(i)] = 1;
        alguno = true;
      }
    }
    if (alguno) fuente.Remove_Points(marcas.data());
  }

  int32_t const c = fuente.Count();
  bool const hecho = c >= n && c >= 3 && n >= 3;
  if (hecho) {
    if (protegidos > n) fuente.proteccion = 0;
    int32_t antes = 0;
    do {
      antes = fuente.Count();
      for (bool por_angulo : {true, false}) {
        Build_List();
        if (por_angulo) {
          Order_By_Angle();
        } else {
          Order_By_Length();
        }
        if (Mark_Weakest(n) > 0) Remove_Marked();
      }
    } while (fuente.Count() < antes && fuente.Count() > n);
  }
  registros.Clear(true);
  orden_.clear();
  fuente.proteccion = proteccion;

  if (fuente.Count() < c0) {
    fuente.Mark_Modified();
    if (fuente.track != nullptr) {
      fuente.track->Signature_After_Edit();
      fuente.track->recalcular = true;
      fuente.track->Recalculate(false);
    }
  }
  return hecho;
}
