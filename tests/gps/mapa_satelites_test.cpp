// The satellites panel: reading the satellite sentences (against gpsdecode's SKY objects) and the
// binary text, and painting both layouts into a 16-bit bitmap.

#include "engine/gps/mapa_satelites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "tests/gps/sentencias_nmea.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Con_Checksum;

// An empty field still takes its comma, so {"A", "", "B"} gives "A,,B" and the fields after it
// keep their positions.
std::string Frase(std::vector<std::string> const& campos) {
  std::string cuerpo;
  for (size_t i = 0; i < campos.size(); ++i) cuerpo += (i ? "," : "") + campos[i];
  return Con_Checksum(cuerpo);
}

// The fix keeps each sentence as "$" and the sentence; the panel gets the GSV group then the GSA.
std::string Texto_Fix(std::vector<std::string> const& frases) {
  std::string t;
  for (auto const& f : frases) t += f;
  return t;
}

// 18 fields: the name, the mode letter, the fix type 3, twelve slots for the PRNs in use (4, 5 and
// 9 here, nine empty), then PDOP, HDOP and VDOP.
std::string const kGsa = Frase({"GPGSA", "A", "3", "04", "05", "09", "", "", "", "", "", "", "", "", "", "2.5", "1.3", "2.1"});
// Sentence 1 of 2, with 6 satellites announced. Each group of four fields is PRN, elevation,
// azimuth and SNR, so this one carries 4, 5, 9 and 12.
std::string const kGsv1 = Frase({"GPGSV", "2", "1", "06", "04", "40", "083", "46", "05", "17", "308", "41", "09", "07",
                                 "344", "39", "12", "77", "150", "43"});
// Satellite 30 has an empty SNR: its group is complete in fields, so it is listed with no signal.
std::string const kGsv2 = Frase({"GPGSV", "2", "2", "06", "24", "30", "200", "55", "30", "10", "020", ""});

// Keeps the order of the panel's list, which the tests expect ascending by PRN whatever the order
// of the sentences: 65, 301 and 88 read in that order must give 65, 88, 301.
std::vector<int32_t> PRNs(TMapaSatelites const& m) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < m.Satellites.Count(); ++i) r.push_back(m.Satellites[i].PRN);
  return r;
}

// A sentence has 4 fields before its groups of 4, so 16 fields hold 3 satellites, 15 hold 2 and a
// cut third, and 7 hold none. A sentence repeated in the next cycle must not list its satellites
// twice, and without reception the list stays empty even when the text is good.
TEST(SatellitesRead, SentencesGiveTheSatellitesTheirGroupsHold) {
  struct Caso {
    char const* nombre;
    std::string texto;
    bool recibe;
    std::vector<int32_t> prns;
  } const casos[] = {
      {"two cycles, one satellite each", Texto_Fix({kGsv1, kGsv2, kGsv1}), true, {4, 5, 9, 12, 24, 30}},
      {"16 fields give 3", Frase({"GPGSV", "1", "1", "03", "07", "10", "020", "30", "08", "20", "040", "31", "11", "30",
                                  "060", "32"}),
       true, {7, 8, 11}},
      {"an incomplete group is skipped",
       Frase({"GPGSV", "1", "1", "03", "07", "10", "020", "30", "08", "20", "040", "31", "11", "30"}), true, {7, 8}},
      {"fewer than 8 fields", Frase({"GPGSV", "1", "1", "03", "07", "10", "020"}), true, {}},
      {"not receiving", Texto_Fix({kGsv1, kGsv2}), false, {}},
      {"other talkers", Texto_Fix({Frase({"GLGSV", "1", "1", "01", "65", "10", "020", "30"}),
                                   Frase({"GAGSV", "1", "1", "01", "301", "20", "040", "31"}),
                                   Frase({"GNGSV", "1", "1", "01", "88", "30", "060", "32"})}),
       true, {65, 88, 301}},
      {"damaged", "$GPGSV,1,1,03,07,1\r\n$GPGS\r\n$$,,,\r\n$GPGSV", true, {}},
      {"", "", true, {}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TMapaSatelites m;
    m.Lee_Satelites(c.texto.c_str(), true, c.recibe, 0);
    EXPECT_EQ(PRNs(m), c.prns);
    EXPECT_EQ(m.Receiving, c.recibe);
  }
}

TEST(SatellitesRead, SignalsFlagsAndDilutions) {
  TMapaSatelites m;
  // The position argument is false here, yet Fix_Ok is expected true below: the fix type 3 of the
  // GSA decides over the argument.
  m.Lee_Satelites(Texto_Fix({kGsv1, kGsv2, kGsa}).c_str(), false, true, 0);
  ASSERT_EQ(m.Satellites.Count(), 6);
  // SNR 46 -> 92; 55 -> 110, limited to 100; an empty SNR gives 0.
  EXPECT_FLOAT_EQ(m.Satellites[0].Signal, 92.0f);
  EXPECT_FLOAT_EQ(m.Satellites[4].Signal, 100.0f);
  EXPECT_FLOAT_EQ(m.Satellites[5].Signal, 0.0f);
  EXPECT_FLOAT_EQ(m.Satellites[0].Elevation, 40.0f);
  EXPECT_FLOAT_EQ(m.Satellites[0].Azimuth, 83.0f);
  // Used comes from the PRN slots of the GSA: 4, 5 and 9 are named there, while 12, 24 and 30 are
  // just in view.
  std::vector<bool> usados;
  for (int32_t i = 0; i < 6; ++i) usados.push_back(m.Satellites[i].Used);
  EXPECT_EQ(usados, (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_TRUE(m.Fix_Ok);
  EXPECT_TRUE(m.Fix_3D);
  EXPECT_DOUBLE_EQ(m.PDOP, 2.5);
  EXPECT_DOUBLE_EQ(m.HDOP, 1.3);
  EXPECT_DOUBLE_EQ(m.VDOP, 2.1);
  // A GSA of 17 fields leaves flags and dilutions.
  std::string const corto = Frase({"GPGSA", "A", "1", "04", "", "", "", "", "", "", "", "", "", "", "", "9.9", "9.9"});
  // The same panel is read again on purpose. Had the short sentence been taken, its fix type 1 and
  // its 9.9 would have replaced the 3D flag and the 2.5 left by the first read.
  m.Lee_Satelites(Texto_Fix({kGsv1, corto}).c_str(), true, true, 0);
  EXPECT_TRUE(m.Fix_Ok);
  EXPECT_TRUE(m.Fix_3D);
  EXPECT_DOUBLE_EQ(m.PDOP, 2.5);
  // A 2D fix from a GSA of another talker.
  std::string const gn = Frase({"GNGSA", "A", "2", "04", "", "", "", "", "", "", "", "", "", "", "", "3.0", "2.0", "1.0"});
  m.Lee_Satelites(Texto_Fix({kGsv1, gn}).c_str(), false, true, 0);
  EXPECT_TRUE(m.Fix_Ok);
  EXPECT_FALSE(m.Fix_3D);
  EXPECT_DOUBLE_EQ(m.PDOP, 3.0);
}

// After the count come groups of five: PRN, elevation, azimuth, signal and used flag. The list
// ends at whichever comes first, the count or the last whole group: a count of 12 with two groups
// gives two, a count of 1 gives one, and a group cut after its elevation is dropped. A group with
// PRN 0 is no satellite, and a count too large for 32 bits must not invent any.
TEST(SatellitesRead, TheBinaryTextReadsOnlyTheGroupsPresent) {
  struct Caso {
    char const* texto;
    std::vector<int32_t> prns;
  } const casos[] = {
      {"$ZKVSIRFGSV,0,12,3,45.0,120.0,0.8,1,7,10.0,200.0,0.2,0,0,0.0,0.0,0.0,0,", {3, 7}},
      {"$ZKVSIRFGSV,0,12,3,45.0,120.0,0.8,1,7,10.0", {3}},
      {"$ZKVSIRFGSV,0,1,3,45.0,120.0,0.8,1,7,10.0,200.0,0.2,0,", {3}},
      {"$ZKVSIRFGSV,0", {}},
      {"$ZKVSIRFGSV,0,99999999999,", {}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.texto);
    TMapaSatelites m;
    // A GSV sentence goes first to show that the binary text takes its place: none of 4, 5, 9 and
    // 12 may appear in the result.
    m.Lee_Satelites((kGsv1 + c.texto + "\r\n").c_str(), true, true, 1.7);
    EXPECT_EQ(PRNs(m), c.prns);
  }
  TMapaSatelites m;
  m.Lee_Satelites(casos[0].texto, true, true, 1.7);
  ASSERT_EQ(m.Satellites.Count(), 2);
  // Binary signals are kept as they come, 0.8 staying 0.8, whereas the SNR of a sentence is
  // doubled.
  EXPECT_FLOAT_EQ(m.Satellites[0].Signal, 0.8f);
  EXPECT_TRUE(m.Satellites[0].Used);
  EXPECT_FLOAT_EQ(m.Satellites[1].Signal, 0.2f);
  EXPECT_FALSE(m.Satellites[1].Used);
  EXPECT_FLOAT_EQ(m.Satellites[1].Azimuth, 200.0f);
  // This text carries no dilutions, so both PDOP and HDOP take the last argument of the read.
  EXPECT_DOUBLE_EQ(m.PDOP, 1.7);
  EXPECT_DOUBLE_EQ(m.HDOP, 1.7);
}

// The same groups through gpsdecode: its SKY object against our list.
TEST(SatellitesRead, AgreesWithGpsdecodeSky) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsdecode")) << "peer tool missing: gpsdecode";
  std::string const dir = quorv_test::TempDir();
  std::string const fix_rmc = Frase({"GPRMC", "101530.00", "A", "4807.038", "N", "01131.000", "E", "0.5", "10.0",
                                     "230524", "", ""});
  std::string const gl = Frase({"GLGSV", "1", "1", "02", "65", "12", "100", "20", "66", "70", "250", ""});
  std::string flujo = fix_rmc + kGsa + kGsv1 + kGsv2;
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/sky_panel.nmea", flujo));
  std::string const salida = dir + "/sky_panel.csv";
  // The script keeps the last SKY object that has satellites and prints its dilutions as the first
  // row, then one row per satellite with PRN, elevation, azimuth, signal and used. A missing
  // signal is printed as 0, as our list has it. With no such object, last stays None and the
  // script ends in an error, which the check on the command's status catches.
  std::string const orden = "gpsdecode < '" + dir +
                            "/sky_panel.nmea' | /usr/bin/python3 -c 'import json,sys\n"
                            "last=None\n"
                            "for l in sys.stdin:\n"
                            "  o=json.loads(l)\n"
                            "  if o.get(\"class\")==\"SKY\" and o.get(\"satellites\"): last=o\n"
                            "print(\"%g,%g,%g\" % (last.get(\"pdop\",0),last.get(\"hdop\",0),last.get(\"vdop\",0)))\n"
                            "for v in last[\"satellites\"]:\n"
                            "  print(\"%d,%g,%g,%g,%d\" % (v[\"PRN\"],v[\"el\"],v[\"az\"],v.get(\"ss\",0),v[\"used\"]))' > '" +
                            salida + "'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  std::vector<std::vector<double>> sky;
  std::istringstream lineas(quorv_test::ReadFileBytes(salida));
  std::string linea;
  while (std::getline(lineas, linea)) {
    std::vector<double> fila;
    std::istringstream campos(linea);
    std::string v;
    while (std::getline(campos, v, ',')) fila.push_back(std::stod(v));
    sky.push_back(fila);
  }
  // The row of dilutions and at least one satellite, so that the indexing and the sky.begin() + 1
  // below have something to stand on.
  ASSERT_GE(sky.size(), 2u);
  TMapaSatelites m;
  m.Lee_Satelites((kGsv1 + kGsv2 + kGsa).c_str(), true, true, 0);
  EXPECT_NEAR(m.PDOP, sky[0][0], 1e-6);
  EXPECT_NEAR(m.HDOP, sky[0][1], 1e-6);
  EXPECT_NEAR(m.VDOP, sky[0][2], 1e-6);
  // The PRN is the first column, so sorting the rows puts them in the ascending order of the
  // panel's list and they can be compared index by index.
  std::vector<std::vector<double>> suyos(sky.begin() + 1, sky.end());
  std::sort(suyos.begin(), suyos.end());
  ASSERT_EQ(static_cast<size_t>(m.Satellites.Count()), suyos.size());
  for (size_t i = 0; i < suyos.size(); ++i) {
    TInfoSatelite const& s = m.Satellites[static_cast<int32_t>(i)];
    SCOPED_TRACE(s.PRN);
    EXPECT_EQ(s.PRN, static_cast<int32_t>(suyos[i][0]));
    EXPECT_NEAR(s.Elevation, suyos[i][1], 1e-4);
    EXPECT_NEAR(s.Azimuth, suyos[i][2], 1e-4);
    // The peer gives the raw SNR, so it gets the panel's scaling first: 46 becomes 92, and 55
    // becomes 110, held at 100.
    EXPECT_NEAR(s.Signal, std::min(100.0, 2 * suyos[i][3]), 1e-4);
    // gpsdecode counts a satellite as used only when it has a signal.
    if (s.Signal > 0) {
      EXPECT_EQ(s.Used, suyos[i][4] != 0);
    }
  }
  (void)gl;
}

// ---- Painting ----

struct Lienzo {
  Lienzo(int w, int h) {
    // EXPECT and not ASSERT, because ASSERT returns from the function and gtest does not allow
    // that in a constructor.
    EXPECT_TRUE(dib.Crea(w, h));
    dc.BeginPaint(dib);
  }
  ~Lienzo() { dc.EndPaint(); }
  uint16_t At(int x, int y) { return dib.GetPixel(x, y).Col16bits_565(); }
  // The bounding box of the pixels of a colour inside a rectangle.
  TRectIG Caja(uint16_t color, TRectIG const& r) {
    // Starts inside out, so a colour that is not found leaves left greater than right, which the
    // callers test for. The right and bottom edges are exclusive: a single pixel at (3, 5) gives
    // 3, 5, 4, 6.
    TRectIG c(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        if (At(x, y) != color) continue;
        c.left = std::min(c.left, x);
        c.top = std::min(c.top, y);
        c.right = std::max(c.right, x + 1);
        c.bottom = std::max(c.bottom, y + 1);
      }
    return c;
  }
  // The PNG is for looking at; no test compares it. A failed ASSERT in here leaves this function
  // alone, and the calling test goes on with its pixel checks.
  void Guarda_PNG(std::string const& nombre) {
    std::string const bmp = quorv_test::TempDir() + "/" + nombre + ".bmp";
    DString error;
    ASSERT_TRUE(dib.SaveFile_BMP(bmp.c_str(), error)) << error.c_str();
    ASSERT_TRUE(quorv_test::HavePeer("convert")) << "peer tool missing: convert";
    EXPECT_EQ(quorv_test::RunCommand("convert '" + bmp + "' '" + quorv_test::TempDir() + "/" + nombre + ".png'"), 0);
  }
  TDibIGrasterizable dib;
  IDC dc;
};

// Expected colours go through the same 565 reduction as the pixels read back, since the low bits
// of each channel are lost in the bitmap.
uint16_t C565(int32_t valor) { return TColorIG(valor).Col16bits_565(); }
uint16_t const kBlanco = TColoresIG::F_White().Col16bits_565();

TMapaSatelites& Panel_De_Prueba(TMapaSatelites& m) {
  m.Lee_Satelites((kGsv1 + kGsv2 + kGsa).c_str(), true, true, 0);
  return m;
}

TEST(SatellitesPaint, BarsCellsAndTheirColoursInBothLayouts) {
  struct Caso {
    char const* nombre;
    int w, h;
    TRectIG barras;
  } const casos[] = {
      {"portrait", 240, 320, TRectIG(0, 190, 240, 320)},
      {"landscape", 320, 240, TRectIG(0, 30, 159, 240)},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Lienzo l(c.w, c.h);
    TMapaSatelites m;
    Panel_De_Prueba(m);
    m.Pinta(l.dc, TRectIG(0, 0, c.w, c.h), false);
    l.Guarda_PNG(std::string("satellites_") + c.nombre);
    // Twelve cells in two rows of six, with 12 pixels of each row's height kept out of the bar. In
    // portrait a cell is 240 / 6 = 40 wide and 130 / 2 = 65 high, which leaves 53 for the bar; a
    // signal of 92 then gives 48.76, cut to 48.
    int const ancho = c.barras.Width() / 6;
    int const fila = c.barras.Height() / 2;
    int const area = fila - 12;
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      int const x0 = c.barras.left + (i % 6) * ancho;
      int const y0 = c.barras.top + (i / 6) * fila;
      // The cell's outline is white and its inside the cell colour above any bar.
      EXPECT_EQ(l.At(x0 + 2, y0 + 2), kBlanco);
      int alto = 0;
      uint16_t color = 0;
      // Cells beyond the six satellites keep a height of 0 and must show the plain cell colour.
      if (i < m.Satellites.Count()) {
        alto = static_cast<int>(area * m.Satellites[i].Signal / 100.0f);
        color = C565(m.Satellites[i].Used ? colores_satelites::kUsado : colores_satelites::kNoUsado);
      }
      // A tall bar covers the sampled point near the top of the cell, so the check is left out: in
      // portrait 48 is not below 53 - 6 = 47.
      if (alto < area - 6) {
        EXPECT_EQ(l.At(x0 + ancho / 2, y0 + 4), C565(colores_satelites::kCelda));
      }
      // The bar's inside, one pixel in from its outline, from the area's bottom up to its height.
      if (alto > 2) {
        // Three samples pin the height: near the foot of the bar, just under its top edge, and
        // just above that edge, where the colour must have ended.
        EXPECT_EQ(l.At(x0 + ancho / 2, y0 + area - 2), color);
        EXPECT_EQ(l.At(x0 + ancho / 2, y0 + area - alto + 1), color);
        EXPECT_NE(l.At(x0 + ancho / 2, y0 + area - alto - 2), color);
      } else {
        EXPECT_EQ(l.At(x0 + ancho / 2, y0 + area - 3), C565(colores_satelites::kCelda));
      }
    }
  }
}

TEST(SatellitesPaint, SkyLabelsStandWhereElevationAndAzimuthPutThem) {
  int const lado = 200;
  // The sky plot of a portrait panel of 200 x 400: a square of 200 at the origin.
  int const cx = lado / 2, cy = lado / 2, r = lado / 2 - 7;
  struct Caso {
    float elevacion, azimut;
    int x, y;
  } const casos[] = {
      {90, 0, cx + 3, cy + 3},
      {0, 90, cx + r + 3, cy + 3},
      {0, 180, cx + 3, cy + r + 3},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.azimut);
    Lienzo l(lado, 2 * lado);
    TMapaSatelites m;
    // Marks the background picture as already failed, so painting does not try to load it and the
    // colours found do not depend on files in the test folder.
    m.Picture_Failed = true;
    auto* s = new TInfoSatelite();
    s->PRN = 7;
    s->Elevation = c.elevacion;
    s->Azimuth = c.azimut;
    s->Signal = 50;
    m.Satellites.Insert(s);
    m.Receiving = true;
    m.Pinta(l.dc, TRectIG(0, 0, lado, 2 * lado), false);
    // The search stays in the plot square because the satellite's bar further down is drawn in the
    // same colour.
    TRectIG const caja = l.Caja(C565(colores_satelites::kNoUsado), TRectIG(0, 0, lado, lado));
    // Stops here when no label was found, as the middle of an inside-out box would mean nothing.
    ASSERT_LT(caja.left, caja.right);
    EXPECT_NEAR((caja.left + caja.right) / 2.0, c.x, 1.5);
    EXPECT_NEAR((caja.top + caja.bottom) / 2.0, c.y, 1.5);
  }
}

TEST(SatellitesPaint, CompassLettersStatusTextAndBinarySatellites) {
  Lienzo l(200, 400);
  TMapaSatelites m;
  m.Picture_Failed = true;
  m.Lee_Satelites("$ZKVSIRFGSV,0,12,3,45.0,120.0,0.8,1,7,10.0,200.0,0.2,0,\r\n", true, true, 1.5);
  m.Pinta(l.dc, TRectIG(0, 0, 200, 400), false);
  // Binary signals round to no bar...
  TRectIG const barras = l.Caja(C565(colores_satelites::kUsado), TRectIG(0, 230, 200, 400));
  // Satellite 3 is in use and has signal 0.8 on a scale where 100 fills the bar. The rows are 170
  // / 2 = 85 high, 73 of it for the bar, so the height is 0.58, cut to 0, and no pixel of the used
  // colour appears.
  EXPECT_GE(barras.left, barras.right);
  // ...but both satellites get their box in the sky plot.
  TRectIG const cajas = l.Caja(C565(colores_satelites::kNoUsado), TRectIG(0, 0, 200, 200));
  EXPECT_LT(cajas.left, cajas.right);
  // The letters stand beside the outer circle: dark ink above, below, left and right of it.
  int const cx = 100, cy = 100, r = 93;
  // Counts a pixel as ink when its channels add up to less than 200: black gives 0, pure red 255
  // and white 765. The lower limits are clamped because the zones above and left of the circle
  // begin at 100 - 93 - 16 = -9.
  auto Tinta = [&](TRectIG const& z) {
    int n = 0;
    for (int y = std::max(0, z.top); y < z.bottom; ++y)
      for (int x = std::max(0, z.left); x < z.right; ++x) {
        TColorIG c = l.dib.GetPixel(x, y);
        n += c.Red() + c.Green() + c.Blue() < 200;
      }
    return n;
  };
  EXPECT_GT(Tinta(TRectIG(cx - 8, cy - r - 16, cx + 8, cy - r)), 5);
  EXPECT_GT(Tinta(TRectIG(cx - 6, cy + r + 1, cx + 12, cy + r + 16)), 5);
  EXPECT_GT(Tinta(TRectIG(cx - r - 16, cy - 8, cx - r - 1, cy + 8)), 5);
  EXPECT_GT(Tinta(TRectIG(cx + r + 1, cy - 8, cx + r + 14, cy + 8)), 5);
  // The status text's area holds ink (text 62, " 3D" or " 2D", "PDOP=").
  EXPECT_GT(Tinta(TRectIG(0, 200, 200, 230)), 20);
}

TEST(SatellitesPaint, StatusTextFollowsTheFlags) {
  quorv_test::IdiomaGlobal guarda;
  // The expected texts below come from this language file; overwriting lets the test run again in
  // the same folder.
  std::filesystem::copy_file(std::string(QUORV_SOURCE_DIR) + "/data/idioma.def", quorv_test::TempDir() + "/idioma.def",
                             std::filesystem::copy_options::overwrite_existing);
  DString error;
  ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  // The texts drawn, recorded through the context's text hook.
  struct Grabacion {
    std::vector<std::string> textos;
  } g;
  // The callback is a plain function pointer and can capture nothing, so the recording reaches it
  // as the user pointer given last.
  IDC::SetFontFunctionCallbacks(
      [](void* u, IDC*, TColorIG const&, TColorIG const*, DString const& t, TRectIG&, int, int) {
        static_cast<Grabacion*>(u)->textos.push_back(t.c_str());
        return true;
      },
      nullptr, nullptr, &g);
  struct Caso {
    bool recibe, posicion;
    char const* gsa;
    std::string esperado;
  } const casos[] = {
      {false, false, "", "No data from the GPS\r\nPDOP=0.0"},
      {true, false, "", "Searching for satellites\r\nPDOP=0.0"},
      {true, true, "", "Position OK 2D\r\nPDOP=0.0"},
  };
  for (auto const& c : casos) {
    g.textos.clear();
    Lienzo l(200, 100);
    TMapaSatelites m;
    // None of these three texts has a GSA, so PDOP stays at the 0 passed in, and a position known
    // from the argument alone reads as 2D.
    m.Lee_Satelites(c.gsa, c.posicion, c.recibe, 0);
    // Painting the status area alone lets the test demand exactly one text; a whole panel would
    // also send its labels through the hook.
    m.Pintar_Visor_Valores(l.dc, TRectIG(0, 0, 200, 30));
    ASSERT_EQ(g.textos.size(), 1u);
    EXPECT_EQ(g.textos[0], c.esperado);
  }
  {
    g.textos.clear();
    Lienzo l(200, 100);
    TMapaSatelites m;
    m.Lee_Satelites(kGsa.c_str(), true, true, 0);
    m.Pintar_Visor_Valores(l.dc, TRectIG(0, 0, 200, 30));
    ASSERT_EQ(g.textos.size(), 1u);
    EXPECT_EQ(g.textos[0], "Position OK 3D\r\nPDOP=2.5");
  }
  // The hook holds a pointer to g, a local of this test, so it has to be cleared before g goes out
  // of scope.
  IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr);
}

TEST(SatellitesPaint, TheBackgroundPictureFillsThePlotSquareAndAMissingOneIsTriedOnce) {
  std::string const carpeta = quorv_test::TempDir() + "/symbols/internal";
  std::filesystem::create_directories(carpeta);
  std::string const destino = carpeta + "/satelites.bmp";
  // A picture left by an earlier run would make the first paint succeed, and the failure could not
  // be seen.
  std::filesystem::remove(destino);
  TMapaSatelites m;
  {
    Lienzo l(200, 400);
    m.Pinta(l.dc, TRectIG(0, 0, 200, 400), false);
    EXPECT_TRUE(m.Picture_Failed);
  }
  // A picture of one colour, placed after the failure: still not tried.
  TDibIG d;
  // One flat colour survives the stretching from 16 x 16 to the plot square unchanged, so its
  // edges can be found by exact colour.
  ASSERT_TRUE(d.Crea(16, 16, 24));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) d.SetPixel(x, y, TColorIG(255, 0, 0), -1);
  DString error;
  ASSERT_TRUE(d.SaveFile_BMP(destino.c_str(), error));
  uint16_t const rojo = TColorIG(255, 0, 0).Col16bits_565();
  {
    Lienzo l(200, 400);
    m.Pinta(l.dc, TRectIG(0, 0, 200, 400), false);
    // This point lies inside the square the picture would fill but about 113 pixels from the
    // centre, outside the circle of 93, so white here means that no picture was drawn.
    EXPECT_EQ(l.At(20, 20), kBlanco);
  }
  // The failure is remembered per panel, so a new one tries the file and finds it.
  TMapaSatelites nuevo;
  Lienzo l(200, 400);
  nuevo.Pinta(l.dc, TRectIG(0, 0, 200, 400), false);
  EXPECT_FALSE(nuevo.Picture_Failed);
  TRectIG const caja = l.Caja(rojo, TRectIG(0, 0, 200, 200));
  // The square C +- R, R = 93.
  EXPECT_EQ(caja.left, 7);
  EXPECT_EQ(caja.top, 7);
  // Exclusive edge: the last red column is 192, which makes the square 186 pixels wide.
  EXPECT_EQ(caja.right, 193);
  EXPECT_EQ(caja.bottom, 193);
  // The shipped picture reads.
  TDibIG cielo;
  EXPECT_TRUE(cielo.ReadFile_BMP((std::string(QUORV_SOURCE_DIR) + "/data/symbols/internal/satelites.bmp").c_str(), error))
      << error.c_str();
}

}  // namespace
