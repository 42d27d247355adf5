/*
 * Checks the engine's date-time, time-difference and time-zone code against fixed texts and field
 * values, and against two peers, the C library's calendar and python's zoneinfo. Where a test
 * needs a known current time it installs a clock function that returns one global, so moving time
 * is just an assignment. The zone tests write binary zone records to timezones.dat in the test
 * directory, select a zone by its index and compare the offset as the clock moves. Clock, zone
 * settings and that file are shared by the whole process, so the zone fixture puts them back after
 * each test.
 */
#include "engine/base/temps.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/time_zones_zkv.h"
#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"
#include "tests/support/test_env.h"

namespace {

// The clock the engine reads in these tests.
double g_ahora = 0;
// A plain function pointer carries no state, so the time lives in the global above. A test moves
// time by assigning g_ahora, with no new call of Set_Reloj.
double Reloj_Prueba() { return g_ahora; }

// Keeps the test clock installed for the life of the object. The destructor also runs when an
// ASSERT leaves the test early, so the clock does not stay on for the next test. It sets null
// rather than the previous function, so a nested object would end the outer one's clock too.
class RelojDePrueba {
 public:
  explicit RelojDePrueba(double utc) {
    // Set before the clock is installed, so that a first reading never sees the time left by an
    // earlier test.
    g_ahora = utc;
    Set_Reloj(&Reloj_Prueba);
  }
  ~RelojDePrueba() { Set_Reloj(nullptr); }
};

// Uses TTemps' own calendar conversion, so the instants of the zone tests rest on Unix_Seconds,
// which is compared with gmtime_r further down.
double Utc(int y, int mo, int d, int h, int mi, int s) { return TTemps(y, mo, d, h, mi, s).Unix_Seconds(); }

std::string Txt(DString const& d) { return d.c_str(); }

// Stores the seconds after construction, so they can carry a fraction or lie out of range. Nothing
// is normalised on the way: the validity and normalisation tests rely on an hour of 24 or a month
// of 13 staying as given.
TTemps Fecha(int y, int mo, int d, int h, int mi, float s) {
  TTemps t(y, mo, d, h, mi, 0);
  t.seconds = s;
  return t;
}

std::string Fields(TTemps const& t) {
  // The seconds take six characters with the point, zero-filled: 9.25 gives "09.250". Comparing
  // these texts therefore compares two times to the millisecond, and a failure prints a readable
  // date.
  char b[96];
  std::snprintf(b, sizeof(b), "%04d-%02d-%02d %02d:%02d:%06.3f", t.year, t.month, t.day, t.hour, t.minute,
                static_cast<double>(t.seconds));
  return b;
}

// ---- Text forms ----

TEST(TempsText, EveryFormOfTheTable) {
  // Month, day, hour, minute and second all differ, so a form that swaps two of them gives another
  // text. 9.25 is exact in binary, so .250 involves no rounding.
  TTemps t = Fecha(2024, 3, 5, 14, 7, 9.25f);
  struct Caso {
    char const* nombre;
    // The lambdas capture nothing and so convert to plain function pointers, which lets methods
    // with different parameters share one table.
    void (*forma)(TTemps const&, DString&);
    char const* esperado;
  } casos[] = {
      {"Date_Text", [](TTemps const& x, DString& s) { x.Date_Text(s); }, "05-03-2024"},
      {"Date_Text_Sep", [](TTemps const& x, DString& s) { x.Date_Text_Sep(s, '/'); }, "05/03/24"},
      {"Date_Mon_Text", [](TTemps const& x, DString& s) { x.Date_Mon_Text(s); }, "05-MAR-24"},
      {"Date_Mon_Text4", [](TTemps const& x, DString& s) { x.Date_Mon_Text4(s); }, "05-MAR-2024"},
      {"Time_Text all", [](TTemps const& x, DString& s) { x.Time_Text(s, true, true, true, true); }, "14:07:09.250"},
      {"Time_Text h", [](TTemps const& x, DString& s) { x.Time_Text(s, true, false, false, false); }, "14"},
      {"Time_Text h:m", [](TTemps const& x, DString& s) { x.Time_Text(s, true, true, false, false); }, "14:07"},
      {"Time_Text h s", [](TTemps const& x, DString& s) { x.Time_Text(s, true, false, true, false); }, "14:09"},
      {"Time_Text m:s", [](TTemps const& x, DString& s) { x.Time_Text(s, false, true, true, false); }, "07:09"},
      {"Time_Text ms", [](TTemps const& x, DString& s) { x.Time_Text(s, false, false, false, true); }, ".250"},
      {"Date_Time_Mon_Text", [](TTemps const& x, DString& s) { x.Date_Time_Mon_Text(s); }, "05-MAR-24 14:07:09"},
      {"Date_Time_Mon_Text_ms", [](TTemps const& x, DString& s) { x.Date_Time_Mon_Text_ms(s); },
       "05-MAR-24 14:07:09.250"},
      {"Date_Time_Text", [](TTemps const& x, DString& s) { x.Date_Time_Text(s); }, "05-MAR-2024 14:07:09"},
      {"Date_Time_Text_Long", [](TTemps const& x, DString& s) { x.Date_Time_Text_Long(s); },
       "05-03-2024   14:07:09"},
      {"Date_ISO", [](TTemps const& x, DString& s) { x.Date_ISO(s); }, "2024-03-05"},
      {"Date_Time_ISO", [](TTemps const& x, DString& s) { x.Date_Time_ISO(s); }, "2024-03-05 14:07:09"},
      {"Date_Compact", [](TTemps const& x, DString& s) { x.Date_Compact(s); }, "20240305"},
      {"Date_Time_Compact", [](TTemps const& x, DString& s) { x.Date_Time_Compact(s); }, "05032024 14:07:09"},
  };
  for (auto const& c : casos) {
    // Starts with text in it, so a form that appended instead of replacing would fail.
    DString s("previous text is replaced");
    c.forma(t, s);
    EXPECT_EQ(Txt(s), c.esperado) << c.nombre;
  }
}

TEST(TempsText, MonthAbbreviationsAndMillisecondsOfFloatSeconds) {
  // Month 0 has an abbreviation of its own because the null date-time is written with it, as
  // "00-NUL-00" in the parser table below. 14 still lies inside the table of names; 15 and -1 fall
  // outside and get the question marks.
  EXPECT_STREQ(TTemps::Abreviatura_Mes(0), "NUL");
  EXPECT_STREQ(TTemps::Abreviatura_Mes(12), "DEC");
  EXPECT_STREQ(TTemps::Abreviatura_Mes(14), "XX2");
  EXPECT_STREQ(TTemps::Abreviatura_Mes(15), "???");
  EXPECT_STREQ(TTemps::Abreviatura_Mes(-1), "???");
  // 9.122 is 9.12199974 as a float: its text is still .122.
  DString s;
  Fecha(2024, 3, 5, 1, 2, 9.122f).Time_Text(s, false, false, true, true);
  EXPECT_EQ(Txt(s), "09.122");
  // Just under a minute, the text must stay at 59.999 and not round up to a 60th second.
  Fecha(2024, 3, 5, 1, 2, 59.999f).Time_Text(s, false, false, true, true);
  EXPECT_EQ(Txt(s), "59.999");
}

TEST(TempsText, DifferenceFormatAndReadBack) {
  // The sign is written once, before the whole text. Hours do not wrap at 24: 360061 s is 100 h, 1
  // min and 1 s. A part left out is dropped and not folded into the next: 5407 s is 1 h 30 min 7
  // s, so without hours it reads "30:07". NaN and the infinities give an empty text.
  struct Caso {
    double segundos;
    bool h, m, s, ms;
    char const* esperado;
  } casos[] = {
      {-5400.25, true, true, true, true, "-01:30:00.250"},
      {-5400, true, true, true, false, "-01:30:00"},
      {5400, true, true, true, false, "01:30:00"},
      {360000 + 61, true, true, true, false, "100:01:01"},
      {5400, true, false, false, false, "01"},
      {5400 + 7, false, true, true, false, "30:07"},
      {0, true, true, true, false, "00:00:00"},
      {NAN, true, true, true, true, ""},
      {INFINITY, true, true, true, false, ""},
      {-INFINITY, true, true, true, false, ""},
  };
  for (auto const& c : casos) {
    DString t;
    TDifTemps(c.segundos).Format(t, c.h, c.m, c.s, c.ms);
    EXPECT_EQ(Txt(t), c.esperado) << c.segundos;
  }
  // Whole seconds only, since the text is written without milliseconds; nothing is lost and the
  // value read back can be compared exactly.
  for (double v : {-5400.0, 0.0, 59.0, 86399.0, 360061.0}) {
    DString t;
    TDifTemps(v).Format(t, true, true, true, false);
    TDifTemps leido;
    ASSERT_TRUE(leido.Read(t.c_str())) << Txt(t);
    EXPECT_EQ(leido.segundos, v) << Txt(t);
  }
}

// ---- Parsers ----

TEST(TempsRead, TimeOfDay) {
  // The number columns count only for accepted rows; for refused ones the checks below expect the
  // starting zeros. A minus is accepted on the hour but not on the minutes, all three parts are
  // required, and 24 hours, 60 minutes or 60 seconds are refused rather than carried over.
  struct Caso {
    char const* texto;
    bool ok;
    int h, m;
    float s;
  } casos[] = {
      {"14:07:09", true, 14, 7, 9},
      {"14:07:09.25", true, 14, 7, 9.25f},
      {"-5:30:00", true, -5, 30, 0},
      {" \t8:05:01", true, 8, 5, 1},
      {"23:59:59.999", true, 23, 59, 59.999f},
      {"24:00:00", false, 24, 0, 0},
      {"12:60:00", false, 12, 60, 0},
      {"12:00:60", false, 12, 0, 60},
      {"12:00", false, 0, 0, 0},
      {"12", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"ab:cd:ef", false, 0, 0, 0},
      {"12:-5:00", false, 0, 0, 0},
      {"1:00:090000000000000", false, 0, 0, 0},
  };
  for (auto const& c : casos) {
    // Starts at midnight on a real date, so the loop can see both that the date is untouched and
    // that a refused text leaves the time at zero.
    TTemps t = Fecha(2024, 3, 5, 0, 0, 0);
    EXPECT_EQ(t.Read_Time(c.texto), c.ok) << c.texto;
    EXPECT_EQ(t.day, 5) << "the date stays: " << c.texto;
    // A refused time leaves the fields as they were rather than out of their ranges.
    EXPECT_EQ(t.hour, c.ok ? c.h : 0) << c.texto;
    EXPECT_EQ(t.minute, c.ok ? c.m : 0) << c.texto;
    EXPECT_FLOAT_EQ(t.seconds, c.ok ? c.s : 0.0f) << c.texto;
  }
}

// The seconds field is public and binary files carry any float in it: the texts still come out.
TEST(TempsText, SecondsOutsideTheirRangeStillFormat) {
  for (float s : {9.0e13f, -9.0e13f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    TTemps t = Fecha(2024, 3, 5, 1, 2, 0);
    t.seconds = s;
    DString texto;
    t.Date_Time_Mon_Text_ms(texto);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the prefix is left open, as such seconds have no one right text.
    EXPECT_EQ(std::string(texto.c_str()).rfind("05-MAR-24 01:02:", 0), 0u) << texto.c_str();
    t.Time_Text(texto, true, true, true, true);
    EXPECT_FALSE(texto.IsEmpty());
  }
}

// In these texts a two-digit year up to 50 belongs to the 2000s and 51 to the 1900s, whereas the
// TTemps constructor already takes 50 as 1950. Read_Date takes a leading four-digit year as year,
// month, day; otherwise the day comes first, unless the second number cannot be a month, as in
// "12/25/2024".
TEST(TempsRead, DatesInEveryForm) {
  struct Caso {
    char const* texto;
    bool (*lee)(TTemps&, char const*);
    bool ok;
    char const* esperado;  // fields after a successful read
  };
  // Each lambda converts to the function pointer of the table. The pointer made from "date" is
  // also compared in the loop below, to pick out the rows that go through Read_Date.
  auto mon = [](TTemps& t, char const* s) { return t.Read_Date_Mon(s); };
  auto mon_time = [](TTemps& t, char const* s) { return t.Read_Date_Time_Mon(s); };
  auto date = [](TTemps& t, char const* s) { return t.Read_Date(s); };
  auto dmy = [](TTemps& t, char const* s) { return t.Read_Date_DMY(s); };
  Caso casos[] = {
      {"05-MAR-24", mon, true, "2024-03-05 00:00:00.000"},
      {"05-mar-2024", mon, true, "2024-03-05 00:00:00.000"},
      {"05-MAR-50", mon, true, "2050-03-05 00:00:00.000"},
      {"05-MAR-51", mon, true, "1951-03-05 00:00:00.000"},
      {"05-XYZ-24", mon, false, nullptr},
      {"05-NUL-24", mon, false, nullptr},
      {"00-MAR-24", mon, false, nullptr},
      {"05-MAR", mon, false, nullptr},
      {"05-MAR-24 14:07:09", mon_time, true, "2024-03-05 14:07:09.000"},
      {"05-MAR-2024 23:59:59.5", mon_time, true, "2024-03-05 23:59:59.500"},
      {"05-MAR-24", mon_time, false, nullptr},
      {"05-MAR-24 24:00:00", mon_time, false, nullptr},
      {"2024-03-05 14:07:09", date, true, "2024-03-05 14:07:09.000"},
      {"2024-03-05", date, true, "2024-03-05 00:00:00.000"},
      {"2024/3/5", date, true, "2024-03-05 00:00:00.000"},
      {"05/03/2024", date, true, "2024-03-05 00:00:00.000"},
      {"12/25/2024", date, true, "2024-12-25 00:00:00.000"},
      {"5.3.51", date, true, "1951-03-05 00:00:00.000"},
      // A date-time whose time is refused is refused whole, never read as its date alone.
      {"2024-03-05 24:00:00", date, false, nullptr},
      {"2024-03-05 12:60:00", date, false, nullptr},
      {"2024-03-05 12:00:60", date, false, nullptr},
      {"2024-03-05T14:07:09", date, false, nullptr},
      {"05.03.2024 14:07", date, false, nullptr},
      // The null date-time as the text file object writes it.
      {"00-NUL-00 00:00:00", mon_time, true, "0000-00-00 00:00:00.000"},
      {"2024-13-05", date, false, nullptr},
      {"2024-00-05", date, false, nullptr},
      {"05/00/2024", dmy, false, nullptr},
      {"25/13/2024", dmy, false, nullptr},
      {"yesterday", date, false, nullptr},
      {"", date, false, nullptr},
  };
  for (auto const& c : casos) {
    TTemps t;
    EXPECT_EQ(c.lee(t, c.texto), c.ok) << c.texto;
    if (c.ok) {
      EXPECT_EQ(Fields(t), c.esperado) << c.texto;
    } else if (c.lee == date) {
      // For refusals by Read_Date the call is repeated on a time whose fields are all non-zero.
      // The null time used above could not show whether a field had been cleared.
      TTemps antes = Fecha(1999, 1, 2, 3, 4, 5);
      c.lee(antes, c.texto);
      EXPECT_EQ(Fields(antes), "1999-01-02 03:04:05.000") << c.texto << ": every field stays as it was";
    }
  }
}

// Two parts mean hours and minutes, so "1:30" is 5400 s; a lone number or an empty hour is
// refused. The minus covers the whole text: "-01:30:00" is -5400, not -3600 + 1800. Blanks are
// allowed around each number, even after the sign.
TEST(TempsRead, DifferenceTexts) {
  struct Caso {
    char const* texto;
    bool ok;
    double segundos;
  } casos[] = {
      {"01:30:00", true, 5400},     {"-01:30:00", true, -5400}, {"1:30", true, 5400},
      {"0:00:01.5", true, 1.5},     {"100:00:00", true, 360000}, {":30:00", false, 0},
      {"90", false, 0},             {"", false, 0},              {"x:30:00", false, 0},
      {" 01 : 30 : 00 ", true, 5400}, {"\t-01:30:00", true, -5400}, {"- 1:30:00", true, -5400},
  };
  for (auto const& c : casos) {
    // Starts at 7, a value no row yields, so a refused text that still changed the difference
    // would show.
    TDifTemps d(7);
    EXPECT_EQ(d.Read(c.texto), c.ok) << c.texto;
    EXPECT_EQ(d.segundos, c.ok ? c.segundos : 7.0) << c.texto;
  }
}

// ---- Construction, calendar, arithmetic ----

TEST(TempsCalendar, TwoDigitYearsAndGregorianLeapYears) {
  // 49 is the last year moved to the 2000s and 50 the first moved to the 1900s; from 100 on the
  // year is taken as written.
  EXPECT_EQ(TTemps(49, 1, 1, 0, 0, 0).year, 2049);
  EXPECT_EQ(TTemps(50, 1, 1, 0, 0, 0).year, 1950);
  EXPECT_EQ(TTemps(99, 1, 1, 0, 0, 0).year, 1999);
  EXPECT_EQ(TTemps(100, 1, 1, 0, 0, 0).year, 100);
  EXPECT_EQ(Days_In_Month(2, 2024), 29);
  // A century year is a leap year only when 400 divides it, so 2000 has 29 days in February and
  // 2100 has 28. A month outside 1 to 12 gives -1, which a caller must not use as a length.
  EXPECT_EQ(Days_In_Month(2, 2000), 29);
  EXPECT_EQ(Days_In_Month(2, 2100), 28);
  EXPECT_EQ(Days_In_Month(2, 2023), 28);
  EXPECT_EQ(Days_In_Month(4, 2023), 30);
  EXPECT_EQ(Days_In_Month(12, 2023), 31);
  EXPECT_EQ(Days_In_Month(0, 2023), -1);
  EXPECT_EQ(Days_In_Month(13, 2023), -1);
}

TEST(TempsCalendar, UnixSecondsAgreeWithTheCLibrary) {
  // glibc's gmtime is the peer of the calendar conversion, over 1900 to 2200.
  std::mt19937_64 azar(7);
  std::uniform_int_distribution<int64_t> dist(-2208988800LL, 7258118400LL);
  for (int i = 0; i < 2000; ++i) {
    int64_t s = dist(azar);
    time_t tt = static_cast<time_t>(s);
    tm g{};
    gmtime_r(&tt, &g);
    TTemps t;
    // A half is exact in both float and double. It also checks the rounding direction before 1970:
    // for s = -1 the value is -0.5, which must become 23:59:59.5 on 31 December 1969, while
    // cutting towards zero would land in 1970.
    t.Set_Unix_Seconds(static_cast<double>(s) + 0.5);
    // The C library counts years from 1900 and months from 0, hence the additions.
    ASSERT_EQ(t.year, g.tm_year + 1900) << s;
    ASSERT_EQ(t.month, g.tm_mon + 1) << s;
    ASSERT_EQ(t.day, g.tm_mday) << s;
    ASSERT_EQ(t.hour, g.tm_hour) << s;
    ASSERT_EQ(t.minute, g.tm_min) << s;
    ASSERT_FLOAT_EQ(t.seconds, g.tm_sec + 0.5f) << s;
    ASSERT_DOUBLE_EQ(t.Unix_Seconds(), static_cast<double>(s) + 0.5) << s;
  }
  TTempsUTC desde64(TTemps64_UTC(1709647629.25));
  EXPECT_EQ(Fields(desde64), "2024-03-05 14:07:09.250");
  EXPECT_DOUBLE_EQ(desde64.To_Temps64().segundos, 1709647629.25);
}

// Seconds are carried through every field: 23:59:59.5 on 31 December plus 0.75 s makes 60.25 s,
// which rolls minute, hour, day, month and year. Going back 400 days from 5 March 2024 takes 366
// days to reach 5 March 2023, as 29 February lies between, and 34 more to 30 January.
TEST(TempsCalendar, ArithmeticCarriesAcrossMonthsAndYears) {
  TTemps t = Fecha(2024, 1, 31, 10, 0, 0);
  t += TDifTemps(86400);
  EXPECT_EQ(Fields(t), "2024-02-01 10:00:00.000");
  TTemps u = Fecha(2100, 3, 1, 0, 0, 0);
  u -= TDifTemps(86400);
  EXPECT_EQ(Fields(u), "2100-02-28 00:00:00.000");
  TTemps v = Fecha(2023, 12, 31, 23, 59, 59.5f);
  v += 0.75;
  EXPECT_EQ(Fields(v), "2024-01-01 00:00:00.250");
  TTempsUTC w(2024, 3, 5, 14, 7, 9);
  TTempsUTC x = w + TDifTemps(-400 * 86400.0);
  EXPECT_EQ(Fields(x), "2023-01-30 14:07:09.000");
  EXPECT_DOUBLE_EQ(w - x, 400 * 86400.0);
}

// Out-of-range fields are carried, not clipped: 125.5 s is 2 min and 5.5 s, and day 0 is the last
// day of the month before. Months must be folded before days, since the length of a month depends
// on the year: month 14 of 2024 is February 2025 with 28 days, so its day 40 is 12 March. Day 400
// of 2024 is day 34 of 2025, 3 February.
TEST(TempsCalendar, NormalisationEdges) {
  struct Caso {
    TTemps entrada;
    char const* esperado;
  } casos[] = {
      {Fecha(2024, 3, 5, 14, 7, 125.5f), "2024-03-05 14:09:05.500"},
      {Fecha(2024, 3, 5, 14, 130, 0), "2024-03-05 16:10:00.000"},
      {Fecha(2024, 3, 5, 49, 0, 0), "2024-03-07 01:00:00.000"},
      {Fecha(2024, 3, 5, -1, 0, 0), "2024-03-04 23:00:00.000"},
      {Fecha(2024, 3, 5, -24, 0, 0), "2024-03-04 00:00:00.000"},
      {Fecha(2024, 3, 5, 0, -1, 0), "2024-03-04 23:59:00.000"},
      {Fecha(2024, 3, 5, 0, 0, -0.5f), "2024-03-04 23:59:59.500"},
      {Fecha(2024, 3, 0, 12, 0, 0), "2024-02-29 12:00:00.000"},
      {Fecha(2024, 1, 0, 12, 0, 0), "2023-12-31 12:00:00.000"},
      {Fecha(2024, 1, 400, 0, 0, 0), "2025-02-03 00:00:00.000"},
      {Fecha(2024, 14, 40, 0, 0, 0), "2025-03-12 00:00:00.000"},
      {Fecha(2024, 25, 1, 0, 0, 0), "2026-01-01 00:00:00.000"},
      {Fecha(2024, 0, 1, 0, 0, 0), "2023-12-01 00:00:00.000"},
      {Fecha(2023, 2, 29, 0, 0, 0), "2023-03-01 00:00:00.000"},
  };
  for (auto& c : casos) {
    // Works on a copy, so the failure message can still print the input.
    TTemps t = c.entrada;
    t.Normaliza();
    EXPECT_EQ(Fields(t), c.esperado) << Fields(c.entrada);
  }
  // The null time has month 0 and day 0, which the rules above would fold back into an earlier
  // year; it has to be left alone.
  TTemps nulo;
  nulo.Normaliza();
  EXPECT_TRUE(nulo.Is_Null());
}

TEST(TempsCalendar, NullAndValidity) {
  TTemps nulo, otro_nulo;
  TTemps t = Fecha(2024, 3, 5, 14, 7, 9);
  EXPECT_TRUE(nulo.Is_Null());
  EXPECT_TRUE(TTempsUTC().Is_Null());
  EXPECT_FALSE(t.Is_Null());
  // Two null times are 0 apart. With one null side the difference is a fixed number of seconds
  // whose sign tells which side is null, not a calendar distance, so code that subtracts should
  // check Is_Null first.
  EXPECT_DOUBLE_EQ(nulo - otro_nulo, 0);
  EXPECT_DOUBLE_EQ(t - nulo, 268435455.0);
  EXPECT_DOUBLE_EQ(nulo - t, -268435455.0);
  EXPECT_TRUE(TTempsLocal(nulo, -3600).Is_Null()) << "a null time has no local time";
  EXPECT_TRUE(t.Is_Valid());
  // Second 60 counts as valid here, although Read_Time refuses it in a text.
  EXPECT_TRUE(Fecha(2024, 3, 5, 23, 59, 60).Is_Valid());
  EXPECT_FALSE(nulo.Is_Valid());
  EXPECT_FALSE(Fecha(2024, 3, 5, 24, 0, 0).Is_Valid());
  EXPECT_FALSE(Fecha(1899, 3, 5, 0, 0, 0).Is_Valid());
  EXPECT_FALSE(Fecha(2024, 13, 5, 0, 0, 0).Is_Valid());
}

TEST(TempsCalendar, ComparisonsAndSameDate) {
  TTemps a = Fecha(2024, 3, 5, 14, 7, 9);
  TTemps b = Fecha(2024, 3, 5, 14, 7, 9.5f);
  // Later than the others in month, day and time of day but earlier in year, so it sorts first
  // only if the year is weighed before the rest.
  TTemps c = Fecha(2023, 12, 31, 23, 59, 59);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(c < a);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a >= a);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == Fecha(2024, 3, 5, 14, 7, 9));
  EXPECT_TRUE(a.Same_Date(b));
  EXPECT_FALSE(a.Same_Date(c));
}

TEST(TempsCalendar, SystemTimeRecord) {
  TTemps t = Fecha(2024, 3, 5, 14, 7, 9.25f);
  SYSTEMTIME st{};
  // A wrong value planted on purpose: Get_SystemTime must overwrite it with 0. The weekday is not
  // worked out, so a reader of the record cannot rely on it.
  st.wDayOfWeek = 3;
  t.Get_SystemTime(st);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 5);
  EXPECT_EQ(st.wDayOfWeek, 0);
  EXPECT_EQ(st.wHour, 14);
  EXPECT_EQ(st.wMinute, 7);
  EXPECT_EQ(st.wSecond, 9);
  EXPECT_EQ(st.wMilliseconds, 250);
  // The way back joins 9 s and 250 ms into 9.25, exact in a float, so plain equality holds.
  TTemps u;
  u.Set_SystemTime(st);
  EXPECT_EQ(u, t);
}

TEST(TempsCalendar, NowComesFromTheGivenClock) {
  RelojDePrueba reloj(1709647629.25);
  TTempsUTC utc;
  utc.Set_Ahora();
  EXPECT_EQ(Fields(utc), "2024-03-05 14:07:09.250");
  TTemps64_UTC t64;
  t64.Set_Now();
  EXPECT_DOUBLE_EQ(t64.segundos, 1709647629.25);
  // The device's own local time is the system's zone at that instant.
  TTemps local;
  local.Set_Ahora();
  time_t tt = 1709647629;
  tm l{};
  localtime_r(&tt, &l);
  EXPECT_EQ(local.hour, l.tm_hour);
  EXPECT_EQ(local.day, l.tm_mday);
  EXPECT_FLOAT_EQ(local.seconds, l.tm_sec + 0.25f);
  // Through the virtual slot, a TTempsUTC reads UTC.
  TTemps* p = &utc;
  // Made null again so that the hour checked below can come only from the call through the base
  // pointer, not from the earlier reading.
  utc = TTempsUTC();
  p->Set_Ahora();
  EXPECT_EQ(utc.hour, 14);
}

// The offset is what is added to local time to get UTC, so zones east of Greenwich are negative.
// With -7200, 23:30 UTC becomes 01:30 on the next day; with 18000 it becomes 18:30 on the same
// day.
TEST(TempsCalendar, LocalAndUtcWithAnOffset) {
  TTempsUTC utc(2024, 7, 1, 23, 30, 0);
  TTempsLocal local(utc, -7200);
  EXPECT_EQ(Fields(local), "2024-07-02 01:30:00.000");
  TTemps vuelta;
  TTemps::Local_To_UTC(local, vuelta, -7200);
  EXPECT_EQ(vuelta, utc);
  TTemps otro;
  TTemps::UTC_To_Local(utc, otro, 18000);
  EXPECT_EQ(Fields(otro), "2024-07-01 18:30:00.000");
}

TEST(TempsCalendar, StopwatchCountsFromItsStart) {
  TStopwatch reloj;
  // A sleep may last longer than asked, so only lower bounds are checked after it; the bound after
  // Start is wide because a busy machine may pause between two calls.
  plat::SleepMs(20);
  EXPECT_GE(reloj.Elapsed_ms(), 20.0f);
  EXPECT_GE(reloj.Elapsed(), 0.020);
  reloj.Start();
  EXPECT_LT(reloj.Elapsed(), 10.0) << "Start counts again from now";
}

// ---- Time zones ----

namespace tz {

// Writes the low byte first, in place: the string must already reach past o + 1.
void Pon16(std::string& r, size_t o, int v) {
  r[o] = static_cast<char>(v & 0xFF);
  r[o + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Pon32(std::string& r, size_t o, int32_t v) {
  // Shifting as unsigned keeps negative values in two's complement: -60 is stored as the bytes C4
  // FF FF FF.
  for (int i = 0; i < 4; ++i) r[o + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A record with a yearly rule: (month, week, weekday, hour) of the daylight start and of its end.
std::string Registro(char const* nombre, int bias, int verano, int m1, int w1, int d1, int h1, int m2, int w2,
                     int d2, int h2) {
  // One record is 1580 bytes: the name in 16-bit units from 0, the bias in minutes at 512, the
  // rule for the end of daylight time at 1028, the rule for its start at 1560 and the daylight
  // bias at 1576. The end rule thus lies before the start rule, though the parameters name the
  // start first. What is not written stays zero.
  std::string r(1580, '\0');
  // The zero after the name comes from the filled string. A name may have up to 255 characters; a
  // longer one would lose that zero or run into the bias.
  for (size_t i = 0; nombre[i] != 0; ++i) Pon16(r, 2 * i, nombre[i]);
  Pon32(r, 512, bias);
  Pon16(r, 1028 + 2, m2);
  // Inside a rule the weekday comes before the week, the reverse of the parameter order. Weekday 0
  // is Sunday, and week 5 stands for the last one in the month.
  Pon16(r, 1028 + 4, d2);
  Pon16(r, 1028 + 6, w2);
  Pon16(r, 1028 + 8, h2);
  Pon16(r, 1560 + 2, m1);
  Pon16(r, 1560 + 4, d1);
  Pon16(r, 1560 + 6, w1);
  Pon16(r, 1560 + 8, h1);
  Pon32(r, 1576, verano);
  return r;
}

// The tests hand the engine no path, so this has to be the place where it looks for the file.
std::string Ruta() { return quorv_test::TempDir() + "/timezones.dat"; }

void Instala(std::string const& contenido) {
  // A test may have put a directory at this path, which a write could not replace. The ASSERT
  // below leaves only this helper on failure; the calling test goes on.
  std::filesystem::remove_all(Ruta());
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta(), contenido));
}

void Instala_El_Fichero_Del_Programa() {
  // Needed first, because copy_file in this form fails when the target exists.
  std::filesystem::remove_all(Ruta());
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/timezones.dat", Ruta());
}

}  // namespace tz

class TimeZones : public ::testing::Test {
 protected:
  // Also runs after a failed ASSERT. It restores the settings but asks for no new offset, so a
  // test that looks at the offset first has to select a zone, update it or start the engine's
  // zones.
  void TearDown() override {
    Set_Reloj(nullptr);
    Time_Zone_Auto_Summer_Setting() = true;
    Time_Zone_ID_Setting() = 39;
    std::filesystem::remove_all(tz::Ruta());
  }
};

TEST_F(TimeZones, CentralEuropeanSummerAndWinter) {
  // Daylight from the last Sunday of March 02:00 to the last Sunday of October 03:00.
  tz::Instala(tz::Registro("Central", -60, -60, 3, 5, 0, 2, 10, 5, 0, 3));
  RelojDePrueba reloj(Utc(2024, 7, 15, 12, 0, 0));
  // Reads record 0 and works out the offset for the clock's present instant, so the file and the
  // clock must both be in place before this call. The index is kept in the setting as well.
  Set_Time_Zone(0);
  EXPECT_EQ(static_cast<int>(Time_Zone_ID_Setting()), 0);
  // Bias and daylight bias add up: (-60 + -60) minutes is -7200 seconds.
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -7200);
  TTempsLocal local(TTempsUTC(2024, 7, 15, 12, 0, 0));
  EXPECT_EQ(local.hour, 14) << "local time is UTC + 2 hours";

  Time_Zone_Auto_Summer_Setting() = false;
  Update_Time_Zone();
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -3600) << "without automatic summer time only the bias counts";

  Time_Zone_Auto_Summer_Setting() = true;
  g_ahora = Utc(2024, 1, 15, 12, 0, 0);
  Update_Time_Zone();
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -3600);
}

// Each zone's clock only moves forward after the one update, so every change is also a recomputation
// of the offset once the change has passed.
TEST_F(TimeZones, RulesChangeAtTheirInstantAndTheOffsetFollowsAsChangesPass) {
  struct Instante {
    double utc;
    double offset;
  };
  // A rule gives its hour on the local clock in force before the change, so the UTC instant uses
  // the old offset. Eastern changes at 02:00 + 18000 s = 07:00 UTC in March and at 02:00 + 14400 s
  // = 06:00 UTC in November. Sydney's 03:00 on 7 April, 11 hours ahead, is 16:00 UTC on the 6th.
  struct Caso {
    char const* zona;
    std::string registro;
    std::vector<Instante> instantes;
  } casos[] = {
      // Last Sunday of March 02:00 CET (01:00 UTC) to the last Sunday of October 03:00 CEST (01:00 UTC).
      {"Central",
       tz::Registro("Central", -60, -60, 3, 5, 0, 2, 10, 5, 0, 3),
       {{Utc(2024, 1, 15, 12, 0, 0), -3600},
        {Utc(2024, 3, 31, 0, 59, 59), -3600},
        {Utc(2024, 3, 31, 1, 0, 0), -7200},
        {Utc(2024, 10, 27, 0, 59, 59), -7200},
        {Utc(2024, 10, 27, 1, 0, 0), -3600}}},
      // Second Sunday of March to the first Sunday of November at 02:00: 10 March 2024 is the second
      // Sunday (the last would be the 31st), 3 November the first.
      {"Eastern",
       tz::Registro("Eastern", 300, -60, 3, 2, 0, 2, 11, 1, 0, 2),
       {{Utc(2024, 3, 10, 6, 59, 59), 18000},
        {Utc(2024, 3, 10, 7, 0, 0), 14400},
        {Utc(2024, 3, 30, 12, 0, 0), 14400},
        {Utc(2024, 11, 3, 5, 59, 59), 14400},
        {Utc(2024, 11, 3, 6, 0, 0), 18000}}},
      // Southern hemisphere: first Sunday of October to the first Sunday of April, across the new year.
      {"Sydney",
       tz::Registro("Sydney", -600, -60, 10, 1, 0, 2, 4, 1, 0, 3),
       {{Utc(2024, 1, 15, 0, 0, 0), -39600},
        {Utc(2024, 4, 6, 15, 59, 59), -39600},
        {Utc(2024, 4, 6, 16, 0, 0), -36000},
        {Utc(2024, 10, 5, 15, 59, 59), -36000},
        {Utc(2024, 10, 5, 16, 0, 0), -39600},
        {Utc(2024, 12, 31, 23, 0, 0), -39600}}},
  };
  for (auto const& c : casos) {
    tz::Instala(c.registro);
    RelojDePrueba reloj(c.instantes[0].utc);
    Set_Time_Zone(0);
    for (Instante const& i : c.instantes) {
      // Nothing but the clock moves here; Time_Zone_Offset has to notice by itself that a change
      // has passed.
      g_ahora = i.utc;
      EXPECT_DOUBLE_EQ(Time_Zone_Offset(), i.offset) << c.zona << " at " << static_cast<int64_t>(i.utc);
    }
  }
}

TEST_F(TimeZones, MissingUnreadableOrShortFileAnswersFalse) {
  RelojDePrueba reloj(Utc(2024, 7, 15, 12, 0, 0));
  std::filesystem::remove_all(tz::Ruta());
  TTimeZonesZKV registro;
  EXPECT_FALSE(Read_Time_Zone_Record(registro));
  EXPECT_FALSE(Read_Current_Time_Zone(registro));
  Vector<TTimeZoneEntrada> lista(0, 8);
  EXPECT_FALSE(Load_Time_Zone_List(lista));
  EXPECT_FALSE(Load_Time_Zones(lista));
  EXPECT_FALSE(Update_Time_Zone());
  // With no record to read, the offset falls back to 0, so local time equals UTC.
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), 0);

  std::filesystem::create_directory(tz::Ruta());
  EXPECT_FALSE(Read_Time_Zone_Record(registro)) << "a folder in its place";
  EXPECT_FALSE(Load_Time_Zone_List(lista));
  std::filesystem::remove_all(tz::Ruta());

  // One whole record and a short one: the short one is no record.
  tz::Instala(tz::Registro("One", -60, 0, 0, 0, 0, 0, 0, 0, 0, 0) + std::string(700, 'x'));
  // Only the setting is assigned: Read_Time_Zone_Record takes the index from it at each call.
  // Index 1 would need bytes 1580 to 3159, but the file ends after 2280, and -1 must be refused
  // rather than turned into a file position.
  Time_Zone_ID_Setting() = 0;
  EXPECT_TRUE(Read_Time_Zone_Record(registro));
  EXPECT_EQ(registro.Bias(), -60);
  Time_Zone_ID_Setting() = 1;
  EXPECT_FALSE(Read_Time_Zone_Record(registro));
  Time_Zone_ID_Setting() = -1;
  EXPECT_FALSE(Read_Time_Zone_Record(registro));
  ASSERT_TRUE(Load_Time_Zone_List(lista));
  EXPECT_EQ(lista.Count(), 1);
  Set_Time_Zone(5);
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), 0) << "a zone beyond the last record is UTC";
}

// Resumes one character after each match, so overlapping matches count too: "aa" is found twice in
// "aaa".
int Cuenta(std::string const& texto, std::string const& buscado) {
  int n = 0;
  for (size_t p = texto.find(buscado); p != std::string::npos; p = texto.find(buscado, p + 1)) ++n;
  return n;
}

TEST_F(TimeZones, FailuresAndLeftAloneChangesReachTheCommonLog) {
  std::string ruta = quorv_test::TempDir() + "/zonas_log.txt";
  {
    TRegistra registro(plat::InternalName(ruta.c_str()).c_str(), true, true, true, false);
    // The previous common log is put back before the local one is destroyed; otherwise the global
    // pointer would outlive its object. The checks in between are EXPECT and not ASSERT, so the
    // line that restores it is always reached.
    TRegistra* anterior = TRegistra::Comun();
    TRegistra::Set_Comun(&registro);
    std::filesystem::remove_all(tz::Ruta());
    TTimeZonesZKV zona;
    EXPECT_FALSE(Read_Time_Zone_Record(zona));
    Vector<TTimeZoneEntrada> lista(0, 8);
    EXPECT_FALSE(Load_Time_Zone_List(lista));
    // Called twice with different dates, to show that the notice appears only for the first call
    // while the zone is updated each time.
    TTempsUTC(2030, 1, 1, 0, 0, 0).Set_Hora_PC();
    TTempsUTC(2031, 1, 1, 0, 0, 0).Set_Hora_PC();
    TRegistra::Set_Comun(anterior);
  }
  // Read only after the inner block has ended and the log object is gone, so that all it wrote is
  // in the file.
  std::string log = quorv_test::ReadFileBytes(ruta);
  // Set_Hora_PC updates the zone, which reads the missing file twice more.
  EXPECT_EQ(Cuenta(log, "ERROR: Problemas al abrir el archivo timezones.dat"), 4) << log;
  EXPECT_EQ(Cuenta(log, "Set_Hora_PC"), 1) << "said once: " << log;
}

TEST_F(TimeZones, DeviceClockAndDaylightSwitchAreLeftToTheSystem) {
  tz::Instala(tz::Registro("Central", -60, -60, 3, 5, 0, 2, 10, 5, 0, 3));
  RelojDePrueba reloj(Utc(2024, 7, 15, 12, 0, 0));
  Set_Time_Zone(0);
  // Asks for 2030, yet the time read next must still be 2024: the call updates the zone and leaves
  // the clock alone.
  TTempsUTC(2030, 1, 1, 0, 0, 0).Set_Hora_PC();
  TTempsUTC ahora;
  ahora.Set_Ahora();
  EXPECT_EQ(ahora.year, 2024) << "the clock is not set";
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -7200);
  Time_Zone_Auto_Summer_Setting() = false;
  Set_Device_Summer_Time();
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -3600) << "the offset follows the setting";
  Apply_Summer_Time();
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -3600);
  // Back on: the zone's own rules apply again, though here nothing of the system was switched off.
  Time_Zone_Auto_Summer_Setting() = true;
  Set_Device_Summer_Time();
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -7200) << "the offset follows the setting back";
}

TEST(TimeZoneSettings, TakeTheirTextForms) {
  // Objects of the test's own, so the engine's zone settings stay as they are and the fixture is
  // not needed. The last argument is the default that ResetValor returns to.
  TintConfig zona(true, "TiempoReal", "TimeZoneID", nullptr, 39);
  TboolConfig verano(true, "TiempoReal", "TimeZoneAutoSummer", nullptr, true);
  DString t;
  zona.GetValorStr(t);
  EXPECT_STREQ(t.c_str(), "39");
  // Numbers are read in C style: a 0x prefix means hexadecimal, reading stops at the first
  // character that does not fit, and an empty text gives 0 instead of keeping the old value.
  struct Caso {
    char const* texto;
    int valor;
  } enteros[] = {{"0x1F", 31}, {"12abc", 12}, {"", 0}, {"-5", -5}};
  for (auto const& c : enteros) {
    zona.SetValorStr(c.texto, false);
    EXPECT_EQ(static_cast<int>(zona), c.valor) << c.texto;
  }
  zona.ResetValor();
  EXPECT_EQ(static_cast<int>(zona), 39);
  EXPECT_EQ(++zona, 40);
  EXPECT_EQ(--zona, 39);
  EXPECT_STREQ(zona.Str_Inf().c_str(), "TimeZoneID = 39");
  verano.SetValorStr("true", false);
  EXPECT_FALSE(static_cast<bool>(verano)) << "C atoi of a word is 0";
  verano.SetValorStr("2", false);
  EXPECT_TRUE(static_cast<bool>(verano));
  verano = false;
  // A boolean is written as a digit, the form its own reader understands, since a word reads as 0.
  verano.GetValorStr(t);
  EXPECT_STREQ(t.c_str(), "0");
  verano.ResetValor();
  EXPECT_TRUE(static_cast<bool>(verano));
}

TEST_F(TimeZones, EngineStartNeedsTheFile) {
  RelojDePrueba reloj(Utc(2024, 7, 15, 12, 0, 0));
  std::filesystem::remove_all(tz::Ruta());
  DString error;
  EXPECT_FALSE(Inicia_Time_Zone(error));
  EXPECT_STREQ(error.c_str(), "timezones.dat not found");
  tz::Instala_El_Fichero_Del_Programa();
  // Emptied here so that the next check shows a successful start adds no message.
  error = "";
  EXPECT_TRUE(Inicia_Time_Zone(error));
  EXPECT_TRUE(error.IsEmpty());
  EXPECT_DOUBLE_EQ(Time_Zone_Offset(), -7200) << "record 39, Madrid in summer";
}

TEST_F(TimeZones, ShippedListHasTheDefaultZoneAtIndex39) {
  tz::Instala_El_Fichero_Del_Programa();
  Vector<TTimeZoneEntrada> lista(0, 64);
  ASSERT_TRUE(Load_Time_Zone_List(lista));
  ASSERT_GT(lista.Count(), 300);
  // The size must be an exact multiple, so the list has skipped no record and the file has no
  // partial one at its end.
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(tz::Ruta())), lista.Count() * 1580LL);
  char16_t nombre[TTimeZonesZKV::kNombre];
  lista[39].zona.Nombre(nombre);
  EXPECT_EQ(std::u16string(nombre), u"(UTC+01:00) Europe/Madrid");
  // A zone is known only by its place in the file, which is also the value held in the setting.
  // Adding or moving a record before this one would make the default select another zone.
  EXPECT_EQ(lista[39].indice, 39);
  EXPECT_EQ(lista[39].zona.Bias(), -60);
  EXPECT_EQ(lista[39].zona.Daylight_Bias(), -60);
  EXPECT_EQ(static_cast<int>(Time_Zone_ID_Setting()), 39) << "the setting's default";
}

// The tzdata release the committed "timezones.dat" was made from; make it again when this changes.
constexpr char kTzdataDelFichero[] = "2025b";

// The release of the machine's tzdata, from the first line of its tzdata.zi ("# version 2025b").
std::string Version_Tzdata() {
  // Takes the first three words, such as "#", "version" and "2025b". If the second is not
  // "version" the result is empty, which the caller treats as a failure.
  std::istringstream in(quorv_test::ReadFileBytes("/usr/share/zoneinfo/tzdata.zi"));
  std::string almohadilla, palabra, version;
  in >> almohadilla >> palabra >> version;
  return palabra == "version" ? version : std::string();
}

// Every zone of the file that the tool makes from the machine's tzdata, against python's zoneinfo over
// the same tzdata: at noon UTC every day of 2026 and 2027, and one second before and at each change of
// offset, found by python to the second. The clock only moves forward within a zone, so the offset is
// also recomputed as changes pass. The shipped file follows the tzdata release it was made from, which
// a machine may not have (a zone's rules change between releases): it must be what the tool makes only
// where the machine has that release.
TEST_F(TimeZones, EveryZoneAgreesWithTzdata) {
  // Where python3 is not at hand the test ends here with nothing compared.
  if (!quorv_test::HavePeer("/usr/bin/python3")) return;
  std::filesystem::remove_all(tz::Ruta());
  // The tool writes straight to the path the engine reads. The year given to it must match the
  // first year in the python script below.
  ASSERT_EQ(quorv_test::RunCommand(std::string(QUORV_BIN_DIR) + "/make_timezones /usr/share/zoneinfo " + tz::Ruta() +
                                   " 2026 >/dev/null"),
            0);
  std::string const version = Version_Tzdata();
  ASSERT_FALSE(version.empty()) << "no release line in /usr/share/zoneinfo/tzdata.zi (package tzdata)";
  if (version == kTzdataDelFichero) {
    // Compared inside EXPECT_TRUE so that a difference does not print the binary contents of both
    // files.
    EXPECT_TRUE(quorv_test::ReadFileBytes(tz::Ruta()) ==
                quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/timezones.dat"))
        << "data/timezones.dat is not what make_timezones makes from tzdata " << version;
  }
  Vector<TTimeZoneEntrada> lista(0, 64);
  ASSERT_TRUE(Load_Time_Zone_List(lista));
  std::string zonas = quorv_test::TempDir() + "/zonas.txt";
  std::string muestras = quorv_test::TempDir() + "/muestras.txt";
  {
    std::string texto;
    for (int32_t i = 0; i < lista.Count(); ++i) {
      char16_t nombre[TTimeZonesZKV::kNombre];
      lista[i].zona.Nombre(nombre);
      std::u16string n(nombre);
      // Keeps what follows ") ", so "(UTC+01:00) Europe/Madrid" gives "Europe/Madrid". Narrowing
      // each unit to a char is enough because these names are ASCII. One name goes on each line in
      // list order, as the script takes the line number for the zone index.
      std::string iana(n.begin() + static_cast<long>(n.find(u") ") + 2), n.end());
      texto += iana + "\n";
    }
    ASSERT_TRUE(quorv_test::WriteFileBytes(zonas, texto));
  }
  std::string script = quorv_test::TempDir() + "/tz.py";
  // When the offset at noon differs from the day before, the script halves that day until the ends
  // are one second apart: lo keeps the old offset and hi the new, so hi is the first second after
  // the change. Both points are written, sorted by time, as "instant:offset" after the zone index.
  // This supposes at most one change between two noons.
  ASSERT_TRUE(quorv_test::WriteFileBytes(script, R"PY(
import sys, datetime, zoneinfo
utc = datetime.timezone.utc
start = int(datetime.datetime(2026, 1, 1, 12, tzinfo=utc).timestamp())
days = 730
out = open(sys.argv[2], 'w')
for i, name in enumerate(open(sys.argv[1]).read().split()):
    z = zoneinfo.ZoneInfo(name)
    off = lambda t: int(datetime.datetime.fromtimestamp(t, z).utcoffset().total_seconds())
    pts = []
    prev = off(start)
    for d in range(days):
        t = start + d * 86400
        o = off(t)
        if o != prev:
            lo, hi = t - 86400, t
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if off(mid) == prev: lo = mid
                else: hi = mid
            pts += [(hi - 1, prev), (hi, o)]
            prev = o
        pts.append((t, o))
    out.write('%d %s\n' % (i, ' '.join('%d:%d' % p for p in sorted(pts))))
)PY"));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + script + " " + zonas + " " + muestras), 0);
  std::istringstream in(quorv_test::ReadFileBytes(muestras));
  int zonas_vistas = 0, cambios_vistos = 0;
  RelojDePrueba reloj(0);
  for (std::string linea; std::getline(in, linea);) {
    std::istringstream campos(linea);
    int indice;
    campos >> indice;
    bool primero = true;
    int anterior = 0;
    int fallos = 0;
    for (std::string par; campos >> par;) {
      // A pair such as "1767268800:3600" is noon UTC on 1 January 2026 with local time one hour
      // ahead.
      double t = std::stod(par.substr(0, par.find(':')));
      int esperado = std::stoi(par.substr(par.find(':') + 1));
      g_ahora = t;
      if (primero) {
        // Each zone starts again in January 2026, so the clock goes back here. Selecting the zone
        // after the clock is set works out the offset afresh; from then on time only moves
        // forward.
        Set_Time_Zone(indice);
        primero = false;
      } else if (esperado != anterior) {
        ++cambios_vistos;
      }
      anterior = esperado;
      // The engine's offset leads from local time to UTC and python's from UTC to local time, so
      // the sign is turned before comparing: -3600 becomes 3600.
      int offset = static_cast<int>(-Time_Zone_Offset());
      // The counter rises only on a mismatch, and three reports per zone are enough; a wrong rule
      // would otherwise print hundreds of lines.
      if (offset != esperado && ++fallos <= 3) {
        ADD_FAILURE() << "zone " << indice << " at " << static_cast<int64_t>(t) << ": engine " << offset
                      << ", tzdata " << esperado;
      }
    }
    ++zonas_vistas;
  }
  // Guards against sample output that is cut short, which would otherwise pass with fewer zones
  // compared. The count of changes does the same for samples that never leave one offset.
  EXPECT_EQ(zonas_vistas, lista.Count());
  EXPECT_GT(cambios_vistos, 200) << "the daylight zones changed as the clock moved";
}

}  // namespace
