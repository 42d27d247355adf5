#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "platform/wintypes.h"

class TDifTemps;
class TTemps64_UTC;

// Dates and times of track points, waypoints, logs, alarms and device clocks.
//
// Calendar: proleptic Gregorian throughout (2100 is not a leap year), for the month lengths and for
// the conversion through seconds since 1970, so that both always agree.

// The clock every "now" of this file reads: UTC seconds since 1970 with fractions. Null restores the
// system clock. Tests give their own clock so that "now" is a date they chose.
using TRelojUTC = double (*)();
QUORV_API void Set_Reloj(TRelojUTC reloj);
QUORV_API double Reloj_UTC_Ahora();

// 31, 30, 29 or 28; -1 for a month outside 1 to 12.
QUORV_API int Days_In_Month(int month, int year);

// A date and time as separate calendar fields; every field 0 is the unset date-time ("null").
class QUORV_API TTemps {
 public:
  int32_t day = 0;     // 1 to 31
  int32_t month = 0;   // 1 to 12
  int32_t year = 0;    // four digits
  int32_t hour = 0;    // 0 to 23
  int32_t minute = 0;  // 0 to 59
  float seconds = 0;   // 0 up to below 60, with fractions

  TTemps() = default;
  // A year below 50 is 20xx, 50 to 99 is 19xx; other years stay.
  TTemps(int year, int month, int day, int hour, int minute, int second);
  TTemps(TTemps const&) = default;
  TTemps& operator=(TTemps const&) = default;
  virtual ~TTemps() = default;

  // The device's local time now, milliseconds in the seconds.
  virtual void Set_Ahora();

  void Set_Unix_Seconds(double segundos);
  // Whole seconds of the calendar fields plus the fraction of the seconds field.
  double Unix_Seconds() const;
  TTemps64_UTC To_Temps64() const;

  void Set_SystemTime(SYSTEMTIME const& st);
  void Get_SystemTime(SYSTEMTIME& st) const;

  bool Is_Null() const;
  bool Is_Valid() const;

  // Carries every field into its range (seconds, minutes and hours either way, days and months across
  // as many months and years as needed). A null date-time stays null.
  void Normaliza();

  TTemps& operator+=(TDifTemps const& dif);
  TTemps& operator-=(TDifTemps const& dif);
  TTemps& operator+=(double segundos);
  TTemps& operator-=(double segundos);
  // Seconds from `otro` to this one; 0 between two null ones, +268435455 when only `otro` is null,
  // -268435455 when only this one is.
  TDifTemps operator-(TTemps const& otro) const;

  bool operator<(TTemps const& otro) const;
  bool operator>(TTemps const& otro) const { return otro < *this; }
  bool operator==(TTemps const& otro) const;
  bool operator!=(TTemps const& otro) const { return !(*this == otro); }
  bool operator<=(TTemps const& otro) const { return !(otro < *this); }
  bool operator>=(TTemps const& otro) const { return !(*this < otro); }
  bool Same_Date(TTemps const& otro) const;

  // Local time is UTC minus the offset (UTC = local + offset). A null date-time stays null.
  static void UTC_To_Local(TTemps const& utc, TTemps& local, double offset);
  static void Local_To_UTC(TTemps const& local, TTemps& utc, double offset);

  // ---- Text forms: each replaces the text ----
  void Date_Text(DString& texto) const;                  // 05-03-2024
  void Date_Text_Sep(DString& texto, char sep) const;    // 05/03/24
  void Date_Mon_Text(DString& texto) const;              // 05-MAR-24
  void Date_Mon_Text4(DString& texto) const;             // 05-MAR-2024
  void Time_Text(DString& texto, bool horas, bool minutos, bool segundos, bool milis) const;
  void Date_Time_Mon_Text(DString& texto) const;         // 05-MAR-24 14:07:09
  void Date_Time_Mon_Text_ms(DString& texto) const;      // 05-MAR-24 14:07:09.250
  void Date_Time_Text(DString& texto) const;             // 05-MAR-2024 14:07:09
  void Date_Time_Text_Long(DString& texto) const;        // 05-03-2024   14:07:09
  void Date_ISO(DString& texto) const;                   // 2024-03-05
  void Date_Time_ISO(DString& texto) const;              // 2024-03-05 14:07:09
  void Date_Compact(DString& texto) const;               // 20240305
  void Date_Time_Compact(DString& texto) const;          // 05032024 14:07:09

  // The abbreviation of a month 0 to 14 ("NUL", "JAN" ... "DEC", "XX1", "XX2"); "???" otherwise.
  static char const* Abreviatura_Mes(int month);

  // ---- Parsers: false for text that does not parse; fields already read keep their values ----
  // [-] hours:minutes:seconds, the date untouched. Refuses hours of 24 or more, minutes or seconds
  // outside 0 to below 60.
  bool Read_Time(char const* texto);
  // DD-MON-YY or DD-MON-YYYY at fixed positions; an unknown month (or "NUL") is refused.
  bool Read_Date_Mon(char const* texto);
  bool Read_Date_Time_Mon(char const* texto);
  bool Read_Date(char const* texto);
  bool Read_Date_Time_YMD(char const* texto, char const* separadores = "-/.: ");
  bool Read_Date_YMD(char const* texto);
  bool Read_Date_DMY(char const* texto);
};

// The same record marked as universal time.
class QUORV_API TTempsUTC : public TTemps {
 public:
  TTempsUTC() = default;
  TTempsUTC(int year, int month, int day, int hour, int minute, int second)
      : TTemps(year, month, day, hour, minute, second) {}
  explicit TTempsUTC(TTemps const& t) : TTemps(t) {}
  TTempsUTC(TTemps64_UTC const& t);

  // The device's UTC time now, milliseconds in the seconds.
  void Set_Ahora() override;
  // Sets the device clock to this time and updates the time zone. Linux keeps its own clock: the call
  // only updates the zone (and says so once in the common log); callers see no failure.
  void Set_Hora_PC() const;

  TTempsUTC operator+(TDifTemps const& dif) const;
};

// The same record marked as local time of the engine's zone.
class QUORV_API TTempsLocal : public TTemps {
 public:
  TTempsLocal() = default;
  // The local date-time of a UTC one in the current zone.
  explicit TTempsLocal(TTemps const& utc);
  TTempsLocal(TTemps const& utc, double offset);
};

// A signed time difference in seconds.
class QUORV_API TDifTemps {
 public:
  double segundos = 0;

  TDifTemps() = default;
  TDifTemps(double s) : segundos(s) {}
  operator double() const { return segundos; }

  TDifTemps& operator+=(TDifTemps const& otro) {
    segundos += otro.segundos;
    return *this;
  }
  TDifTemps& operator-=(TDifTemps const& otro) {
    segundos -= otro.segundos;
    return *this;
  }

  // "-" when negative, then the chosen parts as TTemps::Time_Text writes them; hours take as many
  // digits as they need (at least two).
  void Format(DString& texto, bool horas, bool minutos, bool segundos, bool milis) const;
  // [-]hours:minutes[:seconds]; false for a text without ":" after at least one character or with
  // parts that are not numbers.
  bool Read(char const* texto);
};

// A point in time: UTC seconds since 1 January 1970 with fractions.
class QUORV_API TTemps64_UTC {
 public:
  double segundos = 0;

  TTemps64_UTC() = default;
  explicit TTemps64_UTC(double s) : segundos(s) {}
  void Set_Now() { segundos = Reloj_UTC_Ahora(); }
};

// A stopwatch on the monotonic tick count (never on the calendar clock, which may be set).
class QUORV_API TStopwatch {
 public:
  TStopwatch() { Start(); }
  void Start();
  double Elapsed() const;     // seconds
  float Elapsed_ms() const;   // milliseconds

 private:
  double inicio_ms_ = 0;
};
