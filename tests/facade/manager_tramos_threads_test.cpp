/*
 * Puts a writer thread and the test's own thread on one track, with an atomic flag to tell the
 * reader when the writer has finished. The reader asks for the shared page again on each pass, in
 * point mode and then in section mode.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/elements/campos.h"
#include "engine/facade/manager_tramos.h"
#include "engine/tracks/vol_gps.h"

namespace {

// A recording thread appends points under the track's write lock, moving the point storage, while the
// page reads and writes one point: every read sees that point's own icon and segment record.
TEST(ManagerTramosThreads, PageReadsWhileARecordingThreadAppends) {
  TVolGPS track;
  for (int k = 0; k < 3; ++k) track.puntos.New_Item().tiempo = 1714558830.0 + k;
  ASSERT_TRUE(track.Point(1)->Set_Icon("flag.bmp", "summit", &track));
  track.Point(1)->tramo = new TDatosTramoTrack;
  track.Point(1)->tramo->nombre = "Leg";

  constexpr int kPuntos = 3000;
  std::atomic<bool> fin{false};
  std::thread grabacion([&] {
    for (int k = 0; k < kPuntos; ++k) {
      auto* p = new TPuntVol;
      p->tiempo = 1714558900.0 + k;
      track.Append_Point_Projected(p, false);
    }
    fin = true;
  });

  int lecturas = 0;
  // Runs until the writer is done and at least 200 passes are made, so a fast writer cannot leave
  // the reads too few.
  while (!fin || lecturas < 200) {
    TValCampo v;
    TManagerTramos& punto = TManagerTramos::Get_Shared(&track, 1, false);
    ASSERT_TRUE(punto.Retorna_Val_Campo_Global(TManagerTramos::kCampoIcono, v, false, false));
    ASSERT_STREQ(v.texto.c_str(), "flag.bmp");
    ASSERT_TRUE(punto.Retorna_Val_Campo_Global(TManagerTramos::kCampoTexto, v, false, false));
    ASSERT_STREQ(v.texto.c_str(), "summit");
    // Writes back the same text, so the next pass can expect the same value.
    v.texto = "summit";
    DString error;
    ASSERT_TRUE(punto.Modifica_Campo_Global2(TManagerTramos::kCampoTexto, v, error)) << error.c_str();

    TManagerTramos& tramo = TManagerTramos::Get_Shared(&track, 2, true);
    // Asked at point 2, the page moves back to the record of point 1.
    ASSERT_EQ(tramo.Punto(), 1);
    ASSERT_TRUE(tramo.Retorna_Val_Campo_Global(TManagerTramos::kCampoNombre, v, false, false));
    ASSERT_STREQ(v.texto.c_str(), "Leg");
    ++lecturas;
  }
  // Joined before counting, so all 3003 points are in.
  grabacion.join();
  EXPECT_EQ(track.puntos.Count(), 3 + kPuntos);
  TManagerTramos::Olvida(&track);
}

}  // namespace
