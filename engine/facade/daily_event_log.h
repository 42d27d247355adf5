#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TElementoGPS;

// What receives the log's position records: the log's own writer, or a test's function.
using TFuncPosicionDiario = void (*)(TElementoGPS* elemento);
// What receives the log's recalculation records: the log's own writer, or a test's function.
using TFuncRecalculoDiario = void (*)(int32_t cuenta);

// The engine's daily event log. This holds the part the language tables feed: the reference of the
// last language text looked up ("%c%03d", such as E051), written into the log's message record when a
// message is recorded. Lookups may come from any thread, so the reference is one atomic word.
class QUORV_API TDailyEventLog {
 public:
  TDailyEventLog() = default;
  TDailyEventLog(TDailyEventLog const&) = delete;
  TDailyEventLog& operator=(TDailyEventLog const&) = delete;

  // Sets the last text reference, except for line 1 of section E: the product name is looked up for
  // every caption and would hide the message the user actually saw.
  void Remember_Text_Reference(char seccion, int linea);
  void Pon_Id_Texto(char seccion, int linea) { Remember_Text_Reference(seccion, linea); }
  // The record of a message the engine showed, with the last text reference. The log writes nothing
  // while it is not enabled, and no setting enables it yet. Any thread.
  void Message(char const* texto);

  // "%c%03d" of the last reference; empty while none was looked up.
  DString Last_Text_Reference() const;

  // The record of a moving object's position, one per accepted fix. The log writes nothing while it
  // is not enabled, and no setting enables it yet. Any thread.
  void Position(TElementoGPS* elemento);
  // Tests: every Position call goes to the function instead (null: the log's own).
  static void Set_Position_Hook(TFuncPosicionDiario funcion);
  // The record of a journey's end (arrival at the destination of a followed route), with the journey
  // number of "Journey_Identifier". Nothing is written while the log is not enabled. Any thread.
  void Journey_End(int32_t viaje);
  // Tests: every Journey_End call goes to the function instead (null: the log's own).
  static void Set_Journey_End_Hook(void (*funcion)(int32_t viaje));
  // The record of a route recalculation, "R " and the engine-wide count before it was raised as
  // "%02d"; written, like every record, only while the log is enabled. Any thread.
  void Recalculation(int32_t cuenta);
  // Tests: every Recalculation call goes to the function instead (null: the log's own).
  static void Set_Recalculation_Hook(TFuncRecalculoDiario funcion);

  // The engine-wide log; every writer reaches it through this pointer (never null).
  static TDailyEventLog* Global();

 private:
  // Letter in the high byte, line in the low 24 bits; 0 is none.
  std::atomic<uint32_t> referencia_{0};
};
