#pragma once

// Doubles for the recalculation and detailing threads: an owner that records the failures it is told
// and the altitudes it is asked for, and a map set whose route calculation answers as the test says.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/route_request.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace hilos_ruta {

// Waits (without sleeping) until the condition holds or 30 s have passed; the condition's last answer.
template <typename F>
bool Espera(F condicion) {
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::yield();
  }
  return true;
}

class VisorPrueba : public TVisor_QuorvGPS_Comun {
 public:
  VisorPrueba() : TVisor_QuorvGPS_Comun(nullptr) {}
  // The device answers these; the route threads ask none of them.
  bool Owns_Element(TElementoGPS const*) override { return false; }
  bool Is_CPU100_Mode() override { return false; }
  HWND Get_Parent_Window() override { return nullptr; }
  void Update_Checks() override {}
  void Log_Recalculation_Failure(TRouteRequest const& peticion) override {
    {
      std::lock_guard<std::mutex> l(m_);
      fallos_ += peticion.Error.c_str();
      fallos_ += "|";
    }
    TVisor_QuorvGPS_Comun::Log_Recalculation_Failure(peticion);
  }
  int32_t Get_Altitude(TPuntoCoord const& punto, int32_t& altitud) override {
    ++alturas;
    return TVisor_QuorvGPS_Comun::Get_Altitude(punto, altitud);
  }
  bool Has_Elevation() override {
    ++consultas_suelo;
    return false;
  }
  std::string Fallos() {
    std::lock_guard<std::mutex> l(m_);
    return fallos_;
  }
  std::atomic<int32_t> alturas{0};
  // Every settling of altitudes asks first.
  std::atomic<int32_t> consultas_suelo{0};

 private:
  std::mutex m_;
  std::string fallos_;
};

// What the map set's route calculation does.
enum class Guion { kExito, kFallo, kHastaCancelar };

class MapasPrueba : public TCjtoCharts {
 public:
  MapasPrueba() : TCjtoCharts(nullptr) {}
  bool Calculate_Route(TRouteRequest& peticion) override {
    {
      std::lock_guard<std::mutex> l(m_);
      vista = peticion;
      ++llamadas;
    }
    switch (guion.load()) {
      case Guion::kFallo:
        peticion.Error = "No road near the start";
        return false;
      case Guion::kHastaCancelar:
        esperando.store(true);
        while (!peticion.Monitor->HayStop()) std::this_thread::yield();
        esperando.store(false);
        peticion.Error = "Cancelled";
        return false;
      case Guion::kExito:
        break;
    }
    TRuta& r = *peticion.Route;
    if (con_carretera.load()) {
      // Ten stretches with their on-road points, to be detailed.
      auto* datos = new TRutaOnRoad();
      for (int i = 0; i <= 10; ++i) {
        r.Add_Waypoint_At(geo_test::Punto(1.50 + 0.002 * i, 42.50 + 0.0001 * (llamadas.load() % 7)), "R");
        datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
      }
      r.Set_On_Road(datos);
      return true;
    }
    // Two legs from the start through a middle point to the goal.
    r.Add_Waypoint_At(peticion.Start, "Start");
    r.Add_Waypoint_At(geo_test::Punto(1.52, 42.51), "Via");
    r.Add_Waypoint_At(peticion.Goal, "End");
    return true;
  }
  void Reset_Routing_Networks() override { ++reinicios; }
  TRouteRequest Vista() {
    std::lock_guard<std::mutex> l(m_);
    return vista;
  }

  std::atomic<Guion> guion{Guion::kExito};
  std::atomic<bool> esperando{false};
  // A successful route of ten stretches with on-road data rather than two plain legs.
  std::atomic<bool> con_carretera{false};
  std::atomic<int32_t> llamadas{0};
  std::atomic<int32_t> reinicios{0};

 private:
  std::mutex m_;
  TRouteRequest vista;
};

// The common log in a file of the test.
class LogPrueba {
 public:
  explicit LogPrueba(char const* nombre) {
    quorv_test::Carga_Datums_Del_Programa();
    ruta_ = quorv_test::NewTempSubdir(nombre) + "/common.log";
    registro_ = new TRegistra(ruta_.c_str(), true, true, true, true);
    anterior_ = TRegistra::Comun();
    TRegistra::Set_Comun(registro_);
    registro_->Start();
  }
  ~LogPrueba() {
    TRegistra::Set_Comun(anterior_);
    delete registro_;
  }
  std::string Texto() const { return quorv_test::ReadFileBytes(ruta_); }
  int Veces(std::string const& linea) const {
    std::string const t = Texto();
    int n = 0;
    for (size_t p = t.find(linea); p != std::string::npos; p = t.find(linea, p + 1)) ++n;
    return n;
  }

 private:
  std::string ruta_;
  TRegistra* registro_ = nullptr;
  TRegistra* anterior_ = nullptr;
};

}  // namespace hilos_ruta
