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

// The object's own fields.
constexpr TEnumCampo kCampos[] = {
    0,   17,  18,  19,  20,  21,  22,  25,  37,  39,  41,  46,  47,  49,  57,  59,  61,  62,  64,  65,  70,
    71,  72,  73,  74,  77,  79,  81,  82,  83,  84,  85,  87,  89,  90,  91,  92,  93,  95,  96,  99,  110,
    111, 124, 152, 186, 198, 199, 218, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 313, 314,
    317, 318, 330, 334, 335, 337, 338, 340, 341, 342, 344, 347, 348, 350, 351, 352, 360, 361, 362, 363, 364,
    367, 368, 369, 370, 371, 372, 605, 606, 607, 608, 609, 611, 612, 903, 904, 905, 906, 907, 908, 2601, 2602,
    2603, 2604, 2605, 2607, 2608, 2609, 2610, 2611};

// One thread feeds fixes while this one reads, draws and swaps tracks. What it checks in the
// middle holds at any moment, as the interleaving differs from run to run; exact values are
// checked only after the join.
TEST_F(MovilThreads, AReaderAddsFixesWhileTheInterfaceReadsAndEdits) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  // 600 fixes at 10 Hz are a minute of driving. One metre every 0.1 s matches the 10 m/s they
  // carry.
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
      // Stored after Anyade has returned, so when the loop below sees kFixes the last fix is
      // already in.
      hechos.store(i + 1);
    }
  });
  Lienzo lienzo(elements_test::plano::kLado, elements_test::plano::kLado);
  elements_test::Mapa dc(elements_test::plano::kLado, elements_test::plano::kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(elements_test::plano::kX0, elements_test::plano::kY0, 1.0f);
  movil.flags |= TElementoGPS::kFlagVisible;
  int vueltas = 0;
  // Only EXPECT is used in here: a failing ASSERT would leave the function with the thread still
  // joinable, and its destructor would end the program.
  while (hechos.load() < kFixes) {
    TPuntoCoord p;
    movil.Current_Position(p, 3, true, false);
    TPuntVol const ultimo = movil.Last_Fix_Point();
    if (ultimo.tiempo > 1.0) {
      // A point with a time but no position would mean that it was read half written.
      EXPECT_TRUE(ultimo.posicion.Rellenado());
    }
    float v = 0.0f;
    bool atras = false;
    movil.Get_Trip_Counter(0, v, atras);
    // Every field of the object, answered while fixes arrive.
    for (TEnumCampo c : kCampos) {
      TValCampo valor;
      movil.Retorna_Val_Campo_Global(c, valor, false, false);
    }
    float const h = movil.Display_Heading();
    EXPECT_GE(h, -1.0f);
    if (vueltas % 10 == 0) movil.Pinta(dc, true, false);
    if (vueltas % 50 == 0) {
      // Passes 0, 50, 100 and 150 attach tracks 0, 1, 2 and 0 again, so the recording track
      // changes while fixes arrive.
      movil.Attach_Track(tracks[(vueltas / 50) % tracks.size()].get());
      movil.Reset_Trip_Counter(0);
    }
    ++vueltas;
    std::this_thread::yield();
  }
  // The thread uses locals of this function by reference, so it has to finish before they go.
  lector.join();
  EXPECT_TRUE(movil.Has_Data());
  EXPECT_NEAR(movil.Last_Fix_Point().tiempo, Base() + 0.1 * (kFixes - 1), 1e-3);
  // Shows that this thread went round at least once before all the fixes were in.
  EXPECT_GT(vueltas, 0);
}

}  // namespace
