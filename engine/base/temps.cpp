#include "engine/base/temps.h"

#include <time.h>

#include <strings.h>

#include <atomic>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/palabras_str.h"
#include "engine/base/time_zones_zkv.h"
#include "platform/tick_count.h"

namespace {

// ---- Clock ----

double Reloj_Sistema() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::atomic<TRelojUTC> g_reloj{nullptr};

// ---- Calendar ----
//
// Day numbers count from 1 January 1970 on the proleptic Gregorian calendar (H. Hinnant's civil
// algorithms): exact for every year the 32-bit fields can hold.

int64_t Floor_Div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t Dias_Desde_Civil(int64_t y, int64_t m, int64_t d) {
  // Any month is carried into 1 to 12 first; any day counts on linearly from the first of the month.
  y += Floor_Div(m - 1, 12);
  m = m - 1 - Floor_Div(m - 1, 12) * 12 + 1;
  y -= m <= 2 ? 1 : 0;
  int64_t era = Floor_Div(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (d - 1);
}

void Civil_Desde_Dias(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = Floor_Div(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

bool Es_Bisiesto(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Seconds far enough from 1970 that no 32-bit year could hold them are left alone rather than
// overflowing a field.
constexpr double kMaxSegundos = 6.0e16;

// Whole seconds since 1970 of the calendar fields, without the fraction of the seconds field.
bool Segundos_Enteros(TTemps const& t, double& enteros, double& fraccion) {
  double s = t.seconds;
  if (!std::isfinite(s) || std::fabs(s) > kMaxSegundos) return false;
  double entero = std::floor(s);
  fraccion = s - entero;
  int64_t dias = Dias_Desde_Civil(t.year, t.month, t.day);
  enteros = static_cast<double>(dias) * 86400.0 + static_cast<double>(t.hour) * 3600.0 +
            static_cast<double>(t.minute) * 60.0 + entero;
  return std::fabs(enteros) <= kMaxSegundos;
}

// Fields from whole seconds and a fraction in [0, 1).
bool Pon_Campos(TTemps& t, double enteros, double fraccion) {
  if (!std::isfinite(enteros) || std::fabs(enteros) > kMaxSegundos) return false;
  int64_t total = static_cast<int64_t>(enteros);
  int64_t dias = Floor_Div(total, 86400);
  int64_t resto = total - dias * 86400;
  int64_t y, m, d;
  Civil_Desde_Dias(dias, y, m, d);
  if (y < INT32_MIN || y > INT32_MAX) return false;
  t.year = static_cast<int32_t>(y);
  t.month = static_cast<int32_t>(m);
  t.day = static_cast<int32_t>(d);
  t.hour = static_cast<int32_t>(resto / 3600);
  t.minute = static_cast<int32_t>(resto / 60 % 60);
  float s = static_cast<float>(static_cast<double>(resto % 60) + fraccion);
  // A fraction just below 1 may round up to a whole 60 in single precision.
  if (s >= 60.0f) s = std::nextafter(60.0f, 0.0f);
  t.seconds = s;
  return true;
}

// Milliseconds of the seconds' fraction, truncated. The float fraction of 9.122 is 0.12199974, so the
// truncation allows for the float's own rounding (far below a millisecond) before it cuts.
int Milisegundos(double segundos) {
  if (!std::isfinite(segundos)) return 0;
  double f = segundos - std::floor(segundos);
  int ms = static_cast<int>(f * 1000.0 + 0.01);
  return ms > 999 ? 999 : ms;
}

// The whole seconds of a seconds field for the texts. The field is public and binary files carry it
// as they like, so a value outside int writes as the nearest int rather than being undefined.
int Segundos_Enteros(double segundos) {
  if (!(segundos > -2147483648.0)) return std::isnan(segundos) ? 0 : INT32_MIN;
  if (segundos >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(segundos);
}

// ---- Text ----

void Pon(DString& texto, char const* formato, ...) __attribute__((format(printf, 2, 3)));
void Pon(DString& texto, char const* formato, ...) {
  char b[160];
  va_list ap;
  va_start(ap, formato);
  std::vsnprintf(b, sizeof(b), formato, ap);
  va_end(ap);
  texto = b;
}

// hh:mm:ss.mmm with the chosen parts; ":" only between parts that are written.
void Texto_Hora(DString& texto, long long horas, int minutos, int segundos, int milis, bool h, bool m, bool s,
                bool ms) {
  char b[96];
  int n = 0;
  auto dos_cifras = [&](long long v) { n += std::snprintf(b + n, sizeof(b) - static_cast<size_t>(n), "%02lld", v); };
  if (h) dos_cifras(horas);
  if (h && (m || s)) b[n++] = ':';
  if (m) dos_cifras(minutos);
  if (m && s) b[n++] = ':';
  if (s) dos_cifras(segundos);
  if (ms) n += std::snprintf(b + n, sizeof(b) - static_cast<size_t>(n), ".%03d", milis);
  b[n] = 0;
  texto += b;
}

bool Es_Digito(char c) { return c >= '0' && c <= '9'; }

bool Es_Blanco(char c) { return c == ' ' || c == '\t'; }

// Up to `max` decimal digits from p; false when p does not start with a digit.
bool Lee_Entero(char const* p, int max, long long& valor) {
  if (p == nullptr || !Es_Digito(*p)) return false;
  valor = 0;
  for (int i = 0; i < max && Es_Digito(p[i]); ++i) valor = valor * 10 + (p[i] - '0');
  return true;
}

// A decimal number "ddd[.ddd]" from at most `max` characters, in the C locale whatever the process
// locale says; false when it does not start with a digit.
bool Lee_Decimal(char const* p, int max, double& valor) {
  if (p == nullptr || !Es_Digito(*p)) return false;
  double v = 0;
  int i = 0;
  for (; i < max && Es_Digito(p[i]); ++i) v = v * 10 + (p[i] - '0');
  if (i < max && p[i] == '.') {
    double peso = 0.1;
    for (++i; i < max && Es_Digito(p[i]); ++i, peso *= 0.1) v += (p[i] - '0') * peso;
  }
  valor = v;
  return true;
}

// The two-digit years of the parsers: up to 50 is 20xx, above 50 is 19xx.
int Anyo_Dos_Cifras(long long y) {
  if (y < 100) return static_cast<int>(y > 50 ? 1900 + y : 2000 + y);
  return static_cast<int>(y);
}

// Numeric fields of a date text; a field that does not start with a digit makes the text unreadable.
// With `enteros` every field is digits alone (blanks around them aside) and there are no more fields
// than asked for: a date form never takes a longer text for the date at its start.
bool Campos(char const* texto, char const* separadores, int minimo, long long* valores, bool enteros = false) {
  DString copia(texto);
  TPalabrasStr palabras(copia, separadores, 0, false);
  if (palabras.Numero() < minimo || (enteros && palabras.Numero() > minimo)) return false;
  for (int i = 0; i < minimo; ++i) {
    char const* p = palabras[i].c_str();
    if (enteros) {
      while (Es_Blanco(*p)) ++p;
    }
    if (!Lee_Entero(p, 9, valores[i])) return false;
    if (enteros) {
      while (Es_Digito(*p)) ++p;
      while (Es_Blanco(*p)) ++p;
      if (*p != 0) return false;
    }
  }
  return true;
}

char const* const kMeses[15] = {"NUL", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL",
                                "AUG", "SEP", "OCT", "NOV", "DEC", "XX1", "XX2"};

}  // namespace

// ---- Clock and calendar ----

void Set_Reloj(TRelojUTC reloj) { g_reloj.store(reloj); }

double Reloj_UTC_Ahora() {
  TRelojUTC reloj = g_reloj.load();
  return reloj != nullptr ? reloj() : Reloj_Sistema();
}

int Days_In_Month(int month, int year) {
  static int const kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return -1;
  if (month == 2 && Es_Bisiesto(year)) return 29;
  return kDias[month - 1];
}

// ---- TTemps ----

TTemps::TTemps(int y, int mo, int d, int h, int mi, int s)
    : day(d), month(mo), year(y < 50 ? 2000 + y : (y < 100 ? 1900 + y : y)), hour(h), minute(mi),
      seconds(static_cast<float>(s)) {}

void TTemps::Set_Ahora() {
  double utc = Reloj_UTC_Ahora();
  // The device's own local time: the system's zone rules at that instant.
  time_t t = static_cast<time_t>(std::floor(utc));
  tm local{};
  localtime_r(&t, &local);
  Set_Unix_Seconds(utc + static_cast<double>(local.tm_gmtoff));
}

void TTemps::Set_Unix_Seconds(double segundos) {
  // The system conversion keeps whole milliseconds.
  if (!std::isfinite(segundos) || std::fabs(segundos) > kMaxSegundos) return;
  double ms = std::floor(segundos * 1000.0 + 1e-6);
  double enteros = std::floor(ms / 1000.0);
  Pon_Campos(*this, enteros, (ms - enteros * 1000.0) / 1000.0);
}

double TTemps::Unix_Seconds() const {
  double enteros = 0, fraccion = 0;
  if (!Segundos_Enteros(*this, enteros, fraccion)) return 0;
  return enteros + fraccion;
}

TTemps64_UTC TTemps::To_Temps64() const { return TTemps64_UTC(Unix_Seconds()); }

void TTemps::Set_SystemTime(SYSTEMTIME const& st) {
  day = st.wDay;
  month = st.wMonth;
  year = st.wYear;
  hour = st.wHour;
  minute = st.wMinute;
  seconds = static_cast<float>(st.wSecond) + static_cast<float>(st.wMilliseconds) / 1000.0f;
}

void TTemps::Get_SystemTime(SYSTEMTIME& st) const {
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDayOfWeek = 0;
  st.wDay = static_cast<uint16_t>(day);
  st.wHour = static_cast<uint16_t>(hour);
  st.wMinute = static_cast<uint16_t>(minute);
  st.wSecond = static_cast<uint16_t>(Segundos_Enteros(seconds));
  st.wMilliseconds = static_cast<uint16_t>(Milisegundos(seconds));
}

bool TTemps::Is_Null() const {
  return hour == 0 && minute == 0 && day == 0 && month == 0 && year == 0 && std::fabs(seconds) < 0.001f;
}

bool TTemps::Is_Valid() const {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && seconds >= 0 && seconds <= 60 && day >= 1 &&
         day <= 31 && month >= 1 && month <= 12 && year >= 1900;
}

void TTemps::Normaliza() {
  if (Is_Null()) return;
  double enteros = 0, fraccion = 0;
  if (!Segundos_Enteros(*this, enteros, fraccion)) return;
  Pon_Campos(*this, enteros, fraccion);
}

TTemps& TTemps::operator+=(double segundos) {
  double enteros = 0, fraccion = 0;
  if (!Segundos_Enteros(*this, enteros, fraccion)) return *this;
  // Whole and fractional seconds are added apart, so a fraction never drowns in the large count.
  double suma_frac = fraccion + (segundos - std::trunc(segundos));
  double suma_ent = enteros + std::trunc(segundos) + std::floor(suma_frac);
  Pon_Campos(*this, suma_ent, suma_frac - std::floor(suma_frac));
  return *this;
}

TTemps& TTemps::operator-=(double segundos) { return *this += -segundos; }
TTemps& TTemps::operator+=(TDifTemps const& dif) { return *this += dif.segundos; }
TTemps& TTemps::operator-=(TDifTemps const& dif) { return *this += -dif.segundos; }

TDifTemps TTemps::operator-(TTemps const& otro) const {
  bool nulo = Is_Null(), otro_nulo = otro.Is_Null();
  if (nulo && otro_nulo) return TDifTemps(0);
  if (otro_nulo) return TDifTemps(268435455.0);
  if (nulo) return TDifTemps(-268435455.0);
  double a = 0, fa = 0, b = 0, fb = 0;
  Segundos_Enteros(*this, a, fa);
  Segundos_Enteros(otro, b, fb);
  return TDifTemps((a - b) + (fa - fb));
}

bool TTemps::operator<(TTemps const& o) const {
  if (year != o.year) return year < o.year;
  if (month != o.month) return month < o.month;
  if (day != o.day) return day < o.day;
  if (hour != o.hour) return hour < o.hour;
  if (minute != o.minute) return minute < o.minute;
  return seconds < o.seconds;
}

bool TTemps::operator==(TTemps const& o) const {
  return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
         seconds == o.seconds;
}

bool TTemps::Same_Date(TTemps const& o) const { return day == o.day && month == o.month && year == o.year; }

void TTemps::UTC_To_Local(TTemps const& utc, TTemps& local, double offset) {
  TTemps t(utc);
  if (!t.Is_Null()) t += -offset;
  local.day = t.day;
  local.month = t.month;
  local.year = t.year;
  local.hour = t.hour;
  local.minute = t.minute;
  local.seconds = t.seconds;
}

void TTemps::Local_To_UTC(TTemps const& local, TTemps& utc, double offset) {
  UTC_To_Local(local, utc, -offset);
}

// ---- Text forms ----

char const* TTemps::Abreviatura_Mes(int m) { return m >= 0 && m <= 14 ? kMeses[m] : "???"; }

void TTemps::Date_Text(DString& t) const { Pon(t, "%02d-%02d-%d", day, month, year); }

void TTemps::Date_Text_Sep(DString& t, char sep) const {
  Pon(t, "%02d%c%02d%c%02d", day, sep, month, sep, (year % 100 + 100) % 100);
}

void TTemps::Date_Mon_Text(DString& t) const {
  Pon(t, "%02d-%s-%02d", day, Abreviatura_Mes(month), (year % 100 + 100) % 100);
}

void TTemps::Date_Mon_Text4(DString& t) const { Pon(t, "%02d-%s-%d", day, Abreviatura_Mes(month), year); }

void TTemps::Time_Text(DString& t, bool h, bool m, bool s, bool ms) const {
  t.Empty();
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), Milisegundos(seconds), h, m, s, ms);
}

void TTemps::Date_Time_Mon_Text(DString& t) const {
  Date_Mon_Text(t);
  t += ' ';
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), 0, true, true, true, false);
}

void TTemps::Date_Time_Mon_Text_ms(DString& t) const {
  Date_Mon_Text(t);
  t += ' ';
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), Milisegundos(seconds), true, true, true, true);
}

void TTemps::Date_Time_Text(DString& t) const {
  Date_Mon_Text4(t);
  t += ' ';
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), 0, true, true, true, false);
}

void TTemps::Date_Time_Text_Long(DString& t) const {
  Date_Text(t);
  t += "   ";
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), 0, true, true, true, false);
}

void TTemps::Date_ISO(DString& t) const { Pon(t, "%d-%02d-%02d", year, month, day); }

void TTemps::Date_Time_ISO(DString& t) const {
  Date_ISO(t);
  t += ' ';
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), 0, true, true, true, false);
}

void TTemps::Date_Compact(DString& t) const { Pon(t, "%4d%02d%02d", year, month, day); }

void TTemps::Date_Time_Compact(DString& t) const {
  Pon(t, "%02d%02d%04d ", day, month, year);
  Texto_Hora(t, hour, minute, Segundos_Enteros(seconds), 0, true, true, true, false);
}

// ---- Parsers ----

bool TTemps::Read_Time(char const* texto) {
  if (texto == nullptr) return false;
  char const* p = texto;
  while (Es_Blanco(*p)) ++p;
  bool negativo = *p == '-';
  if (negativo) ++p;
  while (Es_Blanco(*p)) ++p;
  char const* dos_puntos1 = std::strchr(p, ':');
  if (dos_puntos1 == nullptr) return false;
  char const* dos_puntos2 = std::strchr(dos_puntos1 + 1, ':');
  if (dos_puntos2 == nullptr) return false;
  long long h = 0, m = 0;
  double s = 0;
  int ancho_h = dos_puntos1 - p < 2 ? static_cast<int>(dos_puntos1 - p) : 2;
  int ancho_m = dos_puntos2 - dos_puntos1 - 1 < 2 ? static_cast<int>(dos_puntos2 - dos_puntos1 - 1) : 2;
  if (!Lee_Entero(p, ancho_h, h) || !Lee_Entero(dos_puntos1 + 1, ancho_m, m) ||
      !Lee_Decimal(dos_puntos2 + 1, 15, s)) {
    return false;
  }
  // A time of day ends before 24:00:00; 60 minutes or seconds belong to the next unit. A refused time
  // leaves the fields as they were, never out of their ranges.
  if (!(h < 24 && m < 60 && s < 60.0 && static_cast<float>(s) < 60.0f)) return false;
  hour = static_cast<int32_t>(negativo ? -h : h);
  minute = static_cast<int32_t>(m);
  seconds = static_cast<float>(s);
  return true;
}

bool TTemps::Read_Date_Mon(char const* texto) {
  if (texto == nullptr || std::strlen(texto) < 8) return false;
  long long d = 0, y = 0;
  if (!Lee_Entero(texto[0] == ' ' ? texto + 1 : texto, texto[0] == ' ' ? 1 : 2, d)) return false;
  int mes = -1;
  for (int i = 0; i <= 12; ++i) {
    if (strncasecmp(texto + 3, kMeses[i], 3) == 0) mes = i;
  }
  day = static_cast<int32_t>(d);
  month = mes < 0 ? 0 : mes;
  if (mes < 0) return false;
  if (!Lee_Entero(texto + 7, 5, y)) return false;
  year = static_cast<int32_t>(d >= 1 ? Anyo_Dos_Cifras(y) : y);
  // "00-NUL-00" is the null date as the text file object writes it.
  if (d == 0 && mes == 0 && y == 0) return true;
  return mes >= 1 && d >= 1 && d <= 31;
}

bool TTemps::Read_Date_Time_Mon(char const* texto) {
  if (!Read_Date_Mon(texto)) return false;
  char const* blanco = std::strchr(texto, ' ');
  if (blanco == nullptr) return false;
  return Read_Time(blanco + 1);
}

bool TTemps::Read_Date(char const* texto) {
  return Read_Date_Time_YMD(texto) || Read_Date_YMD(texto) || Read_Date_DMY(texto);
}

bool TTemps::Read_Date_Time_YMD(char const* texto, char const* separadores) {
  long long v[6];
  if (!Campos(texto, separadores, 6, v)) return false;
  if (v[2] < 1 || v[2] > 31 || v[1] < 1 || v[1] > 12) return false;
  if (v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
  year = Anyo_Dos_Cifras(v[0]);
  month = static_cast<int32_t>(v[1]);
  day = static_cast<int32_t>(v[2]);
  hour = static_cast<int32_t>(v[3]);
  minute = static_cast<int32_t>(v[4]);
  seconds = static_cast<float>(v[5]);
  return true;
}

bool TTemps::Read_Date_YMD(char const* texto) {
  long long v[3];
  if (!Campos(texto, "-/.:", 3, v, true)) return false;
  if (v[2] < 1 || v[2] > 31 || v[1] < 1 || v[1] > 12) return false;
  year = Anyo_Dos_Cifras(v[0]);
  month = static_cast<int32_t>(v[1]);
  day = static_cast<int32_t>(v[2]);
  return true;
}

bool TTemps::Read_Date_DMY(char const* texto) {
  long long v[3];
  if (!Campos(texto, "-/.", 3, v, true)) return false;
  long long d = v[0], m = v[1];
  if (d < 1 || m < 1) return false;
  // A month above 12 with a day that could be a month is a month-day-year text.
  if (m > 12 && d <= 12) {
    long long x = d;
    d = m;
    m = x;
  }
  if (m > 12 || d > 31) return false;
  day = static_cast<int32_t>(d);
  month = static_cast<int32_t>(m);
  year = Anyo_Dos_Cifras(v[2]);
  return true;
}

// ---- TTempsUTC, TTempsLocal ----

TTempsUTC::TTempsUTC(TTemps64_UTC const& t) { Set_Unix_Seconds(t.segundos); }

void TTempsUTC::Set_Ahora() { Set_Unix_Seconds(Reloj_UTC_Ahora()); }

TTempsUTC TTempsUTC::operator+(TDifTemps const& dif) const {
  TTempsUTC r(*this);
  r += dif;
  return r;
}

void TTempsUTC::Set_Hora_PC() const {
  Set_Device_Clock_UTC(*this);
  Update_Time_Zone();
}

TTempsLocal::TTempsLocal(TTemps const& utc) : TTempsLocal(utc, Time_Zone_Offset()) {}

TTempsLocal::TTempsLocal(TTemps const& utc, double offset) { UTC_To_Local(utc, *this, offset); }

// ---- TDifTemps ----

void TDifTemps::Format(DString& texto, bool h, bool m, bool s, bool ms) const {
  texto.Empty();
  // No difference at all: nothing to show, rather than a number of hours it never was.
  if (!std::isfinite(segundos)) return;
  double a = std::fabs(segundos);
  // Beyond this the hours would not fit their counter; no real difference comes near it.
  if (a > 3.0e18) a = 3.0e18;
  if (segundos < 0) texto += '-';
  long long horas = static_cast<long long>(a / 3600.0);
  double resto = a - static_cast<double>(horas) * 3600.0;
  int minutos = static_cast<int>(resto / 60.0);
  double segs = resto - minutos * 60.0;
  Texto_Hora(texto, horas, minutos, static_cast<int>(segs), Milisegundos(segs), h, m, s, ms);
}

bool TDifTemps::Read(char const* texto) {
  if (texto == nullptr) return false;
  // Blanks may stand around the sign and every field, as settings files are edited by hand.
  auto salta = [](char const* q) {
    while (Es_Blanco(*q)) ++q;
    return q;
  };
  char const* p = salta(texto);
  bool negativo = *p == '-';
  if (negativo) p = salta(p + 1);
  char const* dos_puntos1 = std::strchr(p, ':');
  if (dos_puntos1 == nullptr || dos_puntos1 == p) return false;
  char const* dos_puntos2 = std::strchr(dos_puntos1 + 1, ':');
  long long h = 0, m = 0;
  double s = 0;
  if (!Lee_Entero(p, 12, h) || !Lee_Entero(salta(dos_puntos1 + 1), 12, m)) return false;
  if (dos_puntos2 != nullptr && !Lee_Decimal(salta(dos_puntos2 + 1), 32, s)) return false;
  double v = (static_cast<double>(h) * 60.0 + static_cast<double>(m)) * 60.0 + s;
  segundos = negativo ? -v : v;
  return true;
}

// ---- TStopwatch ----

void TStopwatch::Start() { inicio_ms_ = static_cast<double>(plat::TickCount64()); }

double TStopwatch::Elapsed() const { return (static_cast<double>(plat::TickCount64()) - inicio_ms_) / 1000.0; }

float TStopwatch::Elapsed_ms() const {
  return static_cast<float>(static_cast<double>(plat::TickCount64()) - inicio_ms_);
}
