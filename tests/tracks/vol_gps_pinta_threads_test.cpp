#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/elements/thread_block_elem.h"
#include "engine/tracks/vol_gps.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"

namespace {

using elements_test::Mapa;
using elements_test::Utm;
using namespace elements_test::plano;

class PintaTrackThreads : public geo_test::ConDatums {};

// The recording thread appends fixes under the write lock while the user interface paints the track
// over and over under the read lock: every paint sees whole points, and the line grows.
TEST_F(PintaTrackThreads, RecordingAppendsWhileTheTrackIsPainted) {
  Lienzo lienzo(kLado, kLado);
  Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(kX0, kY0, 1.0f);
  TVolGPS t;
  t.color = TColorIG(0x0000FF);
  t.ancho = 1;
  t.flags |= TElementoGPS::kFlagVisible;
  constexpr int kPuntos = 3000;
  auto fijo = [](int k) {
    auto* p = new TPuntVol;
    p->posicion = Utm(kX0 - 90.0 + (k % 180) + 0.1, kY0 + (k / 180) - 0.1);
    p->posicion.altitud = 0.0f;
    p->tiempo = 1714558830.0 + k;
    return p;
  };
  t.Append_Point_Projected(fijo(0), false);
  t.Append_Point_Projected(fijo(1), false);
  std::atomic<bool> fin{false};
  std::thread grabador([&] {
    for (int k = 2; k < kPuntos; ++k) {
      TThreadBlockElem escritura(&t, BlockElem_Escritura);
      t.Add_Point(fijo(k), -1, true);
    }
    fin = true;
  });
  int pintadas = 0;
  while (!fin || pintadas < 3) {
    lienzo.Fill(kGris);
    TTrackPaintParams p;
    p.guarda_pantalla = true;
    t.Paint(dc, p);
    ++pintadas;
  }
  grabador.join();
  EXPECT_EQ(t.Num_Points(), kPuntos);
  lienzo.Fill(kGris);
  TTrackPaintParams p;
  t.Paint(dc, p);
  EXPECT_GT(lienzo.Cuenta(kRojo), 1000);
  EXPECT_TRUE(lienzo.GuardaIntacta());
}

}  // namespace
