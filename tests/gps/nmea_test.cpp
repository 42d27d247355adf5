#include "engine/gps/nmea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/gps/error_pr.h"
#include "tests/support/test_env.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kNudo = 1852.0 / 3600.0;

// 2026-12-28 10:00:00 UTC: the device's "now" of every test here.
double Reloj_Fijo() { return 1798452000.0; }

struct RelojFijo {
  RelojFijo() { Set_Reloj(Reloj_Fijo); }
  ~RelojFijo() { Set_Reloj(nullptr); }
};

// A sentence composed by the codec itself from its fields, so that the checksum is right.
std::string Frase(std::vector<std::string> const& campos) {
  TNmeaSentence s;
  for (auto const& c : campos) s.Add_Field(c.c_str());
  DString salida;
  s.Compose(salida);
  return salida.c_str();
}

double Lat(TDatosGPSActual const& f) {
  TPuntoGrados g;
  f.Position.Get_Grados(g);
  return g.lat;
}
double Lon(TDatosGPSActual const& f) {
  TPuntoGrados g;
  f.Position.Get_Grados(g);
  return g.lon;
}

bool Parse(TNmeaSentence& s, std::string const& texto) {
  TErrorPr error;
  return s.Parse(texto.c_str(), error);
}

TConfigPuerto Entrada(double offset, bool geoide) {
  TConfigPuerto e;
  e.Altitude_Offset = offset;
  e.Geoid_Correction = geoide;
  return e;
}

std::vector<std::string> const kGGAMunich = {"GPGGA", "123519", "4807.038", "N", "01131.000", "E", "1", "08",
                                             "0.9", "545.4", "M", "46.9", "M", "", ""};

TEST(TNmeaSentence, ParseSplitsChecksAndComposes) {
  struct Fila {
    std::string texto;
    bool parsea;
    char const* error;
    bool checksum_ok;
    char const* tipo;
    int32_t campos;
  };
  std::string buena = Frase(kGGAMunich);
  std::string mala = buena;
  mala[mala.find('*') + 1] = mala[mala.find('*') + 1] == '0' ? '1' : '0';
  std::string un_digito = buena.substr(0, buena.find('*') + 2) + "\r\n";
  Fila const filas[] = {
      {buena, true, "", true, "GGA", 15},
      {"noise" + buena, true, "", true, "GGA", 15},
      {mala, true, "", false, "GGA", 15},
      {un_digito, false, "Error in NMEA message in checksum section", false, "", 0},
      {"$GPGGA,1,2", true, "", false, "GGA", 3},
      {"GPGGA,1,2*00", false, "Wrong NMEA message. ($ symbol not found)", false, "", 0},
      {Frase({"PMGNWPL", "x"}), true, "", true, "GNWPL", 2},
      {Frase({"D", "", ""}), true, "", true, "D", 3},
      {"$*12\r\n", true, "", false, "*12", 1},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.texto);
    TNmeaSentence s;
    TErrorPr error;
    ASSERT_EQ(s.Parse(f.texto.c_str(), error), f.parsea);
    if (!f.parsea) {
      EXPECT_STREQ(error.Message.c_str(), f.error);
      EXPECT_TRUE(error.Retryable);
      EXPECT_STREQ(error.Detail.c_str(), f.texto.c_str());
      continue;
    }
    EXPECT_EQ(s.Checksum_Ok, f.checksum_ok);
    EXPECT_STREQ(s.Type.c_str(), f.tipo);
    EXPECT_EQ(s.Field_Count(), f.campos);
  }
  // Compose: the XOR of everything between "$" and "*".
  TNmeaSentence c("GLL");
  c.Add_Field("A");
  DString salida;
  c.Compose(salida);
  char esperado[32];
  std::snprintf(esperado, sizeof esperado, "$GPGLL,A*%02X\r\n", TNmeaSentence::Checksum("GPGLL,A", -1));
  EXPECT_STREQ(salida.c_str(), esperado);
  EXPECT_EQ(TNmeaSentence::Checksum("", -1), 0u);
  EXPECT_EQ(TNmeaSentence::Checksum("ABC", 2), static_cast<uint32_t>('A' ^ 'B'));
}

TEST(NmeaFields, CoordinatesAndTimes) {
  struct Coord {
    char const* texto;
    char const* hemisferio;
    bool parsea;
    double grados;
  };
  Coord const coords[] = {
      {"4807.038", "N", true, 48.1173},   {"01131.000", "E", true, 11.0 + 31.0 / 60.0},
      {"4807.038", "S", true, -48.1173},  {"00030.5", "W", true, -30.5 / 60.0},
      {"4807", "N", false, 0},            {"48x7.038", "N", false, 0},
      {"4807.0.3", "N", false, 0},        {"4860.000", "N", false, 0},
      {"-4807.03", "N", false, 0},        {"", "N", false, 0},
      {"123456789.0", "E", false, 0},     {"4807.", "N", true, 48.0 + 7.0 / 60.0},
  };
  for (auto const& c : coords) {
    SCOPED_TRACE(c.texto);
    double g = 1234.0;
    EXPECT_EQ(Parse_Coordinate(c.texto, c.hemisferio, g), c.parsea);
    if (c.parsea) {
      EXPECT_NEAR(g, c.grados, 1e-12);
    }
  }
  struct Formato {
    double grados;
    bool latitud;
    int32_t decimales;
    char const* texto;
    char const* hemisferio;
  };
  Formato const formatos[] = {
      {11.999999, false, 3, "01200.000", "E"}, {48.1173, true, 3, "4807.038", "N"},
      {-48.1173, true, 4, "4807.0380", "S"},   {-0.5, false, -1, "00030.000", "W"},
      {89.9999999, true, 2, "9000.00", "N"},   {179.5, false, 0, "17930.", "E"},
  };
  for (auto const& f : formatos) {
    DString t, h;
    Format_Coordinate(f.grados, t, h, f.latitud, f.decimales);
    EXPECT_STREQ(t.c_str(), f.texto);
    EXPECT_STREQ(h.c_str(), f.hemisferio);
  }
  // Beyond the ranges a coordinate has, the position fails whole.
  TDatosGPSActual fix;
  EXPECT_FALSE(Set_Position(fix, "9100.000", "N", "01131.000", "E", -1));
  EXPECT_FALSE(Set_Position(fix, "4807.038", "N", "18100.000", "E", -1));
  EXPECT_FALSE(fix.Position.Rellenado());

  TTemps t;
  ASSERT_TRUE(Parse_Time("123519.25", "230394", t));
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 35);
  EXPECT_FLOAT_EQ(t.seconds, 19.25f);
  EXPECT_EQ(t.day, 23);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.year, 2094);
  TTemps corto = t;
  EXPECT_FALSE(Parse_Time("1235", nullptr, corto));
  EXPECT_FALSE(Parse_Time("123519", "2303", corto));
  // A garbled time or date changes nothing; a long number would have overflowed its conversion.
  EXPECT_FALSE(Parse_Time(("1235" + std::string(40, '9')).c_str(), nullptr, corto));
  EXPECT_FALSE(Parse_Time("123519", "2303x4", corto));
  EXPECT_TRUE(corto == t);
  ASSERT_TRUE(Parse_Time("123519", ("230394" + std::string(40, '9')).c_str(), corto));
  EXPECT_EQ(corto.year, 2094);
  corto = t;
  {
    RelojFijo reloj;
    TTemps ahora;
    ASSERT_TRUE(Parse_Time("", nullptr, ahora));
    EXPECT_EQ(ahora.year, 2026);
    EXPECT_EQ(ahora.hour, 10);
  }
  DString texto;
  TTemps cinco;
  cinco.hour = 7;
  cinco.minute = 3;
  cinco.seconds = 5.5f;
  Format_Time(cinco, texto);
  EXPECT_STREQ(texto.c_str(), "070305.500");
}

// The codec's edge cases, each a sentence made with Compose.
TEST(NmeaDecode, PositionSentences) {
  RelojFijo reloj;
  TConfigPuerto entrada = Entrada(2.0, true);
  {
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase(kGGAMunich)));
    TDatosGPSActual fix;
    ASSERT_TRUE(Decode_GGA(s, fix, entrada));
    EXPECT_TRUE(fix.Position_Valid);
    EXPECT_NEAR(Lat(fix), 48.1173, 1e-6);
    EXPECT_NEAR(Lon(fix), 11.0 + 31.0 / 60.0, 1e-6);
    EXPECT_EQ(fix.Satellites, 8);
    EXPECT_FLOAT_EQ(fix.HDOP, 0.9f);
    EXPECT_NEAR(fix.Position.altitud, 545.4 + 2.0 - 46.9, 1e-3);
    EXPECT_EQ(fix.Time.hour, 12);
    EXPECT_EQ(fix.Time.year, 2026);  // completed with today's date
    EXPECT_STREQ(fix.Sentence.c_str(), s.Raw.c_str());
  }
  struct Fila {
    char const* nombre;
    std::vector<std::string> campos;
    TConfigPuerto entrada;
    bool resultado;
    bool valida;
    double altitud;  // NaN: not checked
  };
  double const nan = std::nan("");
  auto con = [](std::vector<std::string> c, int i, std::string v) {
    c[i] = v;
    return c;
  };
  TDatosGPSActual punto;
  ASSERT_TRUE(Set_Position(punto, "4807.038", "N", "01131.000", "E", -1));
  double geoide = Geoid_Separation(punto.Position);
  Fila const filas[] = {
      {"separation 0 takes the geoid", con(kGGAMunich, 11, "0"), entrada, true, true, 545.4 + 2.0 - geoide},
      {"no geoid flag", kGGAMunich, Entrada(2.0, false), true, true, 545.4 + 2.0},
      {"feet", con(con(kGGAMunich, 10, "f"), 9, "1000"), Entrada(0, false), true, true, 304.8},
      {"altitude 0 is none", con(kGGAMunich, 9, "0.000"), entrada, true, true, -9999.0},
      {"quality 0", con(kGGAMunich, 6, "0"), entrada, true, false, nan},
      {"no point", con(kGGAMunich, 2, "4807"), entrada, false, true, nan},
      {"too few", {"GPGGA", "1", "2", "3", "4", "5"}, entrada, false, false, nan},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.nombre);
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase(f.campos)));
    TDatosGPSActual fix;
    EXPECT_EQ(Decode_GGA(s, fix, f.entrada), f.resultado);
    if (!f.resultado) continue;
    EXPECT_EQ(fix.Position_Valid, f.valida);
    EXPECT_EQ(fix.Time.hour, 12);
    if (!std::isnan(f.altitud)) {
      EXPECT_NEAR(fix.Position.altitud, f.altitud, 1e-3);
    }
  }
  {
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase({"GPRMC", "123519", "V", "4807.038", "N", "01131.000", "E", "022.4", "084.4",
                                "230394", "003.1", "W"})));
    TDatosGPSActual fix;
    ASSERT_TRUE(Decode_RMC(s, fix, entrada));
    EXPECT_FALSE(fix.Position_Valid);
    EXPECT_NEAR(fix.Speed, 22.4 * kNudo, 1e-5);
    EXPECT_NEAR(fix.Course, 84.4 * kRad, 1e-6);
    EXPECT_NEAR(fix.Course_Magnetic, (84.4 - 3.1) * kRad, 1e-6);
    EXPECT_EQ(fix.Time.day, 23);
    EXPECT_EQ(fix.Time.month, 3);
  }
  {
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase({"GPRMC", "081836", "A", "3751.65", "S", "14507.36", "E", "000.0", "360.0",
                                "130998"})));
    TDatosGPSActual fix;
    ASSERT_TRUE(Decode_RMC(s, fix, entrada));
    EXPECT_TRUE(fix.Position_Valid);
    EXPECT_NEAR(Lat(fix), -(37 + 51.65 / 60), 1e-6);
    EXPECT_EQ(fix.Position.altitud, -9999.0f);
    EXPECT_EQ(fix.Course_Magnetic, -1.0f);
    EXPECT_EQ(fix.Time.year, 2098);
  }
}

TEST(NmeaDecode, GllGgamAndWpl) {
  RelojFijo reloj;
  TConfigPuerto entrada = Entrada(0, false);
  TConfigComm ajustes;
  struct Gll {
    char const* nombre;
    std::vector<std::string> campos;
    bool previa;
    bool valida;
    bool tiempo_valido;
    int32_t hora;
  };
  Gll const gll[] = {
      {"valid with time", {"GPGLL", "4916.45", "N", "12311.12", "W", "225444", "A"}, false, true, true, 22},
      {"void", {"GPGLL", "4916.45", "N", "12311.12", "W", "225444", "V"}, true, false, true, 22},
      {"no validity, previous holds", {"GPGLL", "4916.45", "N", "12311.12", "W", "225444"}, true, true, true, 22},
      {"no validity, previous invalid", {"GPGLL", "4916.45", "N", "12311.12", "W", "225444"}, false, false, true,
       22},
      {"no time", {"GPGLL", "4916.45", "N", "12311.12", "W", "", "A"}, false, true, false, 10},
      {"five fields", {"GPGLL", "4916.45", "N", "12311.12", "W"}, true, true, false, 10},
  };
  for (auto const& f : gll) {
    SCOPED_TRACE(f.nombre);
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase(f.campos)));
    TDatosGPSActual fix;
    fix.Position_Valid = f.previa;
    ASSERT_TRUE(Decode_GLL(s, fix, entrada));
    EXPECT_EQ(fix.Position_Valid, f.valida);
    EXPECT_EQ(fix.Time_Valid, f.tiempo_valido);
    EXPECT_EQ(fix.Time.hour, f.hora);
    if (f.valida) {
      EXPECT_NEAR(Lon(fix), -(123 + 11.12 / 60), 1e-6);
    }
  }
  {
    // GGAM: feet, knots and degrees.
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase({"GPGGAM", "101500.000", "4807.038", "N", "01131.000", "E", "1", "7", "1.2",
                                "1000", "F", "10", "F", "0", "0", "10", "90", "Boat", "hello", "", "more"})));
    TDatosGPSActual fix;
    ASSERT_TRUE(Decode_GGAM(s, fix, entrada, ajustes));
    EXPECT_TRUE(fix.Position_Valid);
    EXPECT_EQ(fix.Status, 1);
    EXPECT_EQ(fix.Satellites, 7);
    EXPECT_NEAR(fix.Position.altitud, 1010 * 0.3048, 1e-3);
    EXPECT_NEAR(fix.Speed, 10 * kNudo, 1e-5);
    EXPECT_NEAR(fix.Course, kPi / 2, 1e-6);
    EXPECT_STREQ(fix.Name.c_str(), "Boat");
    EXPECT_STREQ(fix.Text_18.c_str(), "hello");
    EXPECT_STREQ(fix.Text_20.c_str(), "more");
    EXPECT_EQ(fix.Time.hour, 10);
    EXPECT_EQ(fix.Time.minute, 15);
    // Void: no speed and course.
    TNmeaSentence v;
    ASSERT_TRUE(Parse(v, Frase({"GPGGAM", "101500", "", "", "", "", "0", "0", "0", "", "M", "0", "M"})));
    ASSERT_TRUE(Decode_GGAM(v, fix, entrada, ajustes));
    EXPECT_FALSE(fix.Position_Valid);
    EXPECT_EQ(fix.Speed, -1.0f);
    EXPECT_EQ(fix.Course, -1.0f);
    // A wrong checksum is refused while the setting is on.
    std::string texto = Frase({"GPGGAM", "101500", "4807.038", "N", "01131.000", "E", "1", "7", "1.2", "10", "M",
                               "0", "M"});
    texto[texto.find('*') + 1] ^= 1;
    TNmeaSentence m;
    ASSERT_TRUE(Parse(m, texto));
    EXPECT_FALSE(Decode_GGAM(m, fix, entrada, ajustes));
    ajustes.Use_Checksum_NMEA = false;
    EXPECT_TRUE(Decode_GGAM(m, fix, entrada, ajustes));
  }
  {
    TDatosGPSActual fix;
    fix.Name = "old";
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase({"GPWPL", "4807", "N", "01131.000", "E", "WPT1"})));
    ASSERT_TRUE(Decode_WPL(s, fix, entrada));
    EXPECT_STREQ(fix.Name.c_str(), "old");
    EXPECT_FALSE(fix.Position_Valid);
    EXPECT_FALSE(fix.Position.Rellenado());
    ASSERT_TRUE(Parse(s, Frase({"GPWPL", "4807.038", "N", "01131.000", "E", "WPT1"})));
    ASSERT_TRUE(Decode_WPL(s, fix, entrada));
    EXPECT_STREQ(fix.Name.c_str(), "WPT1");
    EXPECT_TRUE(fix.Position_Valid);
    EXPECT_NEAR(Lat(fix), 48.1173, 1e-6);
  }
}

// One row per instrument decoder: the field-count limit and the engine units.
TEST(NmeaDecode, InstrumentSentences) {
  struct Fila {
    char const* nombre;
    std::vector<std::string> campos;
    bool (*decodifica)(TNmeaSentence const&, TDatosGPSActual&);
    int32_t minimo;
    float TDatosGPSActual::*valor;
    double esperado;
  };
  Fila const filas[] = {
      {"VTG speed", {"GPVTG", "054.7", "T", "034.4", "M", "005.5", "N", "010.2", "K"}, Decode_VTG, 7,
       &TDatosGPSActual::Speed, 5.5 * kNudo},
      {"VTG course", {"GPVTG", "054.7", "T", "034.4", "M", "005.5", "N", "010.2", "K"}, Decode_VTG, 7,
       &TDatosGPSActual::Course, 54.7 * kRad},
      {"VWR left wraps", {"IIVWR", "090", "L", "10", "N"}, Decode_Wind, 5, &TDatosGPSActual::Rel_Wind_Angle,
       270 * kRad},
      {"VWR right", {"IIVWR", "045", "R", "10", "N"}, Decode_Wind, 5, &TDatosGPSActual::Rel_Wind_Angle,
       45 * kRad},
      {"VWR speed", {"IIVWR", "045", "R", "10", "N"}, Decode_Wind, 5, &TDatosGPSActual::Rel_Wind_Speed,
       10 * kNudo},
      {"VWT", {"IIVWT", "030", "L", "4", "N"}, Decode_Wind, 5, &TDatosGPSActual::Wind_Direction, 330 * kRad},
      {"VWT speed", {"IIVWT", "030", "L", "4", "N"}, Decode_Wind, 5, &TDatosGPSActual::Wind_Speed, 4 * kNudo},
      {"MTW kelvin", {"IIMTW", "17.5", "C"}, Decode_MTW, 3, &TDatosGPSActual::Water_Temperature, 290.65},
      {"VHW", {"IIVHW", "", "T", "", "M", "6.5", "N", "12.0", "K"}, Decode_VHW, 7, &TDatosGPSActual::Water_Speed,
       6.5 * kNudo},
      {"HDT", {"HEHDT", "180.0", "T"}, Decode_HDT, 3, &TDatosGPSActual::Heading, kPi},
      {"d", {"d", "15"}, Decode_d, 2, &TDatosGPSActual::Vario, 1.5},
      {"D vario", {"D", "-12", "101325", "3", "4", "20", "6", "36", "8", "18", "270", "", "72"}, Decode_D, 13,
       &TDatosGPSActual::Vario, -1.2},
      {"D temperature", {"D", "-12", "101325", "3", "4", "20", "6", "36", "8", "18", "270", "", "72"}, Decode_D,
       13, &TDatosGPSActual::Temperature, 293.15},
      {"D airspeed", {"D", "-12", "101325", "3", "4", "20", "6", "36", "8", "18", "270", "", "72"}, Decode_D, 13,
       &TDatosGPSActual::Airspeed, 10.0},
      {"D wind", {"D", "-12", "101325", "3", "4", "20", "6", "36", "8", "18", "270", "", "72"}, Decode_D, 13,
       &TDatosGPSActual::Wind_Speed, 5.0},
      {"D wind direction", {"D", "-12", "101325", "3", "4", "20", "6", "36", "8", "18", "270", "", "72"},
       Decode_D, 13, &TDatosGPSActual::Wind_Direction, 270},
      {"D speed 10", {"D", "-12", "101325", "3", "4", "20", "6", "36", "8", "18", "270", "", "72"}, Decode_D, 13,
       &TDatosGPSActual::Instrument_L, 20.0},
      {"VABD temperature", {"PVABD", "500", "x", "480", "x", "1.5", "", "", "", "9", "", "21", "", "13"},
       Decode_VABD, 13, &TDatosGPSActual::Temperature, 294.15},
      {"VABD field 13", {"PVABD", "500", "x", "480", "x", "1.5", "", "", "", "9", "", "21", "", "13"},
       Decode_VABD, 13, &TDatosGPSActual::Instrument_M, 13},
  };
  for (auto const& f : filas) {
    SCOPED_TRACE(f.nombre);
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase(f.campos)));
    TDatosGPSActual fix;
    ASSERT_TRUE(f.decodifica(s, fix));
    EXPECT_NEAR(fix.*f.valor, f.esperado, 1e-4);
    std::vector<std::string> corta(f.campos.begin(), f.campos.begin() + (f.minimo - 1));
    TNmeaSentence c;
    ASSERT_TRUE(Parse(c, Frase(corta)));
    TDatosGPSActual otro;
    EXPECT_FALSE(f.decodifica(c, otro));
  }
  // DBT in feet, into the decoder state.
  TEstadoNmea estado;
  TNmeaSentence s;
  ASSERT_TRUE(Parse(s, Frase({"SDDBT", "10.0", "f", "3.0", "M", "1.6", "F"})));
  ASSERT_TRUE(Decode_DBT(s, estado));
  EXPECT_NEAR(estado.Depth_Metres, 3.048, 1e-9);
  ASSERT_TRUE(Parse(s, Frase({"SDDBT", "10.0"})));
  EXPECT_FALSE(Decode_DBT(s, estado));

  // The pressure altitude and its limits.
  EXPECT_NEAR(Pressure_Altitude(1013.25), -1.0, 1.5);
  EXPECT_NEAR(Pressure_Altitude(500.0), 5573.0, 2.0);
  EXPECT_EQ(Pressure_Altitude(1200.0), -300.0);
  EXPECT_EQ(Pressure_Altitude(50.0), 9999.0);
  // Empty words keep their values and clear their flags; VABD without field 13 keeps Instrument_M.
  TDatosGPSActual fix;
  fix.Vario = 7.0f;
  fix.Vario_Valid = true;
  fix.Flag_M = true;
  ASSERT_TRUE(Parse(s, Frase({"D", "", "101325", "", "", "", "", "", "", "", "", "", ""})));
  ASSERT_TRUE(Decode_D(s, fix));
  EXPECT_EQ(fix.Vario, 7.0f);
  EXPECT_FALSE(fix.Vario_Valid);
  EXPECT_TRUE(fix.Baro_Altitude_Valid);
  EXPECT_FALSE(fix.Wind_Valid);
  fix.Instrument_M = 4.0f;
  ASSERT_TRUE(Parse(s, Frase({"PVABD", "500", "x", "480", "x", "1.5", "", "", "", "9", "", "21", ""})));
  ASSERT_TRUE(Decode_VABD(s, fix));
  EXPECT_EQ(fix.Instrument_M, 4.0f);
  EXPECT_TRUE(fix.Flag_M);
  EXPECT_EQ(fix.Position.altitud, 500.0f);
  EXPECT_EQ(fix.Baro_Altitude, 480.0f);
  EXPECT_TRUE(fix.Temperature_Valid);
}

struct Lector {
  TEstadoNmea estado;
  TDatosGPSActual fix;
  int32_t sin_posicion = 0;
  TConfigPuerto entrada;
  TConfigComm ajustes;
  TErrorPr error;
  int32_t Da(std::string const& texto) {
    return Dispatch_Terminal_Sentence(estado, texto.c_str(), fix, sin_posicion, entrada, error, ajustes);
  }
};

std::vector<std::string> const kRMC = {"GPRMC", "123519", "A", "4807.038", "N", "01131.000", "E",
                                       "022.4", "084.4", "230394", "", ""};
std::vector<std::string> const kGLL = {"GPGLL", "4916.45", "N", "12311.12", "W", "225444", "A"};

std::vector<std::string> Gsv(int total, int numero, std::string talker = "GP") {
  return {talker + "GSV", std::to_string(total), std::to_string(numero), "12", "01", "40", "083", "46"};
}

TEST(NmeaDispatch, StateAcrossSentences) {
  RelojFijo reloj;
  Lector l;
  l.entrada.Geoid_Correction = false;
  // GLL is taken until a GGA, RMC or GGAM has been.
  EXPECT_EQ(l.Da(Frase(kGLL)), 1);
  EXPECT_NEAR(Lat(l.fix), 49 + 16.45 / 60, 1e-6);
  EXPECT_EQ(l.fix.Status, 1);
  EXPECT_EQ(l.Da(Frase(kRMC)), 1);
  EXPECT_FALSE(l.estado.Accept_GLL);
  EXPECT_EQ(l.Da(Frase(kGLL)), 0);
  EXPECT_NEAR(Lat(l.fix), 48.1173, 1e-6);
  EXPECT_EQ(l.sin_posicion, 1);

  // A depth replaces the altitude of the next positions.
  EXPECT_EQ(l.Da(Frase({"SDDBT", "10.0", "f"})), 0);
  EXPECT_TRUE(l.fix.Depth_Valid);
  EXPECT_NEAR(l.fix.Depth, 3.048, 1e-6);
  EXPECT_EQ(l.Da(Frase(kGGAMunich)), 1);
  EXPECT_NEAR(l.fix.Position.altitud, 3.048, 1e-5);

  // GSA: the text and VDOP from field 17.
  std::vector<std::string> gsa = {"GPGSA", "A", "3", "04", "05", "", "09", "12", "", "", "24", "", "", "", "",
                                  "2.5", "1.3", "2.1"};
  EXPECT_EQ(l.Da(Frase(gsa)), 0);
  EXPECT_FLOAT_EQ(l.fix.VDOP, 2.1f);
  EXPECT_EQ(l.fix.GSA_Text.c_str(), Frase(gsa));

  // GSV groups of one and three sentences, of two systems in one cycle.
  std::string g1 = Frase(Gsv(1, 1));
  EXPECT_EQ(l.Da(g1), 0);
  EXPECT_EQ(l.fix.GSV_Text.c_str(), g1);
  std::string a1 = Frase(Gsv(3, 1, "GL")), a2 = Frase(Gsv(3, 2, "GL")), a3 = Frase(Gsv(3, 3, "GL"));
  l.Da(a1);
  l.Da(a2);
  EXPECT_EQ(l.fix.GSV_Text.c_str(), g1);
  l.Da(a3);
  EXPECT_EQ(l.fix.GSV_Text.c_str(), g1 + a1 + a2 + a3);
  // A new cycle starts after another type.
  l.Da(Frase(kRMC));
  l.Da(g1);
  EXPECT_EQ(l.fix.GSV_Text.c_str(), g1);

  // WPL only with Accept_WPL.
  std::vector<std::string> wpl = {"GPWPL", "4807.038", "N", "01131.000", "E", "WPT1"};
  EXPECT_EQ(l.Da(Frase(wpl)), 0);
  EXPECT_STRNE(l.fix.Name.c_str(), "WPT1");
  l.estado.Accept_WPL = true;
  EXPECT_EQ(l.Da(Frase(wpl)), 1);
  EXPECT_STREQ(l.fix.Name.c_str(), "WPT1");

  // Instruments complete the reading.
  EXPECT_EQ(l.Da(Frase({"d", "5"})), 1);
  EXPECT_EQ(l.Da(Frase({"D", "1"})), 0);
  EXPECT_EQ(l.Da(Frase({"IIVWR", "090", "L", "10", "N"})), 0);
  EXPECT_TRUE(l.fix.Rel_Wind_Valid);
  EXPECT_EQ(l.Da(Frase({"HEHDT", "90", "T"})), 0);
  EXPECT_TRUE(l.fix.Heading_Valid);
}

TEST(NmeaDispatch, ChecksumFilterAndSentencesWithoutPosition) {
  RelojFijo reloj;
  {
    // No "*": parsed, but dropped while the checksum is required.
    Lector l;
    std::string sin = Frase(kRMC);
    sin = sin.substr(0, sin.find('*'));
    EXPECT_EQ(l.Da(sin), 0);
    EXPECT_FALSE(l.fix.Position_Valid);
    l.ajustes.Use_Checksum_NMEA = false;
    EXPECT_EQ(l.Da(sin), 1);
    EXPECT_TRUE(l.fix.Position_Valid);
    // Not a sentence at all: the parse error.
    EXPECT_EQ(l.Da("garbage"), 0);
    EXPECT_STREQ(l.error.Message.c_str(), "Wrong NMEA message. ($ symbol not found)");
  }
  {
    // More than 10 sentences of other types and a GSV end a reading with no valid position.
    Lector l;
    l.fix.Position_Valid = true;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(l.Da(Frase({"GPZDA", "1"})), 0);
    EXPECT_EQ(l.sin_posicion, 11);
    EXPECT_EQ(l.Da(Frase(Gsv(3, 1))), 1);
    EXPECT_FALSE(l.fix.Position_Valid);
    EXPECT_EQ(l.fix.Status, 1);
  }
  {
    // The sentence filter.
    Lector l;
    l.ajustes.Comanda_NMEA_MovingMap = "GGA";
    EXPECT_EQ(l.Da(Frase(kRMC)), 0);
    EXPECT_EQ(l.sin_posicion, 1);
    EXPECT_EQ(l.Da(Frase(kGGAMunich)), 1);
    TNmeaSentence s;
    ASSERT_TRUE(Parse(s, Frase(kRMC)));
    EXPECT_FALSE(Decode_Fix_Sentence(s, l.fix, l.entrada, "", l.ajustes));
    l.ajustes.Comanda_NMEA_MovingMap = "RMC";
    EXPECT_TRUE(Decode_Fix_Sentence(s, l.fix, l.entrada, "", l.ajustes));
    // A wrong "*" part is refused; none passes.
    std::string mala = Frase(kRMC);
    mala[mala.find('*') + 1] ^= 1;
    ASSERT_TRUE(Parse(s, mala));
    EXPECT_FALSE(Decode_Fix_Sentence(s, l.fix, l.entrada, "", l.ajustes));
    ASSERT_TRUE(Parse(s, mala.substr(0, mala.find('*'))));
    EXPECT_TRUE(Decode_Fix_Sentence(s, l.fix, l.entrada, "", l.ajustes));
    // GSV joins the texts of one cycle.
    std::string g1 = Frase(Gsv(2, 1)), g2 = Frase(Gsv(2, 2));
    ASSERT_TRUE(Parse(s, g1));
    EXPECT_FALSE(Decode_Fix_Sentence(s, l.fix, l.entrada, "RMC", l.ajustes));
    ASSERT_TRUE(Parse(s, g2));
    EXPECT_FALSE(Decode_Fix_Sentence(s, l.fix, l.entrada, "GSV", l.ajustes));
    EXPECT_EQ(l.fix.GSV_Text.c_str(), g1 + g2);
  }
}

TEST(NmeaDispatch, LogSwitchWritesEverySentence) {
  Lector l;
  std::string buena = Frase({"GPZDA", "101010"});
  std::string mala = Frase({"GPZDA", "202020"});
  mala[mala.find('*') + 1] ^= 1;
  // A log of this test's own is the common log while it lives, whatever earlier tests of the program
  // did to the engine's (the error tests remove its file); only what this test adds is looked at.
  const std::string ruta_log = quorv_test::TempDir() + "/quorvgps_log.txt";
  const std::size_t antes = quorv_test::ReadFileBytes(ruta_log).size();
  {
    TRegistraGPS registro;
    TConfig::Global().Log_NMEA = true;
    l.Da(buena);
    l.Da(mala);
    TConfig::Global().Log_NMEA = false;
    l.Da(Frase({"GPZDA", "303030"}));
  }
  std::string log = quorv_test::ReadFileBytes(ruta_log);
  ASSERT_GE(log.size(), antes);
  log.erase(0, antes);
  std::size_t b = log.find(buena.substr(0, buena.size() - 2));
  std::size_t m = log.find(mala.substr(0, mala.size() - 2));
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(m, std::string::npos);
  std::size_t aviso = log.find("ChecksumError!");
  ASSERT_NE(aviso, std::string::npos);
  EXPECT_GT(aviso, m);
  EXPECT_EQ(log.find("ChecksumError!", aviso + 1), std::string::npos);
  EXPECT_EQ(log.find("303030"), std::string::npos);
}

TEST(NmeaWrite, GgaGgamAndWplReadBack) {
  RelojFijo reloj;
  TDatosGPSActual fix;
  ASSERT_TRUE(Set_Position(fix, "4807.03812", "S", "01131.00055", "W", -1));
  fix.Position.altitud = 512.25f;
  fix.Time.hour = 9;
  fix.Time.minute = 5;
  fix.Time.seconds = 7.25f;
  fix.Speed = 5.0f;
  fix.Course = static_cast<float>(kPi / 4);
  fix.Name = "a,b*c";
  TNmeaSentence w;
  Write_GGA(w, "GGAM", fix, 5);
  DString texto;
  w.Compose(texto);
  TNmeaSentence r;
  ASSERT_TRUE(Parse(r, texto.c_str()));
  EXPECT_TRUE(r.Checksum_Ok);
  EXPECT_STREQ(r.First_Word.c_str(), "GPGGAM");
  EXPECT_STREQ(r.Field(1).c_str(), "090507.250");
  TDatosGPSActual leido;
  TConfigComm ajustes;
  ASSERT_TRUE(Decode_GGAM(r, leido, Entrada(0, false), ajustes));
  EXPECT_NEAR(Lat(leido), Lat(fix), 1e-6);
  EXPECT_NEAR(Lon(leido), Lon(fix), 1e-6);
  EXPECT_NEAR(leido.Position.altitud, 512.25, 1e-3);
  EXPECT_NEAR(leido.Speed, 5.0, 1e-4);
  EXPECT_NEAR(leido.Course, kPi / 4, 1e-5);
  EXPECT_STREQ(leido.Name.c_str(), "a b c");
  EXPECT_NEAR(leido.Time.seconds, 7.25, 1e-4);
  // No altitude, no speed, no course.
  fix.Position.altitud = -9999.0f;
  fix.Speed = -1.0f;
  fix.Course = -1.0f;
  Write_GGA(w, "GGAM", fix, 5);
  w.Compose(texto);
  ASSERT_TRUE(Parse(r, texto.c_str()));
  EXPECT_TRUE(r.Field(9).is_null());
  ASSERT_TRUE(Decode_GGAM(r, leido, Entrada(0, false), ajustes));
  EXPECT_EQ(leido.Position.altitud, -9999.0f);
  EXPECT_EQ(leido.Speed, -1.0f);
  EXPECT_EQ(leido.Course, -1.0f);
  // GGA: 15 fields.
  Write_GGA(w, "GGA", fix, 4);
  w.Compose(texto);
  ASSERT_TRUE(Parse(r, texto.c_str()));
  EXPECT_EQ(r.Field_Count(), 15);
  EXPECT_STREQ(r.Field(2).c_str(), "4807.0381");
  // WPL.
  TBaliza b;
  b.nom = "WP,1";
  b.posicion = fix.Position;
  TNmeaSentence wp("WPL");
  Write_WPL(wp, b);
  wp.Compose(texto);
  ASSERT_TRUE(Parse(r, texto.c_str()));
  TDatosGPSActual w2;
  ASSERT_TRUE(Decode_WPL(r, w2, Entrada(0, false)));
  EXPECT_STREQ(w2.Name.c_str(), "WP 1");
  EXPECT_NEAR(Lat(w2), Lat(fix), 1e-4);
}

}  // namespace
