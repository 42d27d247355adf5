#pragma once

// What a real-time reader hands on, recorded for the tests that run it on a protocol: the fleet
// control that keeps every new fix and every status, and the application window that keeps the 5202
// messages and frees their error records as the receiver does.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/control_flota.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/thread_tiempo_real.h"

namespace quorv_test {

struct Posicion {
  int32_t source;
  double segundos, lat, lon;
  std::string name;
  int32_t satellites = -1;
  std::string gsv;
};

class FlotaRegistro : public TControlFlota {
 public:
  bool New_Fix(int32_t source, TDatosGPSActual const& fix) override {
    TPuntoGrados p;
    fix.Position.Get_Grados(p);
    std::lock_guard<std::mutex> l(m_);
    nuevos_.push_back({source, fix.Time.Unix_Seconds(), p.lat, p.lon, fix.Name.c_str(), fix.Satellites,
                       fix.GSV_Text.c_str()});
    return TControlFlota::New_Fix(source, fix);
  }
  void Set_GPS_Fix(TDatosGPSActual const& fix) override {
    TControlFlota::Set_GPS_Fix(fix);
    std::lock_guard<std::mutex> l(m_);
    estados_.push_back(fix.Status);
    if (nombre_.empty()) nombre_ = fix.Source_Name.c_str();
  }
  std::vector<Posicion> Nuevos() {
    std::lock_guard<std::mutex> l(m_);
    return nuevos_;
  }
  std::vector<int32_t> Estados() {
    std::lock_guard<std::mutex> l(m_);
    return estados_;
  }
  std::string Primer_Nombre() {
    std::lock_guard<std::mutex> l(m_);
    return nombre_;
  }

 private:
  std::mutex m_;
  std::vector<Posicion> nuevos_;
  std::vector<int32_t> estados_;
  std::string nombre_;
};

// Keeps every call and frees the error records as the receiver does.
class Ventana : public TEventoGPS {
 public:
  ~Ventana() override {
    for (LPARAM e : errores_) delete reinterpret_cast<TErrorTiempoReal*>(e);
  }
  void Post(uint32_t m, WPARAM w, LPARAM l) override { Anota(m, w, l); }
  void Post_Once(uint32_t m, WPARAM w, LPARAM l) override { Anota(m, w, l); }
  int Datos() {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (auto const& m : todos_) n += m.first == kMensajeTiempoReal && m.second == kTiempoRealDatos;
    return n;
  }
  std::vector<TErrorTiempoReal> Errores() {
    std::lock_guard<std::mutex> g(m_);
    std::vector<TErrorTiempoReal> r;
    for (LPARAM e : errores_) r.push_back(*reinterpret_cast<TErrorTiempoReal*>(e));
    return r;
  }

 private:
  void Anota(uint32_t m, WPARAM w, LPARAM l) {
    std::lock_guard<std::mutex> g(m_);
    if (m != kMensajeTiempoReal) return;
    todos_.push_back({m, w});
    if (w == kTiempoRealError) errores_.push_back(l);
  }
  std::mutex m_;
  std::vector<std::pair<uint32_t, WPARAM>> todos_;
  std::vector<LPARAM> errores_;
};

// Polls the condition every 5 ms for up to `ms`.
inline bool Hasta(std::function<bool()> cond, int ms) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < fin) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

}  // namespace quorv_test
