/*
 * Saves GPS tracks as TRK text, reads them back and compares the two field by field, byte by byte
 * and against small hand-written inputs. Helpers build a track with awkward values and compare two
 * tracks, and the tests send them through GravateComo and LeeEx under both coordinate systems and
 * two code pages. Those choices live in process-wide settings, so the fixture class stores them
 * before each of its tests and puts them back afterwards. The other tests cover the choice of
 * format by extension, saves that fail and must leave the old file alone, splitting at time gaps,
 * and the text that declares extension fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/var_config.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/rect_coord.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;
using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

// 2024-05-01 10:20:30 UTC.
constexpr double k20240501 = 1714558830.0;

// Tests that reuse a name overwrite the earlier file: the reader table writes caso.trk again for
// each case.
std::string Path(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

// Holds the coordinate system and the two code page settings as they were before the test. They
// are global, so a test that changed them without this would alter the results of whichever test
// runs next.
class VolGPSTRK : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    // The base is set up first and torn down last, so the settings are read and restored while its
    // environment stands.
    ConDatums::SetUp();
    sistema_antes_ = *Coord_Settings().sistema_guardar;
    codepage_antes_ = DUString::default_codepage;
    texto_antes_ = Coord_Text_Codepage();
  }
  void TearDown() override {
    *Coord_Settings().sistema_guardar = sistema_antes_;
    DUString::default_codepage = codepage_antes_;
    Set_Coord_Text_Codepage(texto_antes_);
    ConDatums::TearDown();
  }
  // Sets two settings that take different numbers: the string default becomes 65001 for UTF-8 and
  // 0 for anything else, while the coordinate text gets the number itself. Codepage(1252)
  // therefore leaves 0 and 1252.
  static void Codepage(int cp) {
    DUString::default_codepage = cp == 65001 ? 65001 : 0;
    Set_Coord_Text_Codepage(cp);
  }
  int sistema_antes_ = 1;
  int codepage_antes_ = 0;
  int texto_antes_ = 65001;
};

// The altitude goes in after the position, because assigning Punto replaces the whole coordinate.
// Flags keep their defaults, which count the point as joined to the one before; a caller that
// wants a segment start clears kUnido itself.
TPuntVol Punto_Track(double lon, double lat, double t, float alt) {
  TPuntVol p;
  p.posicion = Punto(lon, lat);
  p.posicion.altitud = alt;
  p.tiempo = t;
  return p;
}

// A track with every property the format carries, texts holding what the line reader would cut.
void Llena(TVolGPS& t) {
  // Holds the characters with a meaning in the format: ; ends a text, % starts an escape, and the
  // line break ends the record. In the N record this becomes a%3Bb%25c|d%0D%0Ae, where the bar
  // stays raw because that record has no bar-separated fields.
  char const* const raro = "a;b%c|d\r\ne";
  t.dispositivo = "Logger; v2 %";
  t.dispositivo_extra = " extra|text";
  t.piloto = raro;
  t.nombre_icono = "Glider;1";
  t.icono_3d = TStringNomFitx("c:\\models\\glider%.3ds");
  t.despegue = "Coll;de|Pal";
  t.aterrizaje = "Bagà 100%";
  t.color = TColorIG(10, 200, 30);
  t.ancho = 4;
  // The one-decimal values here are deliberate: the C and V records keep a single decimal, so 2.5
  // comes back equal while 2.55 would return as 2.5 and fail the comparison.
  t.ancho_metros = 2.5f;
  t.tipo_linea = 2;
  t.zona_propia = true;
  t.zona_horaria = TDifTemps(-5400.0);
  t.max_descenso = -3.5f;
  t.max_ascenso = 4.2f;
  t.numero_vuelo = 7;
  t.alt_maxima_resumen = 2500;
  t.reserva_resumen = 11;
  t.alt_minima_resumen = 800;
  t.distancia_resumen = 12345.6f;
  t.energia_resumen = 789.1f;
  t.mantiene_distancias = true;
  // Line breaks in the comments are not escaped. Each line becomes its own M record, so this text
  // gives three, the second being two%3B 2%25.
  t.comentarios = "one\r\ntwo; 2%\r\nthree";
  t.copiloto = "Bea";
  t.polar = "1.2,3.4;5";
  t.nombre_corto = "short%";
  t.sin_tiempos = false;
  t.visible_listas = false;
  t.resumen = true;
  t.id_competicion = "C;1";
  t.clase_competicion = "Open";
  t.id_planeador = "EC-ABC";
  t.tipo_planeador = "Ventus|2";
  // The %41 is literal text that looks like an escape. If the writer left the percent sign raw,
  // the reader would turn it into the letter A and the round trip would give userA.
  t.id_usuario = "user%41";
  TCampoPuntVol vario;
  vario.campo = 10;
  vario.primera = 36;
  vario.ultima = 40;
  t.campos_extension.Add(&vario);
  TCampoPuntVol nombrado;
  nombrado.campo = Register_Named_Field("TrkPnt:T4Flow", "Flow", 3, TipoObj_PuntoTrack);
  nombrado.primera = 41;
  nombrado.ultima = 45;
  t.campos_extension.Add(&nombrado);

  // The fraction .125 is exact in binary and fits the three decimals the time is written with, so
  // it survives the text form.
  TPuntVol p0 = Punto_Track(1.5, 42.5, k20240501 + 0.125, 12.345678f);
  p0.satelites = 7;
  p0.rumbo = 45;
  // Clearing kUnido makes this point the start of a segment.
  p0.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
  t.Add_Copy(p0, -1, false);
  // No time, no altitude.
  t.Add_Copy(Punto_Track(1.5001, 42.5001, 0.0, TPuntoCoord::kSinAltitud), -1, false);
  // A segment start without segment data.
  TPuntVol p2 = Punto_Track(1.5002, 42.5002, k20240501 + 20.999, 1500.5f);
  p2.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
  t.Add_Copy(p2, -1, false);
  // A segment start with all its data and an attachment.
  TPuntVol p3 = Punto_Track(1.5003, 42.5003, k20240501 + 30.0, -12.5f);
  p3.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
  p3.tramo = new TDatosTramoTrack;
  // Written in decimal, so 0x0000FF appears as 255 at the start of the t record.
  p3.tramo->color = 0x0000FF;
  // In a t record the bar separates fields, so here it must be escaped as well: the name goes out
  // as Leg%3B1%7Cx%25.
  p3.tramo->nombre = "Leg;1|x%";
  p3.tramo->ancho = 3;
  p3.tramo->ancho_metros = 12.5f;
  p3.tramo->tipo_linea = 1;
  p3.tramo->adjuntos = new TContenedor(&t);
  p3.tramo->adjuntos->Add_File("seg.wav", 0, "");
  p3.Create_Attachments(&t);
  p3.adjuntos->Add_File("foto.jpg", 3, "Sunset; 50% off");
  t.Add_Copy(p3, -1, false);
  t.Add_Copy(Punto_Track(1.5004, 42.5004, k20240501 + 40.0, 100.0f), -1, false);
}

// Checks two tracks point by point with tolerances that match what the text keeps: 2e-6 degrees
// for positions and half a millisecond for times written with three decimals. An ASSERT here
// leaves only this helper, not the calling test, so the count is asserted first to keep the loop
// from indexing past the end of b.
void Compara_Puntos(TVolGPS& a, TVolGPS& b) {
  ASSERT_EQ(a.Num_Points(), b.Num_Points());
  for (int32_t i = 0; i < a.Num_Points(); ++i) {
    SCOPED_TRACE(i);
    TPuntVol const& p = *a.Point(i);
    TPuntVol const& q = *b.Point(i);
    double lon1, lat1, lon2, lat2;
    p.posicion.Get_Position(lon1, lat1);
    q.posicion.Get_Position(lon2, lat2);
    EXPECT_NEAR(lon1, lon2, 2e-6);
    EXPECT_NEAR(lat1, lat2, 2e-6);
    EXPECT_NEAR(p.tiempo, q.tiempo, 5e-4);
    // Any altitude below -999 means there is none, and the exact number is not kept: -2000 is
    // written as -9999. Both sides therefore only have to lie under the limit.
    if (p.posicion.altitud < -999.0f) {
      EXPECT_LT(q.posicion.altitud, -999.0f);
    } else {
      EXPECT_NEAR(p.posicion.altitud, q.posicion.altitud, 1e-4);
    }
    EXPECT_EQ(p.Joined(), q.Joined());
    EXPECT_EQ(p.satelites, q.satelites);
    EXPECT_EQ(p.rumbo, q.rumbo);
    EXPECT_EQ(p.tramo != nullptr, q.tramo != nullptr);
    // The EXPECT above does not stop on a mismatch, so both pointers are tested before either is
    // used.
    if (p.tramo != nullptr && q.tramo != nullptr) {
      EXPECT_EQ(p.tramo->color, q.tramo->color);
      EXPECT_STREQ(p.tramo->nombre.c_str(), q.tramo->nombre.c_str());
      EXPECT_EQ(p.tramo->ancho, q.tramo->ancho);
      EXPECT_FLOAT_EQ(p.tramo->ancho_metros, q.tramo->ancho_metros);
      EXPECT_EQ(p.tramo->tipo_linea, q.tramo->tipo_linea);
      // Asserted rather than expected, because the text comparison below dereferences both
      // containers.
      ASSERT_EQ(p.tramo->adjuntos != nullptr, q.tramo->adjuntos != nullptr);
      if (p.tramo->adjuntos != nullptr) {
        EXPECT_STREQ(p.tramo->adjuntos->Get_Text().c_str(), q.tramo->adjuntos->Get_Text().c_str());
      }
    }
    ASSERT_EQ(p.adjuntos != nullptr, q.adjuntos != nullptr);
    if (p.adjuntos != nullptr) {
      ASSERT_EQ(p.adjuntos->ficheros.Count(), q.adjuntos->ficheros.Count());
      // Only the first file is compared, which covers the single attachment Llena gives its point.
      // A container that exists is taken to hold at least one file.
      EXPECT_STREQ(p.adjuntos->ficheros[0].Text_Form().c_str(), q.adjuntos->ficheros[0].Text_Form().c_str());
    }
  }
}

// Compares every header property that Llena sets. The letter passed with each text is the record
// that carries it, so a failure points to the record at fault. The raw texto_extension is left out
// because Llena fills only the field list; the round-trip test checks it on the track that was
// read.
void Compara_Cabecera(TVolGPS& a, TVolGPS& b) {
  auto igual = [](DString const& x, DString const& y, char const* que) { EXPECT_STREQ(x.c_str(), y.c_str()) << que; };
  igual(a.dispositivo, b.dispositivo, "P");
  igual(a.dispositivo_extra, b.dispositivo_extra, "Q");
  igual(a.piloto, b.piloto, "N");
  igual(a.nombre_icono, b.nombre_icono, "I");
  EXPECT_STREQ(a.icono_3d.c_str(), b.icono_3d.c_str()) << "b";
  igual(a.despegue, b.despegue, "D");
  igual(a.aterrizaje, b.aterrizaje, "d");
  EXPECT_EQ(a.color.color, b.color.color);
  EXPECT_EQ(a.ancho, b.ancho);
  EXPECT_FLOAT_EQ(a.ancho_metros, b.ancho_metros);
  EXPECT_EQ(a.tipo_linea, b.tipo_linea);
  EXPECT_EQ(a.zona_propia, b.zona_propia);
  EXPECT_DOUBLE_EQ(a.zona_horaria.segundos, b.zona_horaria.segundos);
  EXPECT_FLOAT_EQ(a.max_descenso, b.max_descenso);
  EXPECT_FLOAT_EQ(a.max_ascenso, b.max_ascenso);
  EXPECT_EQ(a.numero_vuelo, b.numero_vuelo);
  EXPECT_EQ(a.alt_maxima_resumen, b.alt_maxima_resumen);
  EXPECT_EQ(a.reserva_resumen, b.reserva_resumen);
  EXPECT_EQ(a.alt_minima_resumen, b.alt_minima_resumen);
  EXPECT_FLOAT_EQ(a.distancia_resumen, b.distancia_resumen);
  EXPECT_FLOAT_EQ(a.energia_resumen, b.energia_resumen);
  EXPECT_EQ(a.mantiene_distancias, b.mantiene_distancias);
  igual(a.comentarios, b.comentarios, "M");
  igual(a.copiloto, b.copiloto, "Z");
  igual(a.polar, b.polar, "R");
  igual(a.nombre_corto, b.nombre_corto, "s");
  EXPECT_EQ(a.sin_tiempos, b.sin_tiempos);
  EXPECT_EQ(a.visible_listas, b.visible_listas);
  EXPECT_EQ(a.resumen, b.resumen);
  igual(a.id_competicion, b.id_competicion, "j");
  igual(a.clase_competicion, b.clase_competicion, "k");
  igual(a.id_planeador, b.id_planeador, "g");
  igual(a.tipo_planeador, b.tipo_planeador, "e");
  igual(a.id_usuario, b.id_usuario, "f");
  // Stops here on different counts, since the loop indexes both lists by the count of the first.
  ASSERT_EQ(a.campos_extension.Count(), b.campos_extension.Count());
  for (int32_t i = 0; i < a.campos_extension.Count(); ++i) {
    EXPECT_EQ(a.campos_extension[i].campo, b.campos_extension[i].campo) << i;
    EXPECT_EQ(a.campos_extension[i].primera, b.campos_extension[i].primera) << i;
    EXPECT_EQ(a.campos_extension[i].ultima, b.campos_extension[i].ultima) << i;
  }
}

// Runs the full track through each pairing of coordinate system and code page. The extensions
// differ in case on purpose, since the save must accept them all and write the same one.
TEST_F(VolGPSTRK, RoundTripsEveryPropertyInBothSystemsAndCodePages) {
  struct {
    int sistema;
    int codepage;
    char const* fichero;
  } const filas[] = {{1, 1252, "geo_1252.TRK"}, {0, 1252, "utm_1252.TRK"}, {1, 65001, "geo_utf8.Trk"},
                     {0, 65001, "utm_utf8.trk"}};
  for (auto const& f : filas) {
    SCOPED_TRACE(f.fichero);
    *Coord_Settings().sistema_guardar = f.sistema;
    // Must come before the save: it decides whether the file opens with the UTF-8 mark and a B
    // record, and which bytes stand for the degree mark.
    Codepage(f.codepage);
    TVolGPS a;
    Llena(a);
    DString error;
    std::string const p = Path(f.fichero);
    ASSERT_TRUE(a.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
    EXPECT_TRUE(a.nom == Nombre(p)) << "saved under the new name: " << a.nom.c_str();
    EXPECT_STREQ(a.nom.extension(), "TRK");
    // The save writes the extension in capitals, so utm_utf8.trk has to be opened as utm_utf8.TRK
    // where file names are case sensitive.
    std::string const bytes = ReadFileBytes(p.substr(0, p.size() - 3) + "TRK");
    if (f.codepage == 65001) {
      // Searching backwards from position 0 can only match at the start, so this asks whether the
      // file begins with the mark. The literal is split because B is a hexadecimal digit and would
      // otherwise be taken into the \xBF escape; the strings with \xBA before an E are split for
      // the same reason.
      EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF" "B  UTF-8\r\n", 0), 0u);
    } else {
      EXPECT_EQ(bytes.rfind("G  ", 0), 0u) << "no mark, no B record";
    }
    // Only system 1 writes degrees. Their mark is the single byte BA in code page 1252 and the
    // pair C2 BA in UTF-8, so finding the pair in a 1252 file would mean the text had been
    // converted twice or not at all.
    if (f.sistema == 1) {
      EXPECT_NE(bytes.find(f.codepage == 65001 ? "\xC2\xBAN" : "\xBAN"), std::string::npos);
      EXPECT_EQ(bytes.find("\xC2\xBA") != std::string::npos, f.codepage == 65001);
    }
    EXPECT_NE(bytes.find("N  a%3Bb%25c|d%0D%0Ae\r\n"), std::string::npos) << "texts escaped";
    EXPECT_NE(bytes.find("t 255|Leg%3B1%7Cx%25|3|1|12.500000\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("M  one\r\nM  two%3B 2%25\r\nM  three\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("i LXQV FIELD:TrkPnt:T4Flow,Flow,3\r\ni I023640VAR4145>00\r\n"), std::string::npos);

    TVolGPS b;
    ASSERT_TRUE(b.LeeEx(Nombre(p), error, nullptr, false, nullptr)) << error.c_str();
    Compara_Cabecera(a, b);
    Compara_Puntos(a, b);
    EXPECT_STREQ(b.texto_extension.c_str(), "I023640VAR4145>00");
  }
}

// Every record and the point lines as this program writes them.
TEST_F(VolGPSTRK, AReferenceTrackWritesTheseBytes) {
  *Coord_Settings().sistema_guardar = 1;
  Codepage(1252);
  TVolGPS t;
  // One text of each record, in an order unlike the file's.
  t.id_usuario = "f1";
  t.tipo_planeador = "e1";
  t.id_planeador = "g1";
  t.clase_competicion = "k1";
  t.id_competicion = "j1";
  // No field list is set on this track, so the i record carries this text unchanged.
  t.texto_extension = "I013640VAR";
  t.nombre_corto = "s1";
  t.polar = "R1";
  t.copiloto = "Z1";
  t.comentarios = "x\r\ny";
  t.zona_propia = true;
  // Minus 5400 seconds is written as -01:30:00 in the L record.
  t.zona_horaria = TDifTemps(-5400.0);
  t.aterrizaje = "d1";
  t.despegue = "D1";
  t.icono_3d = TStringNomFitx("b1");
  t.nombre_icono = "I1";
  t.piloto = "Ann";
  t.dispositivo_extra = "Q1";
  t.dispositivo = "P1";
  t.color = TColorIG(255, 0, 128);
  // Decimals are cut, not rounded: 1.99 gives 1.9 here, and the distance 10.05 further down gives
  // 10.0.
  t.ancho_metros = 1.99f;
  t.max_ascenso = 2.55f;
  t.max_descenso = -1.25f;
  t.numero_vuelo = 3;
  t.alt_maxima_resumen = 2000;
  t.reserva_resumen = 5;
  t.alt_minima_resumen = 100;
  t.distancia_resumen = 10.05f;
  t.energia_resumen = 7.0f;
  t.resumen = true;
  // Goes into the E record as 01-MAY-24 10:20:30, followed by the time difference of 3600 seconds
  // as 01:00:00.
  t.fecha_log.Set_Unix_Seconds(k20240501);
  t.diferencia_tiempo = TDifTemps(3600.0);
  // Each number exceeds the precision of its field. The time offset 0.0019 is cut to .001, and the
  // altitude shows as 1234.567871, the nearest value a float can hold.
  TPuntVol p0 = Punto_Track(1.123456789, -42.5, k20240501 + 0.0019, 1234.5678919f);
  p0.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
  t.Add_Copy(p0, -1, false);
  // 61.5 seconds after the first point gives 10:21:31.500, and the altitude, being under the
  // limit, is written as -9999.
  TPuntVol p = Punto_Track(-1.25, -42.75, k20240501 + 61.5, -2000.0f);
  p.satelites = 9;
  // Goes out as 20, twice the stored number, in the last column; the first point, which sets none,
  // shows -1 there.
  p.rumbo = 10;
  t.Add_Copy(p, -1, false);
  DString error;
  std::string const f = Path("referencia.TRK");
  ASSERT_TRUE(t.GravateComo(Nombre(f), error, nullptr, nullptr)) << error.c_str();
  // The whole file is compared, so this text also fixes the order of the records, whatever order
  // the properties were assigned in. The sixth value of the E record is the number of points, here
  // 2.
  std::string const esperado =
      "G  WGS 84\r\n"
      "U  1\r\n"
      "P  P1\r\n"
      "Q  Q1\r\n"
      "N  Ann\r\n"
      "I  I1\r\n"
      "b  b1\r\n"
      "D  D1\r\n"
      "d  d1\r\n"
      "C  255 0 128 2 1.9 0\r\n"
      "L  -01:30:00\r\n"
      "V  -1.2 2.5 3 2000 5 100 10.0 7.0 0\r\n"
      "M  x\r\n"
      "M  y\r\n"
      "Z  Z1\r\n"
      "R  R1\r\n"
      "s  s1\r\n"
      "E 0|1|01-MAY-24 10:20:30|01:00:00|1|2\r\n"
      "i I013640VAR\r\n"
      "j j1\r\n"
      "k k1\r\n"
      "g g1\r\n"
      "e e1\r\n"
      "f f1\r\n"
      // The compact point's units, seen through eight decimals.
      "z  -1.249999,-42.749999,1.123456,-42.499999\r\n"
      "T  A 42.50000007\xBAS 1.12345674\xBA" "E 01-MAY-24 10:20:30.001 N 1234.567871 0 0 0 0 -1000 -1 -1 -1 -1\r\n"
      "T  A 42.75000005\xBAS 1.25000001\xBAW 01-MAY-24 10:21:31.500 s -9999 0 0 0 0 -1000 -1 9 -1 20\r\n";
  EXPECT_EQ(ReadFileBytes(f), esperado);

  // Without an extent there is no z record, and no E count to size by.
  TVolGPS vacia;
  std::string const g = Path("vacia.TRK");
  ASSERT_TRUE(vacia.GravateComo(Nombre(g), error, nullptr, nullptr)) << error.c_str();
  EXPECT_EQ(ReadFileBytes(g).find("\nz "), std::string::npos);
  EXPECT_NE(ReadFileBytes(g).find("|0\r\n"), std::string::npos);
}

// A monitor whose user cancels at the first step.
class Cancela : public TMonitorProc {
 public:
  // Cancels as soon as the reader announces a positive number of steps, so the test needs neither
  // a second thread nor any timing. A call with zero steps cancels nothing.
  void SetNpasos(int32_t pasos) override {
    TMonitorProc::SetNpasos(pasos);
    if (pasos > 0) Cancelar();
  }
};

// Feeds short hand-written files to LeeEx, one per row. Each row gives the text, whether to read
// only the header, whether to cancel, the expected result and a check on what was read.
TEST_F(VolGPSTRK, ReaderCases) {
  // The U  1 record in most cases makes the reader take these as degrees; without it, coordinates
  // are read as UTM.
  std::string const punto = "T  A 42.5\xBAN 1.5\xBA" "E 01-MAY-24 10:20:30";
  std::string const punto2 = "T  A 42.6\xBAN 1.6\xBA" "E 01-MAY-24 10:20:40";
  struct Caso {
    char const* que;
    std::string texto;
    bool cabecera;
    bool cancela;
    bool ok;
    // Called after failed reads too, with the error text, because a failed read can leave points
    // behind.
    std::function<void(TVolGPS&, DString const&)> mira;
  };
  std::vector<Caso> const casos = {
      {"header only stops at z", "G  WGS 84\r\nU  1\r\nN  Ann\r\nz  1.000000,42.000000,2.000000,43.000000\r\n" + punto +
                                     "\r\n",
       true, false, true,
       [](TVolGPS& t, DString const&) {
         // The z record ends a header-only read, so the point after it is never reached and the
         // extent comes from the record itself: west, south, east, north.
         EXPECT_EQ(t.Num_Points(), 0);
         EXPECT_STREQ(t.piloto.c_str(), "Ann");
         TRectCoord r;
         ASSERT_TRUE(t.Incre_Extremos(r));
         double a, b, c, d;
         r.Get_WGS84(a, b, c, d);
         EXPECT_NEAR(a, 1.0, 1e-6);
         EXPECT_NEAR(b, 42.0, 1e-6);
         EXPECT_NEAR(c, 2.0, 1e-6);
         EXPECT_NEAR(d, 43.0, 1e-6);
       }},
      {"header only without z reads all", "U  1\r\n" + punto + "\r\n", true, false, true,
       [](TVolGPS& t, DString const&) { EXPECT_EQ(t.Num_Points(), 1); }},
      {"an I line of blanks keeps the icon", "I   \r\nb\r\n", false, false, true,
       [](TVolGPS& t, DString const&) { EXPECT_STREQ(t.nombre_icono.c_str(), "kept"); }},
      {"t, a and A before any T are ignored", "U  1\r\nt 5|x|1|1|1.0\r\na foo.jpg,0\r\nA bar.wav,0\r\n" + punto + "\r\n",
       false, false, true,
       [](TVolGPS& t, DString const&) {
         ASSERT_EQ(t.Num_Points(), 1);
         // These records describe the latest point, and before the first T there is none to
         // receive them.
         EXPECT_EQ(t.Point(0)->tramo, nullptr);
         EXPECT_EQ(t.Point(0)->adjuntos, nullptr);
       }},
      {"six words continue without altitude", "U  1\r\n" + punto + " N 500\r\n" + punto2 + "\r\n", false, false, true,
       [](TVolGPS& t, DString const&) {
         // The first line adds N, a segment start, and an altitude of 500. The second has just its
         // six words, from T to the time, which makes it a joined point without altitude.
         ASSERT_EQ(t.Num_Points(), 2);
         EXPECT_FALSE(t.Point(0)->Joined());
         EXPECT_FLOAT_EQ(t.Point(0)->posicion.altitud, 500.0f);
         EXPECT_TRUE(t.Point(1)->Joined());
         EXPECT_LT(t.Point(1)->posicion.altitud, -999.0f);
       }},
      {"E declares more points than there are", "U  1\r\nE 0|1|x|y|0|100000000\r\n" + punto + "\r\n" + punto2 + "\r\n",
       false, false, true,
       [](TVolGPS& t, DString const&) {
         // The record claims a hundred million points in a file of about a hundred bytes.
         // Reserving by that number would exhaust memory, so the bytes left to read set the limit.
         EXPECT_EQ(t.Num_Points(), 2);
         EXPECT_LT(t.puntos.Capacity(), 100) << "sized by the bytes left";
       }},
      {"E of five values sizes nothing", "E 1|0|x|y|1\r\n", false, false, true,
       [](TVolGPS& t, DString const&) {
         // The count is the sixth value. With five, nothing is reserved, but the flags before it
         // still apply.
         EXPECT_EQ(t.puntos.Capacity(), 0);
         EXPECT_FALSE(t.visible_listas);
         EXPECT_TRUE(t.resumen);
       }},
      {"unknown datum", "U  1\r\n" + punto + "\r\nG  Nowhere 1900\r\n" + punto2 + "\r\n", false, false, false,
       [](TVolGPS& t, DString const& e) {
         // The read returns false yet does not empty the track, so a caller must not take failure
         // to mean there are no points.
         EXPECT_STREQ(e.c_str(), "Unknown datum: Nowhere 1900");
         EXPECT_EQ(t.Num_Points(), 1) << "the points before stay";
       }},
      {"cancel through the monitor", "U  1\r\n" + punto + "\r\n" + punto2 + "\r\n", false, true, false,
       [](TVolGPS&, DString const& e) { EXPECT_STREQ(e.c_str(), "Reading cancelled"); }},
      {"an aberrant point", "U  1\r\nT  A nonsense here 01-MAY-24 10:20:30\r\n" + punto + "\r\n", false, false, true,
       [](TVolGPS& t, DString const& e) {
         // Here the read returns true and still fills the error text, so a message alone is no
         // sign of failure. The bad point stays in the list with kPosicionValida cleared, and code
         // that uses positions has to look at that flag.
         EXPECT_STREQ(e.c_str(), "There are some aberrant points in this track");
         ASSERT_EQ(t.Num_Points(), 2);
         EXPECT_EQ(t.Point(0)->flags & TPuntVol::kPosicionValida, 0);
         EXPECT_NE(t.Point(1)->flags & TPuntVol::kPosicionValida, 0);
       }},
      {"unknown letters and F", "X  what\r\nU  1\r\n" + punto + "\r\nF\r\n" + punto2 + "\r\n", false, false, true,
       [](TVolGPS& t, DString const&) { EXPECT_EQ(t.Num_Points(), 1) << "F ends the read"; }},
      {"no U reads UTM", "T  31T 400000.0 4700000.0 01-MAY-24 10:20:30 N 100\r\n", false, false, true,
       [](TVolGPS& t, DString const&) {
         ASSERT_EQ(t.Num_Points(), 1);
         double lon, lat;
         t.Point(0)->posicion.Get_Position(lon, lat);
         EXPECT_NEAR(lon, 1.784010, 1e-5);
         EXPECT_NEAR(lat, 42.445881, 1e-5);
       }},
      {"C modulo 256, L with one colon, old percent texts",
       "C  -1 256 300 5 2.5 3\r\nL  02:30\r\nN  50% off %zz\r\nd x\r\n", false, false, true,
       [](TVolGPS& t, DString const&) {
         // Colour parts wrap at 256: -1 becomes 255, 256 becomes 0 and 300 becomes 44.
         EXPECT_EQ(t.color.Red(), 255);
         EXPECT_EQ(t.color.Green(), 0);
         EXPECT_EQ(t.color.Blue(), 44);
         EXPECT_EQ(t.ancho, 5);
         EXPECT_FLOAT_EQ(t.ancho_metros, 2.5f);
         EXPECT_EQ(t.tipo_linea, 3);
         EXPECT_TRUE(t.zona_propia);
         // 02:30 lacks the seconds, so the offset stays 0, although the track is still marked as
         // having its own zone.
         EXPECT_DOUBLE_EQ(t.zona_horaria.segundos, 0.0);
         // A percent sign not followed by two hexadecimal digits is kept as it is, so texts that
         // were never escaped still read correctly.
         EXPECT_STREQ(t.piloto.c_str(), "50% off %zz");
         EXPECT_STREQ(t.aterrizaje.c_str(), "kept") << "a line of 3 characters is no landing site";
       }},
      {"a text holding a raw ; ends there", "N  Ann;Bob\r\n", false, false, true,
       [](TVolGPS& t, DString const&) { EXPECT_STREQ(t.piloto.c_str(), "Ann"); }},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    std::string const p = Path("caso.trk");
    ASSERT_TRUE(WriteFileBytes(p, c.texto));
    TVolGPS t;
    // Set before the read to show that a record too short to carry a value leaves the property as
    // it was.
    t.nombre_icono = "kept";
    t.aterrizaje = "kept";
    DString error;
    Cancela monitor;
    EXPECT_EQ(t.LeeEx(Nombre(p), error, c.cancela ? &monitor : nullptr, c.cabecera, nullptr), c.ok) << error.c_str();
    c.mira(t, error);
  }
}

// Checks that the extension alone picks the reader or writer, whatever its case, and that an
// extension without one gives an error and changes nothing.
TEST_F(VolGPSTRK, DispatchByExtension) {
  TVolGPS t;
  Llena(t);
  DString error;
  std::string const p = Path("disp.TrK");
  ASSERT_TRUE(t.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
  {
    TVolGPS r;
    ASSERT_TRUE(r.LeeEx(Nombre(p), error, nullptr, false, nullptr));
    EXPECT_STREQ(r.nom.c_str(), Nombre(p).c_str());
    EXPECT_FALSE(r.recalcular) << "the statistics pass ran";
    EXPECT_GT(r.Total_Length(), 1.0f);
  }
  // The exchange names reach the XML loader: "data" is no XML. The binary and OziExplorer readers
  // answer with their own texts (no name after them). IGC and IGZ reach the flight-log reader and
  // writer (their own tests).
  std::string const sin_datum = Texto_Datum_Desconocido("").c_str();
  // A null lectura stands for the XML parser's message. With texto_entero the message is compared
  // whole; otherwise the file name is expected after it. guarda marks formats that can be saved:
  // plt, TCX and CRS are read but not written. The pointers taken from sin_datum last because that
  // string outlives the table.
  struct Fila {
    char const* ext;
    char const* lectura;
    bool guarda;
    bool texto_entero = false;
  } const filas[] = {
      {"BTRK", "QuorvGPS Binary file: File is corrupted", true, true}, {"plt", sin_datum.c_str(), false, true},
      {"kmz", "Unknown file format opening track: ", false},  {"XYZ", "Unknown file format opening track: ", false},
      {"KML", nullptr, true},                                 {"TCX", nullptr, false},
      {"CRS", nullptr, false},                                {"GPX", nullptr, true},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.ext);
    std::string const otro = Path(std::string("x.") + f.ext);
    WriteFileBytes(otro, "data");
    TVolGPS r;
    error = "";
    EXPECT_FALSE(r.LeeEx(Nombre(otro), error, nullptr, false, nullptr));
    if (f.texto_entero) {
      EXPECT_EQ(std::string(error.c_str()), f.lectura);
    } else if (f.lectura != nullptr) {
      EXPECT_EQ(std::string(error.c_str()), std::string(f.lectura) + Nombre(otro).c_str());
    } else {
      // The parser uses up the four bytes of "data" without meeting an element.
      EXPECT_EQ(std::string(error.c_str()), "EOF at line 1, byte 4");
    }
    if (f.guarda) continue;
    error = "";
    // A successful save gives the track its new name, so a copy is needed to show that a refused
    // one does not.
    TStringNomFitx const antes = t.nom;
    EXPECT_FALSE(t.GravateComo(Nombre(otro), error, nullptr, nullptr));
    EXPECT_EQ(std::string(error.c_str()), std::string("Unknown file format saving tracks: ") + Nombre(otro).c_str());
    EXPECT_STREQ(t.nom.c_str(), antes.c_str()) << "the name is kept";
    EXPECT_EQ(ReadFileBytes(otro), "data");
  }
}

TEST_F(VolGPSTRK, FilesThatDoNotOpen) {
  TVolGPS t;
  Llena(t);
  DString error;
  std::string const falta = Path("missing/none.trk");
  EXPECT_FALSE(t.LeeEx(Nombre(falta), error, nullptr, false, nullptr));
  EXPECT_EQ(std::string(error.c_str()), std::string("Cannot open file ") + Nombre(falta).c_str());
  // Calls Lee_TRK directly, since LeeEx chooses by extension and an empty name has none.
  EXPECT_TRUE(t.Lee_TRK(TStringNomFitx(""), error, nullptr, false)) << "an empty name reads nothing";

  // A directory where the save's temporary file goes: the old file and the old name stay.
  std::string const p = Path("kept.trk");
  WriteFileBytes(p, "old");
  // The inner directory x keeps the outer one from being empty, so a plain remove cannot clear it
  // out of the way.
  std::filesystem::create_directories(p + ".$$$/x");
  TStringNomFitx const antes = t.nom;
  EXPECT_FALSE(t.GravateComo(Nombre(p), error, nullptr, nullptr));
  EXPECT_EQ(std::string(error.c_str()), std::string("Cannot create file ") + Nombre(Path("kept.TRK")).c_str());
  EXPECT_EQ(ReadFileBytes(p), "old");
  EXPECT_STREQ(t.nom.c_str(), antes.c_str());
}

// A file whose every write fails, as a full storage card does.
class EscrituraFallida : public TFicheroZKV {
 public:
  // Only the write is replaced. Abre still works on real files, so the temporary file can be
  // looked for on disk.
  bool PonTokenBin(void const*, int, TMonitorProc*, int) override { return false; }
};

TEST_F(VolGPSTRK, AFailedWriteAbandonsTheSave) {
  TVolGPS t;
  Llena(t);
  std::string const p = Path("lleno.TRK");
  WriteFileBytes(p, "old");
  {
    // The inner block destroys the file object before the last checks, which show that its
    // destruction does not put the temporary in place of the old file either.
    EscrituraFallida f;
    // With FZKV_SAFE_SAVE the output goes to a temporary named after the target plus .$$$, and the
    // old file stays untouched until the save completes.
    ASSERT_TRUE(f.Abre(Nombre(p), FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE));
    EXPECT_TRUE(std::filesystem::exists(p + ".$$$"));
    DString error;
    EXPECT_FALSE(t.Guarda_TRK_Fichero(f, error, nullptr));
    EXPECT_EQ(std::string(error.c_str()), std::string("Cannot create file ") + Nombre(p).c_str());
    EXPECT_FALSE(std::filesystem::exists(p + ".$$$")) << "abandoned at once, not when the object goes";
  }
  EXPECT_EQ(ReadFileBytes(p), "old");
  EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));
}

TEST_F(VolGPSTRK, SplitAtTimeGaps) {
  TVolGPS t;
  t.piloto = "Ann";
  t.color = TColorIG(1, 2, 3);
  // Times and segment starts: cuts at 3 (700 s later) and 5 (700 s earlier); a joined gap at 6 and a
  // gap at the next-to-last point stay.
  struct {
    double t;
    bool inicio;
  } const puntos[] = {{0, true},     {10, false},  {20, false},  {720, true},   {730, false},
                      {30, true},    {1100, false}, {1110, false}, {3000, true}, {3010, false}};
  for (auto const& p : puntos) {
    TPuntVol q = Punto_Track(1.5, 42.5, k20240501 + p.t, 100.0f);
    // A gap cuts the track only where a new segment starts, so this flag matters as much as the
    // times.
    if (p.inicio) q.flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
    t.Add_Copy(q, -1, false);
  }
  // A cycle of two known colours, put back as it was at the end.
  int const cuenta_antes = TColoresIG::num_colores_predeterminados;
  int const seleccion_antes = TColoresIG::num_predeterminado_select;
  TColorIG const antes[2] = {TColoresIG::predeterminados[0], TColoresIG::predeterminados[1]};
  TColorIG const c1(200, 10, 10);
  TColorIG const c2(10, 200, 10);
  TColoresIG::predeterminados[0] = c1;
  TColoresIG::predeterminados[1] = c2;
  TColoresIG::num_colores_predeterminados = 2;
  TColoresIG::num_predeterminado_select = 0;
  VectorP<TElementoGPS> lista(0, 10, true);
  t.Split_At_Time_Gaps(lista);
  ASSERT_EQ(lista.Count(), 3);
  // Points 0 to 2, 3 to 4 and 5 to 9. The last piece keeps the 1070 second jump at point 6, which
  // is joined, and the 1890 second one at point 8, which would leave just two points after the
  // cut.
  int32_t const cuentas[] = {3, 2, 5};
  double const primeros[] = {0, 720, 30};
  for (int32_t i = 0; i < 3; ++i) {
    // The list holds the base type, so each piece is checked to be a track here; the static_casts
    // further down rely on it.
    auto* pieza = dynamic_cast<TVolGPS*>(&lista[i]);
    ASSERT_NE(pieza, nullptr);
    EXPECT_EQ(pieza->Num_Points(), cuentas[i]) << i;
    EXPECT_DOUBLE_EQ(pieza->Point(0)->tiempo, k20240501 + primeros[i]) << i;
    EXPECT_STREQ(pieza->piloto.c_str(), "Ann");
    EXPECT_EQ(pieza->GetPadre(), nullptr);
  }
  EXPECT_EQ(static_cast<TVolGPS&>(lista[2]).color.color, t.color.color) << "the last keeps the colour";
  // A new track itself takes a colour of the cycle, so only membership is certain.
  for (int32_t i = 0; i < 2; ++i) {
    uint32_t const c = static_cast<TVolGPS&>(lista[i]).color.color;
    EXPECT_TRUE(c == c1.color || c == c2.color) << i << " takes a default colour, not " << c;
  }
  TColoresIG::predeterminados[0] = antes[0];
  TColoresIG::predeterminados[1] = antes[1];
  TColoresIG::num_colores_predeterminados = cuenta_antes;
  TColoresIG::num_predeterminado_select = seleccion_antes;

  TVolGPS sin;
  // Four joined points ten seconds apart give no cut. The list still receives one piece with all
  // of them, so a caller needs no special case for an unsplit track.
  for (int i = 0; i < 4; ++i) sin.Add_Copy(Punto_Track(1.5, 42.5, k20240501 + i * 10, 0.0f), -1, false);
  VectorP<TElementoGPS> una(0, 10, true);
  sin.Split_At_Time_Gaps(una);
  ASSERT_EQ(una.Count(), 1);
  EXPECT_EQ(static_cast<TVolGPS&>(una[0]).Num_Points(), 4);
}

// Checks the extension-field text in both directions, without the fixture because no code page or
// coordinate setting is changed.
TEST(RegistroI, DeclarationsAndCodes) {
  TEnumCampo const a = Register_Named_Field("TrkPnt:T4A", "A", 3, TipoObj_PuntoTrack);
  TEnumCampo const b = Register_Named_Field("TrkPnt:T4B", "B", 4, TipoObj_PuntoTrack);
  struct {
    TEnumCampo campo;
    int32_t primera, ultima;
  } const filas[] = {{10, 36, 40}, {a, 41, 43}, {1, 44, 46}, {b, 47, 50}, {4, 51, 53}};
  Vector<TCampoPuntVol> campos(0, 10);
  for (auto const& f : filas) {
    TCampoPuntVol c;
    c.campo = f.campo;
    c.primera = f.primera;
    c.ultima = f.ultima;
    campos.Add(&c);
  }
  // I05 counts all five rows. Fields a and b become >00 and >01 in the order of their
  // declarations, and field 1, which has no code, is written as XXX so that its columns are still
  // accounted for.
  DString const texto = Guarda_Registro_I(campos);
  EXPECT_STREQ(texto.c_str(),
               "LXQV FIELD:TrkPnt:T4A,A,3\r\nLXQV FIELD:TrkPnt:T4B,B,4\r\nI053640VAR4143>004446XXX4750>015153IAS");
  // An empty list gives empty text, not an I00.
  EXPECT_STREQ(Guarda_Registro_I(Vector<TCampoPuntVol>(0, 1)).c_str(), "");

  TCampos nombrados;
  // The order matters: >00 and >01 are positions in this list, so adding b first would swap the
  // two fields.
  nombrados.Anyade(a);
  nombrados.Anyade(b);
  Vector<TCampoPuntVol> leidos(0, 10);
  // XXX names no field and is skipped; a declaration cut short is not read.
  EXPECT_EQ(Lee_Registro_I("I063640VAR4143>004446XXX4750>015153IAS5455", nombrados, leidos), 4);
  ASSERT_EQ(leidos.Count(), 4);
  EXPECT_EQ(leidos[1].campo, a);
  EXPECT_EQ(leidos[2].campo, b);
  // Entries after the skipped one keep their own columns: this is the fourth declared, at 47 to
  // 50, now third in the list.
  EXPECT_EQ(leidos[2].primera, 47);
  EXPECT_EQ(leidos[3].campo, 4);
}

}  // namespace

namespace {

std::string Fixture(char const* nombre) { return std::string(QUORV_FIXTURES_DIR) + "/tracks/" + nombre; }

// Hand-made files of both code pages and both coordinate kinds, as a user's folder holds them.
TEST_F(VolGPSTRK, ReadsTheFixtureFiles) {
  // The setting is UTF-8 for both files, and the pilot's name in the second is expected in UTF-8
  // bytes.
  Codepage(65001);
  {
    TVolGPS t;
    DString error;
    ASSERT_TRUE(t.LeeEx(Nombre(Fixture("vuelo_1252.trk")), error, nullptr, false, nullptr)) << error.c_str();
    ASSERT_EQ(t.Num_Points(), 4);
    EXPECT_STREQ(t.comentarios.c_str(), "first line\r\nsecond; line");
    EXPECT_STREQ(t.despegue.c_str(), "Coll de Pal");
    EXPECT_TRUE(t.zona_propia);
    EXPECT_DOUBLE_EQ(t.zona_horaria.segundos, 3600.0);
    EXPECT_EQ(t.numero_vuelo, 1);
    EXPECT_EQ(t.alt_maxima_resumen, 2500);
    EXPECT_EQ(t.reserva_resumen, 0);
    EXPECT_EQ(t.alt_minima_resumen, 800);
    ASSERT_EQ(t.campos_extension.Count(), 1);
    EXPECT_EQ(t.campos_extension[0].campo, 10);
    EXPECT_NEAR(t.Point(0)->tiempo, k20240501 + 0.125, 1e-4);
    EXPECT_EQ(t.Point(1)->rumbo, 46);
    // Asserted because the next checks go through the pointer; a failure would otherwise crash the
    // run instead of being reported.
    ASSERT_NE(t.Point(2)->tramo, nullptr);
    EXPECT_STREQ(t.Point(2)->tramo->nombre.c_str(), "Second leg");
    ASSERT_NE(t.Point(2)->tramo->adjuntos, nullptr);
    ASSERT_NE(t.Point(3)->adjuntos, nullptr);
    EXPECT_STREQ(t.Point(3)->adjuntos->ficheros[0].descripcion.c_str(), "Sunset");

    // Reads the same file again for its header alone: the pilot must be there and the points must
    // not.
    TVolGPS cabecera;
    ASSERT_TRUE(cabecera.LeeEx(Nombre(Fixture("vuelo_1252.trk")), error, nullptr, true, nullptr));
    EXPECT_EQ(cabecera.Num_Points(), 0);
    EXPECT_STREQ(cabecera.piloto.c_str(), "Ann");
  }
  {
    TVolGPS t;
    DString error;
    ASSERT_TRUE(t.LeeEx(Nombre(Fixture("utm_utf8.trk")), error, nullptr, false, nullptr)) << error.c_str();
    ASSERT_EQ(t.Num_Points(), 2);
    EXPECT_STREQ(t.piloto.c_str(), "Bag\xC3\xA0");
    double lon, lat;
    t.Point(1)->posicion.Get_Position(lon, lat);
    // The position was read as UTM and is asked for in degrees. The tolerance of 1e-5 degrees is
    // about one metre of latitude.
    EXPECT_NEAR(lon, 1.784133, 1e-5);
    EXPECT_NEAR(lat, 42.445969, 1e-5);
  }
}

}  // namespace
