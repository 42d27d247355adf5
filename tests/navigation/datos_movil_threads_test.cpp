// A reader thread adds fixes to the moving object while the UI thread reads it, replaces its recording
// track and resets its counters.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/support/lienzo.h"
#include "tests/navigation/movil_prueba.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

class MovilThreads : public movil_prueba::Entorno {};

TEST_F(MovilThreads, AReaderAddsFixesWhileTheInterfaceReadsAndEdits) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  constexpr int kFixes = 600;
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 1.0, kFixes);
  ASSERT_EQ(static_cast<int>(l.size()), kFixes);
  TDatosMovilMovingMap movil;
  std::vector<std::unique_ptr<TVolGPS>> tracks;
  for (int i = 0; i < 3; ++i) {
    tracks.push_back(std::make_unique<TVolGPS>(nullptr));
    tracks.back()->nom = (plat_nombre(carpeta_) + "rec" + std::to_string(i) + ".trk").c_str();
  }
  ASSERT_TRUE(movil.Attach_Track(tracks[0].get()));
  std::atomic<int> hechos{0};
  std::thread lector([&] {
    for (int i = 0; i < kFixes; ++i) {
      // 10 Hz: the clock follows the fixes.
      double const t = Base() + 0.1 * i;
      movil_prueba::Ahora().store(t);
      movil.Anyade(false, Fix(l[i], t, 10.0f));
      hechos.store(i + 1);
    }
  });
  Lienzo lienzo(elements_test::plano::kLado, elements_test::plano::kLado);
  elements_test::Mapa dc(elements_test::plano::kLado, elements_test::plano::kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(elements_test::plano::kX0, elements_test::plano::kY0, 1.0f);
  movil.flags |= TElementoGPS::kFlagVisible;
  int vueltas = 0;
  while (hechos.load() < kFixes) {
    TPuntoCoord p;
    movil.Current_Position(p, 3, true, false);
    TPuntVol const ultimo = movil.Last_Fix_Point();
    if (ultimo.tiempo > 1.0) {
      EXPECT_TRUE(ultimo.posicion.Rellenado());
    }
    float v = 0.0f;
    bool atras = false;
    movil.Get_Trip_Counter(0, v, atras);
    // The fields the application shows, answered while fixes arrive.
    for (TEnumCampo c : {17, 21, 22, 25, 39, 41, 64, 65, 70, 72, 79, 90, 99, 306, 330, 363, 607, 608, 609, 906}) {
      TValCampo valor;
      movil.Retorna_Val_Campo_Global(c, valor, false, false);
    }
    float const h = movil.Display_Heading();
    EXPECT_GE(h, -1.0f);
    if (vueltas % 10 == 0) movil.Pinta(dc, true, false);
    if (vueltas % 50 == 0) {
      movil.Attach_Track(tracks[(vueltas / 50) % tracks.size()].get());
      movil.Reset_Trip_Counter(0);
    }
    ++vueltas;
    std::this_thread::yield();
  }
  lector.join();
  EXPECT_TRUE(movil.Has_Data());
  EXPECT_NEAR(movil.Last_Fix_Point().tiempo, Base() + 0.1 * (kFixes - 1), 1e-3);
  EXPECT_GT(vueltas, 0);
}

}  // namespace
