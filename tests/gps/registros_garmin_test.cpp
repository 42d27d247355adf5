/*
 * Checks the code that turns Garmin device records into engine objects and back, with the
 * capability tags that select the record types. Writers and readers are run against each other,
 * and readers are also fed bytes that Registro lays at fixed offsets, so that a mistake shared by
 * a writer and its reader still shows. Registro places positions with the engine's own degree
 * conversion, which is why the Conversions test pins that conversion to literal numbers.
 * Mensaje_De turns a thrown error into text for the failure cases. Positions pass through the
 * global current datum, so the test that changes it sets it back to 0 at its end.
 */
#include "engine/gps/registros_garmin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/elements/baliza.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/gps/error_pr.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "tests/support/datums_programa.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian fields laid at the offsets the device records use, apart from the writers.
struct Registro {
  Bytes d;
  // The filler matters for fixed-width texts: with blanks, a text field that a test leaves alone
  // reads as empty, while zero suits records that are mostly numbers.
  explicit Registro(size_t n, uint8_t relleno = 0) : d(n, relleno) {}
  Registro& u8(size_t o, uint8_t v) { d[o] = v; return *this; }
  // Keeps the low 16 bits, low byte first. A negative value cast to uint16_t goes in as two's
  // complement: -12 becomes F4 FF.
  Registro& u16(size_t o, uint32_t v) { d[o] = v & 0xFF; d[o + 1] = (v >> 8) & 0xFF; return *this; }
  Registro& u32(size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[o + i] = (v >> (8 * i)) & 0xFF;
    return *this;
  }
  // Copies the bit pattern of the float instead of converting its value, as the device sends IEEE
  // numbers.
  Registro& f32(size_t o, float f) { uint32_t u; std::memcpy(&u, &f, 4); return u32(o, u); }
  Registro& f64(size_t o, double f) {
    uint64_t u;
    std::memcpy(&u, &f, 8);
    u32(o, static_cast<uint32_t>(u));
    return u32(o + 4, static_cast<uint32_t>(u >> 32));
  }
  // Adds no closing zero and copies zeros inside the string too, because it goes by the string's
  // size. The record must already be long enough for the text.
  Registro& txt(size_t o, std::string const& t) { std::memcpy(&d[o], t.data(), t.size()); return *this; }
  // Takes latitude first, the order in the records; the TPuntoGrados constructor takes longitude
  // first.
  Registro& pos(size_t o, double lat, double lon) {
    u32(o, static_cast<uint32_t>(Garmin_Degrees_To_Semicircles(lat)));
    return u32(o + 4, static_cast<uint32_t>(Garmin_Degrees_To_Semicircles(lon)));
  }
};

// A call that throws nothing gives "(no error)", which can't be confused with an empty message.
// Each caught error must also be retryable and have no detail, so an error that does carry a
// detail, such as the one for a position at zero, needs its own try block.
std::string Mensaje_De(std::function<void()> const& f) {
  try {
    f();
  } catch (TErrorPr const& e) {
    EXPECT_TRUE(e.Retryable) << e.Message.c_str();
    EXPECT_STREQ(e.Detail.c_str(), "");
    return e.Message.c_str();
  }
  return "(no error)";
}

double Lat(TPuntoCoord const& p) { TPuntoGrados g; p.Get_Grados(g); return g.lat; }
double Lon(TPuntoCoord const& p) { TPuntoGrados g; p.Get_Grados(g); return g.lon; }

// One semicircle is 8.4e-8 degrees; the engine's own unit is two of them.
constexpr double kTolGrados = 3e-7;

TEST(GarminCaps, DefaultsAndTags) {
  TProtCaps c;
  EXPECT_EQ(c.Product_Id, -1);
  EXPECT_EQ(c.Waypoint_Type, 100);
  EXPECT_EQ(c.Route_Header_Type, 201);
  EXPECT_EQ(c.Route_Link_Type, -1);
  EXPECT_EQ(c.Track_Point_Type, 300);
  EXPECT_EQ(c.Track_Header_Type, -1);
  EXPECT_EQ(c.Almanac_Type, -1);
  EXPECT_EQ(c.Date_Time_Type, 600);
  EXPECT_EQ(c.Pvt_Type, -1);
  EXPECT_EQ(c.Link_Protocol, 1);
  EXPECT_EQ(c.Route_Transfer, 200);
  EXPECT_EQ(c.Track_Transfer, -1);
  EXPECT_EQ(c.Almanac_Transfer, -1);
  EXPECT_EQ(c.Pvt_Protocol, -1);
  EXPECT_FALSE(c.Has_Laps());
  EXPECT_FALSE(c.Has_Courses());
  EXPECT_TRUE(c.Track_Not_A302());

  // The letter and the hundreds alone don't select the field: D304 is the track point type but
  // D310 the track header type, and D202 is the route header but D210 the route link. The member
  // pointer lets one loop check a different field in each row.
  struct Caso { char tag; int32_t n; int32_t TProtCaps::*campo; int32_t valor; } const casos[] = {
      {'L', 2, &TProtCaps::Link_Protocol, 2},        {'A', 201, &TProtCaps::Route_Transfer, 201},
      {'D', 110, &TProtCaps::Waypoint_Type, 110},    {'D', 310, &TProtCaps::Track_Header_Type, 310},
      {'A', 10, &TProtCaps::Command_Protocol, 10},   {'A', 100, &TProtCaps::Waypoint_Transfer, 100},
      {'A', 302, &TProtCaps::Track_Transfer, 302},   {'A', 500, &TProtCaps::Almanac_Transfer, 500},
      {'A', 600, &TProtCaps::Date_Time_Transfer, 600}, {'A', 700, &TProtCaps::Position_Transfer, 700},
      {'A', 800, &TProtCaps::Pvt_Protocol, 800},     {'A', 906, &TProtCaps::Lap_Protocol, 906},
      {'D', 202, &TProtCaps::Route_Header_Type, 202}, {'D', 210, &TProtCaps::Route_Link_Type, 210},
      {'D', 304, &TProtCaps::Track_Point_Type, 304}, {'D', 501, &TProtCaps::Almanac_Type, 501},
      {'D', 601, &TProtCaps::Date_Time_Type, 601},   {'D', 700, &TProtCaps::Position_Type, 700},
      {'D', 800, &TProtCaps::Pvt_Type, 800},
  };
  for (auto const& k : casos) {
    // A new object for each row, so that a value left by an earlier tag can't satisfy the check.
    TProtCaps t;
    t.Set_Tag(k.tag, k.n);
    EXPECT_EQ(t.*k.campo, k.valor) << k.tag << k.n;
  }

  // L002 and its link: the operations then use the L002 waypoint ids.
  TProtCaps t;
  for (auto tag : {std::pair<char, int>{'L', 2}, {'A', 201}, {'D', 110}, {'D', 310}}) t.Set_Tag(tag.first, tag.second);
  EXPECT_EQ(t.Link_Protocol, 2);
  EXPECT_EQ(t.Route_Transfer, 201);
  EXPECT_EQ(t.Waypoint_Type, 110);
  EXPECT_EQ(t.Track_Header_Type, 310);

  // A906 and A1006 set their bytes; the first PVT type stays; the last 1xx type wins; other letters
  // and other hundreds change nothing.
  TProtCaps m;
  m.Set_Tag('A', 906);
  m.Set_Tag('A', 1006);
  m.Set_Tag('D', 800);
  m.Set_Tag('D', 801);
  m.Set_Tag('D', 103);
  m.Set_Tag('D', 108);
  EXPECT_TRUE(m.Has_Laps());
  EXPECT_TRUE(m.Has_Courses());
  EXPECT_EQ(m.Pvt_Type, 800);
  EXPECT_EQ(m.Waypoint_Type, 108);
  TProtCaps antes = m;
  m.Set_Tag('P', 0);
  m.Set_Tag('T', 1);
  m.Set_Tag('A', 400);
  m.Set_Tag('D', 400);
  // Comparing the whole objects also catches a change in a field that this test doesn't name.
  EXPECT_EQ(std::memcmp(&antes, &m, sizeof(TProtCaps)), 0);
  m.Reset();
  EXPECT_EQ(m.Waypoint_Type, 100);
  EXPECT_FALSE(m.Has_Laps());

  TProtCaps f;
  // Sets a type other than the default first, to show that Find clears it: with no entry for
  // product 311 the result is the defaults (type 100) plus the product number.
  f.Set_Tag('D', 110);
  TProtCaps::Find(Garmin_Known_Products(), 311, f);
  EXPECT_EQ(Garmin_Known_Products().Count(), 0);
  EXPECT_EQ(f.Product_Id, 311);
  EXPECT_EQ(f.Waypoint_Type, 100);
  VectorP<TProtCaps> lista(0, 50, true);
  auto* e = new TProtCaps;
  e->Product_Id = 311;
  e->Waypoint_Type = 109;
  lista.Insert(e);
  TProtCaps::Find(lista, 311, f);
  EXPECT_EQ(f.Waypoint_Type, 109);
}

TEST(GarminRecords, Conversions) {
  // One degree is 2^31 / 180 = 11930464.71 semicircles, and the fraction is cut towards zero: 1
  // gives 11930464 and -1 gives -11930464. Rounding would give 11930465 and fail here. 90 degrees
  // is exactly 2^30.
  struct { double grados; int32_t semicirculos; } const pos[] = {
      {0.0, 0}, {90.0, 1073741824}, {-90.0, -1073741824}, {1.0, 11930464}, {-1.0, -11930464},
      {45.5, 542836144},
  };
  for (auto const& k : pos) {
    EXPECT_EQ(Garmin_Degrees_To_Semicircles(k.grados), k.semicirculos) << k.grados;
    // The cut loses less than one semicircle, about 8.4e-8 degrees, which the tolerance of 1e-7
    // covers.
    EXPECT_NEAR(Garmin_Semicircles_To_Degrees(k.semicirculos), k.grados, 1e-7) << k.grados;
  }
  EXPECT_DOUBLE_EQ(Garmin_Semicircles_To_Degrees(1), 8.381903171539307e-8);

  // Garmin time counts seconds from 1989-12-31 00:00 UTC, which is 631065600 in Unix time.
  EXPECT_DOUBLE_EQ(Garmin_Time_To_Unix(0), 631065600.0);
  EXPECT_DOUBLE_EQ(Garmin_Time_To_Unix(100), 631065700.0);
  // Fractions of a second are dropped: 100.75 seconds after the epoch is written as 100.
  EXPECT_EQ(Unix_To_Garmin_Time(631065700.75), 100u);
  // Zero is the engine's "no time" and 0xFFFFFFFF the record's; each has to turn into the other,
  // or a point without time would come back with a real date.
  EXPECT_EQ(Unix_To_Garmin_Time(0.0), 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(Garmin_Time_To_Unix(0xFFFFFFFFu), 0.0);

  // Columns are altitude, depth and result. An altitude of 1e10 or more in size counts as missing
  // and gives -9999, while 9.9e9 still passes. A depth of 12.5 beside altitude 0 gives -12.5, and
  // a depth of 4 beside a missing altitude gives -4. Depths of 20000, -3 and 1.0e25 leave an
  // altitude of 100 as it is.
  struct { float alt, prof, esperada; } const alt[] = {
      {1.0e25f, 0, -9999}, {1e10f, 0, -9999}, {-1e10f, 0, -9999}, {9.9e9f, 0, 9.9e9f}, {123.5f, 0, 123.5f},
      {0, 12.5f, -12.5f}, {100, 20000, 100}, {100, -3, 100}, {100, 1.0e25f, 100}, {1.0e25f, 4, -4},
  };
  for (auto const& k : alt) EXPECT_FLOAT_EQ(Garmin_Altitude_Depth(k.alt, k.prof), k.esperada) << k.alt << " " << k.prof;

  TPuntoCoord p;
  EXPECT_TRUE(Garmin_Position_From_Degrees(-33.5, 151.25, p));
  EXPECT_NEAR(Lat(p), -33.5, kTolGrados);
  EXPECT_NEAR(Lon(p), 151.25, kTolGrados);
  // The limits themselves are valid positions; the values refused below start just beyond them.
  EXPECT_TRUE(Garmin_Position_From_Degrees(90.0, -180.0, p));
  for (auto const& fuera : {std::pair<double, double>{90.001, 0}, {-90.001, 0}, {0, 180.001}, {0, -180.001},
                            {NAN, 0}, {0, NAN}}) {
    EXPECT_FALSE(Garmin_Position_From_Degrees(fuera.first, fuera.second, p)) << fuera.first << " " << fuera.second;
    // p still holds the position accepted above, so a refusal has to clear it and not just answer
    // false.
    EXPECT_FALSE(p.Rellenado());
  }
}

TEST(GarminRecords, Colours) {
  EXPECT_EQ(Garmin_Colour(5), TColoresIG::F_DarkCyan());
  // Indexes 5 and 6 share one colour, so going back from the colour can only give 5. That is why
  // the round trip below leaves out 6.
  EXPECT_EQ(Garmin_Colour(6), TColoresIG::F_DarkCyan());
  EXPECT_EQ(Garmin_Colour_Index(TColoresIG::F_DarkCyan()), 5);
  EXPECT_EQ(Garmin_Colour(0), TColoresIG::F_Black());
  // Indexes outside 0 to 15 fall back to black, on both sides of the range.
  EXPECT_EQ(Garmin_Colour(16), TColoresIG::F_Black());
  EXPECT_EQ(Garmin_Colour(255), TColoresIG::F_Black());
  EXPECT_EQ(Garmin_Colour(-1), TColoresIG::F_Black());
  // A colour that isn't in the table is written as 255, the value that the track header readers
  // take as "no colour given".
  EXPECT_EQ(Garmin_Colour_Index(TColoresIG::F_Brown()), 255);
  for (int i = 0; i <= 15; ++i) {
    if (i != 6) {
      EXPECT_EQ(Garmin_Colour_Index(Garmin_Colour(i)), i);
    }
  }
  EXPECT_EQ(Garmin_Colour(13), TColoresIG::F_Magenta());
  EXPECT_EQ(Garmin_Colour(8), TColoresIG::F_Gray());
  EXPECT_EQ(Garmin_Colour(7), TColoresIG::F_LtGray());
}

// The caller owns the result. The mixed-case name shows the change to upper case, and the symbol
// is one that the records number differently: 2 in D103, 8 in D107 and D108.
TBaliza* Nueva_Baliza() {
  auto* b = new TBaliza;
  b->nom = "Summit";
  b->descripcion = "NORTH RIDGE";
  b->posicion.Set_Position(TPuntoGrados(-3.70379, 40.41678));
  b->posicion.altitud = 655.0f;
  b->simbolo = "Gas Station";
  return b;
}

TEST(GarminRecords, WaypointsWrittenAndReadBack) {
  // The flags tell which values survive the record. Where altitud is false the altitude has to
  // read back as -9999, and where simbolo is false the symbol isn't compared.
  struct { int32_t tipo; bool altitud; bool simbolo; } const tipos[] = {
      {100, false, false}, {103, false, true}, {104, false, true}, {107, false, true}, {108, true, true},
      {109, true, true},   {110, true, true},  {150, true, false}, {151, true, false}, {152, true, false},
      {154, true, true},   {155, true, true},
  };
  std::unique_ptr<TBaliza> b(Nueva_Baliza());
  for (auto const& k : tipos) {
    Bytes d;
    Garmin_Write_Waypoint(*b, k.tipo, d);
    // D108 to D110 end in texts of variable length, so their size depends on the waypoint and
    // can't be compared with a fixed one.
    if (k.tipo < 108 || k.tipo > 110) {
      EXPECT_EQ(static_cast<int32_t>(d.size()), Garmin_Record_Size(k.tipo)) << k.tipo;
    }
    TBaliza r;
    Garmin_Read_Waypoint(d, k.tipo, r);
    EXPECT_STREQ(r.nom.c_str(), "SUMMIT") << k.tipo;
    EXPECT_STREQ(r.descripcion.c_str(), "NORTH RIDGE") << k.tipo;
    EXPECT_NEAR(Lat(r.posicion), 40.41678, kTolGrados) << k.tipo;
    EXPECT_NEAR(Lon(r.posicion), -3.70379, kTolGrados) << k.tipo;
    EXPECT_FLOAT_EQ(r.posicion.altitud, k.altitud ? 655.0f : -9999.0f) << k.tipo;
    if (k.simbolo) {
      EXPECT_STREQ(r.simbolo.c_str(), "Gas Station") << k.tipo;
    }
  }

  // A waypoint without altitude keeps none in the float records.
  b->posicion.altitud = TPuntoCoord::kSinAltitud;
  for (int32_t tipo : {108, 109, 110}) {
    Bytes d;
    Garmin_Write_Waypoint(*b, tipo, d);
    TBaliza r;
    Garmin_Read_Waypoint(d, tipo, r);
    EXPECT_FLOAT_EQ(r.posicion.altitud, -9999.0f) << tipo;
  }

  // The name key: upper case, no bytes from 128, cut at the first ".", padded with blanks.
  b->nom = "Home.Base";
  Bytes d;
  Garmin_Write_Waypoint(*b, 100, d);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 6), "HOME  ");
  // The byte E9 is dropped, not replaced, so three letters remain and three blanks pad the key to
  // six.
  b->nom = "caf\xe9";
  Garmin_Write_Waypoint(*b, 100, d);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 6), "CAF   ");
  EXPECT_EQ(d[14] | d[15] | d[16] | d[17], 0);

  for (int32_t tipo : {101, 102, 105, 106, 99, 200}) EXPECT_NE(Mensaje_De([&] { Garmin_Write_Waypoint(*b, tipo, d); }), "(no error)") << tipo;
  // An unknown type within the 1xx range and a type outside it fail with different texts; the loop
  // above only requires that each type is refused.
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Waypoint(*b, 101, d); }), "Estructura Garmin desconocida D101");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Waypoint(*b, 201, d); }), "Formato de Balizas desconocido");
}

TEST(GarminRecords, WaypointWriterBytes) {
  std::unique_ptr<TBaliza> b(Nueva_Baliza());
  Bytes d;
  Garmin_Write_Waypoint(*b, 108, d);
  // 48 fixed bytes, then "SUMMIT" and its zero (7), "NORTH RIDGE" and its zero (12), and two more
  // zeros: 69 bytes in all.
  ASSERT_EQ(d.size(), 48u + 6 + 1 + 11 + 1 + 2);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 255);
  EXPECT_EQ(d[2], 0);
  EXPECT_EQ(d[3], 0x60);
  // The symbol number, low byte first; 8 is "Gas Station" in this record.
  EXPECT_EQ(d[4] | d[5] << 8, 8);
  EXPECT_EQ(Bytes(d.begin() + 6, d.begin() + 10), Bytes(4, 0));
  EXPECT_EQ(Bytes(d.begin() + 10, d.begin() + 24), Bytes(14, 0xFF));
  EXPECT_EQ(std::string(d.begin() + 44, d.begin() + 48), "    ");
  EXPECT_EQ(std::string(d.begin() + 48, d.end()), std::string("SUMMIT\0NORTH RIDGE\0\0\0", 21));

  Garmin_Write_Waypoint(*b, 110, d);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[2], 31);
  EXPECT_EQ(d[3], 0x80);
  EXPECT_EQ(Bytes(d.begin() + 48, d.begin() + 52), Bytes(4, 0xFF));
  EXPECT_EQ(d[60] | d[61], 0);
  // The fixed part of D110 is 14 bytes longer than that of D108, so its texts start at 62 instead
  // of 48.
  EXPECT_EQ(std::string(d.begin() + 62, d.begin() + 68), "SUMMIT");

  Garmin_Write_Waypoint(*b, 103, d);
  // D103 has a symbol numbering of its own, where "Gas Station" is 2; D107 below keeps 8 in the
  // same byte.
  EXPECT_EQ(d[58], 2);
  EXPECT_EQ(d[59], 0);
  Garmin_Write_Waypoint(*b, 107, d);
  EXPECT_EQ(d[58], 8);
  Garmin_Write_Waypoint(*b, 150, d);
  // D150 holds the altitude as a signed 16-bit whole number, so unlike the float records it can't
  // carry a fraction.
  EXPECT_EQ(static_cast<int16_t>(d[17] | d[18] << 8), 655);
  EXPECT_EQ(std::string(d.begin() + 75, d.begin() + 86), "NORTH RIDGE");
}

TEST(GarminRecords, WaypointReadersOnLaidOutBytes) {
  // D100: ident, position, cmnt.
  Registro d100(58, ' ');
  // The blanks on both sides of the name have to be trimmed, not just the padding at the end.
  d100.txt(0, " WPT1 ").pos(6, 10.0, -20.0).u32(14, 0).txt(18, "A COMMENT");
  TBaliza r;
  Garmin_Read_Waypoint(d100.d, 100, r);
  EXPECT_STREQ(r.nom.c_str(), "WPT1");
  EXPECT_STREQ(r.descripcion.c_str(), "A COMMENT");
  EXPECT_NEAR(Lat(r.posicion), 10.0, kTolGrados);
  EXPECT_NEAR(Lon(r.posicion), -20.0, kTolGrados);

  // D108 with no altitude (1.0e25) and the texts at 48.
  Registro d108(48 + 8);
  // The depth at 36 stays 0, which isn't taken as a depth, so nothing replaces the missing
  // altitude. The zeros inside the text separate the name from the description.
  d108.u16(4, 8).pos(24, 1.0, 2.0).f32(32, 1.0e25f).txt(48, std::string("AB\0CD\0\0", 7));
  Garmin_Read_Waypoint(d108.d, 108, r);
  EXPECT_FLOAT_EQ(r.posicion.altitud, -9999.0f);
  EXPECT_STREQ(r.nom.c_str(), "AB");
  EXPECT_STREQ(r.descripcion.c_str(), "CD");
  EXPECT_STREQ(r.simbolo.c_str(), "Gas Station");

  // D109: depth 12.5 at altitude 0; the texts end at the packet's end without their zero.
  Registro d109(52 + 5);
  d109.u16(4, 20001).pos(24, 1.0, 2.0).f32(32, 0.0f).f32(36, 12.5f).txt(52, std::string("NAME\0", 5));
  // The description is added after the record was sized and has no closing zero, so the reader has
  // to stop at the end of the packet.
  d109.d.push_back('X');
  d109.d.push_back('Y');
  Garmin_Read_Waypoint(d109.d, 109, r);
  EXPECT_FLOAT_EQ(r.posicion.altitud, -12.5f);
  EXPECT_STREQ(r.nom.c_str(), "NAME");
  EXPECT_STREQ(r.descripcion.c_str(), "XY");
  // Symbol number 20001 reads as the general "Waypoint", as does 30000 in the D155 below.
  EXPECT_STREQ(r.simbolo.c_str(), "Waypoint");

  Registro d110(62 + 3);
  d110.u16(4, 8).pos(24, 5.0, 6.0).f32(32, 100.0f).f32(36, 1.0e25f).txt(62, "ZZZ");
  Garmin_Read_Waypoint(d110.d, 110, r);
  EXPECT_STREQ(r.nom.c_str(), "ZZZ");
  // The packet ends right after the name, so the description must come out empty instead of
  // keeping the "XY" of the previous read into the same object.
  EXPECT_STREQ(r.descripcion.c_str(), "");
  EXPECT_FLOAT_EQ(r.posicion.altitud, 100.0f);

  Registro d103(60, ' ');
  d103.txt(0, "A").pos(6, 1, 1).u8(58, 2);
  Garmin_Read_Waypoint(d103.d, 103, r);
  EXPECT_STREQ(r.simbolo.c_str(), "Gas Station");
  Registro d104(65, ' ');
  // D104 holds the symbol as 16 bits at 62, while D103 and D107 use the single byte at 58.
  d104.pos(6, 1, 1).u16(62, 8);
  Garmin_Read_Waypoint(d104.d, 104, r);
  EXPECT_STREQ(r.simbolo.c_str(), "Gas Station");
  Registro d107(65, ' ');
  d107.pos(6, 1, 1).u8(58, 8);
  Garmin_Read_Waypoint(d107.d, 107, r);
  EXPECT_STREQ(r.simbolo.c_str(), "Gas Station");

  Registro d150(115, ' ');
  // The position starts at 9 here, not at 6 as in D100. The altitude -12 is stored as FFF4 and has
  // to be read as signed, otherwise it would be 65524.
  d150.txt(0, "D150").pos(9, -45.0, 170.0).u16(17, static_cast<uint16_t>(-12)).txt(75, "LOW");
  Garmin_Read_Waypoint(d150.d, 150, r);
  EXPECT_STREQ(r.nom.c_str(), "D150");
  EXPECT_STREQ(r.descripcion.c_str(), "LOW");
  EXPECT_FLOAT_EQ(r.posicion.altitud, -12.0f);
  EXPECT_NEAR(Lon(r.posicion), 170.0, kTolGrados);

  Registro d155(127, ' ');
  d155.txt(0, "D155").pos(6, 1, 1).u16(118, 300).u16(124, 30000);
  Garmin_Read_Waypoint(d155.d, 155, r);
  EXPECT_FLOAT_EQ(r.posicion.altitud, 300.0f);
  EXPECT_STREQ(r.simbolo.c_str(), "Waypoint");

  // A position beyond the poles reads as no position.
  Registro malo(58, ' ');
  // 0x7FFFFFFF semicircles is almost 180 degrees, impossible as a latitude. The record is still
  // accepted and only the position is left unset, so callers have to ask Rellenado.
  malo.u32(6, 0x7FFFFFFF).u32(10, 0);
  Garmin_Read_Waypoint(malo.d, 100, r);
  EXPECT_FALSE(r.posicion.Rellenado());
}

TEST(GarminRecords, ShortRecordsAndUnknownTypes) {
  TBaliza b;
  // Each length is one byte less than the shortest record its reader takes; D100, for instance,
  // needs 58 bytes and D108 needs 48 before its texts.
  struct { int32_t tipo; size_t largo; } const cortos[] = {
      {100, 57}, {103, 59}, {104, 64}, {107, 64}, {108, 47}, {109, 51}, {110, 61}, {150, 114}, {151, 123},
      {152, 123}, {154, 125}, {155, 126},
  };
  for (auto const& k : cortos) {
    Bytes d(k.largo, 0);
    EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Waypoint(d, k.tipo, b); }),
              "Garmin record too short D" + std::to_string(k.tipo));
  }
  TPuntVol p;
  // Apart from D303, these lengths stop just before the byte that tells whether a new segment
  // starts: D301 has it at 20 and is refused with 20 bytes.
  for (auto const& k : {std::pair<int, size_t>{300, 12}, {301, 20}, {302, 24}, {303, 19}, {304, 22}}) {
    Bytes d(k.second, 0);
    EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Track_Point(d, k.first, p); }),
              "Garmin record too short D" + std::to_string(k.first));
  }
  TVolGPS track;
  TTempsUTC t;
  TDatosGPSActual fix;
  TPuntoCoord pos;
  int32_t numero = 0;
  Bytes corto(1, 0);
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Track_Header(corto, 310, track); }), "Garmin record too short D310");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Route_Header(corto, 201, track, numero); }), "Garmin record too short D201");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Date_Time(corto, 600, t); }), "Garmin record too short D600");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Position(Bytes(15, 0), pos); }), "Garmin record too short D700");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Pvt(Bytes(63, 0), 800, fix); }), "Garmin record too short D800");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Satellites(Bytes(83, 0), fix); }), "Garmin record too short D114");

  // Longer than the fixed part of the records read here, so only the unknown type can cause the
  // errors below.
  Bytes d(300, 0);
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Waypoint(d, 101, b); }), "Formato de Balizas desconocido: D101");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Route_Header(d, 203, track, numero); }), "Error: estructura D20X desconocida");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Route_Header(track, 1, 203, d); }), "Error: estructura D2XX desconocida");
  // The reader adds the type number to its text and the writer below doesn't, so the two messages
  // are not interchangeable.
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Track_Point(d, 305, p); }), "Error: estructura D3XX desconocida D305");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Track_Point(p, 305, d); }), "Error: estructura D3XX desconocida");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Track_Header(d, 313, track); }), "Error, Unknown D31X structure 313");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Track_Header(track, 313, d); }), "Error, Unknown D31X structure 313");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Track_Header(track, -1, d); }), "Error, Unknown D31X structure -1");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Date_Time(d, 602, t); }), "Error: estructura D6XX desconocida");
  // Type 601 is refused only for writing; the date reader accepts it like 600.
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Date_Time(t, 601, d); }), "Error: estructura D6XX desconocida");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Read_Pvt(d, 801, fix); }), "Error: Unknown D8XX structure.");
  EXPECT_EQ(Mensaje_De([&] { Garmin_Record_Size(105); }), "Estructura Garmin desconocida D105");
}

TEST(GarminRecords, StrAGarminVarios) {
  uint8_t buf[20];
  // The result counts the bytes used: "AB" and its zero, "C" and its zero, and two closing zeros
  // make 7.
  EXPECT_EQ(Str_a_GarminVarios(buf, 20, "AB", "C"), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 7), std::string("AB\0C\0\0\0", 7));
  // These texts need 10 + 1 + 5 + 1 + 2 = 19 bytes and are refused although the buffer has 20. One
  // letter less needs 18 and passes, so the limit lies below the size given.
  EXPECT_EQ(Mensaje_De([&] { Str_a_GarminVarios(buf, 20, "ABCDEFGHIJ", "KLMNO"); }), "Error 2 in Str_a_GarminVarios");
  EXPECT_EQ(Str_a_GarminVarios(buf, 20, "ABCDEFGHI", "KLMNO"), 18);

  // A description longer than the record's room fails instead of being cut off.
  TBaliza b;
  b.nom = "X";
  b.descripcion = DString(std::string(170, 'D').c_str());
  Bytes d;
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Waypoint(b, 108, d); }), "Error 2 in Str_a_GarminVarios");
}

TEST(GarminRecords, RouteHeaders) {
  TVolGPS ruta;  // any element: the header only reads and writes its name
  // The folder goes and the name is cut at its first dot, leaving "Camino", which D201 stores in
  // upper case, padded with blanks to 20 characters after the route number.
  ruta.nom = "C:\\routes\\Camino.del.Norte.rte";
  Bytes d;
  Garmin_Write_Route_Header(ruta, 7, 201, d);
  ASSERT_EQ(d.size(), 21u);
  EXPECT_EQ(d[0], 7);
  EXPECT_EQ(std::string(d.begin() + 1, d.end()), "CAMINO              ");
  int32_t numero = -1;
  TVolGPS leida;
  Garmin_Read_Route_Header(d, 201, leida, numero);
  EXPECT_EQ(numero, 7);
  EXPECT_STREQ(leida.nom.c_str(), "CAMINO");

  ruta.nom = "Loop Two.rte";
  Garmin_Write_Route_Header(ruta, 0, 202, d);
  // D202 holds only the name and its zero, with its case kept and no padding.
  EXPECT_EQ(std::string(d.begin(), d.end()), std::string("Loop Two\0", 9));
  Garmin_Read_Route_Header(d, 202, leida, numero);
  EXPECT_STREQ(leida.nom.c_str(), "Loop Two");
  // 39 characters and the zero fill the 40 bytes allowed. One more is an error here, while a track
  // name that is too long for D310 is cut.
  ruta.nom = std::string(39, 'r').c_str();
  Garmin_Write_Route_Header(ruta, 0, 202, d);
  EXPECT_EQ(d.size(), 40u);
  ruta.nom = std::string(40, 'r').c_str();
  EXPECT_EQ(Mensaje_De([&] { Garmin_Write_Route_Header(ruta, 0, 202, d); }), "Error Rellenando D202");

  // A device name cannot reach another folder.
  Registro r(21, ' ');
  r.txt(1, "..\\..\\X");
  Garmin_Read_Route_Header(r.d, 201, leida, numero);
  EXPECT_EQ(std::string(leida.nom.c_str()).find('\\'), std::string::npos);

  // The link is the same 21 bytes for each call, since the writer takes no route or point: a 3,
  // then FF from 8 to 19 and zero elsewhere.
  Garmin_Write_Route_Link(d);
  Bytes esperado(21, 0);
  esperado[0] = 3;
  for (int i = 8; i < 20; ++i) esperado[i] = 0xFF;
  EXPECT_EQ(d, esperado);
}

// Builds a point at latitude 47.25 and longitude 8.5. A new TPuntVol starts as joined, so the flag
// only has to be cleared for the first point of a segment.
TPuntVol Punto(bool unido, float altitud, double tiempo) {
  TPuntVol p;
  p.posicion.Set_Position(TPuntoGrados(8.5, 47.25));
  p.posicion.altitud = altitud;
  p.tiempo = tiempo;
  p.distancia = 1234.5f;
  if (!unido) p.flags &= ~TPuntVol::kUnido;
  return p;
}

TEST(GarminRecords, TrackPointsBothWays) {
  // A whole number of seconds, because the records drop fractions and the round trip must be
  // exact.
  double const t = 1700000000.0;
  for (int32_t tipo : {300, 301, 302, 303, 304}) {
    for (bool unido : {true, false}) {
      for (float alt : {-35.5f, 812.0f, TPuntoCoord::kSinAltitud}) {
        TPuntVol p = Punto(unido, alt, t);
        Bytes d;
        Garmin_Write_Track_Point(p, tipo, d);
        ASSERT_EQ(static_cast<int32_t>(d.size()), Garmin_Record_Size(tipo));
        // Where each record keeps its new-segment byte. It holds the opposite of the joined flag:
        // 1 when the point doesn't continue the line.
        size_t const nuevo = tipo == 300 ? 12 : tipo == 301 ? 20 : tipo == 302 ? 24 : tipo == 303 ? 17 : 22;
        EXPECT_EQ(d[nuevo], unido ? 0 : 1) << tipo;
        TPuntVol r;
        Garmin_Read_Track_Point(d, tipo, r);
        EXPECT_EQ(r.Joined(), unido) << tipo;
        EXPECT_DOUBLE_EQ(r.tiempo, t) << tipo;
        EXPECT_NEAR(Lat(r.posicion), 47.25, kTolGrados);
        EXPECT_NEAR(Lon(r.posicion), 8.5, kTolGrados);
        EXPECT_TRUE(r.flags & TPuntVol::kPosicionValida);
        // D300 has no room for an altitude. In the others -9999 must come back unchanged, not as a
        // real height.
        EXPECT_FLOAT_EQ(r.posicion.altitud, tipo == 300 ? -9999.0f : alt) << tipo << " " << alt;
        if (tipo == 304) {
          EXPECT_FLOAT_EQ(r.distancia, 1234.5f);
        }
      }
    }
  }
  // A point without time goes out as 0xFFFFFFFF and reads back without time.
  TPuntVol sin = Punto(true, 10, 0.0);
  Bytes d;
  Garmin_Write_Track_Point(sin, 301, d);
  EXPECT_EQ(Bytes(d.begin() + 8, d.begin() + 12), Bytes(4, 0xFF));
  TPuntVol r;
  Garmin_Read_Track_Point(d, 301, r);
  EXPECT_DOUBLE_EQ(r.tiempo, 0.0);

  // D302's temperature, D304's fixed bytes.
  Garmin_Write_Track_Point(Punto(true, 1, t), 302, d);
  // 20.0f is 0x41A00000, stored low byte first. It is a constant, since the point carries no
  // temperature.
  EXPECT_EQ(Bytes(d.begin() + 20, d.begin() + 24), (Bytes{0x00, 0x00, 0xA0, 0x41}));
  Garmin_Write_Track_Point(Punto(true, 1, t), 304, d);
  EXPECT_EQ(d[20], 0);
  EXPECT_EQ(d[21], 0xFF);
  EXPECT_EQ(d[23], 0);
}

TEST(GarminRecords, TrackPointReadersOnLaidOutBytes) {
  // D301: altitude 100 with depth 1.0e25; new segment.
  Registro d301(21);
  // The depth of 1.0e25 counts as missing and so must not disturb the altitude of 100. Time 100 is
  // 631065600 + 100.
  d301.pos(0, -10, 20).u32(8, 100).f32(12, 100.0f).f32(16, 1.0e25f).u8(20, 1);
  TPuntVol p;
  Garmin_Read_Track_Point(d301.d, 301, p);
  EXPECT_FALSE(p.Joined());
  EXPECT_DOUBLE_EQ(p.tiempo, 631065700.0);
  EXPECT_FLOAT_EQ(p.posicion.altitud, 100.0f);

  // D303 out of range: -9999 and bit 1 cleared; joined.
  Registro d303(20);
  d303.pos(0, -10, 20).f32(12, 1.0e25f).u8(17, 0);
  // Reads into the point that D301 just filled, so the reader must set the joined flag again and
  // clear the altitude flag rather than only add flags.
  Garmin_Read_Track_Point(d303.d, 303, p);
  EXPECT_TRUE(p.Joined());
  EXPECT_FLOAT_EQ(p.posicion.altitud, -9999.0f);
  EXPECT_FALSE(p.flags & TPuntVol::kAltitudValida);

  // D304: negative distance, above 1e10 too, reads as -1; byte 22 is the new-segment byte.
  for (float dist : {-5.0f, 2e10f}) {
    Registro d304(24);
    d304.pos(0, 1, 1).f32(12, 5.0f).f32(16, dist).u8(22, 1);
    Garmin_Read_Track_Point(d304.d, 304, p);
    EXPECT_FLOAT_EQ(p.distancia, -1.0f);
    EXPECT_FALSE(p.Joined());
  }
  // A position that is no position clears bit 0.
  Registro d300(13);
  d300.u32(0, 0x7FFFFFFF).u32(4, 0x7FFFFFFF);
  // p held a valid position from the D304 reads, so the flag has to be cleared actively.
  Garmin_Read_Track_Point(d300.d, 300, p);
  EXPECT_FALSE(p.flags & TPuntVol::kPosicionValida);
}

TEST(GarminRecords, TrackHeaders) {
  TVolGPS t;
  // Only the folder and the last extension are removed and the case is kept, unlike the D201 route
  // name, which is also put in upper case.
  t.nom = "C:\\logs\\Morning Ride.trk";
  t.color = TColoresIG::F_DarkCyan();
  // Two different bytes, so that a swapped byte order shows: the number must go out as 03 02.
  t.numero_vuelo = 0x0203;
  Bytes d;
  Garmin_Write_Track_Header(t, 310, d);
  // A byte 1, the colour index 5, then the name and its zero.
  EXPECT_EQ(d, (Bytes{1, 5, 'M', 'o', 'r', 'n', 'i', 'n', 'g', ' ', 'R', 'i', 'd', 'e', 0}));
  Garmin_Write_Track_Header(t, 312, d);
  EXPECT_EQ(d[1], 5);
  TVolGPS r;
  Garmin_Read_Track_Header(d, 312, r);
  EXPECT_STREQ(r.nom.c_str(), "Morning Ride");
  EXPECT_EQ(r.color, TColoresIG::F_DarkCyan());
  t.nom = std::string(60, 'n').c_str();
  Garmin_Write_Track_Header(t, 310, d);
  // The 60 letters are cut to 50 without an error: 2 + 50 + 1 = 53 bytes.
  EXPECT_EQ(d.size(), 2u + 50 + 1);

  // Colour 255: the next colour of the default cycle.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000"));
  TColoresIG::num_predeterminado_select = 1;
  for (int32_t tipo : {310, 312}) {
    Registro h(5);
    h.u8(0, 1).u8(1, 255).txt(2, "TR");
    TVolGPS c;
    // Set again before each read, so that both types start at the same place in the cycle;
    // position 1 is the second colour, 00FF00.
    TColoresIG::num_predeterminado_select = 1;
    Garmin_Read_Track_Header(h.d, tipo, c);
    EXPECT_EQ(c.color, TColorIG(0x00FF00)) << tipo;
    EXPECT_STREQ(c.nom.c_str(), "TR");
  }
  Registro d311(2);
  d311.u16(0, 9);
  // D311 carries only a number, so the reader must clear the name and colour that r still holds
  // from the D312 read.
  Garmin_Read_Track_Header(d311.d, 311, r);
  EXPECT_STREQ(r.nom.c_str(), "");
  EXPECT_EQ(r.color, TColoresIG::F_Black());
  Garmin_Write_Track_Header(t, 311, d);
  EXPECT_EQ(d, (Bytes{0x03, 0x02}));

  // 906: index, hundredths, 3D length, the first and last positions (or FF FF FF 7F), zeros.
  TVolGPS lap;
  lap.numero_vuelo = 4;
  Garmin_Write_Track_Header(lap, 906, d);
  ASSERT_EQ(d.size(), 32u);
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{4, 0, 0, 0}));
  // A lap without points has no first or last position, so each of the four words from 12 to 27 is
  // 0x7FFFFFFF, low byte first.
  for (int w = 0; w < 4; ++w) EXPECT_EQ(Bytes(d.begin() + 12 + 4 * w, d.begin() + 16 + 4 * w), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
  // The lap time is the difference between the last and first points: 12.5 seconds, written as
  // 1250 hundredths.
  lap.Add_Copy(Punto(true, 0, 1000.0), -1, true);
  lap.Add_Copy(Punto(true, 0, 1012.5), -1, true);
  Garmin_Write_Track_Header(lap, 906, d);
  EXPECT_EQ(d[4] | d[5] << 8 | d[6] << 16, 1250);
  int32_t lat = 0;
  int32_t lon = 0;
  Garmin_Position_To_Semicircles(lap.puntos[0].posicion, lat, lon);
  // The first position starts at 12 and the last at 20, latitude before longitude, so the word at
  // 24 is the last longitude. Both points share one position, and one pair of expected values is
  // enough.
  EXPECT_EQ(static_cast<int32_t>(d[12] | d[13] << 8 | d[14] << 16 | static_cast<uint32_t>(d[15]) << 24), lat);
  EXPECT_EQ(static_cast<int32_t>(d[24] | d[25] << 8 | d[26] << 16 | static_cast<uint32_t>(d[27]) << 24), lon);
  EXPECT_EQ(Bytes(d.begin() + 28, d.end()), Bytes(4, 0));

  t.nom = "C:\\c\\A Course Name Longer.crs";
  Garmin_Write_Track_Header(t, 1006, d);
  ASSERT_EQ(d.size(), 22u);
  EXPECT_EQ(d[0] | d[1] << 8, 0x0203);
  EXPECT_EQ(d[2] | d[3], 0);
  // The name field at 4 takes 15 characters and a closing zero; the conversion from char* here
  // relies on that zero being there.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&d[4])), "A Course Name L");
  // The course number is written twice, at the start and again after the name.
  EXPECT_EQ(d[20] | d[21] << 8, 0x0203);
  Garmin_Write_Track_Header(t, 1007, d);
  // Type 1007 gives 32 zero bytes and takes nothing from the track.
  EXPECT_EQ(d, Bytes(32, 0));
}

TEST(GarminRecords, DateTimeAndPosition) {
  Registro d600(8);
  // Month and day come before the year, and the hour takes two bytes while the minute and second
  // take one each.
  d600.u8(0, 12).u8(1, 31).u16(2, 2025).u16(4, 23).u8(6, 59).u8(7, 58);
  for (int32_t tipo : {600, 601}) {
    TTempsUTC t;
    Garmin_Read_Date_Time(d600.d, tipo, t);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_FLOAT_EQ(t.seconds, 58.0f);
  }
  TTempsUTC t(2025, 12, 31, 23, 59, 58);
  Bytes d;
  Garmin_Write_Date_Time(t, 600, d);
  EXPECT_EQ(d, d600.d);

  double const rad = 3.14159265358979323846 / 180.0;
  Registro d700(16);
  // D700 holds radians as doubles, unlike the semicircles of the other positions.
  d700.f64(0, 40.5 * rad).f64(8, -3.25 * rad);
  TPuntoCoord p;
  EXPECT_TRUE(Garmin_Read_Position(d700.d, p));
  EXPECT_NEAR(Lat(p), 40.5, kTolGrados);
  EXPECT_NEAR(Lon(p), -3.25, kTolGrados);
  // Near the equator but far from (0, 0) is a position.
  d700.f64(0, 0.0).f64(8, 30.0 * rad);
  EXPECT_TRUE(Garmin_Read_Position(d700.d, p));
  EXPECT_NEAR(Lon(p), 30.0, kTolGrados);
  // Both values lie within 5e-6 radians of zero, which is taken as a device without a position.
  // That throws instead of answering false, and the reason is in Detail, so Mensaje_De can't be
  // used.
  d700.f64(0, 5e-6).f64(8, -5e-6);
  try {
    Garmin_Read_Position(d700.d, p);
    ADD_FAILURE() << "no error";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Detail.c_str(), "Latitud 0!");
    EXPECT_TRUE(e.Retryable);
  }
  d700.f64(0, 2.0).f64(8, 0.5);  // beyond 90 degrees
  // 2.0 radians is about 114.6 degrees. An impossible latitude gives false, not the exception used
  // for a position at zero.
  EXPECT_FALSE(Garmin_Read_Position(d700.d, p));
}

// Device positions are WGS 84; the engine holds them in the current datum, and writes them back in WGS 84.
TEST(GarminRecords, PositionsThroughTheCurrentDatum) {
  // The datum table has to be loaded before the search by name below.
  quorv_test::Carga_Datums_Del_Programa();
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  ASSERT_GT(ed50, 0);
  *Coord_Settings().datum = ed50;
  TPuntoGrados esperado(-3.7, 40.4);
  DString error;
  // Converts the expected position in place from datum 0, WGS 84, to the European one, as the
  // readers are expected to do.
  ASSERT_TRUE(Transforma_Grados_Datum(esperado, 0, ed50, error)) << error.c_str();
  // Makes sure the shift is far larger than kTolGrados; otherwise the checks below would also pass
  // if the readers ignored the datum.
  ASSERT_GT(std::fabs(esperado.lon + 3.7), 1e-4);

  double const rad = 3.14159265358979323846 / 180.0;
  Registro d700(16);
  d700.f64(0, 40.4 * rad).f64(8, -3.7 * rad);
  TPuntoCoord p;
  EXPECT_TRUE(Garmin_Read_Position(d700.d, p));
  EXPECT_NEAR(Lat(p), esperado.lat, kTolGrados);
  EXPECT_NEAR(Lon(p), esperado.lon, kTolGrados);

  Registro d100(58, ' ');
  d100.pos(6, 40.4, -3.7);
  TBaliza b;
  Garmin_Read_Waypoint(d100.d, 100, b);
  EXPECT_NEAR(Lat(b.posicion), esperado.lat, kTolGrados);
  EXPECT_NEAR(Lon(b.posicion), esperado.lon, kTolGrados);
  Bytes w;
  Garmin_Write_Waypoint(b, 100, w);
  for (int i = 0; i < 2; ++i) {
    // Rebuilds the 32-bit word from its bytes, low byte first: latitude at 6 when i is 0 and
    // longitude at 10 when it is 1.
    int32_t leido = static_cast<int32_t>(w[6 + 4 * i] | w[7 + 4 * i] << 8 | w[8 + 4 * i] << 16 |
                                         static_cast<uint32_t>(w[9 + 4 * i]) << 24);
    int32_t original = static_cast<int32_t>(d100.d[6 + 4 * i] | d100.d[7 + 4 * i] << 8 | d100.d[8 + 4 * i] << 16 |
                                            static_cast<uint32_t>(d100.d[9 + 4 * i]) << 24);
    // The shift there and back agrees within 30 semicircles (under 30 cm).
    EXPECT_NEAR(leido, original, 30) << i;
  }
  *Coord_Settings().datum = 0;
}

// Builds a D800 record in which the caller varies only the fix, the time and the horizontal speed.
// The remaining values are fixed: 600 and -48.5 add up to the altitude, 7.5 is the position error,
// and the position is 46 north, 7 east in radians.
Registro Pvt(int fix, double tow, int leap, uint32_t wn_days, float este, float norte) {
  double const rad = 3.14159265358979323846 / 180.0;
  Registro r(64);
  r.f32(0, 600.0f).f32(4, 7.5f).u16(16, static_cast<uint32_t>(fix)).f64(18, tow).f64(26, 46.0 * rad).f64(34, 7.0 * rad)
      .f32(42, este).f32(46, norte).f32(50, 99.0f).f32(54, -48.5f).u16(58, static_cast<uint32_t>(leap)).u32(60, wn_days);
  return r;
}

TEST(GarminRecords, Pvt) {
  // Week days 12775 from the Garmin epoch is 2024-12-22; 3600.25 s of the week less 18 leap seconds.
  Registro r = Pvt(3, 3600.25, 18, 12775, 3.0f, 4.0f);
  TDatosGPSActual fix;
  Garmin_Read_Pvt(r.d, 800, fix);
  EXPECT_TRUE(fix.Position_Valid);
  EXPECT_EQ(fix.Time.year, 2024);
  EXPECT_EQ(fix.Time.month, 12);
  EXPECT_EQ(fix.Time.day, 22);
  EXPECT_EQ(fix.Time.hour, 0);
  // 3600.25 - 18 = 3582.25 seconds, which is 59 minutes and 42.25 seconds; without the leap
  // seconds it would be past one o'clock.
  EXPECT_EQ(fix.Time.minute, 59);
  EXPECT_NEAR(fix.Time.seconds, 42.25, 1e-4);
  // The two height values are added: 600 + (-48.5) = 551.5.
  EXPECT_FLOAT_EQ(fix.Position.altitud, 551.5f);
  EXPECT_FLOAT_EQ(fix.Position_Error, 7.5f);
  EXPECT_NEAR(Lat(fix.Position), 46.0, kTolGrados);
  EXPECT_NEAR(Lon(fix.Position), 7.0, kTolGrados);
  // Only the east and north speeds count: 3 and 4 give 5. The 99 at 50 must stay out of it.
  EXPECT_FLOAT_EQ(fix.Speed, 5.0f);
  EXPECT_NEAR(fix.Course, std::atan2(3.0, 4.0), 1e-6);

  // The course runs clockwise from north, in radians from 0 up to but not including a full turn.
  // East -1 with north 1 gives -45 degrees from atan2, which has to come out as 7/4 of pi.
  struct { float e, n; double rumbo; } const rumbos[] = {
      {0, 1, 0}, {1, 0, M_PI / 2}, {0, -1, M_PI}, {-1, 0, 3 * M_PI / 2}, {-1, 1, 7 * M_PI / 4},
  };
  for (auto const& k : rumbos) {
    Garmin_Read_Pvt(Pvt(2, 0, 0, 0, k.e, k.n).d, 800, fix);
    EXPECT_NEAR(fix.Course, k.rumbo, 1e-6) << k.e << " " << k.n;
    EXPECT_GE(fix.Course, 0.0f);
    EXPECT_LT(fix.Course, 2 * M_PI);
  }
  for (int tipo : {0, 1}) {
    Garmin_Read_Pvt(Pvt(tipo, 0, 0, 0, 0, 0).d, 800, fix);
    // Fixes 0 and 1 are no position, although the record still holds plausible coordinates.
    EXPECT_FALSE(fix.Position_Valid) << tipo;
  }
  Garmin_Read_Pvt(Pvt(5, 0, 0, 0, 0, 0).d, 800, fix);
  EXPECT_TRUE(fix.Position_Valid);
}

TEST(GarminRecords, Satellites) {
  Registro r(84);
  // svid, snr, elevation, azimuth, status
  struct { uint8_t svid; uint16_t snr; uint8_t elev; uint16_t az; uint8_t st; } const sats[12] = {
      {3, 32768, 45, 270, 4}, {255, 100, 10, 20, 0}, {7, 0, 5, 6, 5}, {9, 65280, 1, 2, 0},
      {11, 65535, 1, 2, 4},   {12, 6553, 80, 359, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},        {0, 0, 0, 0, 0},        {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
  };
  for (int i = 0; i < 12; ++i) {
    // Twelve entries of 7 bytes each fill the 84 bytes, so the fields of entry i start at 7 * i
    // and the 16-bit ones are often unaligned.
    r.u8(7 * i, sats[i].svid).u16(7 * i + 1, sats[i].snr).u8(7 * i + 3, sats[i].elev).u16(7 * i + 4, sats[i].az)
        .u8(7 * i + 6, sats[i].st);
  }
  TDatosGPSActual fix;
  Garmin_Read_Satellites(r.d, fix);
  // Counts the entries whose status has the bit of value 4: satellites 3 and 11 with status 4, and
  // satellite 7 with status 5.
  EXPECT_EQ(fix.Satellites, 3);
  TDatosGPSActual esperado;
  TDatosGPSActual::Begin_Satellites_Text(esperado);
  // The signal is scaled from 65536 to 1000: 32768 gives 500.
  TDatosGPSActual::Add_Satellite(esperado, 3, 45, 270, 500.0f, true);
  // Number 255 is listed as 0, but the entry stays in the text.
  TDatosGPSActual::Add_Satellite(esperado, 0, 10, 20, static_cast<float>(100 * 1000.0 / 65536.0), false);
  TDatosGPSActual::Add_Satellite(esperado, 7, 5, 6, 0, true);
  // Signals of 65280 and 65535 are shown as 0 instead of being scaled to nearly 1000.
  TDatosGPSActual::Add_Satellite(esperado, 9, 1, 2, 0, false);
  TDatosGPSActual::Add_Satellite(esperado, 11, 1, 2, 0, true);
  TDatosGPSActual::Add_Satellite(esperado, 12, 80, 359, static_cast<float>(6553 * 1000.0 / 65536.0), false);
  // The six empty entries are listed too, so the text has twelve satellites whatever the receiver
  // sees.
  for (int i = 6; i < 12; ++i) TDatosGPSActual::Add_Satellite(esperado, 0, 0, 0, 0, false);
  EXPECT_STREQ(fix.GSV_Text.c_str(), esperado.GSV_Text.c_str());

  Registro nada(84);
  Garmin_Read_Satellites(nada.d, fix);
  // With no satellite in use the count is -1, not 0.
  EXPECT_EQ(fix.Satellites, -1);
}

}  // namespace
