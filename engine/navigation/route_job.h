#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/navigation/corridor_grid.h"
#include "engine/navigation/corridor_polyline.h"

class TMonitorProc;
class TPolilineaCoords;
class TPuntoCoord;
class TRedMapa;
class TRoutingEngine;
class TRuta;
class TRutaOnRoad;
class TRoutingParams;
struct TRouteRequest;

// Post-processing after a successful search. Mode 2 (the main-road route): every on-road point
// becomes a waypoint at its node with value 0.001. Other modes build the waypoints, refresh the route
// and detail the request's number of stretches at once (all for 0), timing both.
QUORV_API bool Build_Route_Result(TRoutingEngine& motor, TRouteRequest& peticion, int32_t modo);
// The direct route: two waypoints at the requested ends, no road between them.
QUORV_API void Direct_Route(TRuta& ruta, TPuntoCoord const& inicio, TPuntoCoord const& fin);

// What one search pass took: its steps and its ticks (milliseconds).
struct TSearchTiming {
  int32_t Steps = 0;
  uint32_t Start_Tick = 0;
  uint32_t End_Tick = 0;
  uint32_t Elapsed_Ms = 0;
};

// One route calculation on the engine's selected networks, made by the engine for each calculation.
class QUORV_API TRouteJob {
 public:
  static constexpr int32_t kPasosMaximos = 1000000;
  static constexpr int32_t kPasosCerca = 12500;

  // Takes the current routing profile: the caller is on the settings' thread.
  explicit TRouteJob(TRoutingEngine& motor);
  // With the profile its caller copied.
  TRouteJob(TRoutingEngine& motor, TPerfilRuta const& perfil);
  TRouteJob(TRouteJob const&) = delete;
  TRouteJob& operator=(TRouteJob const&) = delete;
  virtual ~TRouteJob();

  // Snaps both ends within the squared radius (degrees squared), the goal first, and searches the
  // route between them into the request's route, inside the old route's corridor when one is given.
  // Ends nearer to each other than to any road give the direct route between them.
  virtual bool Calculate(TRouteRequest& peticion, double radio2, TRuta* antigua, bool acepta_nodo);
  // The corridor's objects are freed (on every path out of a calculation).
  void Free_Corridor();

  // One search pass between two node identifiers into the on-road data. False when no path was found
  // (the error text says why) or the monitor asked to stop (no error text). `penalizacion` takes the
  // lowest penalty code on the path.
  bool Search(int32_t inicio, int32_t objetivo, float rumbo, TRuta* ruta, TRutaOnRoad& datos, TMonitorProc* monitor,
              DString& error, float factor, bool ignora_clases, bool jerarquia, TSearchTiming* tiempos,
              int32_t* penalizacion);
  // Up to three passes, each relaxing the rules, into the request's route.
  bool Three_Pass_Search(TRouteRequest& peticion, int32_t inicio, int32_t objetivo);

  // Top speed by vehicle type in km/h: 0 walking 5, 1 cycling 20, 3 and 4 80, else 160.
  static int32_t Max_Speed_Kmh(int32_t vehiculo);
  // The last search pass was ended by a stop request.
  bool Stopped() const { return parado_; }

  TRoutingEngine& Engine;
  TRedMapa* Start_Network;
  TRedMapa* End_Network;
  int32_t Start_Progress = 0;
  // m/s, and in 5 km/h steps.
  float Max_Speed = 0.0f;
  int32_t Max_Speed_Code = 0;
  int32_t Pass = 1;
  uint32_t Start_Time = 0;
  uint32_t Search_Start_Time = 0;
  // The old route's corridor, owned during the calculation.
  std::unique_ptr<TCorridorPolyline> Corridor;
  std::unique_ptr<TCorridorGrid> Corridor_Grid;
  TPerfilRuta Profile;

 private:
  void Fija_Velocidad();
  bool parado_ = false;
};
