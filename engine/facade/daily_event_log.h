#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"

class TElementoGPS;
class TRegistra;

// What receives the log's position records: the log's own writer, or a test's function.
using TFuncPosicionDiario = void (*)(TElementoGPS* elemento);
// What receives the log's recalculation records: the log's own writer, or a test's function.
using TFuncRecalculoDiario = void (*)(int32_t cuenta);

// The engine's daily event log: one text file a day ("log\\dataYYYYMMDD.txt" in the program folder,
// else the application-data folder) of short records of what the user and the engine did. Every line
// starts "BND0001 DDMMYYYY HH:MM:SS " in the engine's local time. Nothing in the engine enables the log:
// until `Enable` is called no record, file or folder is written. Records come from the UI thread, the
// reader threads (through the moving objects) and the recalculation thread; the day switch and each
// line are done under the log's own lock, under which nothing but the writer's own lock is taken. The
// reference of the last language text looked up ("%c%03d", such as E051) is one atomic word, since
// lookups come from any thread.
class QUORV_API TDailyEventLog {
 public:
  TDailyEventLog();
  ~TDailyEventLog();
  TDailyEventLog(TDailyEventLog const&) = delete;
  TDailyEventLog& operator=(TDailyEventLog const&) = delete;

  // With true, the next record opens the day's file; with false the day's file is closed and nothing
  // more is written. Any thread.
  void Enable(bool habilitar);
  bool Is_Enabled() const { return habilitado_.load(); }

  // "M 3" when the 3D mode was set, else "M 2".
  void Mode(bool modo_3d);
  // "J JOU0007 Y F ": "Y" for a destination that is a place to drive to ("N" for geocode kinds 4, 5
  // and 8), "F" when the shortest route is asked ("S" otherwise).
  void Journey_Start(bool destino_lugar, bool ruta_corta, int journey);
  // "F 0205v1": the command id and a flag.
  void Command(int flag, int command);
  // "J JOU0007 E ": the journey's end (arrival at the destination of a followed route).
  void Journey_End(int32_t viaje);
  // "R 03": a route recalculation, with the engine-wide count before it was raised.
  void Recalculation(int32_t cuenta);

  // Sets the last text reference, except for line 1 of section E: the product name is looked up for
  // every caption and would hide the message the user actually saw.
  void Remember_Text_Reference(char seccion, int linea);
  void Pon_Id_Texto(char seccion, int linea) { Remember_Text_Reference(seccion, linea); }
  // The record of a message the engine showed, "W " and the last text reference (the text itself is
  // not written: it is in the common log). Any thread.
  void Message(char const* texto);

  // "%c%03d" of the last reference; empty while none was looked up.
  DString Last_Text_Reference() const;

  // The record of a moving object's position, one per accepted fix, at most one every 10 s: the
  // element's own field answers (a fleet vehicle's fix writes that vehicle's values) and the road link
  // of the document. Any thread.
  void Position(TElementoGPS* elemento);
  // Tests: every Position call goes to the function instead (null: the log's own).
  static void Set_Position_Hook(TFuncPosicionDiario funcion);
  // Tests: every Journey_End call goes to the function instead (null: the log's own).
  static void Set_Journey_End_Hook(void (*funcion)(int32_t viaje));
  // Tests: every Recalculation call goes to the function instead (null: the log's own).
  static void Set_Recalculation_Hook(TFuncRecalculoDiario funcion);

  // The engine-wide log; every writer reaches it through this pointer (never null).
  static TDailyEventLog* Global();

  // The compass sector of a heading in radians ("N  ", "NE " ... "NW "; three blanks past 2 pi).
  static char const* Compass_Sector(double rumbo);

 private:
  // Writes "prefix + cuerpo" as one line, switching the day's file first. `posicion`: at most one such
  // record every 10 s.
  void Write_Record(char const* cuerpo, bool posicion);
  void Write_Position(TElementoGPS* elemento);

  std::atomic<bool> habilitado_{false};
  // Guards everything below.
  TCriticalSection seccion_;
  TTempsLocal ultima_posicion_;
  TTempsLocal fecha_fichero_;
  std::unique_ptr<TRegistra> escritor_;
  DString identificador_;
  // Letter in the high byte, line in the low 24 bits; 0 is none.
  std::atomic<uint32_t> referencia_{0};
};
