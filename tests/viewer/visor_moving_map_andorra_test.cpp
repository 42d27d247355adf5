// Following a recalculated road route to its end on real data: the Andorra road map with the sample
// map's networks, a go-to, 300 m off the route until it is recalculated, then the new route driven
// along its road shapes one fix a second, the test driving the clock. Every leg has its shape before the
// vehicle reaches it, detailing passes run only with fewer than five legs detailed ahead, and the cues
// queued on the sound queue name the route's own manoeuvres in order, each before its turn, none twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/viewer/carreteras_andorra.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

std::atomic<double>& Hora() {
  static std::atomic<double> t{0.0};
  return t;
}
double Reloj() { return Hora().load(); }

class MovingMapAndorra : public destinos_prueba::Destinos {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    visor_->cjto_charts = &mapas_;
    destinos_prueba::Destinos::TearDown();
    Set_Reloj(nullptr);
  }
  void Carga() {
    dir_ = quorv_test::NewTempSubdir("moving_map_andorra");
    ASSERT_NO_FATAL_FAILURE(carreteras_.Carga(dir_));
    visor_->cjto_charts = &carreteras_.set;
  }
  carreteras_andorra::Carreteras carreteras_;
  std::string dir_;
};

// What the driver reads of the object and its route.
struct TEstado {
  int32_t balizas = 0;
  int32_t planeados = 0;
  int32_t detallados = 0;
  float posicion = 0.0f;
  float recorrido = 0.0f;
};

TEstado Lee(TDatosMovilMovingMap* movil, TRuta* ruta) {
  TThreadBlockElem objeto(movil, BlockElem_Lectura);
  TThreadBlockElem linea(ruta, BlockElem_Lectura);
  TEstado e;
  e.balizas = ruta->Numero();
  TRutaOnRoad const* carretera = ruta->On_Road();
  e.planeados = carretera != nullptr ? carretera->Count() : -1;
  e.detallados = carretera != nullptr ? carretera->Detailed_Up_To : -1;
  e.posicion = movil->posicion_ruta;
  e.recorrido = movil->distancia_ruta;
  return e;
}

// A sound file's word: its name without folder and extension.
std::string Palabra(char const* fichero) {
  std::string s = fichero;
  size_t const barra = s.find_last_of("\\/");
  if (barra != std::string::npos) s = s.substr(barra + 1);
  size_t const punto = s.rfind('.');
  if (punto != std::string::npos) s = s.substr(0, punto);
  return s;
}

std::vector<std::string> Palabras_De(int32_t codigo) {
  Vector<DString> lista(0, 4);
  Manoeuvre_Words(codigo, lista);
  std::vector<std::string> r;
  for (int32_t i = 0; i < lista.Count(); ++i) r.push_back(Palabra(lista[i].c_str()));
  return r;
}

std::string Junta(std::vector<std::string> const& v) {
  std::string s;
  for (auto const& p : v) {
    if (!s.empty()) s += ' ';
    s += p;
  }
  return s;
}

struct TCue {
  int fix;
  float recorrido;
  bool llegada;
  std::vector<std::string> palabras;
};

class MovingMapAndorraRutas : public MovingMapAndorra, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(MovingMapAndorraRutas, ARecalculatedRouteIsDetailedAheadAndAnnouncedInOrder) {
  ASSERT_NO_FATAL_FAILURE(Carga());
  En_Carretera();
  // The object follows its route by the record it was given, here the one of on-road following
  // whatever an earlier test published: a car that keeps to its road round the sample map's
  // switchbacks must never be going the wrong way.
  std::shared_ptr<TAjustesMovil const> const registro = TDatosMovilMovingMap::Settings();
  TAjustesMovil en_carretera = *registro;
  en_carretera.OffRoadOnRoadMode = 1;
  TDatosMovilMovingMap::Set_Settings(en_carretera);
  struct Devuelve {
    std::shared_ptr<TAjustesMovil const> registro;
    ~Devuelve() { TDatosMovilMovingMap::Set_Settings(*registro); }
  } devuelve{registro};
  hilos_ruta::LogPrueba log{"moving_map_andorra"};
  // From the present second on: the mobile of the fixture already holds a fix of now.
  Hora().store(std::floor(Reloj_UTC_Ahora()));
  Set_Reloj(&Reloj);
  TThreadPitidos::Set_Hold_For_Tests(true);
  TThreadPitidos::Global().Clear_Queue();
  struct Suelta {
    ~Suelta() {
      TThreadPitidos::Global().Clear_Queue();
      TThreadPitidos::Set_Hold_For_Tests(false);
      TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    }
  } suelta;
  uint32_t const semilla = GetParam();
  TPuntoCoord a, b;
  carreteras_.Dos_Posiciones(semilla, a, b);
  Coloca(a, 0.0f, 0.0f);
  TBaliza destino(nullptr);
  destino.nom = "Destination";
  destino.posicion = b;
  ASSERT_TRUE(visor_->Moving_Map_Goto_Waypoint(&destino, nullptr, false, 0));
  TRuta* ruta = movil_->ruta;
  ASSERT_NE(ruta, nullptr);
  {
    TThreadBlockElem escritura(movil_, BlockElem_Escritura);
    movil_->activo = true;
  }
  TPuntoGrados g;
  ASSERT_TRUE(a.Get_Grados(g));
  movil_prueba::Lugar const fuera{g.lat + 300.0 / 111120.0, g.lon};
  double t = Hora().load();
  bool adoptada = false;
  for (int i = 0; i < 120 && !adoptada; ++i) {
    t += 1.0;
    Hora().store(t);
    movil_->Anyade(false, movil_prueba::Fix(fuera, t, 10.0f));
    visor_->MsgTiempoReal(kTiempoRealDatos, 0);
    if (visor_->thread_routing != nullptr) {
      TThreadRouting* hilo = visor_->thread_routing.get();
      hilos_ruta::Espera([&] { return hilo->Result_Ready() || (!hilo->Busy() && !hilo->Pending()); });
    }
    TThreadBlockElem lectura(movil_, BlockElem_Lectura);
    adoptada = ruta->Recalculated;
  }
  ASSERT_TRUE(adoptada);
  EXPECT_EQ(log.Veces("Activando ruta recalculada"), 1);
  TThreadPitidos::Global().Clear_Queue();

  TPuntoCoord c;
  c.Set_Grados(TPuntoGrados(fuera.lon, fuera.lat));
  std::vector<TCue> oidos;
  bool fin = false;
  bool al_final = false;
  std::vector<TPuntoCoord> delante;
  int32_t tramo_cola = 0;
  int32_t vertice_cola = 0;
  int32_t balizas_cola = Lee(movil_, ruta).balizas;
  int pasadas = 0;
  // Where the object was counted off its route, and the turn-back points of the road driven: where it
  // runs into a dead end and back over the same points.
  struct TFuera {
    int fix;
    TPuntoCoord donde;
  };
  std::vector<TFuera> fuera_en;
  std::vector<TPuntoCoord> vueltas;
  TPuntoCoord vertice, vertice_antes;
  int vertices = 0;
  for (int i = 0; i < 5000 && !fin; ++i) {
    SCOPED_TRACE(i);
    TEstado const antes = Lee(movil_, ruta);
    // The road ahead, taken from the route's shapes as far as 15 m are needed: a leg must have its
    // shape before the vehicle reaches it.
    double queda = 0.0;
    for (size_t q = 0; q < delante.size(); ++q) queda += (q == 0 ? c : delante[q - 1]).Distance(delante[q], 1);
    while (queda < 15.0 && !al_final) {
      TPuntoCoord const cola_camino = delante.empty() ? c : delante.back();
      TThreadBlockElem linea(ruta, BlockElem_Lectura);
      int32_t const n = ruta->Numero();
      if (n != balizas_cola) {
        // Joined legs carry on in the leg before them: the road's end is looked for again there.
        bool hallado = false;
        for (int32_t j = std::max(0, tramo_cola - (balizas_cola - n) - 1); j <= std::min(tramo_cola, n - 2) && !hallado; ++j) {
          TPolilineaCoords const* forma = ruta->Waypoint(j).polilinea;
          for (int32_t k = 0; forma != nullptr && k < forma->puntos.Count() && !hallado; ++k) {
            if (!forma->puntos[k].Same_Position(cola_camino)) continue;
            hallado = true;
            tramo_cola = j;
            vertice_cola = k;
          }
        }
        ASSERT_TRUE(hallado) << "the road ahead is on no leg";
        balizas_cola = n;
      }
      TPolilineaCoords const* forma = ruta->Waypoint(tramo_cola).polilinea;
      ASSERT_NE(forma, nullptr);
      int32_t const m = forma->puntos.Count();
      if (vertice_cola + 1 < m) {
        for (int32_t z = vertice_cola + 1; z < m; ++z) delante.push_back(forma->puntos[z]);
        vertice_cola = m - 1;
      } else if (tramo_cola == n - 2) {
        al_final = true;
      } else {
        TPolilineaCoords const* otra = ruta->Waypoint(tramo_cola + 1).polilinea;
        ASSERT_NE(otra, nullptr) << "leg " << tramo_cola + 1 << " of " << n - 1 << " reached without its shape";
        for (int32_t z = 1; z < otra->puntos.Count(); ++z) delante.push_back(otra->puntos[z]);
        ++tramo_cola;
        vertice_cola = otra->puntos.Count() - 1;
      }
      queda = 0.0;
      for (size_t q = 0; q < delante.size(); ++q) queda += (q == 0 ? c : delante[q - 1]).Distance(delante[q], 1);
    }
    // 15 m on, or to the end.
    double paso = 15.0;
    while (!delante.empty()) {
      double const d = c.Distance(delante.front(), 1);
      if (d > paso) {
        TPuntoGrados gu, gw;
        c.Get_Grados(gu);
        delante.front().Get_Grados(gw);
        double const f = paso / d;
        c.Set_Grados(TPuntoGrados(gu.lon + f * (gw.lon - gu.lon), gu.lat + f * (gw.lat - gu.lat)));
        break;
      }
      paso -= d;
      c = delante.front();
      delante.erase(delante.begin());
      if (vertices >= 2 && c.Same_Position(vertice_antes)) vueltas.push_back(vertice);
      vertice_antes = vertice;
      vertice = c;
      ++vertices;
    }
    if (delante.empty() && al_final) fin = true;
    TPuntoGrados gc;
    c.Get_Grados(gc);
    t += 1.0;
    Hora().store(t);
    movil_->Anyade(false, movil_prueba::Fix({gc.lat, gc.lon}, t, 15.0f));
    TEstado const seguido = Lee(movil_, ruta);
    visor_->MsgTiempoReal(kTiempoRealDatos, 0);
    TEstado const despues = Lee(movil_, ruta);
    if (movil_->ruta != nullptr && movil_->Off_Route_Count() > 0) fuera_en.push_back({i, c});
    if (despues.detallados != antes.detallados || despues.balizas != antes.balizas) {
      ++pasadas;
      EXPECT_LT(antes.detallados, static_cast<int32_t>(seguido.posicion) + 5) << "detailed only with fewer than five ahead";
    }
    VectorP<TWavConTipo> cola(0, 4, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    bool const llegada = movil_->ruta == nullptr;
    if (cola.Count() > 0) {
      TCue cue{i, llegada ? -1.0f : despues.recorrido, llegada, {}};
      for (int32_t z = 0; z < cola.Count(); ++z) cue.palabras.push_back(Palabra(cola[z].File.c_str()));
      oidos.push_back(cue);
      TThreadPitidos::Global().Clear_Queue();
    }
    if (llegada) fin = true;
  }
  EXPECT_EQ(movil_->ruta, nullptr) << "driven to the end";
  // A car keeping to its road is never off its route nor going the wrong way, round hairpins too. Only
  // where the road turns back on itself may the nearest point of the route lie on the way out while
  // the car is on the way back.
  for (TFuera const& f : fuera_en) {
    bool const en_vuelta = std::any_of(vueltas.begin(), vueltas.end(),
                                       [&](TPuntoCoord const& v) { return v.Distance(f.donde, 1) < 40.0; });
    EXPECT_TRUE(en_vuelta) << "counted off its route at fix " << f.fix;
  }
  EXPECT_EQ(log.Veces("Activando ruta recalculada"), 1) << "not recalculated again on the way";
  EXPECT_GT(pasadas, 0) << "legs were detailed on the way";
  // The route's own manoeuvres, now every leg is detailed: the waypoints whose code has words, and
  // where along the route each stands.
  struct TManiobra {
    int32_t baliza;
    float donde;
    std::vector<std::string> palabras;
  };
  std::vector<TManiobra> maniobras;
  std::vector<std::vector<std::string>> por_baliza;
  {
    TThreadBlockElem linea(ruta, BlockElem_Lectura);
    TRutaOnRoad const* carretera = ruta->On_Road();
    ASSERT_NE(carretera, nullptr);
    EXPECT_GE(carretera->Detailed_Up_To, ruta->Numero() - 1);
    for (int32_t i = 0; i < ruta->Numero(); ++i) {
      TBaliza& w = ruta->Waypoint(i);
      if (i + 1 < ruta->Numero()) {
        EXPECT_NE(w.polilinea, nullptr) << "leg " << i << " detailed";
      }
      por_baliza.push_back(Palabras_De(Manoeuvre_Code(w)));
      if (i > 0 && !por_baliza.back().empty()) maniobras.push_back({i, ruta->Length_Between(0, i), por_baliza.back()});
    }
  }
  ASSERT_FALSE(maniobras.empty());
  EXPECT_EQ(Junta(maniobras.back().palabras), "Arrive");
  std::string lista;
  for (auto const& m : maniobras) lista += std::to_string(m.baliza) + ":" + Junta(m.palabras) + "@" + std::to_string(static_cast<int>(m.donde)) + " ";
  SCOPED_TRACE(lista);
  ASSERT_GE(oidos.size(), 2u);
  // Each cue: the distance words, the manoeuvre, and maybe "then" and the one after it.
  size_t siguiente = 0;
  std::vector<std::string> dichos;
  int llegadas = 0;
  // The waypoints heard, on their own or chained after the one before.
  std::vector<int32_t> oidas;
  for (TCue const& cue : oidos) {
    std::string const texto = Junta(cue.palabras);
    std::string traza = "fix ";
    traza += std::to_string(cue.fix);
    traza += ": ";
    traza += texto;
    SCOPED_TRACE(traza);
    if (cue.llegada) {
      // Reaching the end announces the arrival.
      EXPECT_EQ(texto, "Arrive");
      ++llegadas;
      continue;
    }
    std::vector<std::string> resto = cue.palabras;
    std::string distancia;
    if (!resto.empty() && resto[0] == "after") {
      size_t const n = resto.size() > 2 && resto[2] == "Meters" ? 3 : 2;
      ASSERT_GE(resto.size(), n);
      distancia = Junta(std::vector<std::string>(resto.begin(), resto.begin() + static_cast<long>(n)));
      resto.erase(resto.begin(), resto.begin() + static_cast<long>(n));
    }
    // The first manoeuvre from the last one heard whose words lead the cue and that is still ahead.
    size_t j = siguiente;
    for (; j < maniobras.size(); ++j) {
      auto const& p = maniobras[j].palabras;
      if (resto.size() >= p.size() && std::equal(p.begin(), p.end(), resto.begin()) &&
          cue.recorrido <= maniobras[j].donde + 30.0f) {
        break;
      }
    }
    ASSERT_LT(j, maniobras.size()) << "a cue of a manoeuvre of the route, in order, before its turn (" << cue.recorrido << " m)";
    std::vector<std::string> luego(resto.begin() + static_cast<long>(maniobras[j].palabras.size()), resto.end());
    if (!luego.empty()) {
      // Chained: the waypoint after it.
      ASSERT_LT(static_cast<size_t>(maniobras[j].baliza + 1), por_baliza.size());
      std::vector<std::string> esperado{"then"};
      for (auto const& p : por_baliza[static_cast<size_t>(maniobras[j].baliza + 1)]) esperado.push_back(p);
      EXPECT_EQ(Junta(luego), Junta(esperado));
      oidas.push_back(maniobras[j].baliza + 1);
    }
    oidas.push_back(maniobras[j].baliza);
    std::string const clave = std::to_string(maniobras[j].baliza) + " " + distancia;
    EXPECT_EQ(std::count(dichos.begin(), dichos.end(), clave), 0) << "said once: " << clave;
    dichos.push_back(clave);
    siguiente = j;
  }
  EXPECT_EQ(llegadas, 1);
  // Every manoeuvre that lies more than 100 m on from the one before it is heard before its turn (the
  // destination too). Nearer ones are heard only chained to the one before: the object keeps its
  // place at a passed waypoint for its first 50 m beyond it, and a warning already behind is not said.
  for (size_t j = 0; j < maniobras.size(); ++j) {
    float const desde = j == 0 ? 0.0f : maniobras[j - 1].donde;
    if (maniobras[j].donde - desde <= 100.0f) continue;
    EXPECT_NE(std::count(oidas.begin(), oidas.end(), maniobras[j].baliza), 0)
        << "heard: " << maniobras[j].baliza << " " << Junta(maniobras[j].palabras);
  }
  visor_->Stop_Threads();
}

// Seeded go-tos of 6, 17 and 23 km: short and long routes, roundabouts, joined legs.
INSTANTIATE_TEST_SUITE_P(Semillas, MovingMapAndorraRutas, ::testing::Values(2027u, 2026u, 8u));

}  // namespace
