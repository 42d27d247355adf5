/*
 * Checks the text form of a track point, written by Guarda_TRK into a string and read back by
 * Lee_TRK. Both take a number for the coordinate kind, 1 for degrees and 0 for UTM, which must be
 * the same on both sides. Segment data and attachments follow as lines of their own, and
 * Lee_Datos_Tramo takes a segment line alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/contenedor.h"
#include "engine/tracks/punt_vol.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

class PuntVolTRK : public geo_test::ConDatums {};

// 2024-03-05 14:07:09.250 UTC.
constexpr double kTiempo = 1709647629.25;

std::string Texto(DString const& d) { return std::string(d.c_str()); }

void Lon_Lat(TPuntVol const& p, double& lon, double& lat) { p.posicion.Get_Position(lon, lat); }

TEST_F(PuntVolTRK, WritesThePointLineWordByWord) {
  TPuntVol p;
  p.posicion = Punto(1.5, 42.5);
  p.posicion.altitud = 1234.5f;
  p.tiempo = kTiempo;
  p.satelites = 7;
  p.rumbo = 45;  // 90 degrees
  p.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
  DString linea;
  p.Guarda_TRK(linea, 1);
  std::string const t = Texto(linea);
  EXPECT_EQ(t.rfind("T  A ", 0), 0u) << t;
  EXPECT_NE(t.find(" 05-MAR-24 14:07:09.250 N 1234.500000 0 0 0 0 -1000 -1 7 -1 90"), std::string::npos) << t;
  EXPECT_EQ(t.find('\r'), std::string::npos) << "no extras, one line";

  // No altitude, unknown satellites and heading, a continuing point; UTM.
  TPuntVol q;
  q.posicion = Punto(1.5, 42.5);
  q.posicion.altitud = TPuntoCoord::kSinAltitud;
  q.tiempo = kTiempo;
  // The string still holds the first line. The new text must again begin with T, so the writer has
  // to replace the contents and not append to them.
  q.Guarda_TRK(linea, 0);
  std::string const u = Texto(linea);
  // Zone 31 holds 1.5 E, since (1.5 + 180) / 6 is 30.25 and zones count from 1; T is the band from
  // 40 to 48 N.
  EXPECT_EQ(u.rfind("T  31T ", 0), 0u) << u;
  EXPECT_NE(u.find(" s -9999 0 0 0 0 -1000 -1 -1 -1 -1"), std::string::npos) << u;
}

TEST_F(PuntVolTRK, DecimalsAreCutNotRounded) {
  struct {
    float altitud;
    char const* texto;
  } const filas[] = {{0.9999999f, " 0.999999 "}, {-12.25f, " -12.250000 "}, {-0.5f, " -0.500000 "},
                     {-999.75f, " -999.750000 "}, {-1000.5f, " -9999 "}, {NAN, " -9999 "}};
  // At six decimals 0.9999999f would round to 1.000000, but cutting leaves 0.999999. -0.5 must
  // keep its sign although its whole part is 0. The blanks around each text make the match cover a
  // whole word.
  for (auto const& f : filas) {
    TPuntVol p;
    p.posicion = Punto(1.5, 42.5);
    p.posicion.altitud = f.altitud;
    p.tiempo = kTiempo;
    DString linea;
    p.Guarda_TRK(linea, 1);
    EXPECT_NE(Texto(linea).find(f.texto), std::string::npos) << f.altitud << ": " << linea.c_str();
  }
}

TEST_F(PuntVolTRK, PointsReadBackInBothCoordinateKinds) {
  struct {
    double lon, lat;
    float alt;
    int sistema;
    bool unido;
    int8_t satelites;
    uint8_t rumbo;
  } const filas[] = {{1.5, 42.5, 1234.5f, 1, false, 7, 45},      {-70.25, -33.75, -12.125f, 1, true, -1, 255},
                     {1.5, 42.5, 0.001f, 0, true, 12, 0},         {-70.25, -33.75, 5000.0f, 0, false, 3, 179},
                     {179.999, 89.5, -999.0f, 1, true, 0, 254}};
  for (auto const& f : filas) {
    TPuntVol p;
    p.posicion = Punto(f.lon, f.lat);
    p.posicion.altitud = f.alt;
    p.tiempo = kTiempo;
    p.satelites = f.satelites;
    p.rumbo = f.rumbo;
    if (!f.unido) p.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
    DString linea;
    p.Guarda_TRK(linea, f.sistema);
    TPuntVol q;
    // A new point has all its flags set, which would hide a reader that sets none; from 0 the
    // joined and valid bits must come from the read.
    q.flags = 0;
    ASSERT_TRUE(q.Lee_TRK(linea, f.sistema)) << linea.c_str();
    double lon = 0, lat = 0, lon2 = 0, lat2 = 0;
    Lon_Lat(p, lon, lat);
    Lon_Lat(q, lon2, lat2);
    EXPECT_NEAR(lon2, lon, 1e-6) << linea.c_str();
    EXPECT_NEAR(lat2, lat, 1e-6) << linea.c_str();
    EXPECT_DOUBLE_EQ(q.tiempo, kTiempo) << "to the millisecond";
    // The row with exactly -999 reads back as having no altitude, the same limit that Set_Altitude
    // keeps.
    if (f.alt > -999.0f) {
      EXPECT_NEAR(q.posicion.altitud, f.alt, 1e-6);
    } else {
      EXPECT_EQ(q.posicion.altitud, TPuntoCoord::kSinAltitud);
    }
    EXPECT_EQ(q.Joined(), f.unido);
    EXPECT_EQ(q.satelites, f.satelites);
    EXPECT_EQ(q.rumbo, f.rumbo);
    EXPECT_TRUE(q.flags & TPuntVol::kPosicionValida);
  }
}

TEST_F(PuntVolTRK, ShortAndBadPointLines) {
  // Exactly six words: continues the previous point and has no altitude.
  TPuntVol p;
  p.flags = 0;
  // The literal is split after \xBA because a hex escape takes in every hex digit that follows,
  // and E is one.
  ASSERT_TRUE(p.Lee_TRK(DString("T  A 42.5\xBAN 1.5\xBA" "E 05-MAR-24 14:07:09.250"), 1));
  EXPECT_TRUE(p.Joined());
  EXPECT_EQ(p.posicion.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_DOUBLE_EQ(p.tiempo, kTiempo);
  // Heading words out of the byte's range leave it unset; satellites past a byte are unknown.
  ASSERT_TRUE(p.Lee_TRK(DString("T  A 42.5\xBAN 1.5\xBA" "E 05-MAR-24 14:07:09 N 10 0 0 0 0 -1000 -1 999 -1 600"), 1));
  EXPECT_FALSE(p.Joined());
  EXPECT_NEAR(p.posicion.altitud, 10.0f, 1e-6);
  EXPECT_EQ(p.satelites, -1);
  // The line gives degrees and the byte counts steps of two, so 600 would need 300, past the 255 a
  // byte can hold.
  EXPECT_EQ(p.rumbo, TPuntVol::kSinRumbo);

  char const* const malas[] = {
      "",
      "T",
      "T  A 42.5\xBAN 1.5\xBA" "E 05-MAR-24",
      "T  A 42.5\xBAN 1.5\xBA" "E 05-XYZ-24 14:07:09",
      "T  A 42.5\xBAN 1.5\xBA" "E 05-MAR-24 25:07:09",
      "T  A 95.0\xBAN 1.5\xBA" "E 05-MAR-24 14:07:09",
      "T  A nada 1.5\xBA" "E 05-MAR-24 14:07:09",
      "W  A 42.5\xBAN 1.5\xBA" "E 05-MAR-24 14:07:09",
  };
  for (char const* m : malas) {
    TPuntVol q;
    // Starts with a good position, so a failed read has to clear it and not merely leave it alone.
    q.posicion = Punto(1.5, 42.5);
    EXPECT_FALSE(q.Lee_TRK(DString(m), 1)) << m;
    EXPECT_FALSE(q.posicion.Rellenado()) << "a point that does not read stays unset: " << m;
  }
}

TEST_F(PuntVolTRK, SegmentDataAndAttachmentLines) {
  TPuntVol p;
  p.posicion = Punto(1.5, 42.5);
  p.tiempo = kTiempo;
  DString linea;
  p.tramo = new TDatosTramoTrack;
  p.Guarda_TRK(linea, 1);
  EXPECT_EQ(Texto(linea).find('\r'), std::string::npos) << "empty segment data writes no t line";

  p.tramo->color = 0x00FF8040;
  p.tramo->nombre = "Leg\r\none|two;50%";
  p.tramo->ancho = 3;
  p.tramo->tipo_linea = 2;
  p.tramo->ancho_metros = 12.5f;
  ASSERT_TRUE(p.Attach_File(TStringNomFitx("seg.wav"), nullptr, true));
  ASSERT_TRUE(p.Attach_File(TStringNomFitx("foto.jpg"), nullptr, false));
  p.Guarda_TRK(linea, 1);
  std::string const t = Texto(linea);
  // The colour is decimal: 0xFF8040 is 255 * 65536 + 128 * 256 + 64 = 16744512. The name's line
  // end, bar and semicolon are escaped, as a raw line end or bar would split the record; the
  // percent sign is too, or it could be taken for an escape on reading.
  std::string const tramo = "\r\nt 16744512|Leg%0D%0Aone%7Ctwo%3B50%25|3|2|12.500000\r\nA seg.wav";
  EXPECT_NE(t.find(tramo), std::string::npos) << t;
  size_t const a = t.find("\r\na foto.jpg");
  ASSERT_NE(a, std::string::npos) << t;
  EXPECT_GT(a, t.find("A seg.wav")) << "the segment's attachments come first";
  EXPECT_EQ(t.substr(t.size() - 2), "\r\n") << "the writer's line end leaves a blank line";

  size_t const inicio = t.find("t 16744512");
  DString linea_t(t.substr(inicio, t.find('\r', inicio) - inicio).c_str());
  TPuntVol q;
  ASSERT_TRUE(q.Lee_Datos_Tramo(linea_t));
  ASSERT_NE(q.tramo, nullptr);
  EXPECT_EQ(q.tramo->color, 0x00FF8040);
  EXPECT_STREQ(q.tramo->nombre.c_str(), "Leg\r\none|two;50%") << "escaped and decoded";
  EXPECT_EQ(q.tramo->ancho, 3);
  EXPECT_EQ(q.tramo->tipo_linea, 2);
  EXPECT_FLOAT_EQ(q.tramo->ancho_metros, 12.5f);

  // Values missing at the end stay as they were.
  ASSERT_TRUE(q.Lee_Datos_Tramo(DString("t 255|Other")));
  EXPECT_EQ(q.tramo->color, 255);
  EXPECT_STREQ(q.tramo->nombre.c_str(), "Other");
  // The width comes from the read before, so a second read updates the existing segment data in
  // place and does not start a new block.
  EXPECT_EQ(q.tramo->ancho, 3);
  EXPECT_FLOAT_EQ(q.tramo->ancho_metros, 12.5f);
  // Only a small t opens a segment line; the capital one opens a point line.
  EXPECT_FALSE(q.Lee_Datos_Tramo(DString("T 1|x")));
}

}  // namespace
