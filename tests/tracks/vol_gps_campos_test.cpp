/*
 * Reads and writes track values through numeric field ids and checks the number, the text and the
 * returned bool. The fixture loads the language table, binds the track settings and builds
 * synthetic tracks whose times, positions and altitudes follow a simple formula, so expected
 * values can be worked out by hand. Whole-track reads go through Retorna_Val_Campo_Global, point
 * reads through Retorna_Val_Campo_Punto, and writes through Modifica_Campo_Global2 or Set_Field.
 * Texts that depend on the language are fetched from the same table the fields use, so the table
 * must be loaded before a test body runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/elemento_sub_campos.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/idioma_global.h"

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC
constexpr char kVuelos = 'I';

// Strips the '&' marks from a window label, so that the Yes and No labels can be compared with
// field texts, which carry none.
DString Sin_Amp(char const* t) {
  DString s(t);
  s.Sustituye("&", "");
  return s;
}

// Shared state for the field tests: a loaded language table and bound track settings. The settings
// point at colorear_, so the binding must not outlive the fixture object; TearDown removes it
// while the member still exists.
class CamposTrack : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    // The language file has to be in the temporary directory before Init2, which is given no path.
    // A fatal failure in SetUp makes gtest skip the test body, so no test compares texts from a
    // table that failed to load.
    ASSERT_TRUE(quorv_test::WriteFileBytes(
        quorv_test::TempDir() + "/idioma.def",
        quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
    DString error;
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
    TAjustesTracks a;
    // The settings take the member's address, not its value, so a test can change the colouring
    // after binding simply by assigning colorear_.
    a.colorear = &colorear_;
    Bind_Track_Settings(&a);
  }
  void TearDown() override {
    // Unbinding comes before the base teardown and before colorear_ is destroyed with the fixture;
    // otherwise the settings would keep a dangling pointer.
    Bind_Track_Settings(nullptr);
    ConDatums::TearDown();
  }
  // n points going north-east, `paso` seconds apart (no times for paso 0), altitudes 100 + 2 k
  // (none with `sin_alturas`), in UTC.
  static std::unique_ptr<TVolGPS> Track(int n, double paso, bool sin_alturas = false, double t0 = kT0) {
    auto t = std::make_unique<TVolGPS>();
    // An own zone with offset 0 makes the expected clock texts independent of the general zone,
    // which applies once zona_propia is false.
    t->zona_propia = true;
    t->zona_horaria = 0.0;
    for (int k = 0; k < n; ++k) {
      TPuntVol& p = t->puntos.New_Item();
      p.posicion = Punto(2.0 + k * 0.0001, 41.0 + k * 0.0001);
      // Altitude is part of the coordinate, so it is set after the position is assigned. With 60
      // points the last one, k = 59, lies at 100 + 118 = 218 m.
      p.posicion.altitud = sin_alturas ? 0.0f : static_cast<float>(100 + 2 * k);
      p.tiempo = paso > 0 ? t0 + k * paso : 0.0;
    }
    // The points were written straight into the list, so the flag is raised by hand before asking
    // for the statistics.
    t->recalcular = true;
    t->Recalculate(true);
    return t;
  }
  // Ignores the returned bool, so an unknown field shows up here only as an empty text. The result
  // is copied into a std::string before v goes out of scope.
  static std::string Texto(TVolGPS& t, TEnumCampo c) {
    TValCampo v;
    t.Retorna_Val_Campo_Global(c, v, false, false);
    return v.texto.c_str();
  }
  quorv_test::IdiomaGlobal restaura_;
  // With -1 an edit of the track colour is accepted; EditsOfAnOrdinaryTrack sets 3 and the same
  // edit is refused.
  TintConfig colorear_{-1};
};

TEST_F(CamposTrack, GlobalFieldsOfReferenceTracks) {
  auto segundo = Track(60, 1.0);
  auto cinco = Track(60, 5.0);
  auto uno = Track(1, 1.0);
  auto sin_tiempo = Track(10, 0.0);
  std::string const sin_datos = TIdiomaDefGPS::Texto(kVuelos, 20).c_str();
  std::string const sin_tiempos = TIdiomaDefGPS::Texto(kVuelos, 102).c_str();
  // Pins one text literally. Without it, an empty language table would make both sides of the
  // later comparisons empty and they would pass.
  ASSERT_EQ(sin_datos, "No data");
  // The interval shows one decimal at 1 s and none at 5 s.
  EXPECT_EQ(Texto(*segundo, 117), "1.0");
  EXPECT_EQ(Texto(*cinco, 117), "5");
  // A single point has no steps to measure. These fields still return true, because the field is
  // known: the missing data shows as the "No data" text with the number 0. False is kept for
  // unknown ids such as 99 below.
  for (TEnumCampo c : {107, 122, 125, 137, 138, 200, 208, 209, 214}) {
    TValCampo v;
    EXPECT_TRUE(uno->Retorna_Val_Campo_Global(c, v, false, false)) << c;
    EXPECT_EQ(std::string(v.texto.c_str()), sin_datos) << c;
    EXPECT_EQ(v.AsDouble(), 0.0) << c;
  }
  EXPECT_EQ(Texto(*sin_tiempo, 109), sin_tiempos);
  TValCampo v;
  // The number behind the date is the full instant, including the time of day; only the text is
  // cut down to the date.
  EXPECT_TRUE(segundo->Retorna_Val_Campo_Global(109, v, false, false));
  EXPECT_DOUBLE_EQ(v.AsDouble(), kT0);
  EXPECT_EQ(std::string(v.texto.c_str()), "01-05-2024");
  EXPECT_EQ(Texto(*segundo, 110), "10:20:30");
  // The last of 60 points is 59 s after the first: 10:20:30 + 59 s = 10:21:29.
  EXPECT_EQ(Texto(*segundo, 111), "10:21:29");
  // Across midnight each end carries its date.
  auto noche = Track(3, 60.0, false, 1714607940.0);  // 2024-05-01 23:59:00
  EXPECT_EQ(Texto(*noche, 110), "01-05-2024   23:59:00");
  EXPECT_EQ(Texto(*noche, 111), "02-05-2024   00:01:00");
  EXPECT_EQ(Texto(*segundo, 116), "60");
  // 59 steps of 2 m make 118, and in a track that never descends 218 - 100 gives the same figure,
  // so both fields agree.
  EXPECT_EQ(Texto(*segundo, 122), "118");
  EXPECT_EQ(Texto(*segundo, 123), "118");
  EXPECT_EQ(Texto(*segundo, 137), "100");
  EXPECT_EQ(Texto(*segundo, 138), "218");
  // Without altitudes the result is a plain "0", not the "No data" text that the one-point track
  // gives for field 125.
  auto plano = Track(10, 1.0, true);
  EXPECT_EQ(Texto(*plano, 137), "0");
  EXPECT_EQ(Texto(*plano, 125), "0");
  for (TEnumCampo c : {201, 202, 203}) EXPECT_EQ(Texto(*segundo, c), "x");
  // Unknown fields: an empty text and false.
  v.texto = "old";
  EXPECT_FALSE(segundo->Retorna_Val_Campo_Global(99, v, false, false));
  EXPECT_EQ(std::string(v.texto.c_str()), "");
}

// Three signature states are told apart: an own one adds the program name to the yes text, a
// foreign one gives yes alone, and a track without one gives no.
TEST_F(CamposTrack, SignatureZoneAndVisibility) {
  auto propia = Track(5, 1.0);
  propia->Mark_Own_Signature();
  auto ajena = Track(5, 1.0);
  ajena->linea_firma = "GABCDEF";
  ajena->firmado = true;
  auto sin = Track(5, 1.0);
  std::string const si = Sin_Amp(TIdiomaDefGPS::Global().Windows.Si->c_str()).c_str();
  std::string const no = Sin_Amp(TIdiomaDefGPS::Global().Windows.No->c_str()).c_str();
  EXPECT_EQ(Texto(*propia, 139), si + "     (QuorvGPS)");
  EXPECT_EQ(Texto(*ajena, 139), si);
  EXPECT_EQ(Texto(*sin, 139), no);

  // The zone offset is held in seconds: 3600 reads as "01:00".
  propia->zona_horaria = 3600.0;
  EXPECT_EQ(Texto(*propia, 103), "01:00");
  propia->zona_propia = false;
  std::string const general = Texto(*propia, 103);
  std::string const linea = TIdiomaDefGPS::Texto(kVuelos, 29).c_str();
  // rfind with position 0 can match only at the start, so this is a prefix test. The middle of the
  // text depends on the general zone and is left unchecked.
  EXPECT_EQ(general.rfind(" " + linea, 0), 0u) << general;
  EXPECT_EQ(general.back(), ' ');

  TValCampo v;
  // The flag is switched directly and read back through the field, once in each state, so a
  // constant answer would fail.
  propia->flags |= TElementoGPS::kFlagVisible;
  EXPECT_TRUE(propia->Retorna_Val_Campo_Global(2708, v, false, false));
  EXPECT_EQ(v.AsDouble(), 1.0);
  propia->flags &= ~TElementoGPS::kFlagVisible;
  propia->Retorna_Val_Campo_Global(2708, v, false, false);
  EXPECT_EQ(v.AsDouble(), 0.0);
  EXPECT_TRUE(propia->Retorna_Val_Campo_Global(2706, v, false, false));
  EXPECT_EQ(v.AsInteger(), propia->Memory_Size());
}

// First the computed climb is read, then the summary members are filled and must win over the
// computed values. The test never sets `resumen`, so the override depends on the stored values and
// not on that flag.
TEST_F(CamposTrack, SummaryOverridesAndAltitudeRatios) {
  auto t = Track(20, 1.0);
  TValCampo v;
  t->Retorna_Val_Campo_Global(104, v, false, false);
  EXPECT_DOUBLE_EQ(v.AsDouble(), t->vario_maximo);
  t->max_ascenso = 3.5f;
  t->max_descenso = -4.5f;
  t->alt_maxima_resumen = 2000;
  t->alt_minima_resumen = 500;
  t->distancia_resumen = 12345.0f;
  struct Caso {
    TEnumCampo campo;
    double valor;
  } const casos[] = {{104, 3.5}, {105, -4.5}, {119, 2000}, {121, 500}, {107, 12345.0}};
  for (Caso const& c : casos) {
    EXPECT_TRUE(t->Retorna_Val_Campo_Global(c.campo, v, false, false));
    EXPECT_NEAR(v.AsDouble(), c.valor, 1e-3) << c.campo;
  }
  // A track that ends 0.5 m above its start divides by no drop.
  auto sube = Track(10, 1.0, true);
  // Field 208 divides the track length by the drop between the first and last points. The eight
  // points between stay at 0 m: a rule based on highest minus lowest would find 100.5 m here and
  // not give 0.
  sube->puntos[0].posicion.altitud = 100.0f;
  sube->puntos[9].posicion.altitud = 100.5f;
  sube->recalcular = true;
  sube->Recalculate(true);
  sube->Retorna_Val_Campo_Global(208, v, false, false);
  EXPECT_EQ(v.AsDouble(), 0.0);
  // A drop of 100 m over the track's length.
  sube->puntos[9].posicion.altitud = 0.0f;
  sube->recalcular = true;
  sube->Recalculate(true);
  sube->Retorna_Val_Campo_Global(208, v, false, false);
  EXPECT_NEAR(v.AsDouble(), sube->largo_2d / 100.0, 1e-6);
}

// A long track recalculated with false leaves its second pass pending in segunda_pasada. Reading
// any of these fields must run that pass first, since the field depends on it.
TEST_F(CamposTrack, FullPassFieldsRunTheSlowLoopOfLongTracks) {
  for (TEnumCampo campo : {126, 158, 159, 161, 162}) {
    // Each field gets a new track, because the first successful read clears the pending flag and
    // would hide a later field that fails to run the pass.
    auto t = std::make_unique<TVolGPS>();
    for (int k = 0; k < 1500; ++k) {
      TPuntVol& p = t->puntos.New_Item();
      p.posicion = Punto(2.0 + k * 0.0001, 41.0);
      // Altitudes climb from 100 to 106 and fall back to 100 every seven points, so the track has
      // both climbs and descents.
      p.posicion.altitud = static_cast<float>(100 + (k % 7));
      p.tiempo = kT0 + k;
    }
    t->recalcular = true;
    t->Recalculate(false);
    // Guards the check at the end of the loop: if nothing were pending, it would pass without the
    // field doing anything.
    ASSERT_TRUE(t->segunda_pasada);
    TValCampo v;
    EXPECT_TRUE(t->Retorna_Val_Campo_Global(campo, v, false, false));
    EXPECT_FALSE(t->segunda_pasada) << campo;
  }
}

// The corners of a square of 1 km side in the transverse Mercator of the first corner's meridian
// (scale 0.9996, false easting 500 km), from PROJ's inverse. Positions are stored in 2^31 parts of
// 180 degrees (about 9 mm), so each side may be off by that: 30 m² covers the area's rounding.
TEST_F(CamposTrack, AreaOfAKilometreSquareBothWays) {
  // Easting and northing of each corner, in anticlockwise order.
  std::string const entrada = "500000 5000000\n501000 5000000\n501000 5001000\n500000 5001000\n";
  // Ten decimals of a degree are about 0.01 mm on the ground, so the printed text adds no error
  // that matters beside the storage step.
  std::vector<std::string> lineas = geo_test::Ejecuta_Peer(
      "cs2cs", "proj-bin", "-f %.10f +proj=tmerc +lon_0=3 +k=0.9996 +x_0=500000 +datum=WGS84 +to +proj=longlat +datum=WGS84",
      entrada);
  ASSERT_EQ(lineas.size(), 4u);
  std::vector<TPuntoCoord> esquinas;
  for (std::string const& l : lineas) {
    std::vector<double> n = geo_test::Numeros(l);
    ASSERT_GE(n.size(), 2u);
    // The target system is longlat, so the longitude comes first, in the order Punto takes it.
    esquinas.push_back(Punto(n[0], n[1]));
  }
  for (bool inverso : {false, true}) {
    TVolGPS t;
    for (int k = 0; k < 5; ++k) {
      // Five points close the ring on the first corner. Forward the indices run 0, 1, 2, 3, 0; in
      // reverse (4 - k) % 4 gives 0, 3, 2, 1, 0.
      int const i = inverso ? (4 - k) % 4 : k % 4;
      TPuntVol& p = t.puntos.New_Item();
      p.posicion = esquinas[static_cast<size_t>(i)];
      p.tiempo = kT0 + k;
    }
    t.recalcular = true;
    t.Recalculate(true);
    TValCampo v;
    EXPECT_TRUE(t.Retorna_Val_Campo_Global(164, v, false, false));
    // The field must be positive in both directions, while Area() is compared through fabs, which
    // leaves its sign open. On the ground the square covers about 1 000 000 / 0.9996² = 1 000 800
    // m², so a tolerance of 30 also shows that the area is measured in the projection.
    EXPECT_NEAR(v.AsDouble(), 1000000.0, 30.0) << inverso;
    EXPECT_NEAR(std::fabs(t.Area()), 1000000.0, 30.0);
  }
  // Two points enclose nothing, and the answer must be exactly 0, even without a recalculation
  // beforehand.
  TVolGPS dos;
  dos.puntos.New_Item().posicion = esquinas[0];
  dos.puntos.New_Item().posicion = esquinas[1];
  EXPECT_EQ(dos.Area(), 0.0);
}

// Ten points 5 s apart give point 3 the time kT0 + 15 and the altitude 106 m. A few points are
// then altered by hand to reach the special cases.
TEST_F(CamposTrack, PointFields) {
  auto t = Track(10, 5.0);
  t->puntos[3].satelites = 7;
  t->puntos[2].Create_Attachments(t.get());
  t->puntos[2].Set_Icon("a.bmp", "icon", t.get());
  // Fields 43 and 44 limit what they report: this -2000 m reads back as -1000.
  t->puntos[4].posicion.altitud = -2000.0f;
  // {15, 50} asks for a point past the end and gets the last one, index 9 of ten. {13, 5} reads a
  // point whose satellite count this test never set, which gives -1 and a dash. {116, 3} is a
  // whole-track value, the point count, read through a point.
  struct Caso {
    TEnumCampo campo;
    int32_t punto;
    double valor;
    char const* texto;  // null: not checked
  } const casos[] = {
      {1, 3, kT0 + 15, "01-05-2024"},
      {2, 3, kT0 + 15, "10:20:45"},
      {34, 3, kT0 + 15, "01-05-2024"},
      {35, 3, kT0 + 15, "10:20:45"},
      {15, 3, 3, "3"},
      {15, 50, 9, "9"},
      {343, 0, 33, "33"},
      {6, 3, 106, nullptr},
      {13, 3, 7, nullptr},
      {13, 5, -1, "-"},
      {43, 4, -1000, nullptr},
      {44, 4, -1000, nullptr},
      {116, 3, 10, "10"},
  };
  for (Caso const& c : casos) {
    TValCampo v;
    EXPECT_TRUE(t->Retorna_Val_Campo_Punto(c.campo, c.punto, v, false, false)) << c.campo;
    EXPECT_NEAR(v.AsDouble(), c.valor, 1e-6) << c.campo;
    if (c.texto != nullptr) {
      EXPECT_EQ(std::string(v.texto.c_str()), c.texto) << c.campo;
    }
  }
  TValCampo v;
  t->Retorna_Val_Campo_Punto(3, 2, v, false, false);
  EXPECT_NEAR(v.AsDouble(), t->Horizontal_Speed(2, 1), 1e-9);
  // Guards against both speeds being 0 in the comparison above. A step is about 11 m north and 8 m
  // east, some 14 m in 5 s, or 2.8 m/s.
  EXPECT_GT(v.AsDouble(), 1.0);
  t->Retorna_Val_Campo_Punto(10, 2, v, false, false);
  // 2 m of climb in 5 s is 0.4 m/s.
  EXPECT_NEAR(v.AsDouble(), 0.4, 1e-6);
  t->Retorna_Val_Campo_Punto(31, 2, v, false, false);
  // The ratio is speed over sink, and a climb counts as negative sink, so the result here is
  // negative, about -7.
  EXPECT_NEAR(v.AsDouble(), t->Horizontal_Speed(2, 1) / -0.4, 1e-6);
  // 1301: the distance from the last earlier point with attachments.
  t->Retorna_Val_Campo_Punto(1301, 5, v, false, false);
  EXPECT_NEAR(v.AsDouble(), t->puntos[5].distancia - t->puntos[2].distancia, 1e-3);
  // No earlier point exists before point 0, so the distance is 0.
  t->Retorna_Val_Campo_Punto(1301, 0, v, false, false);
  EXPECT_EQ(v.AsDouble(), 0.0);
  // The position as text, the point as its object.
  t->Retorna_Val_Campo_Punto(24, 1, v, false, false);
  DString esperado;
  t->puntos[1].posicion.Coord_a_String(esperado, false);
  EXPECT_STREQ(v.texto.c_str(), esperado.c_str());
  // The value refers to the track's own point, not to a copy of it.
  EXPECT_EQ(v.objeto, &t->puntos[1]);

  // Glide ratio 0 below 0.01 m/s of sink.
  auto plano = Track(10, 1.0, true);
  plano->Retorna_Val_Campo_Punto(31, 4, v, false, false);
  EXPECT_EQ(v.AsDouble(), 0.0);

  auto sin = Track(10, 0.0);
  // A track without times still answers the date field, with the text that says so.
  sin->Retorna_Val_Campo_Punto(1, 3, v, false, false);
  EXPECT_STREQ(v.texto.c_str(), TIdiomaDefGPS::Texto(kVuelos, 102).c_str());
  TVolGPS vacio;
  // With no points there is no last one to fall back on, unlike index 50 above, so the call fails.
  EXPECT_FALSE(vacio.Retorna_Val_Campo_Punto(15, 0, v, false, false));
}

// Writes fields on loose points that belong to no track. Date and time of day share one number of
// seconds, so setting one has to preserve the other.
TEST_F(CamposTrack, SetFieldStoresIntoThePoint) {
  TPuntVol p;
  p.tiempo = kT0;  // 2024-05-01 10:20:30
  TValCampo v;
  v.SetString("2023-02-03");
  EXPECT_TRUE(p.Set_Field(1, v));
  // Takes the old midnight away and adds the new one: the 37230 s that make 10:20:30 are kept.
  EXPECT_DOUBLE_EQ(p.tiempo, kT0 - 1714521600.0 + 1675382400.0);  // 2023-02-03 10:20:30
  // A fresh value drops the earlier text, so the number set next is the only content the field can
  // read.
  v = TValCampo();
  v.SetDouble(1714521600.0 + 86400 * 3);  // 2024-05-04
  p.Set_Field(1, v);
  EXPECT_DOUBLE_EQ(p.tiempo, kT0 + 86400 * 3);
  v = TValCampo();
  v.SetString("not a date");
  p.Set_Field(1, v);
  // An unreadable date leaves the stored time as it was.
  EXPECT_DOUBLE_EQ(p.tiempo, kT0 + 86400 * 3);
  v.SetString("08:00:05");
  p.Set_Field(2, v);
  // Only the time of day is replaced, with 8 × 3600 + 5 = 28805 s after the midnight of 4 May.
  EXPECT_DOUBLE_EQ(p.tiempo, 1714521600.0 + 86400 * 3 + 8 * 3600 + 5);

  // With every bit set beforehand, a cleared bit can only come from the field being written.
  p.flags = 0xFF;
  v = TValCampo();
  v.SetDouble(0);
  p.Set_Field(5, v);
  EXPECT_FALSE(p.Joined());
  p.Set_Field(38, v);
  EXPECT_EQ(p.flags & TPuntVol::kPosicionValida, 0);
  v.SetDouble(1);
  p.Set_Field(5, v);
  EXPECT_TRUE(p.Joined());

  // Three ids store into the same altitude. The values 6.5, 43.5 and 336.5 differ, so a write that
  // did nothing would be caught.
  for (TEnumCampo c : {6, 43, 336}) {
    v.SetDouble(c + 0.5);
    p.Set_Field(c, v);
    EXPECT_FLOAT_EQ(p.posicion.altitud, static_cast<float>(c + 0.5));
  }
  // The fraction is cut, not rounded: 9.7 becomes 9.
  v.SetDouble(9.7);
  p.Set_Field(13, v);
  EXPECT_EQ(p.satelites, 9);
  // The heading is stored in steps of 2 degrees, so 254 becomes 127.
  v.SetDouble(254);
  p.Set_Field(16, v);
  EXPECT_EQ(p.rumbo, 127);

  // Field 97 rewrites the description of an existing icon and must leave its file name alone.
  p.Set_Icon("pic.bmp", "old");
  v.SetString("new text");
  p.Set_Field(97, v);
  TFitxCont* icono = p.adjuntos->Find_File(TFitxCont::kIcono);
  ASSERT_NE(icono, nullptr);
  EXPECT_STREQ(icono->descripcion.c_str(), "new text");
  EXPECT_STREQ(icono->nom.c_str(), "pic.bmp");

  TPuntVol q;
  v.SetString("photo.jpg");
  // The point has no attachments yet; storing a photo name has to create the container first.
  EXPECT_TRUE(q.Set_Field(332, v));
  ASSERT_NE(q.adjuntos, nullptr);
  TFitxCont* foto = q.adjuntos->Find_File(TFitxCont::kFoto);
  ASSERT_NE(foto, nullptr);
  EXPECT_STREQ(foto->nom.c_str(), "photo.jpg");
  v.SetString("icon.bmp");
  q.Set_Field(331, v);
  ASSERT_NE(q.adjuntos->Find_File(TFitxCont::kIcono), nullptr);

  TPuntVol r;
  double const antes = r.tiempo;
  // An unknown id is answered with true here, unlike the track's read of an unknown field, yet
  // nothing is stored and no container is created.
  EXPECT_TRUE(r.Set_Field(999, v));
  EXPECT_EQ(r.tiempo, antes);
  EXPECT_EQ(r.adjuntos, nullptr);
}

// Checks the group pages a track hands out, the lists of fields it offers and the names of its
// line types.
TEST_F(CamposTrack, GroupsPagesAndLists) {
  auto t = Track(5, 1.0);
  TElementoGPS* e = t->Retorna_Val_Campo_Elemento(194);
  ASSERT_NE(e, nullptr);
  auto* pagina = static_cast<TElementoSubCampos*>(e);
  EXPECT_EQ(pagina->GetPadre(), t.get());
  EXPECT_EQ(pagina->campos.Numero(), 2);
  EXPECT_EQ(t->Retorna_Val_Campo_Elemento(197)->GetPadre(), t.get());
  // The pointer taken for page 194 now shows the content of page 197: the track reuses one page
  // object and refills it on each request. Read a page before asking for the next.
  EXPECT_EQ(pagina->campos.Numero(), 4);
  // Two extension fields in the track add two entries to each page, after its fixed ones: at 2 and
  // 3 on page 194, at 4 and 5 on page 197.
  for (TEnumCampo c : {94, 56}) {
    TCampoPuntVol d;
    d.campo = c;
    t->campos_extension.Add(&d);
  }
  t->Retorna_Val_Campo_Elemento(194);
  EXPECT_EQ(pagina->campos.Busca(180), 2);
  EXPECT_EQ(pagina->campos.Busca(181), 3);
  t->Retorna_Val_Campo_Elemento(197);
  EXPECT_EQ(pagina->campos.Busca(182), 4);
  EXPECT_EQ(pagina->campos.Busca(183), 5);
  EXPECT_EQ(t->Retorna_Val_Campo_Elemento(198), nullptr);
  EXPECT_EQ(t->Retorna_Val_Campo_Elemento(187), nullptr);

  TCampos props;
  t->Obten_Campos_Props(props);
  std::vector<TEnumCampo> lista;
  for (int32_t i = 0; i < props.Numero(); ++i) lista.push_back(props[i].campo);
  // The order is part of the check: 195 stands before 194.
  EXPECT_EQ(lista, (std::vector<TEnumCampo>{188, 189, 190, 191, 192, 193, 195, 194, 197}));
  TCampos listas;
  t->Obten_Campos_Listas(listas);
  ASSERT_EQ(listas.Numero(), 1);
  EXPECT_EQ(listas[0].campo, 133);

  VectorP<TValCampo> tipos(0, 16, true);
  EXPECT_TRUE(t->Get_Lista_Campo(nullptr, 175, tipos));
  ASSERT_EQ(tipos.Count(), 13);
  EXPECT_STREQ(tipos[0].texto.c_str(), "SOLID");
  EXPECT_STREQ(tipos[12].texto.c_str(), "DOBLE BRIDGE");
  // The number of a line type is its position in the list, which is why tipo_linea 2 reads as
  // "DOT" below.
  EXPECT_EQ(tipos[12].AsDouble(), 12.0);
  t->tipo_linea = 2;
  EXPECT_EQ(Texto(*t, 175), "DOT");
}

// Descriptive fields can be edited in an ordinary track, while values derived from the points
// cannot.
TEST_F(CamposTrack, EditableFields) {
  auto t = Track(5, 1.0);
  for (TEnumCampo c : {101, 102, 103, 106, 113, 128, 129, 133, 140, 141, 142, 149, 160, 169, 170, 172, 173, 175,
                       178, 179, 184, 188, 192, 197, 2708}) {
    EXPECT_TRUE(t->Campo_Global_Editable(c)) << c;
  }
  for (TEnumCampo c : {109, 104, 105, 107, 108, 110, 119, 121, 137, 138, 116, 164}) {
    EXPECT_FALSE(t->Campo_Global_Editable(c)) << c;
  }
  t->resumen = true;
  // Once the track is a summary, most of the derived values become editable. 116 and 164 are left
  // out of this second list, so their state is not checked here.
  for (TEnumCampo c : {109, 104, 105, 107, 108, 110, 119, 121, 137, 138}) EXPECT_TRUE(t->Campo_Global_Editable(c)) << c;
}

TEST_F(CamposTrack, EditsOfAnOrdinaryTrack) {
  // A track is hidden only below a parent that keeps the visibility of its children to them.
  TElementoGPS padre(TipoObj_VecVuelos, nullptr);
  auto t = Track(5, 1.0);
  // The parent is declared before the track, so the track is destroyed first and never holds a
  // pointer to a dead parent.
  t->SetPadre(&padre);
  DString error;
  // Pairs a field id with a pointer to the string member it must reach, so a field stored in the
  // wrong member fails. Within this test the name hides the fixture's Texto().
  struct Texto {
    TEnumCampo campo;
    DString TVolGPS::*miembro;
  } const textos[] = {{101, &TVolGPS::piloto},         {102, &TVolGPS::despegue},
                      {106, &TVolGPS::copiloto},       {113, &TVolGPS::comentarios},
                      {128, &TVolGPS::tipo_planeador}, {129, &TVolGPS::id_planeador},
                      {141, &TVolGPS::id_competicion}, {142, &TVolGPS::clase_competicion},
                      {173, &TVolGPS::aterrizaje},     {184, &TVolGPS::nombre_corto}};
  for (Texto const& c : textos) {
    TValCampo v;
    v.SetString("abc");
    EXPECT_TRUE(t->Modifica_Campo_Global2(c.campo, v, error)) << c.campo;
    EXPECT_STREQ(((*t).*(c.miembro)).c_str(), "abc") << c.campo;
  }
  TValCampo v;
  // Widths from 1 to 100 are kept with the fraction cut; 0 and anything above 100 become 100, even
  // 1e12, which no int32_t can hold. The last row leaves 3, a value the NaN check below can
  // recognise as unchanged.
  struct Ancho {
    double valor;
    int32_t esperado;
  } const anchos[] = {{5.7, 5}, {100, 100}, {101, 100}, {0, 100}, {1e12, 100}, {3, 3}};
  for (Ancho const& a : anchos) {
    v.SetDouble(a.valor);
    t->Modifica_Campo_Global2(160, v, error);
    EXPECT_EQ(t->ancho, a.esperado) << a.valor;
  }
  v.SetDouble(std::nan(""));
  EXPECT_FALSE(t->Modifica_Campo_Global2(160, v, error));
  EXPECT_EQ(t->ancho, 3);

  // Gives the first point a segment record, because a change of the track colour has to reach that
  // record too.
  t->puntos[0].tramo = new TDatosTramoTrack;
  v.SetDouble(0x123456);
  EXPECT_TRUE(t->Modifica_Campo_Global2(169, v, error));
  EXPECT_EQ(t->color.color, 0x123456u);
  EXPECT_EQ(t->puntos[0].tramo->color, 0x123456);
  // While tracks are coloured by a field the colour edit is refused: it returns false, keeps the
  // old colour and fills in the error text.
  colorear_ = 3;
  v.SetDouble(0x654321);
  EXPECT_FALSE(t->Modifica_Campo_Global2(169, v, error));
  EXPECT_EQ(t->color.color, 0x123456u);
  EXPECT_STREQ(error.c_str(), TIdiomaDefGPS::Texto(kVuelos, 319).c_str());
  colorear_ = -1;

  v.SetDouble(12.5);
  EXPECT_TRUE(t->Modifica_Campo_Global2(172, v, error));
  EXPECT_FLOAT_EQ(t->ancho_metros, 12.5f);
  v.SetDouble(4);
  EXPECT_TRUE(t->Modifica_Campo_Global2(175, v, error));
  EXPECT_EQ(t->tipo_linea, 4);
  v.SetDouble(95);
  EXPECT_TRUE(t->Modifica_Campo_Global2(178, v, error));
  EXPECT_EQ(t->masa, 95.0);
  v.SetDouble(0.3);
  EXPECT_TRUE(t->Modifica_Campo_Global2(179, v, error));
  EXPECT_EQ(t->factor_arrastre, 0.3);
  v.SetDouble(0.0);
  EXPECT_TRUE(t->Modifica_Campo_Global2(2708, v, error));
  EXPECT_EQ(t->flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_FALSE(t->Modifica_Campo_Global2(116, v, error));
}

// A two-point summary accepts edits of its derived values. Numbers arrive in the user's default
// units and are stored in metres.
TEST_F(CamposTrack, EditsOfATwoPointSummaryTrack) {
  auto t = Track(2, 60.0);
  t->resumen = true;
  TUnidades& u = Unidades_Engine();
  TEnumTipoMagnitudes const m_alt = Magnitud_Campo(119);
  TEnumTipoMagnitudes const m_dist = Magnitud_Campo(107);
  // The unit table is shared by the whole program, so the defaults are saved here and put back
  // below; left in feet and kilometres, they would change the results of later tests.
  TEnumUnidades const antes_alt = u.Unidad_Por_Defecto(m_alt);
  TEnumUnidades const antes_dist = u.Unidad_Por_Defecto(m_dist);
  u.Cambia_Default_Unit(m_alt, u.Busca_Unidad("ft"));
  u.Cambia_Default_Unit(m_dist, u.Busca_Unidad("km"));
  DString error;
  TValCampo v;
  v.SetDouble(1000);
  EXPECT_TRUE(t->Modifica_Campo_Global2(119, v, error));
  // 1000 ft is 304.8 m, and the integer member cuts it to 304.
  EXPECT_EQ(t->alt_maxima_resumen, 304);
  // A text with no number beside it is read as the number.
  v = TValCampo();
  v.SetString("100");
  EXPECT_TRUE(t->Modifica_Campo_Global2(137, v, error));
  // In a summary the start altitude lives in the first point itself: 100 ft is 30.48 m.
  EXPECT_NEAR(t->puntos[0].posicion.altitud, 30.48f, 1e-3);
  v = TValCampo();
  v.SetDouble(12.5);
  EXPECT_TRUE(t->Modifica_Campo_Global2(107, v, error));
  EXPECT_NEAR(t->distancia_resumen, 12500.0f, 0.01f);
  u.Cambia_Default_Unit(m_alt, antes_alt);
  u.Cambia_Default_Unit(m_dist, antes_dist);

  v = TValCampo();
  v.SetString("01:30:00");
  EXPECT_TRUE(t->Modifica_Campo_Global2(108, v, error));
  // A new duration moves the end and keeps the start: 1 h 30 min is 5400 s after kT0, where the
  // last point was 60 s after it before.
  EXPECT_DOUBLE_EQ(t->puntos[1].tiempo, kT0 + 5400);
  v.SetString("bad");
  EXPECT_FALSE(t->Modifica_Campo_Global2(108, v, error));
  EXPECT_DOUBLE_EQ(t->puntos[1].tiempo, kT0 + 5400);

  // Other fields are refused without a change mark; texts stay stored.
  t->flags &= ~TElementoGPS::kFlagModificado;
  v.SetString("pilot");
  EXPECT_FALSE(t->Modifica_Campo_Global2(101, v, error));
  EXPECT_STREQ(t->piloto.c_str(), "pilot");
  v.SetDouble(10);
  EXPECT_FALSE(t->Modifica_Campo_Global2(160, v, error));
  EXPECT_FALSE(t->Modificado());
}

}  // namespace
