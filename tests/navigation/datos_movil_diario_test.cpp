/*
 * Feeds one fix to each of two moving objects while the daily event log is switched on, then reads
 * the log back from disk and compares the position records with the fixes. The fixture gives the
 * process-wide log a new data folder for the test and switches it off afterwards. Records are
 * collected as text from the files under that folder's log directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/facade/daily_event_log.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/support/test_env.h"

namespace {

using movil_prueba::Ahora;
using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

class MovilDiario : public movil_prueba::Entorno {
 protected:
  void SetUp() override {
    // The base goes first, since the hook cleared next is one that it sets.
    movil_prueba::Entorno::SetUp();
    // The log's own writer, not the fixture's counter.
    TDailyEventLog::Set_Position_Hook(nullptr);
    carpeta_log_ = quorv_test::NewTempSubdir("diario_movil");
    TStringNomFitx::Set_Path_de_AppData(plat_nombre(carpeta_log_).c_str());
    TDailyEventLog::Global()->Enable(true);
  }
  void TearDown() override {
    TDailyEventLog::Global()->Enable(false);
    TStringNomFitx::Set_Path_de_AppData("");
    movil_prueba::Entorno::TearDown();
  }
  // Returns the text between each " T " mark and the carriage return after it. Files come in
  // unspecified directory order, so records are in written order only within one file.
  std::vector<std::string> Registros() {
    std::vector<std::string> r;
    for (auto const& f : std::filesystem::directory_iterator(carpeta_log_ + "/log")) {
      std::string const texto = quorv_test::ReadFileBytes(f.path().string());
      size_t i = 0;
      while ((i = texto.find(" T ", i)) != std::string::npos) {
        size_t const fin = texto.find('\r', i);
        // Without a closing carriage return, the record runs to the end of the file.
        r.push_back(texto.substr(i + 3, fin == std::string::npos ? std::string::npos : fin - i - 3));
        i += 3;
      }
    }
    return r;
  }
  std::string carpeta_log_;
};

// A fleet vehicle's fix writes that vehicle's own values, whichever mobile is the current one.
TEST_F(MovilDiario, EachMobilesPositionRecordCarriesItsOwnValues) {
  TDatosMovilMovingMap propio;
  TDatosMovilMovingMap vehiculo;
  vehiculo.tipo_fuente = 1;
  Ahora().store(Base());
  ASSERT_TRUE(propio.Anyade(false, Fix(Lugar{41.5, 2.0}, Base(), 5.0f, 120.0f)));
  Ahora().store(Base() + 10);
  ASSERT_TRUE(vehiculo.Anyade(false, Fix(Lugar{-33.25, 151.125}, Base() + 10, 20.0f, 30.0f)));
  std::vector<std::string> r = Registros();
  // Must stop the test on failure, as both entries are indexed below.
  ASSERT_EQ(r.size(), 2u);
  // Longitude, latitude, satellites.
  EXPECT_EQ(r[0].substr(0, 25), "+002.00000 +041.50000 08 ") << r[0];
  // 25 characters cover two signed ten-character coordinates, the two-digit count and three
  // spaces.
  EXPECT_EQ(r[1].substr(0, 25), "+151.12500 -033.25000 08 ") << r[1];
}

}  // namespace
