/*
 * Keeps process-wide atomics behind the clock, tick, beep and record hooks, works out ellipsoid
 * positions by running GeodSolve, and offers a gtest fixture that installs the hooks before a test
 * and takes them out after it. A test moves time by storing into Ahora() or Tick(), builds fixes
 * with Fix from the places Directo or Linea return, and reads the counters, the log and the sound
 * queue. Changes made to ajustes during a test are handed over by calling Publica() again.
 */
#pragma once

// What the moving object's tests share: a clock and a view tick they set, the settings record, the
// common log in a file, counted beeps and daily-log records, and positions from GeographicLib.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "platform/message_beep.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace movil_prueba {

// The static inside an inline function is one object for all the translation units that include
// the header. It is atomic so that a hook called from another thread reads it without a data race.
inline std::atomic<double>& Ahora() {
  static std::atomic<double> t{0.0};
  return t;
}
// Loads the value at each call, so a store into Ahora() shows at the next reading of the clock.
inline double Reloj() { return Ahora().load(); }
inline std::atomic<uint32_t>& Tick() {
  static std::atomic<uint32_t> t{1000};
  return t;
}
inline uint32_t Reloj_Vista() { return Tick().load(); }
inline std::atomic<int>& Beeps() {
  static std::atomic<int> n{0};
  return n;
}
inline void Beep(uint32_t) { ++Beeps(); }
inline std::atomic<int>& Posiciones() {
  static std::atomic<int> n{0};
  return n;
}
inline void Posicion(TElementoGPS*) { ++Posiciones(); }

// 2026-05-01 10:00:00 UTC.
inline double Base() { return TTempsUTC(2026, 5, 1, 10, 0, 0).Unix_Seconds(); }

struct Lugar {
  double lat = 0.0;
  double lon = 0.0;
};

// The geodesic direct problem for each (azimuth, distance) from one start, through GeodSolve.
inline std::vector<Lugar> Directo(double lat, double lon, std::vector<std::pair<double, double>> const& pasos) {
  // The two file names are fixed, so each call overwrites the files of the one before.
  std::string const dir = quorv_test::TempDir();
  std::string const entrada = dir + "/geod_in.txt";
  std::string const salida = dir + "/geod_out.txt";
  {
    // The enclosing block closes the stream, which flushes the input before the command reads it.
    std::ofstream f(entrada);
    f.precision(17);
    for (auto const& p : pasos) f << lat << ' ' << lon << ' ' << p.first << ' ' << p.second << '\n';
  }
  std::vector<Lugar> r;
  // A failed run gives an empty vector, so check the size before indexing the result.
  if (quorv_test::RunCommand("GeodSolve -p 12 < " + entrada + " > " + salida) != 0) return r;
  std::ifstream f(salida);
  double la = 0.0;
  double lo = 0.0;
  // GeodSolve prints the azimuth at the end point after the position; it is read only to reach the
  // next line.
  double az = 0.0;
  while (f >> la >> lo >> az) r.push_back({la, lo});
  return r;
}

// Points every `paso` metres along the azimuth from the start: n of them, the first at the start.
inline std::vector<Lugar> Linea(double lat, double lon, double azimut, double paso, int n) {
  std::vector<std::pair<double, double>> pasos;
  // With paso 50 and n 3 the distances are 0, 50 and 100 m.
  for (int i = 0; i < n; ++i) pasos.emplace_back(azimut, paso * i);
  return Directo(lat, lon, pasos);
}

inline TDatosGPSActual Fix(Lugar const& l, double t, float velocidad = -1.0f, float altitud = 100.0f) {
  TDatosGPSActual f;
  // TPuntoGrados takes the longitude first, the reverse of the order in Lugar.
  f.Position.Set_Grados(TPuntoGrados(l.lon, l.lat, altitud));
  f.Position.altitud = altitud;
  TTempsUTC tiempo;
  tiempo.Set_Unix_Seconds(t);
  f.Time = tiempo;
  f.Position_Valid = true;
  f.Status = 1;
  f.Speed = velocidad;
  f.Satellites = 8;
  f.Sentence = "$GPGGA";
  return f;
}

// The common log in a file of the test, the clocks, hooks and sound queue held for the test.
class Entorno : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    Set_Reloj(&Reloj);
    Ahora().store(Base());
    Set_Reloj_Vista(&Reloj_Vista);
    Tick().store(1000);
    plat::Set_Beep_Handler(&Beep);
    Beeps().store(0);
    TDailyEventLog::Set_Position_Hook(&Posicion);
    Posiciones().store(0);
    // This state is static and outlives a fixture, so without the reset a test would start from
    // what the previous one left.
    TDatosMovilMovingMap::Reset_Program_State_For_Tests();
    TTripCounter::Forget_Journey_Reset_For_Tests();
    // The queue is held before it is emptied, so that the sounds a test causes stay there for
    // Sonidos() to count.
    TThreadPitidos::Set_Hold_For_Tests(true);
    TThreadPitidos::Global().Clear_Queue();
    carpeta_ = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ruta_log_ = carpeta_ + "/common.log";
    registro_ = new TRegistra(ruta_log_.c_str(), true, true, true, true);
    // Kept so that TearDown can put it back.
    anterior_ = TRegistra::Comun();
    TRegistra::Set_Comun(registro_);
    registro_->Start();
    ajustes.Data_Folder = plat_nombre(carpeta_).c_str();
    Publica();
  }
  void TearDown() override {
    // The earlier log goes back before registro_ is deleted, so the common log never points to a
    // freed object.
    TRegistra::Set_Comun(anterior_);
    delete registro_;
    TThreadPitidos::Global().Clear_Queue();
    TThreadPitidos::Set_Hold_For_Tests(false);
    TDailyEventLog::Set_Position_Hook(nullptr);
    plat::Set_Beep_Handler(nullptr);
    Set_Reloj_Vista(nullptr);
    Set_Reloj(nullptr);
    TDatosMovilMovingMap::Set_Settings(TAjustesMovil());
  }
  // Turns a path into the program's form with a closing separator: "/tmp/a" becomes "\tmp\a\".
  static std::string plat_nombre(std::string const& linux_path) {
    std::string s = linux_path;
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
    return s + "\\";
  }
  void Publica() { TDatosMovilMovingMap::Set_Settings(ajustes); }
  std::string Log() const { return quorv_test::ReadFileBytes(ruta_log_); }
  int Sonidos() {
    VectorP<TWavConTipo> cola(0, 4, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    return cola.Count();
  }

  TAjustesMovil ajustes;
  std::string carpeta_;
  std::string ruta_log_;
  TRegistra* registro_ = nullptr;
  TRegistra* anterior_ = nullptr;
};

}  // namespace movil_prueba
