#include "engine/tracks/track_ruta_base.h"

#include <algorithm>
#include <cmath>

#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/vector_hit_query.h"

namespace {

constexpr double kToleranciaTiempo = 0.001;

// Hit tolerance of a road-leg search (metres), and the limit a negative one stands for.
constexpr float kToleranciaTramo = 100.0f;
constexpr float kLimiteDefecto = 10000.0f;
// A direction of -2 (within this) asks for the search without a tolerance of its own.
constexpr float kRumboSinTolerancia = -2.0f;
constexpr float kMargenRumbo = 0.1f;
// Window values: above this the window names the end waypoint plus it.
constexpr int32_t kVentanaHasta = 2000;
// A straight last leg takes its waypoint within this (metres).
constexpr double kLlegadaUltima = 20.0;
// The part of the next leg the advance distance may take at most.
constexpr double kFraccionAvance = 0.25;
// The fraction a route position carries past a reached waypoint, and past the start of a leg.
constexpr float kPasado = 0.001f;
constexpr float kEnTramo = 0.0001f;
// A position inside this of a corner counts as past it whatever side of the bisector it lies on.
constexpr double kCercaEsquina = 20.0;
// Reach radius when neither the waypoint nor the setting gives one of at least kRadioMinimo.
constexpr double kRadioMinimo = 0.01;
constexpr double kRadioUltimo = 400.0;
// Mode 2 jumps within this fraction of the default radius.
constexpr double kFraccionSalto = 0.1;
// The straight-leg segment query of a line of waypoints.
constexpr float kLimiteRecta = 1000.0f;
constexpr uint32_t kConsultaTramo = 31;
constexpr uint32_t kConsultaRecta = 14;
// Stock id of the Mercator projection in which the foot on a straight leg is found.
constexpr uint16_t kMercator = 2;
constexpr double kPieMinimo = 1e-6;
// A leg shorter than this has no fraction.
constexpr double kTramoMinimo = 0.001;
// The bisector of vectors that nearly cancel is no direction (squared length).
constexpr double kBisectrizMinima = 0.01;

struct AjustesBusqueda {
  TAjusteVinculado<TintConfig> avance{true, "Tracks", "MaximumAdvanceDistanceToChangeWPT2", nullptr, 50};
  TAjusteVinculado<TintConfig> algoritmo{true, "Rutas", "Algoritmo_Rutas", nullptr, 0};
};

AjustesBusqueda& Ajustes() {
  static AjustesBusqueda ajustes;
  return ajustes;
}

int32_t Parte_Entera(float x) { return static_cast<int32_t>(x); }

vector2D Perpendicular(vector2D const& v) { return vector2D(-v.y, v.x); }

}  // namespace

bool Doubles_Equal_Tolerance(double a, double b) { return std::fabs(a - b) < kToleranciaTiempo; }

bool Doubles_Less_Equal_Tolerance(double a, double b) { return a < b || Doubles_Equal_Tolerance(a, b); }

void Bind_Line_Search_Settings(TintConfig* max_advance_distance, TintConfig* algoritmo_rutas) {
  Ajustes().avance.Vincula(max_advance_distance);
  Ajustes().algoritmo.Vincula(algoritmo_rutas);
}

TTrackRutaBase::TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TBalizasBase(tipo, padre), lista_puntos(this) {}

TTrackRutaBase::~TTrackRutaBase() { delete[] cache_.exchange(nullptr); }

void TTrackRutaBase::Vacia() {
  TBalizasBase::Vacia();
  avance_pendiente_ = false;
}

TEntradaSiguiente* TTrackRutaBase::Search_Cache(bool crear) {
  TEntradaSiguiente* cache = cache_.load(std::memory_order_acquire);
  if (cache != nullptr || !crear) return cache;
  auto* nueva = new TEntradaSiguiente[kEntradasCache];
  // Another thread may have made it meanwhile: its table stands and ours goes.
  if (cache_.compare_exchange_strong(cache, nueva, std::memory_order_acq_rel)) return nueva;
  delete[] nueva;
  return cache;
}

void TTrackRutaBase::Reset_Search_Cache() {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  TEntradaSiguiente* cache = cache_.load(std::memory_order_acquire);
  if (cache == nullptr) return;
  for (int32_t k = 0; k < kEntradasCache; ++k) {
    cache[k].estado = 0;
    cache[k].elemento = nullptr;
  }
}

TBaliza const* TTrackRutaBase::Punto_Linea(int32_t i) const {
  if (i < 0 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i)) return nullptr;
  return &lista_puntos->Waypoint(i);
}

// ---- The search ----

int32_t TTrackRutaBase::Find_Nearest_Segment(float& posicion_ruta, float& distancia, TPuntoCoord const& posicion,
                                             uint8_t& en_tramo, TPuntoCoord& cercano, uint16_t id_proyeccion,
                                             bool ultima_baliza, float& rumbo, int32_t ventana, float limite,
                                             int32_t avance) {
  en_tramo = 0;
  if (lista_puntos->Numero() < 1) return 0;
  if (Has_Geometry()) {
    return Busqueda_Tramos(posicion_ruta, distancia, posicion, en_tramo, cercano, id_proyeccion, ultima_baliza, rumbo,
                           ventana, limite, avance);
  }
  return Busqueda_Rectas(posicion_ruta, distancia, posicion, en_tramo, cercano, id_proyeccion, avance);
}

int32_t TTrackRutaBase::Busqueda_Tramos(float& posicion_ruta, float& distancia, TPuntoCoord const& posicion,
                                        uint8_t& en_tramo, TPuntoCoord& cercano, uint16_t id_proyeccion,
                                        bool ultima_baliza, float& rumbo, int32_t ventana, float limite,
                                        int32_t avance) {
  int32_t const n = lista_puntos->Numero();
  if (limite < 0.0f) limite = kLimiteDefecto;
  int32_t const inicio = posicion_ruta < 0.0f ? 0 : Parte_Entera(posicion_ruta + static_cast<float>(avance));
  if (avance != 0) avance_pendiente_ = true;

  int32_t fin = n;
  if (ventana == 0) {
    fin = inicio + 1;
  } else if (ventana == 1) {
    fin = inicio + 3;
  } else if (ventana > kVentanaHasta) {
    fin = ventana - kVentanaHasta;
  }
  fin = std::min(fin, n);

  // Direction -2 (on-road mode) asks for no tolerance of its own. A leg hit never lies nearer than no
  // distance at all, so taken as it stands the object could never be on its route in that mode: the
  // search's distance limit bounds the hit instead.
  bool const sin_tolerancia = std::fabs(rumbo - kRumboSinTolerancia) < kMargenRumbo;
  float const tolerancia = sin_tolerancia ? limite : kToleranciaTramo;
  double const distancia_avance = Off_Road_On_Road_Mode() == 0 ? Ajustes().avance.Valor<float>() : 0.0;
  double mejor = -1.0;

  for (int32_t i = std::max(inicio, 0); i < fin; ++i) {
    if (Leg_Has_Geometry(i)) {
      // A fresh query per leg: the leg search turns the query's tolerance into its own units, and a
      // second turn would shrink it.
      TVectorHitQuery q;
      q.flags = kConsultaTramo;
      q.id_proyeccion = id_proyeccion;
      q.limite_distancia = limite;
      q.tolerancia_metros = tolerancia;
      if (!Nearest_Point(i, posicion, q)) continue;
      float const l = Length_To(i);
      float candidata = static_cast<float>(i) + 0.5f;
      if (distancia_avance > 0.0 && Punto_Linea(i + 1) != nullptr) {
        double const cuarto = (static_cast<double>(Length_To(i + 1)) - l) * kFraccionAvance;
        double const m = std::min(distancia_avance, cuarto);
        if (!avance_pendiente_ && q.distancia_recorrida < m) candidata = static_cast<float>(i) - 0.5f;
        if (i == inicio && q.distancia_recorrida >= m) avance_pendiente_ = false;
      }
      double const d = posicion.Distance(q.punto_cercano, 1);
      if (en_tramo == 0 || d < mejor) {
        en_tramo = 1;
        posicion_ruta = candidata;
        distancia = l + q.distancia_recorrida;
        cercano = q.punto_cercano;
        rumbo = q.rumbo;
        mejor = d;
      }
    } else if (i == fin - 1 && ultima_baliza) {
      TBaliza const* b = Punto_Linea(i);
      if (b == nullptr) continue;
      double const d = posicion.Distance(b->posicion, 1);
      if (d < 0.0) continue;
      if (d - 0.1 < mejor || d < kLlegadaUltima) {
        posicion_ruta = static_cast<float>(i);
        mejor = d;
      }
    }
  }
  return Parte_Entera(posicion_ruta) != inicio ? 1 : 0;
}

int32_t TTrackRutaBase::Busqueda_Rectas(float& posicion_ruta, float& distancia, TPuntoCoord const& posicion,
                                        uint8_t& en_tramo, TPuntoCoord& cercano, uint16_t id_proyeccion,
                                        int32_t avance) {
  int32_t const n = lista_puntos->Numero();
  int32_t const modo = Ajustes().algoritmo.Valor<int>();
  double const radio_defecto = TBaliza::Default_Route_Radius();
  int32_t resultado = 0;

  posicion_ruta += static_cast<float>(avance);
  double alcance = radio_defecto >= kRadioMinimo ? radio_defecto : kRadioUltimo;
  if (TBaliza const* siguiente = Punto_Linea(Parte_Entera(posicion_ruta) + 1)) {
    double const r = siguiente->radio.Get();
    if (r >= kRadioMinimo) alcance = r;
  }

  // A line not yet started is only started by this search: the legs are followed from the next.
  bool const empezada = posicion_ruta >= 0.0f;
  if (!empezada) {
    TBaliza const* primera = Punto_Linea(0);
    double const d = primera != nullptr ? posicion.Distance(primera->posicion, 1) : -1.0;
    if (d >= 0.0 && d < alcance) {
      posicion_ruta = kPasado;
      distancia = kPasado;
      resultado = 1;
    } else {
      posicion_ruta = -1.0f;
      distancia = -1.0f;
    }
  }

  if (modo == 2 || modo == 4 || modo == 5) {
    int32_t cercana = -1;
    double d_cercana = 0.0;
    for (int32_t k = 0; k < n; ++k) {
      TBaliza const* b = Punto_Linea(k);
      if (b == nullptr) continue;
      double const d = posicion.Distance(b->posicion, 1);
      if (d < 0.0) continue;
      if (cercana < 0 || d < d_cercana) {
        cercana = k;
        d_cercana = d;
      }
    }
    int32_t const actual = Parte_Entera(posicion_ruta);
    bool const otra = cercana >= 1 && cercana != actual && cercana != actual + 1;
    if (otra && modo == 2 && d_cercana < kFraccionSalto * radio_defecto) {
      posicion_ruta = static_cast<float>(cercana - 1);
    } else if (otra && modo != 2 && d_cercana < radio_defecto) {
      posicion_ruta = std::max(static_cast<float>(cercana - 1), posicion_ruta);
    }
  }

  if (!empezada || posicion_ruta < 0.0f || Parte_Entera(posicion_ruta) >= n - 1) return resultado;
  int32_t i = Parte_Entera(posicion_ruta);
  int32_t t = modo == 5 ? i : i + 1;
  TBaliza const* objetivo = Punto_Linea(t);
  double d = objetivo != nullptr ? posicion.Distance(objetivo->posicion, 1) : -1.0;
  bool salta_tramo = false;
  if (d >= 0.0 && d < alcance) {
    if (modo == 0 || modo == 4) {
      posicion_ruta = static_cast<float>(t) + kPasado;
      resultado = 1;
      salta_tramo = true;
    } else if (modo == 1 || modo == 2) {
      bool alcanzada = true;
      TLine2D bisectriz;
      TBaliza const* anterior = Punto_Linea(t - 1);
      vector2D hacia_anterior, hacia_posicion;
      if (d >= kCercaEsquina && anterior != nullptr && Corner_Bisector(t, bisectriz) &&
          objetivo->posicion.UTM_Offset_To(anterior->posicion, hacia_anterior) &&
          objetivo->posicion.UTM_Offset_To(posicion, hacia_posicion)) {
        alcanzada = bisectriz.PointOnPositiveSide(bisectriz.origin + hacia_anterior) !=
                    bisectriz.PointOnPositiveSide(bisectriz.origin + hacia_posicion);
      }
      if (alcanzada) {
        posicion_ruta = static_cast<float>(t) + kPasado;
        distancia = Length_To(t);
        resultado = 1;
        // The leg after the reached waypoint is the one the position now lies on.
        i = i + 1;
        t = i + 1;
        objetivo = Punto_Linea(t);
        d = objetivo != nullptr ? posicion.Distance(objetivo->posicion, 1) : -1.0;
      }
    }
  } else if (d >= 0.0 && modo == 5 && posicion_ruta > static_cast<float>(i)) {
    posicion_ruta = static_cast<float>(t) + kPasado;
    resultado = 1;
    salta_tramo = true;
  }

  if (!salta_tramo && objetivo != nullptr && d >= 0.0) {
    bool en_geometria = false;
    if (Leg_Has_Geometry(i)) {
      TVectorHitQuery q;
      q.flags = kConsultaRecta;
      q.id_proyeccion = id_proyeccion;
      q.limite_distancia = kLimiteRecta;
      q.tolerancia_metros = kToleranciaTramo;
      if (Nearest_Point(i, posicion, q) && (q.vertice >= 0 || q.segmento >= 0)) {
        posicion_ruta = static_cast<float>(i) + 0.5f;
        distancia = Length_To(i) + q.distancia_recorrida;
        en_tramo = 1;
        en_geometria = true;
      }
    }
    if (!en_geometria) {
      double const b = Length_Between(i, t);
      double const r = std::max(0.0, b - d);
      double const fraccion = b > kTramoMinimo ? r / b : 0.0;
      posicion_ruta = static_cast<float>(i + fraccion) + kEnTramo;
      distancia = static_cast<float>(Length_To(i) + r);
    }
  }

  TBaliza const* desde = Punto_Linea(i);
  TBaliza const* hasta = Punto_Linea(t);
  if (desde != nullptr && hasta != nullptr) {
    TProyeccionStock const mercator(kMercator);
    vector2D p, a, b, pie;
    if (mercator.Project_XY(posicion, p.x, p.y, -1) && mercator.Project_XY(desde->posicion, a.x, a.y, -1) &&
        mercator.Project_XY(hasta->posicion, b.x, b.y, -1) && DistanceToSegment2D(p, a, b, &pie) > kPieMinimo) {
      TPuntoCoord punto;
      if (mercator.Unproject_XY(pie.x, pie.y, punto, -1)) cercano = punto;
    }
  }
  return resultado;
}

bool TTrackRutaBase::Corner_Bisector(int32_t k, TLine2D& linea) {
  int32_t const n = lista_puntos->Numero();
  if (n < 2) return false;
  TBaliza const* esquina = Punto_Linea(k);
  if (esquina == nullptr) return false;
  TPuntoUTM utm;
  if (!esquina->posicion.Get_UTM(utm)) return false;

  // Unit vectors to the neighbours in the corner's zone; a missing or coinciding neighbour gives none.
  auto hacia = [&](int32_t j, vector2D& v) {
    TBaliza const* vecino = Punto_Linea(j);
    if (vecino == nullptr || !esquina->posicion.UTM_Offset_To(vecino->posicion, v)) return false;
    return v.Normalize();
  };
  vector2D a, b;
  bool const hay_a = k > 0 && hacia(k - 1, a);
  bool const hay_b = k < n - 1 && hacia(k + 1, b);
  vector2D direccion;
  if (hay_a && hay_b && (a + b).Length2() >= kBisectrizMinima) {
    direccion = a + b;
  } else if (hay_a) {
    direccion = Perpendicular(a);
  } else if (hay_b) {
    direccion = Perpendicular(b);
  } else {
    return false;
  }
  linea.origin = vector2D(utm.x, utm.y);
  linea.direction = direccion;
  return true;
}

// ---- Base answers of the line slots ----

int32_t TTrackRutaBase::Num_Points() { return 0; }
int32_t TTrackRutaBase::Index_At_Time(TTemps64_UTC, bool) { return -1; }
bool TTrackRutaBase::Point_Exists(int32_t) { return false; }
bool TTrackRutaBase::Field_Range(TEnumCampo, double&, double&, bool, int32_t, int32_t) { return false; }
bool TTrackRutaBase::Has_No_Times() { return true; }
TTempsLocal TTrackRutaBase::Point_Local_Time(int32_t) { return TTempsLocal(); }
TTempsUTC TTrackRutaBase::Point_Time(int32_t) { return TTempsUTC(); }
TTempsUTC TTrackRutaBase::Point_Time_Ex(int32_t, int32_t indice) { return Point_Time(indice); }
float TTrackRutaBase::Total_Length() { return 0.0f; }
float TTrackRutaBase::Distance_At_Point(int32_t) { return 0.0f; }
float TTrackRutaBase::Distance_At(int32_t, int32_t indice) { return Distance_At_Point(indice); }
DString TTrackRutaBase::Point_Name(int32_t) { return DString(); }
TDibIGyMask* TTrackRutaBase::Point_Icon(int32_t, int32_t, int32_t& bandera) {
  bandera = 0;
  return nullptr;
}
bool TTrackRutaBase::Has_Named_Segments() { return true; }
int32_t TTrackRutaBase::Index_At_Distance(double) { return -1; }
bool TTrackRutaBase::Split_Index(int32_t, int32_t&, int32_t&) { return false; }
bool TTrackRutaBase::Point_Field_Value(TEnumCampo, int32_t, int32_t, TValCampo&, bool, bool) { return false; }
bool TTrackRutaBase::Has_Altitudes() { return true; }
void TTrackRutaBase::Recalculate_Stats() {}
char const* TTrackRutaBase::Icon_Name() { return nullptr; }
void TTrackRutaBase::Get_3D_Icon(TStringNomFitx&) {}
bool TTrackRutaBase::Has_Road_Data() { return false; }
TRutaOnRoad* TTrackRutaBase::Road_Data() { return nullptr; }
bool TTrackRutaBase::Is_Route() { return false; }
bool TTrackRutaBase::Has_Time_Info() { return Has_Recorded_Times() || Has_Road_Data(); }
bool TTrackRutaBase::Has_Recorded_Times() { return false; }
bool TTrackRutaBase::Road_Time_Estimate(int32_t, double, TDifTemps&, TDifTemps&) { return false; }
float TTrackRutaBase::Length_To(int32_t i) { return Length_Between(0, i); }
float TTrackRutaBase::Length_Between(int32_t, int32_t) { return 33.0f; }
float TTrackRutaBase::Length_From(int32_t i) { return Length_Between(i, lista_puntos->Numero() - 1); }
bool TTrackRutaBase::Has_Geometry() { return true; }
bool TTrackRutaBase::Leg_Has_Geometry(int32_t) { return true; }
bool TTrackRutaBase::Point_At_Distance(float, double, TPuntoCoord&, float&) { return false; }
bool TTrackRutaBase::Position_At_Time(TTemps64_UTC, TTrackTimeQuery&) { return false; }
bool TTrackRutaBase::Get_Description(DString&) { return false; }
