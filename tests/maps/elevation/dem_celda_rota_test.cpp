// A damaged cell of an elevation file: the lookups that meet it fail once with its reason, instead of
// asking the caller to try again for ever, and the cell is not loaded again while the grid keeps its
// viewer; the file written again and opened again is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"

namespace {

constexpr float kDefecto = -1000.0f;
constexpr int kCelda = 128;

// Asks as callers must: again while the answer is "try later", at most 500 times.
float Consulta(Tdem const& dem, double x, double y, int modo, int& vueltas) {
  float v = Tdem::kValorPendiente;
  int intentos = 1;
  for (vueltas = 1; vueltas <= 500; ++vueltas) {
    v = dem.Get_Altitude(x, y, modo, kDefecto, -1, &intentos, nullptr);
    if (v != Tdem::kValorPendiente && intentos == 0) break;
    plat::SleepMs(2);
  }
  return v;
}

int Cuenta(std::string const& texto, std::string const& buscado) {
  int n = 0;
  for (size_t i = texto.find(buscado); i != std::string::npos; i = texto.find(buscado, i + 1)) ++n;
  return n;
}

TEST(DemDamagedCell, FailsOnceWithItsReasonAndIsNotLoadedAgainUntilTheFileIsOpenedAgain) {
  dem_test::Carga_Catalogos();
  std::string const qdem = dem_test::Hace_Qdem(dem_test::kVentana, "rota", "--cell 128x128 --encoding 9");
  std::string const sano = quorv_test::ReadFileBytes(qdem);
  Tdem bueno;
  DString error;
  ASSERT_TRUE(dem_test::Abre(bueno, qdem, error)) << error.c_str();
  // The middle fifth of the file, where the first levels' cells of the middle rows lie.
  std::string roto = sano;
  for (size_t i = roto.size() * 4 / 10; i < roto.size() * 6 / 10; ++i) roto[i] = static_cast<char>(i * 7);
  std::string const copia = dem_test::Ruta("copia.qdem");
  ASSERT_TRUE(quorv_test::WriteFileBytes(copia, roto));

  TRegistra registro(dem_test::Ruta("engine.log").c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  Tdem dem;
  ASSERT_TRUE(dem_test::Abre(dem, copia, error)) << error.c_str();
  struct Muestra {
    int c, r;
    double x, y;
  };
  std::vector<Muestra> fallidas;
  int sanas = 0;
  for (int r = 10; r < dem.Rows; r += 64) {
    for (int c = 10; c < dem.Columns; c += 64) {
      double x = 0, y = 0;
      dem.Cell_To_XY(c, r, x, y);
      int vueltas = 0;
      float const v = Consulta(dem, x, y, 0, vueltas);
      ASSERT_LE(vueltas, 500) << c << "," << r << " never ends";
      DString razon;
      if (dem.Failed_Cell(c, r, razon)) {
        EXPECT_FALSE(razon.IsEmpty());
        EXPECT_EQ(v, kDefecto) << c << "," << r;
        // The corner sample is the grid's no data, final at once.
        int intentos = 1;
        EXPECT_EQ(dem.Get_Altitude(x, y, 4, kDefecto, -1, &intentos, nullptr), static_cast<float>(dem.No_Data));
        EXPECT_EQ(intentos, 0);
        fallidas.push_back({c, r, x, y});
      } else {
        int sin_usar = 0;
        EXPECT_EQ(v, Consulta(bueno, x, y, 0, sin_usar)) << c << "," << r;
        ++sanas;
      }
    }
  }
  ASSERT_FALSE(fallidas.empty());
  EXPECT_GT(sanas, 0);

  // The cache drops its failed cells; the grid does not load them again.
  auto* visor = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dem.Reader->visor);
  ASSERT_NE(visor, nullptr);
  visor->CacheCeldas->Purge_Failed_Cells();
  for (Muestra const& m : fallidas) {
    int intentos = 1;
    EXPECT_EQ(dem.Get_Altitude(m.x, m.y, 0, kDefecto, -1, &intentos, nullptr), kDefecto);
    EXPECT_EQ(intentos, 0);
    TBlockerCelda b;
    EXPECT_EQ(visor->CacheCeldas->Find_Cell(visor->Level(0), m.r / kCelda, m.c / kCelda, b, false), nullptr)
        << m.c << "," << m.r;
  }
  TRegistra::Set_Comun(nullptr);
  std::string const log = quorv_test::ReadFileBytes(dem_test::Ruta("engine.log"));
  for (Muestra const& m : fallidas) {
    std::string const linea =
        ": elevation cell " + std::to_string(m.c / kCelda) + "," + std::to_string(m.r / kCelda) + " cannot be read: ";
    EXPECT_EQ(Cuenta(log, linea), 1) << linea << "\n" << log;
  }

  // The file written whole again and opened again: every sample reads.
  ASSERT_TRUE(quorv_test::WriteFileBytes(copia, sano));
  Tdem otra;
  ASSERT_TRUE(dem_test::Abre(otra, copia, error)) << error.c_str();
  for (Muestra const& m : fallidas) {
    int vueltas = 0;
    int sin_usar = 0;
    EXPECT_EQ(Consulta(otra, m.x, m.y, 0, vueltas), Consulta(bueno, m.x, m.y, 0, sin_usar));
    DString razon;
    EXPECT_FALSE(otra.Failed_Cell(m.c, m.r, razon));
  }
}

}  // namespace
