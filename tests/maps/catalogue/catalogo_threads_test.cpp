#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/maps/catalogue/indice_mapas.h"
#include "tests/maps/catalogue/catalogo_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using namespace catalogo_test;

class CatalogueThreads : public Catalogo {};

// The viewer builds the catalogue on its start thread while the user-interface thread lists and
// chooses maps.
TEST_F(CatalogueThreads, ScanWhileAnotherThreadAsks) {
  for (int i = 0; i < 12; ++i) {
    // Appended rather than a literal plus a string, which GCC 12 warns about falsely.
    std::string base = "m";
    base += std::to_string(i);
    Imp_Con_Bmp(base, 400000 + 200 * i, 4600000, 5);
  }
  Qdem("d", 20, 30.0, 399700.0);
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  ASSERT_EQ(c.Maps.Count(), 12);
  TPuntoCoord const p = Punto(c.Maps[0], 50, 50);
  std::atomic<bool> fin{false};
  std::thread escaneo([&] {
    for (int k = 0; k < 4; ++k) c.Load_Or_Scan(nullptr, true);
    fin = true;
  });
  int vueltas = 0;
  while (!fin || vueltas < 10) {
    TEntradasRetenidas retenidas;
    VectorP<TMapa> mapas(4, 4, false);
    c.Maps_At(p, mapas, true, "m", false, 0xFFFF, retenidas);
    c.Choose_Map_At(p, false, 0.0f, 1, 0);
    VectorP<Tdem> dems(4, 4, false);
    c.Dems_At(p, dems, "", true, retenidas);
    TStringNomFitx nombre("m3.imp");
    c.Find_File_Path(nombre);
    ++vueltas;
  }
  escaneo.join();
  EXPECT_EQ(c.Maps.Count(), 12);
  EXPECT_EQ(c.Dems.Count(), 1);
}

TEST_F(CatalogueThreads, ASecondLoadDuringTheFirstReturnsAtOnce) {
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  Escribe_Bytes(Mapa("pais.mpvf"), "double");
  quorv_test::TCreadorDoble creador;
  std::mutex m;
  std::condition_variable cv;
  bool dentro = false;
  bool suelta = false;
  // The first scan stops inside the reading of the vector map until the test lets it go.
  quorv_test::TCreadorDoble::al_crear = [&](quorv_test::TMapaVectorialDoble& v) {
    TPuntoCoord a;
    a.Set_Grados(TPuntoGrados(1.4, 42.4));
    TPuntoCoord b;
    b.Set_Grados(TPuntoGrados(1.8, 42.7));
    v.extension.Extend(a);
    v.extension.Extend(b);
    std::unique_lock<std::mutex> l(m);
    dentro = true;
    cv.notify_all();
    cv.wait(l, [&] { return suelta; });
  };
  TIndiceMapas primero(nullptr);
  std::thread escaneo([&] { primero.Load_Or_Scan(nullptr, true); });
  {
    std::unique_lock<std::mutex> l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return dentro; }));
  }
  TIndiceMapas segundo(nullptr);
  segundo.Load_Or_Scan(nullptr, true);
  EXPECT_EQ(segundo.Maps.Count(), 0);
  EXPECT_TRUE(segundo.Index_File.IsEmpty());
  {
    std::lock_guard<std::mutex> l(m);
    suelta = true;
  }
  cv.notify_all();
  escaneo.join();
  EXPECT_EQ(primero.Maps.Count(), 2);
  // Once the first has ended, a scan runs again.
  segundo.Load_Or_Scan(nullptr, true);
  EXPECT_EQ(segundo.Maps.Count(), 2);
}

}  // namespace
