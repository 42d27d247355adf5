/*
 * Writes to one daily event log from three threads and then reads the file back to see that no
 * record was cut or mixed with another. Each thread has its own kind of record, so the letter in a
 * line tells which length or text the line must have.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/daily_event_log.h"
#include "tests/facade/diario_prueba.h"

namespace {

// Answers 1 to all fields but the heading, which is 0, so the text of each position record is the
// same: 1 m/s gives 003.60 and a limit of 004.
class Fijo : public TElementoGPS {
 public:
  Fijo() : TElementoGPS(TipoObj_Generico, nullptr) {}
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool, bool) override {
    valor.SetDouble(campo == 22 ? 0.0 : 1.0);
    return true;
  }
};

class DailyEventLogThreads : public diario_prueba::Entorno {};

// The UI thread's commands, a reader thread's fixes and the recalculation thread's records, all at once,
// while the clock moves on: every line in the file is one whole record.
TEST_F(DailyEventLogThreads, RecordsFromThreeThreadsAreWholeLines) {
  constexpr int kVueltas = 300;
  // 300 steps of 10 s end at 10:49:50 UTC, so every record stays in the file of 1 March.
  double const t0 = diario_prueba::Utc(2024, 3, 1, 10, 0, 0);
  Pon_Hora(t0);
  TDailyEventLog log;
  log.Enable(true);
  std::thread lector([&] {
    Fijo movil;
    for (int i = 0; i < kVueltas; ++i) {
      Pon_Hora(t0 + 10.0 * i);
      log.Position(&movil);
    }
  });
  std::thread recalculo([&] {
    // The remainder keeps the number at two digits, which gives all R lines the same length.
    for (int i = 0; i < kVueltas; ++i) log.Recalculation(i % 100);
  });
  for (int i = 0; i < kVueltas; ++i) log.Command(1, i);
  lector.join();
  recalculo.join();

  std::vector<std::string> lineas = diario_prueba::Lineas(Fichero(2024, 3, 1));
  std::map<char, int> cuenta;
  for (std::string const& l : lineas) {
    ASSERT_GE(l.size(), 28u) << l;
    ASSERT_EQ(l.compare(0, 17, "BND0001 01032024 "), 0) << l;
    // The prefix with its date, time and spaces takes 26 characters, so the record's letter is at
    // index 26.
    char const tipo = l[26];
    ++cuenta[tipo];
    switch (tipo) {
      case 'F':
        EXPECT_EQ(l.size(), 34u) << l;
        break;
      case 'R':
        EXPECT_EQ(l.size(), 30u) << l;
        break;
      case 'T':
        EXPECT_EQ(l.substr(27), " +001.00000 +001.00000 01 003.60 004 -1 N   ") << l;
        break;
      default:
        ADD_FAILURE() << "not a whole record: " << l;
    }
  }
  EXPECT_EQ(cuenta['F'], kVueltas);
  EXPECT_EQ(cuenta['R'], kVueltas);
  EXPECT_GE(cuenta['T'], 1);
}

}  // namespace
