/*
 * Drives the daily event log under a clock set by the tests and compares the lines in its files
 * with expected text. The fixture supplies clock, folder and file names, and a small element
 * answers the fields that a position record reads. A line is a prefix with local date and time, a
 * letter for the kind of record and then its text; it is written only while the log is enabled,
 * into the file of its local day. Python's printf-style formatting gives the reference for the
 * formats, and literal lines cover the other rules.
 */
#include "engine/facade/daily_event_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"
#include "platform/file_system.h"
#include "tests/facade/diario_prueba.h"
#include "tests/support/test_env.h"

namespace {

using diario_prueba::Entorno;
using diario_prueba::Lineas;
using diario_prueba::Utc;

constexpr double kPi = 3.14159265358979323846;

// The output of /usr/bin/python3 running the program, one list entry a line.
std::vector<std::string> Python(std::string const& programa) {
  // The program goes through a file, so its quotes and percent signs need no escaping for the
  // shell.
  std::string const ruta = quorv_test::TempDir() + "/diario_ref.py";
  EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, programa));
  std::vector<std::string> lineas;
  FILE* f = popen(("/usr/bin/python3 " + ruta).c_str(), "r");
  if (f == nullptr) {
    ADD_FAILURE() << "/usr/bin/python3 cannot be started";
    return lineas;
  }
  // Holds 511 characters of a line; a longer one would come back as several entries.
  char b[512];
  while (std::fgets(b, sizeof b, f) != nullptr) {
    std::string l(b);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lineas.push_back(l);
  }
  // pclose waits for the interpreter and returns its status, so a script that stops halfway fails
  // the test even if some lines were printed.
  EXPECT_EQ(pclose(f), 0) << "/usr/bin/python3 failed on " << programa;
  return lineas;
}

// An element answering the fields a test gives, in the engine's own units.
class Movil : public TElementoGPS {
 public:
  Movil() : TElementoGPS(TipoObj_Generico, nullptr) {}
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool, bool) override {
    auto it = campos.find(campo);
    // A field that the test did not give answers false and leaves valor as it was.
    if (it == campos.end()) return false;
    valor.SetDouble(it->second);
    return true;
  }
  std::map<TEnumCampo, double> campos;
};

// Longitude, latitude, field 90, speed and limit in m/s, and the heading in radians (the field answers
// degrees).
Movil Con(double lon, double lat, double alt, double vel, double vmax, double rumbo) {
  Movil m;
  // Only the heading is converted: 0.5 rad is stored as about 28.65 degrees. The speeds stay in
  // m/s.
  m.campos = {{198, lon}, {199, lat}, {90, alt}, {21, vel}, {99, vmax}, {22, rumbo * 180.0 / kPi}};
  return m;
}

class DailyEventLog : public Entorno {};

// The clock stands still during the test, so one prefix in the Python program serves for all the
// lines.
TEST_F(DailyEventLog, EachRecordIsThePrefixAndItsTextInTheSameFormatsAsPrintf) {
  // 2024-07-15 21:04:05 UTC is 22:04:05 in the test's zone (UTC + 1).
  Pon_Hora(Utc(2024, 7, 15, 21, 4, 5));
  TDailyEventLog log;
  log.Enable(true);
  log.Remember_Text_Reference('E', 51);
  log.Mode(true);
  log.Mode(false);
  log.Journey_Start(true, true, 7);
  // 12345 is wider than its four places and must still be written whole, as must 120 in the two
  // places of a recalculation.
  log.Journey_Start(false, false, 12345);
  log.Journey_End(7);
  log.Command(1, 205);
  log.Recalculation(3);
  log.Recalculation(120);
  // The record turns m/s into km/h: 13.89 becomes 050.00 and 27.2 becomes 098. A heading of 28.65
  // degrees reads NE.
  Movil m = Con(42.5063, -1.52181, 1234.4, 13.89, 27.2, 0.5);
  log.Position(&m);
  log.Message("shown");
  // Looking up text 1 does not replace the remembered reference, so both messages are logged as "W
  // E051". The message's own words do not reach the file.
  log.Remember_Text_Reference('E', 1);
  log.Message("product name looked up after it");

  std::vector<std::string> esperado = Python(R"(
p = 'BND%s %02d%02d%04d %02d:%02d:%02d ' % ('0001', 15, 7, 2024, 22, 4, 5)
print(p + 'M %d' % 3)
print(p + 'M %d' % 2)
print(p + 'J JOU%04d %s%s' % (7, 'Y ', 'F '))
print(p + 'J JOU%04d %s%s' % (12345, 'N ', 'S '))
print(p + 'J JOU%04d E ' % 7)
print(p + 'F %04dv%01d' % (205, 1))
print(p + 'R %02d' % 3)
print(p + 'R %02d' % 120)
print(p + 'T %+010.5f %+010.5f %02.0f %06.2f %03.0f %02.0f %s ' % (42.5063, -1.52181, 1234.4, 13.89 * 3.6, 27.2 * 3.6, -1, 'NE '))
print(p + 'W %c%03d' % ('E', 51))
print(p + 'W %c%03d' % ('E', 51))
)");
  EXPECT_EQ(Lineas(Fichero(2024, 7, 15)), esperado);
}

// Negative heights and speeds are written as zero. A sector includes its lower edge: pi/8 already
// reads NE, and a heading just below 15 pi/8 still reads NW. A full turn of 2 pi counts as N, but
// 2 pi + 0.1 leaves the heading blank.
TEST_F(DailyEventLog, PositionValuesClampAndHeadingsFallInTheirSectors) {
  struct Caso {
    double alt, vel, vmax, rumbo;
    char const* texto;
  };
  // Each record 10 s after the one before, so that each is written.
  Caso const casos[] = {
      {-12.0, -1.0, -3.0, 0.0, "00 000.00 000 -1 N   "},
      {5.0, 1.0, 10.0, kPi, "05 003.60 036 -1 S   "},
      {100.0, 0.5, 0.0, 3 * kPi / 2, "100 001.80 000 -1 W   "},
      {0.4, 0.0, 0.0, 2 * kPi + 0.1, "00 000.00 000 -1     "},
      {0.0, 0.0, 0.0, kPi / 8, "00 000.00 000 -1 NE  "},
      {0.0, 0.0, 0.0, 15 * kPi / 8 - 0.01, "00 000.00 000 -1 NW  "},
      {0.0, 0.0, 0.0, 2 * kPi, "00 000.00 000 -1 N   "},
  };
  double const t0 = Utc(2024, 3, 1, 10, 0, 0);
  TDailyEventLog log;
  log.Enable(true);
  int i = 0;
  for (Caso const& c : casos) {
    Pon_Hora(t0 + 10.0 * i++);
    Movil m = Con(-33.9, 151.2, c.alt, c.vel, c.vmax, c.rumbo);
    log.Position(&m);
  }
  std::vector<std::string> lineas = Lineas(Fichero(2024, 3, 1));
  // Stops here on a wrong count, because the loop below uses the line's index to pick its case.
  ASSERT_EQ(lineas.size(), std::size(casos));
  for (size_t k = 0; k < lineas.size(); ++k) {
    // Only the end of each line is compared, which leaves out the prefix with its changing time.
    std::string const cola = std::string("-033.90000 +151.20000 ") + casos[k].texto;
    EXPECT_EQ(lineas[k].substr(lineas[k].size() - cola.size()), cola) << lineas[k];
  }
}

// The interval runs from the last position written, not from the last one offered: the fix at 15 s
// is dropped, and the one at 20 s is written because 20 - 10 = 10. The fix at 9.9 s shows that the
// time is not rounded up.
TEST_F(DailyEventLog, PositionRecordsAreAtLeastTenSecondsApart) {
  double const t0 = Utc(2024, 3, 1, 10, 0, 0);
  TDailyEventLog log;
  log.Enable(true);
  Movil m = Con(1, 2, 3, 4, 5, 0);
  struct Caso {
    double segundos;
    bool escrito;
  };
  Caso const casos[] = {{0, true}, {9, false}, {9.9, false}, {10, true}, {15, false}, {20, true}};
  size_t esperadas = 0;
  for (Caso const& c : casos) {
    Pon_Hora(t0 + c.segundos);
    log.Position(&m);
    // Other records neither wait for nor move the position interval.
    log.Mode(true);
    if (c.escrito) ++esperadas;
    std::vector<std::string> lineas = Lineas(Fichero(2024, 3, 1));
    size_t posiciones = 0;
    // Mode records lie between the positions in the same file, so the lines are told apart by the
    // letter T between spaces.
    for (std::string const& l : lineas) posiciones += l.find(" T ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(posiciones, esperadas) << "after the fix at " << c.segundos << " s";
  }
}

TEST_F(DailyEventLog, RecordsEitherSideOfLocalMidnightGoToTwoFiles) {
  TDailyEventLog log;
  log.Enable(true);
  // Local midnight of 2 March is 23:00 UTC of 1 March.
  Pon_Hora(Utc(2024, 3, 1, 22, 59, 59));
  log.Recalculation(1);
  Pon_Hora(Utc(2024, 3, 1, 23, 0, 0));
  log.Recalculation(2);
  // One log object wrote both records, one second apart, so it must change files by itself when
  // the local date changes.
  std::vector<std::string> primero = Lineas(Fichero(2024, 3, 1));
  std::vector<std::string> segundo = Lineas(Fichero(2024, 3, 2));
  ASSERT_EQ(primero.size(), 1u);
  ASSERT_EQ(segundo.size(), 1u);
  EXPECT_EQ(primero[0], "BND0001 01032024 23:59:59 R 01");
  EXPECT_EQ(segundo[0], "BND0001 02032024 00:00:00 R 02");
}

TEST_F(DailyEventLog, NotEnabledWritesNothingAndMakesNoFolder) {
  Pon_Hora(Utc(2024, 3, 1, 10, 0, 0));
  TDailyEventLog log;
  Movil m = Con(1, 2, 3, 4, 5, 0);
  log.Mode(true);
  log.Journey_Start(true, false, 1);
  log.Journey_End(1);
  log.Command(0, 1);
  log.Recalculation(0);
  log.Position(&m);
  log.Message("x");
  // Looks for the folder rather than the file, as a disabled log must not even prepare a place to
  // write.
  EXPECT_FALSE(std::filesystem::exists(Carpeta() + "/log"));
  log.Enable(true);
  log.Mode(true);
  log.Enable(false);
  log.Mode(false);
  EXPECT_EQ(Lineas(Fichero(2024, 3, 1)).size(), 1u) << "nothing after the log was disabled";
}

// With no reference remembered, the record stops after "W " and makes up no letter or number.
TEST_F(DailyEventLog, MessageBeforeAnyLookupEndsWithTheRecordLetter) {
  Pon_Hora(Utc(2024, 3, 1, 10, 0, 0));
  TDailyEventLog log;
  log.Enable(true);
  log.Message("no text looked up yet");
  std::vector<std::string> lineas = Lineas(Fichero(2024, 3, 1));
  ASSERT_EQ(lineas.size(), 1u) << ::testing::PrintToString(lineas);
  EXPECT_EQ(lineas[0], "BND0001 01032024 11:00:00 W ");
}

// A plain file named log stands where the folder belongs, so the first record is lost. Once it is
// removed, the next record makes folder and file without a new Enable. The lost record is not kept
// for later: only "M 2" is found.
TEST_F(DailyEventLog, AFileThatCannotBeOpenedDropsTheRecordAndTheNextTriesAgain) {
  Pon_Hora(Utc(2024, 3, 1, 10, 0, 0));
  TDailyEventLog log;
  log.Enable(true);
  // A plain file where the folder should be.
  ASSERT_TRUE(quorv_test::WriteFileBytes(Carpeta() + "/log", "x"));
  log.Mode(true);
  std::filesystem::remove(Carpeta() + "/log");
  log.Mode(false);
  std::vector<std::string> lineas = Lineas(Fichero(2024, 3, 1));
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0], "BND0001 01032024 11:00:00 M 2");
  // The failure must still leave a trace in the common log.
  EXPECT_NE(Log_Comun().find("Daily event log"), std::string::npos) << Log_Comun();
}

}  // namespace
