#include "engine/navigation/route_job.h"

#include <cmath>
#include <memory>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/route_search.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "platform/tick_count.h"

namespace {

// "MovingMap" lines: no route within the rules, and none between ends under 2000 m apart.
constexpr int kLineaSinRuta = 129;
constexpr int kLineaExtremosCerca = 157;

}  // namespace

TRouteJob::TRouteJob(TRoutingEngine& motor) : TRouteJob(motor, TPerfilRuta::Current()) {}

TRouteJob::TRouteJob(TRoutingEngine& motor, TPerfilRuta const& perfil)
    : Engine(motor), Start_Network(motor.Start_Network), End_Network(motor.End_Network), Profile(perfil) {
  Fija_Velocidad();
}

TRouteJob::~TRouteJob() = default;

int32_t TRouteJob::Max_Speed_Kmh(int32_t vehiculo) {
  switch (vehiculo) {
    case 0: return 5;
    case 1: return 20;
    case 3:
    case 4: return 80;
    default: return 160;
  }
}

void TRouteJob::Fija_Velocidad() {
  int32_t const kmh = Max_Speed_Kmh(Profile.Vehicle_Type);
  Max_Speed_Code = kmh / 5;
  Max_Speed = static_cast<float>(kmh) * 0.2777778f;
}

bool TRouteJob::Calculate(TRouteRequest& /*peticion*/, double /*radio2*/, TRuta* /*antigua*/, bool /*acepta_nodo*/) {
  return false;
}

bool TRouteJob::Search(int32_t inicio, int32_t objetivo, float rumbo, TRuta* /*ruta*/, TRutaOnRoad& datos,
                       TMonitorProc* monitor, DString& error, float factor, bool ignora_clases, bool jerarquia,
                       TSearchTiming* tiempos, int32_t* penalizacion) {
  parado_ = false;
  if (penalizacion != nullptr) *penalizacion = 0;
  uint32_t const t0 = plat::TickCount();
  Engine.Release_Closure();
  TRouteSearch busqueda(Engine, Max_Speed_Code, Profile);
  busqueda.Ignore_Class_Rules = ignora_clases ? 1 : 0;
  busqueda.Hierarchy_Rules = jerarquia ? 1 : 0;
  busqueda.Init(inicio, objetivo, rumbo, Corridor, Corridor_Grid, factor, 0);
  if (factor < 1.4f && Corridor == nullptr) busqueda.Goal_Ceiling_On = 1;
  if (monitor != nullptr) {
    monitor->Start(busqueda.H);
    monitor->Set_Texto_Proceso("");
  }
  int32_t pasos = 0;
  int32_t limite = kPasosMaximos;
  bool cerca = false;
  int32_t ultimo = inicio;
  if (inicio != objetivo) {
    ultimo = -1;
    while (pasos < limite) {
      ultimo = busqueda.Step();
      ++pasos;
      if (ultimo == -1 || ultimo == objetivo) break;
      if (monitor != nullptr && (pasos & 127) == 0) {
        int32_t const hecho = busqueda.H - busqueda.Closest;
        monitor->SetNpasos(hecho > 0 ? hecho : 0);
        DString texto;
        texto << busqueda.Closest / 1000 << "Km ";
        monitor->Set_Texto_Proceso(texto.c_str());
        if (monitor->HayStop()) {
          parado_ = true;
          break;
        }
      }
      if (!cerca && busqueda.Closest < 1000) {
        cerca = true;
        limite = pasos + kPasosCerca;
      }
    }
  }
  if (monitor != nullptr) monitor->Set_Texto_Proceso("....");
  if (parado_) return false;
  if (ultimo == objetivo) {
    Engine.Release_Closure();
    Engine.Release_Network_Caches();
    uint32_t const t1 = plat::TickCount();
    if (tiempos != nullptr) {
      tiempos->Steps = pasos;
      tiempos->Start_Tick = t0;
      tiempos->End_Tick = t1;
      tiempos->Elapsed_Ms = plat::TickElapsed(t0, t1);
    }
    int32_t const p = busqueda.Build_Path(objetivo, datos, Max_Speed);
    if (penalizacion != nullptr) *penalizacion = p;
    if (datos.Count() >= 1) return true;
  }
  TPuntoCoord a, b;
  bool const cerca_extremos = Engine.Node_Coordinate(inicio, a) && Engine.Node_Coordinate(objetivo, b) &&
                              a.Distance(b, 1) < 2000.0;
  error = TIdiomaDefGPS::Texto('R', cerca_extremos ? kLineaExtremosCerca : kLineaSinRuta).c_str();
  return false;
}

bool TRouteJob::Three_Pass_Search(TRouteRequest& peticion, int32_t inicio, int32_t objetivo) {
  struct Pasada {
    float factor;
    bool jerarquia;
    bool ignora_clases;
    bool con_rumbo;
  };
  static constexpr Pasada kPasadas[3] = {{1.39f, true, false, true}, {1.39f, false, false, true}, {2.0f, false, true, false}};
  Search_Start_Time = plat::TickCount();
  peticion.Time_To_Search = plat::TickElapsed(Start_Time, Search_Start_Time);
  for (int32_t i = 0; i < 3; ++i) {
    if (i == 1 && peticion.Further_Passes == 0) break;
    if (i > 0) {
      ++peticion.Attempts;
      peticion.Error = "";
    }
    Pass = i + 1;
    Pasada const& p = kPasadas[i];
    auto datos = std::make_unique<TRutaOnRoad>();
    int32_t penal = 0;
    bool const ok = Search(inicio, objetivo, p.con_rumbo ? peticion.Start_Heading : -1.0f, peticion.Route, *datos,
                           peticion.Monitor, peticion.Error, p.factor, p.ignora_clases, p.jerarquia, nullptr, &penal);
    if (ok) {
      if (peticion.Monitor != nullptr) peticion.Monitor->Set_Texto_Proceso(">>>");
      peticion.Lowest_Penalty = penal;
      peticion.Time_Search = plat::TickElapsed(Search_Start_Time, plat::TickCount());
      if (peticion.Route != nullptr) peticion.Route->Set_On_Road(datos.release());
      return true;
    }
    if (parado_) return false;
  }
  return false;
}
