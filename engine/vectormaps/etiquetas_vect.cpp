#include "engine/vectormaps/etiquetas_vect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/elements/cache_bmp.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/pintor_vect.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Mismo(DString const& a, char const* b) { return b != nullptr && std::strcmp(a.c_str(), b) == 0; }

// Lays the pending name out along the path. The glyphs are drawn by the label font, which the
// OpenGL text layer provides; without it no road name is written.
bool Escribe_Camino(TRegistroNombreVia& r, IDCcoord&) {
  if (r.num_puntos < 2 || r.num_puntos > 40) return false;
  return false;
}

// Finishes the pending path: written, or dropped with its names.
void Termina(TRegistroNombreVia& r, IDCcoord& dc) {
  if (r.nombre_pendiente == r.ultimo_dibujado) r.nombre_pendiente.Empty();
  if (Escribe_Camino(r, dc)) {
    r.sentido_pendiente = -2;
    r.ultimo_dibujado = r.ultimo_ofrecido;
    r.num_puntos = 0;
    return;
  }
  r.num_puntos = 0;
  r.nombre_pendiente.Empty();
  r.ultimo_ofrecido.Empty();
  r.sentido_pendiente = -2;
}

}  // namespace

void TRegistroNombreVia::Vacia() {
  num_puntos = 0;
  ancho = 0;
  nombre_pendiente.Empty();
  ultimo_ofrecido.Empty();
  ultimo_dibujado.Empty();
  sentido_pendiente = -2;
}

void Offer_Road_Name(TRegistroNombreVia& r, IDCcoord& dc, TPointIG const* puntos, int32_t n, char const* nombre,
                     int32_t ancho, int32_t sentido) {
  if (puntos == nullptr || n < 2) return;
  bool const con_nombre = nombre != nullptr && *nombre != 0;
  if (!con_nombre && sentido == 0) return;
  r.ancho = ancho;
  if (r.num_puntos > 0) {
    bool const sigue = !(r.sentido_pendiente != -2 && r.sentido_pendiente != sentido) &&
                       (Mismo(r.nombre_pendiente, nombre) || Mismo(r.ultimo_ofrecido, nombre)) &&
                       puntos[0] == r.puntos[r.num_puntos - 1];
    if (!sigue) Termina(r, dc);
  }
  if (r.num_puntos == 0 && (Mismo(r.nombre_pendiente, nombre) || Mismo(r.ultimo_ofrecido, nombre))) {
    // The name is on the map already: what remains is the arrow.
    if (sentido == 0) return;
  }
  int32_t const desde = r.num_puntos > 0 ? 1 : 0;
  if (r.num_puntos + n - desde > r.capacidad) return;
  if (r.puntos == nullptr) r.puntos = new TPointIG[static_cast<size_t>(r.capacidad)];
  for (int32_t i = desde; i < n; ++i) r.puntos[r.num_puntos++] = puntos[i];
  r.nombre_pendiente = con_nombre ? nombre : "";
  r.ultimo_ofrecido = r.nombre_pendiente;
  if (r.sentido_pendiente == -2) r.sentido_pendiente = sentido;
}

void Write_Pending_Road_Name(TRegistroNombreVia& r, IDCcoord& dc) {
  if (r.num_puntos > 0) Termina(r, dc);
}

void Paint_Point_Symbol(IDCcoord& dc, TDibVect& c, int32_t feature, TParamsPintadoVect const&) {
  if (dc.mode == 2 || feature < 0 || feature >= c.num_features) return;
  TFeatureVect const& f = c.features[feature];
  if (f.capa == nullptr || f.primer_punto < 0 || f.primer_punto >= c.num_puntos) return;
  TDibIGyMask* icono = f.capa->Current_Style().icono;
  if (icono == nullptr) return;
  double x = 0, y = 0;
  c.Point(f.primer_punto, x, y);
  TPointIG s;
  if (!dc.cvar_Pt_Pt(TPointIG(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), s,
                     TInterfaceGraficoCVAR::kMaxCoordEntera))
    return;
  int const w = icono->Width(), h = std::abs(icono->Height());
  dc.StretchDIBits_Mask(TRectIG(s.x - w / 2, s.y - h / 2, s.x - w / 2 + w, s.y - h / 2 + h), TRectIG(0, 0, w, h),
                        *icono);
}

void Record_Tunnel_Mouths(TStackBocaTunel& pila, IDCcoord& dc, TPointIG const* p, int32_t n) {
  if (p == nullptr || n < 2 || pila.estado_bitmap == 2) return;
  if (pila.estado_bitmap == 0) {
    pila.bitmap = TCacheBMP::Global().Tunnel_Symbol();
    pila.estado_bitmap = pila.bitmap != nullptr ? 1 : 2;
    if (pila.estado_bitmap == 2) return;
  }
  TRectIG const vista = dc.GetClientRectV();
  auto angulo = [](TPointIG const& a, TPointIG const& b) {
    if (a == b) return 0.0f;
    return static_cast<float>(std::atan2(-(a.y - b.y), a.x - b.x) + kPi);
  };
  auto anyade = [&](TPointIG const& a, float ang) {
    TStackBocaTunel::TPointBocaTunel& b = pila.bocas.Insert_New();
    b.x = a.x;
    b.y = a.y;
    b.angulo = ang;
    ++pila.num_bocas;
  };
  if (pila.num_bocas < TStackBocaTunel::kMaxBocas && vista.Contains(p[0])) anyade(p[0], angulo(p[0], p[1]));
  if (pila.num_bocas < TStackBocaTunel::kMaxBocas && vista.Contains(p[n - 1]))
    anyade(p[n - 1], angulo(p[n - 1], p[n - 2]));
}

void Draw_Tunnel_Mouths(TStackBocaTunel& pila, IDCcoord& dc) {
  int32_t const n = pila.bocas.Count();
  if (n > 1) {
    pila.bocas.QuickSort(
        0, n - 1,
        [](TStackBocaTunel::TPointBocaTunel const* a, TStackBocaTunel::TPointBocaTunel const* b, void*) {
          if (a->y != b->y) return a->y < b->y ? -1 : 1;
          return a->x < b->x ? -1 : (a->x > b->x ? 1 : 0);
        },
        nullptr);
  }
  if (pila.bitmap != nullptr) {
    int const w = pila.bitmap->Width(), h = std::abs(pila.bitmap->Height());
    for (int32_t i = 0; i < n; ++i) {
      TStackBocaTunel::TPointBocaTunel const& b = pila.bocas[i];
      if (i + 1 < n && pila.bocas[i + 1].x == b.x && pila.bocas[i + 1].y == b.y) continue;
      dc.StretchDIBits_Mask(TRectIG(b.x - w / 2, b.y - h / 2, b.x - w / 2 + w, b.y - h / 2 + h), TRectIG(0, 0, w, h),
                            *pila.bitmap);
    }
  }
  pila.Vacia();
}
