#pragma once

// The daily event log's tests: a clock the test sets, a zone of UTC + 1 without daylight saving, the
// application-data folder (where the day's files go) and the common log in a folder of the test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/var_config.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace diario_prueba {

inline std::atomic<double>& Ahora() {
  static std::atomic<double> ahora{0.0};
  return ahora;
}

inline double Reloj() { return Ahora().load(); }

inline double Utc(int y, int mo, int d, int h, int mi, int s) { return TTemps(y, mo, d, h, mi, s).Unix_Seconds(); }

// A zone record of the engine's zone file: name, bias in minutes (UTC = local + bias), no daylight.
inline std::string Zona_Fija(char const* nombre, int32_t bias) {
  std::string r(1580, '\0');
  for (size_t i = 0; nombre[i] != 0; ++i) r[2 * i] = nombre[i];
  for (int i = 0; i < 4; ++i) r[512 + i] = static_cast<char>((static_cast<uint32_t>(bias) >> (8 * i)) & 0xFF);
  return r;
}

// The lines of a day's file: the writer begins every line with its line end, so the file's first line
// is empty and is left out, as is the byte-order mark the writer puts first in UTF-8.
inline std::vector<std::string> Lineas(std::string const& ruta) {
  std::vector<std::string> lineas;
  std::string bytes = quorv_test::ReadFileBytes(ruta);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::istringstream texto(bytes);
  std::string l;
  while (std::getline(texto, l)) {
    while (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) lineas.push_back(l);
  }
  return lineas;
}

class Entorno : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Reloj(&Reloj);
    Ahora().store(Utc(2024, 3, 1, 10, 0, 0));
    zona_ = quorv_test::TempDir() + "/timezones.dat";
    ASSERT_TRUE(quorv_test::WriteFileBytes(zona_, Zona_Fija("Test", -60)));
    Set_Time_Zone(0);
    ASSERT_DOUBLE_EQ(Time_Zone_Offset(), -3600.0);
    carpeta_ = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    TStringNomFitx::Set_Path_de_AppData(plat::InternalName(carpeta_.c_str()).c_str());
    ruta_comun_ = carpeta_ + "/common.log";
    comun_ = new TRegistra(plat::InternalName(ruta_comun_.c_str()).c_str(), true, true, true, true);
    anterior_ = TRegistra::Comun();
    TRegistra::Set_Comun(comun_);
    comun_->Start();
  }
  void TearDown() override {
    TRegistra::Set_Comun(anterior_);
    delete comun_;
    TStringNomFitx::Set_Path_de_AppData("");
    std::filesystem::remove(zona_);
    Time_Zone_ID_Setting() = 39;
    Update_Time_Zone();
    Set_Reloj(nullptr);
  }

  static void Pon_Hora(double utc) { Ahora().store(utc); }
  std::string const& Carpeta() const { return carpeta_; }
  std::string Fichero(int y, int m, int d) const {
    char b[40];
    std::snprintf(b, sizeof b, "/log/data%04d%02d%02d.txt", y, m, d);
    return carpeta_ + b;
  }
  std::string Log_Comun() const { return quorv_test::ReadFileBytes(ruta_comun_); }

 private:
  std::string zona_;
  std::string carpeta_;
  std::string ruta_comun_;
  TRegistra* comun_ = nullptr;
  TRegistra* anterior_ = nullptr;
};

}  // namespace diario_prueba
