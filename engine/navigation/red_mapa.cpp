#include "engine/navigation/red_mapa.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/base/fichero_zkv.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/geo/punto_coord.h"

namespace {

constexpr char kErrorRed[] = "Error reading routing info";

}  // namespace

// ---- TRedMapa ----

TRedMapa::TRedMapa(bool es_primaria) : TElementoGPS(TipoObj_Generico, nullptr), primaria(es_primaria ? 1 : 0) {}

TRedMapa::~TRedMapa() = default;

void TRedMapa::Vacia() {
  version_formato = kVersionVacia;
  peajes_validos = 1;
  codificacion_bloques = 0;
  num_nodos = 0;
  segundo_contador = 0;
  num_bloques = 0;
  tolerancia = kTolerancia;
  tolerancia2 = kTolerancia * kTolerancia;
  metros_seg_paso = kPasoVelocidad;
  fichero = nullptr;
  ultimo_bloque = -1;
  pos_cabeceras = 0;
}

void TRedMapa::Cambia_Datums_Todo(int32_t, int32_t datum_hacia) { datum_actual = datum_hacia; }

bool TRedMapa::Road_Attribute_Near(int32_t, TPuntoCoord const&, int32_t&) { return false; }

namespace {

constexpr double kGrado = TPuntoCoord::kGradosPorUnidad;

double Distancia2(TPuntoCoord const& a, TPuntoCoord const& b) {
  double dx = (static_cast<double>(a.lon) - b.lon) * kGrado;
  double dy = (static_cast<double>(a.lat) - b.lat) * kGrado;
  return dx * dx + dy * dy;
}

// The vertex nearest the position within the squared limit, or -1.
int32_t Vertice_Cercano(TPolilineaCoords const& p, TPuntoCoord const& q, double limite, double& mejor) {
  int32_t indice = -1;
  mejor = limite;
  for (int32_t i = 0; i < p.puntos.Count(); ++i) {
    double d = Distancia2(p.puntos[i], q);
    if (d < mejor) {
      mejor = d;
      indice = i;
    }
  }
  return indice;
}

}  // namespace

bool TRedMapa::Nearest_On_Polyline(TPolilineaCoords const& p, int32_t primero, int32_t ultimo,
                                   TPuntoCoord const& q, double& distancia2, TPuntoCoord& punto, double& indice) {
  int32_t const n = p.puntos.Count();
  if (n == 0) return false;
  primero = std::max(primero, 0);
  ultimo = std::min(ultimo, n - 1);
  if (primero > ultimo) return false;
  bool hallado = false;
  double const qx = q.lon * kGrado, qy = q.lat * kGrado;
  auto prueba = [&](double x, double y, double idx) {
    double d = (x - qx) * (x - qx) + (y - qy) * (y - qy);
    if (d < distancia2) {
      distancia2 = d;
      punto.lon = static_cast<int32_t>(std::lround(x / kGrado));
      punto.lat = static_cast<int32_t>(std::lround(y / kGrado));
      punto.altitud = p.puntos[static_cast<int32_t>(idx)].altitud;
      indice = idx;
      hallado = true;
    }
  };
  if (primero == ultimo) {
    prueba(p.puntos[primero].lon * kGrado, p.puntos[primero].lat * kGrado, primero);
    return hallado;
  }
  for (int32_t i = primero; i < ultimo; ++i) {
    double ax = p.puntos[i].lon * kGrado, ay = p.puntos[i].lat * kGrado;
    double bx = p.puntos[i + 1].lon * kGrado, by = p.puntos[i + 1].lat * kGrado;
    double dx = bx - ax, dy = by - ay;
    double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    prueba(ax + t * dx, ay + t * dy, i + t);
  }
  return hallado;
}

bool TRedMapa::Nearest_Polyline_Points(TPolilineaCoords const& p, TPuntoCoord const& inicio, TPuntoCoord const& fin,
                                       int32_t& indice_inicio, int32_t& indice_fin, bool& invertido) const {
  invertido = false;
  int32_t const n = p.puntos.Count();
  if (n == 0) return false;
  double const limite = 2.0 * tolerancia2;
  double d_inicio = 0, d_fin = 0;
  indice_inicio = Vertice_Cercano(p, inicio, limite, d_inicio);
  indice_fin = Vertice_Cercano(p, fin, limite, d_fin);
  if (indice_inicio < 0 && indice_fin < 0) return false;
  // The end that lies off every vertex (a position along the road) takes the vertex of its segment
  // towards the other end.
  auto sobre_linea = [&](TPuntoCoord const& q, int32_t otro) {
    double d = std::numeric_limits<double>::max(), idx = 0;
    TPuntoCoord punto;
    if (!Nearest_On_Polyline(p, 0, n - 1, q, d, punto, idx)) return -1;
    int32_t k = static_cast<int32_t>(idx);
    if (k < otro && idx > k) ++k;
    return k;
  };
  if (indice_inicio < 0) indice_inicio = sobre_linea(inicio, indice_fin);
  if (indice_fin < 0) indice_fin = sobre_linea(fin, indice_inicio);
  if (indice_inicio < 0 || indice_fin < 0) return false;
  if (indice_inicio > indice_fin) {
    invertido = true;
    std::swap(indice_inicio, indice_fin);
  }
  return true;
}

bool TRedMapa::Get_Link_Geometry(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPolilineaCoords&, int32_t) {
  return false;
}

bool TRedMapa::Snap_To_Road(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPuntoCoord const&, double&, int32_t&,
                            TPuntoCoord&) {
  return false;
}

// Nodes and links live in the blocks, which this form never decodes: it holds none.
bool TRedMapa::Link_End_Nodes(uint32_t, int32_t& nodo_inicio, int32_t& nodo_fin) {
  nodo_inicio = nodo_fin = -1;
  return false;
}

bool TRedMapa::Node_Coordinate(int32_t, TPuntoCoord& punto) {
  punto = TPuntoCoord();
  return false;
}

int64_t TRedMapa::Memory_Size(bool) const { return 0; }

// ---- TRedesMapa ----

TRedesMapa::TRedesMapa() : TRedesMapa(new TRedMapa(true), new TRedMapa(false)) {}

TRedesMapa::TRedesMapa(TRedMapa* p, TRedMapa* s) : TElementoGPS(TipoObj_Generico, nullptr), primera(p), segunda(s) {
  primera->lector_extra = &lector_extra;
  segunda->lector_extra = &lector_extra;
}

TRedesMapa::~TRedesMapa() {
  delete primera;
  delete segunda;
}

void TRedesMapa::Vacia() {
  primera->Vacia();
  segunda->Vacia();
  lector_extra = TLectorTablaExtra();
}

void TRedesMapa::Cambia_Datums_Todo(int32_t desde, int32_t hacia) {
  primera->Cambia_Datums_Todo(desde, hacia);
  segunda->Cambia_Datums_Todo(desde, hacia);
}

bool TRedesMapa::Read_Networks(TFicheroZKV& f, bool, int32_t datum, TMonitorProc*, DString& error) {
  Vacia();
  for (TRedMapa* r : {primera, segunda}) r->datum_mapa = r->datum_actual = datum;
  int64_t p = f.PosActual64();
  int64_t tam = f.FileSize64();
  uint32_t magia = 0;
  int32_t version = 0, redes = 0;
  if (p < 0 || tam - p < 12 || !f.LeeBytes(&magia, 4) || !f.LeeBytes(&version, 4) || !f.LeeBytes(&redes, 4) ||
      magia != kMagia || version > kVersionMaxima || redes < 1) {
    error = kErrorRed;
    return false;
  }
  return true;
}

void TRedesMapa::Set_Identificacion(int32_t id, int32_t valor) {
  for (TRedMapa* r : {primera, segunda}) {
    r->id_red = id;
    r->valor_grupo = valor;
  }
}

void TRedesMapa::Set_Codepage(int32_t codepage) {
  primera->codepage = codepage;
  segunda->codepage = codepage;
}

int64_t TRedesMapa::Memory_Size(bool flag) const { return primera->Memory_Size(flag) + segunda->Memory_Size(flag); }

bool TRedMapa::Find_Nearest_Link(TPuntoCoord const& /*posicion*/, double& /*radio2*/, bool /*acepta_nodo*/,
                                 int32_t& nodo, TLinkHit& hit) {
  nodo = -1;
  hit = TLinkHit();
  // Without decoded blocks there is no node or link to look at.
  return false;
}

void TRedMapa::Release_Blocks() {}
