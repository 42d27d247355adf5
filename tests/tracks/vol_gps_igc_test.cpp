/*
 * Checks how TVolGPS tracks are written to and read from IGC flight logs, down to single record
 * lines and the signature at the end. Some tests build a track with Track or Anyade, save it
 * through Guarda and look for exact record text in the bytes on disk; others write a hand-made
 * file and check the fields that Lee_IGC or LeeEx fills. Two tests pass files through gpsbabel and
 * one recomputes the digest with md5sum, so writer and reader are not just compared with each
 * other. The bound key settings and the common log are shared by the whole process, so a test that
 * changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/tracks/ruta.h"
#include "engine/geo/rect_coord.h"
#include "engine/tracks/firma_igc.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"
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

std::string Path(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

// Captures standard output only; callers that want error messages in the text add 2>&1 to the
// command. A failed popen gives an empty string and the exit status is not passed on, so callers
// judge a command by its text or by the file it leaves.
std::string Sh(std::string const& orden) {
  std::string salida;
  FILE* f = popen(orden.c_str(), "r");
  if (f == nullptr) return salida;
  char b[4096];
  size_t n = 0;
  while ((n = fread(b, 1, sizeof b, f)) > 0) salida.append(b, n);
  pclose(f);
  return salida;
}

// Tracks hold names in the engine's internal form. Shell commands, ReadFileBytes and std::ifstream
// need the system form, so t.nom goes through here first.
std::string Host(TStringNomFitx const& n) { return plat::SystemName(n.c_str()); }

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 may become.
std::string Minusculas(std::string t) {
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

bool Tiene(std::string const& texto, std::string const& parte) { return texto.find(parte) != std::string::npos; }

class VolGPSIGC : public geo_test::ConDatums {
 protected:
  // A test may end with a local TstringConfig still bound, as RecordsInOrderAndTheSignatureLine
  // does. Unbinding here keeps that setting from reaching the next test.
  void TearDown() override {
    Bind_IGC_Settings(nullptr);
    ConDatums::TearDown();
  }
};

// Takes longitude before latitude, both in degrees, and the time in seconds since 1970 UTC. The
// point is handed to the track and not deleted here. Callers count on points standing in call
// order, since they address them later as puntos[0], puntos[1] and so on.
void Anyade(TVolGPS& t, double lon, double lat, double tiempo, float alt) {
  auto* p = new TPuntVol();
  p->posicion = Punto(lon, lat);
  p->posicion.altitud = alt;
  p->tiempo = tiempo;
  t.Add_Point(p, -1, false);
}

// Sample track with awkward values on purpose: a line break inside the take-off name, which must
// not split a header record, and a negative altitude in the middle point. The three points are one
// second apart. Recalculate follows the last Anyade so that derived data covers all the points.
std::unique_ptr<TVolGPS> Track(std::string const& nombre) {
  auto t = std::make_unique<TVolGPS>();
  t->nom = Nombre(Path(nombre));
  t->piloto = "Jane Pilot";
  t->despegue = "Coll\r\nde Pal";
  t->tipo_planeador = "ASK21";
  t->id_planeador = "D-1234";
  t->dispositivo = "Logger";
  t->codigo_dispositivo = "123";
  t->color = TColorIG(10, 200, 30);
  Anyade(*t, 1.5, 42.25, k20240501, 1200.0f);
  Anyade(*t, 1.51, 42.26, k20240501 + 1, -12.0f);
  Anyade(*t, 1.52, 42.27, k20240501 + 2, 1300.0f);
  t->Recalculate(true);
  return t;
}

// Returns what is on disk under t.nom, not what the writer believes it wrote. The EXPECT does not
// stop the test, so after a failed save the caller still gets whatever the file holds.
std::string Guarda(TVolGPS& t) {
  DString error;
  EXPECT_TRUE(t.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
  return ReadFileBytes(Host(t.nom));
}

// Pins the exact order and spelling of the header, then rebuilds the signature with outside tools.
// The CR and LF in the take-off name come out as one space each, and the colour 10, 200, 30 as
// three digits per channel, 010200030.
TEST_F(VolGPSIGC, RecordsInOrderAndTheSignatureLine) {
  auto t = Track("records.IGC");
  std::string const f = Guarda(*t);
  // Searching backwards from position 0 can match only at position 0, so this is a test for a
  // prefix: the result is 0 or npos.
  EXPECT_EQ(f.rfind("AXQV123Logger\r\nHFDTE010524\r\nHFPLTPilot:Jane Pilot\r\nHFTZOTimezone:0\r\n"
                    "HFSITSite:Coll  de Pal\r\nHPGTYGliderType:ASK21\r\nHPGIDGliderID:D-1234\r\n"
                    "HFDTM100DATUM:WGS-1984\r\nLXQV     COLOR:010200030\r\nLXQV POINTSCOUNT:3\r\n",
                    0),
            0u)
      << f;
  // Track leaves the width and line type at their defaults, and defaults produce no record.
  EXPECT_FALSE(Tiene(f, "WIDTH"));
  EXPECT_FALSE(Tiene(f, "WIDT_M"));
  EXPECT_FALSE(Tiene(f, "LINETYPE"));
  // 42.25 degrees is 42 degrees 15.000 minutes, written 4215000N, and 1.5 is 00130000E. The
  // pressure altitude is filled with 00000 and the GPS altitude 1200 takes five digits, 01200.
  EXPECT_TRUE(Tiene(f, "\r\nB1020304215000N00130000EA0000001200\r\n"));
  // A negative altitude keeps its sign.
  EXPECT_TRUE(Tiene(f, "\r\nB1020314215600N00130600EA00000-0012\r\n"));
  EXPECT_EQ(t->cabecera_igc[0], "AXQV123Logger\r\n");
  // The match starts at the line break before the G line, so g + 2 is both the offset of the G
  // line and the number of bytes in front of it. That count is what head -c receives, so the break
  // itself is part of the digest.
  size_t const g = f.rfind("\r\nGAA23DE96");
  ASSERT_NE(g, std::string::npos);
  std::string const linea = f.substr(g + 2);
  // Nine characters of tag plus 32 hexadecimal digits. The exact size also shows that no line
  // break follows the signature.
  ASSERT_EQ(linea.size(), 9u + 32u);
  // md5sum of the bytes before the line followed by the key.
  std::string const orden = "( head -c " + std::to_string(g + 2) + " '" + Host(t->nom) +
                            "'; printf '%s' 'Xq7!vR2m#Lp9$tW4zK' ) | md5sum | tr a-f A-F | cut -c1-32";
  // The pipeline ends its output with a newline, which must go before the comparison with the
  // digest in the file.
  std::string suma = Sh(orden);
  while (!suma.empty() && (suma.back() == '\n' || suma.back() == ' ')) suma.pop_back();
  EXPECT_EQ(linea.substr(9), suma);
  // Another key gives another line.
  TstringConfig otra("another key");
  // The settings object is a local of the test and has to stay alive for as long as it is bound
  // and a save may use it.
  Bind_IGC_Settings(&otra);
  t->cabecera_igc[0] = "";
  std::string const f2 = Guarda(*t);
  EXPECT_NE(f2.substr(f2.rfind("GAA23DE96")), linea);
}

// A B record carries a time of day but no date, so a reader must work out the day. The test counts
// the HFDTE records written and then reads the file back to see that the second point lands on the
// right day.
TEST_F(VolGPSIGC, DateRecordsWhereReadersNeedThem) {
  struct Caso {
    char const* nombre;
    double paso;  // seconds between the two points
    double inicio;
    // Zero still means one HFDTE in the file, the one in the header.
    int fechas;   // date records after the header
  };
  // 2024-05-01 23:59:30 UTC.
  double const noche = 1714607970.0;
  // From 23:59:30, a step of 60 s gives 00:00:30; the clock runs backwards, and that alone tells
  // the reader a day has passed. A step of two hours over midnight gets a new date record. From
  // 00:20:30, twelve hours reach 12:20:30 and get a date record although the day is the same,
  // while eleven hours get none.
  Caso const casos[] = {
      {"every_second_midnight", 60.0, noche, 0},
      {"pause_two_hours_new_day", 7200.0, noche, 1},
      {"twelve_hours_same_day", 43200.0, k20240501 - 36000.0, 1},
      {"eleven_hours_same_day", 39600.0, k20240501 - 36000.0, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS t;
    t.nom = Nombre(Path(std::string(c.nombre) + ".IGC"));
    Anyade(t, 1.5, 42.25, c.inicio, 100.0f);
    Anyade(t, 1.5, 42.25, c.inicio + c.paso, 100.0f);
    t.Recalculate(true);
    std::string const f = Guarda(t);
    size_t n = 0;
    for (size_t k = f.find("HFDTE"); k != std::string::npos; k = f.find("HFDTE", k + 1)) ++n;
    EXPECT_EQ(n, static_cast<size_t>(1 + c.fechas));
    TVolGPS r;
    DString error;
    ASSERT_TRUE(r.Lee_IGC(t.nom, error, nullptr, false)) << error.c_str();
    ASSERT_EQ(r.puntos.Count(), 2);
    // B records hold whole seconds, hence the tolerance of one. A wrong day would be off by 86400.
    EXPECT_NEAR(r.puntos[1].tiempo, c.inicio + c.paso, 1.0);
  }
}

TEST_F(VolGPSIGC, ReadingFixtures) {
  std::string const nombre = Path("read.IGC");
  WriteFileBytes(nombre,
                 "AXXXLogger 7|extra\r\nHFDTEDATE:010524,01\r\nHFPLTPILOTINCHARGE: Joe \r\nHFTZOTimezone:2\r\n"
                 "HFXYZOther:thing\r\nI023638SIU3941HDT\r\nLfirst comment\r\n"
                 "B2359594215000N00130000EA0110001200008180\r\n"
                 "B0000014215000S00130000WV01100-0999009020\r\n"
                 "B00000X4215000N00130000EA0110001200081800\r\n"
                 "LXQV     TRCSegment one\r\n");
  TVolGPS t;
  DString error;
  // The third B line has a letter in its time. The reader drops that line, reports it in error and
  // still returns true, so a true result does not mean an empty error text.
  ASSERT_TRUE(t.Lee_IGC(Nombre(nombre), error, nullptr, false));
  EXPECT_STREQ(error.c_str(), "Error reading IGC points");
  EXPECT_STREQ(t.dispositivo.c_str(), "Logger 7");
  EXPECT_STREQ(t.dispositivo_extra.c_str(), "extra");
  EXPECT_STREQ(t.piloto.c_str(), "Joe");
  EXPECT_TRUE(t.zona_propia);
  // The sign turns round between file and field: Timezone:2 in the file is stored as minus 7200
  // seconds. The writer turns it back.
  EXPECT_DOUBLE_EQ(t.zona_horaria.segundos, -7200.0);
  EXPECT_STREQ(t.cabecera_igc[1].c_str(), "HFXYZOther:thing\r\n");
  EXPECT_STREQ(t.comentarios.c_str(), "first comment");
  ASSERT_EQ(t.puntos.Count(), 2);
  EXPECT_EQ(t.puntos[0].satelites, 8);
  // 23:59:59 followed by 00:00:01 is read as two seconds across midnight, with no second date
  // record in between.
  EXPECT_NEAR(t.puntos[1].tiempo - t.puntos[0].tiempo, 2.0, 1e-6);
  EXPECT_EQ(t.puntos[1].flags & TPuntVol::kPosicionValida, 0);
  // This line is marked V and has -0999 as GPS altitude; the value expected here is the one in the
  // pressure column, 01100.
  EXPECT_NEAR(t.puntos[1].posicion.altitud, 1100.0, 1e-3);
  // The TRC line stands after the rejected B line, so its segment name belongs to the last point
  // that was accepted.
  ASSERT_NE(t.puntos[1].tramo, nullptr);
  EXPECT_STREQ(t.puntos[1].tramo->nombre.c_str(), "Segment one");
  // Satellites and heading come back, the unknown header line is written back as stored.
  EXPECT_EQ(t.puntos[0].rumbo, 90);
  std::string const escrito = Guarda(t);
  EXPECT_TRUE(Tiene(escrito, "\r\nHFXYZOther:thing\r\n")) << escrito;
  EXPECT_TRUE(Tiene(escrito, "\r\nI023638SIU3941HDT\r\n"));
  // Satellites 008 and heading 180 return to their columns although the heading is held as 90 in
  // memory. The pressure altitude of the source, 01100, is not kept: the writer puts 00000 there.
  EXPECT_TRUE(Tiene(escrito, "EA0000001200008180\r\n")) << escrito;

  WriteFileBytes(nombre, "AXQVdev\r\nB1020304215000N00130000EA0000001200\r\n");
  TVolGPS sin;
  EXPECT_FALSE(sin.Lee_IGC(Nombre(nombre), error, nullptr, false));
  EXPECT_STREQ(error.c_str(), "Record HFDTE is necesary in the file to select a date");

  // The explicit length of 4 is needed because the text ends in a zero byte, which a plain C
  // string would cut off.
  WriteFileBytes(nombre, std::string("\x1f\x8b\x08\x00", 4));
  EXPECT_FALSE(sin.Lee_IGC(Nombre(nombre), error, nullptr, false));
  EXPECT_TRUE(Tiene(error.c_str(), "Unknown file format opening track: "));
}

// Saves a track with optional values set, reads it back and saves the result again. The file is
// then damaged in several ways to show when the own signature stops being accepted.
TEST_F(VolGPSIGC, RoundTripAndSignatures) {
  auto t = Track("round.IGC");
  t->comentarios = "one\r\ntwo\r\nthree";
  t->Set_Time_Zone(TDifTemps(-5.5 * 3600.0));
  t->ancho = 3;
  t->ancho_metros = 2.5f;
  t->tipo_linea = 1;
  // Clearing kUnido breaks the line between this point and its neighbour; in the file it becomes a
  // TRX0 record, and on reading Joined() is false again.
  t->puntos[1].flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
  t->puntos[2].tramo = new TDatosTramoTrack();
  t->puntos[2].tramo->nombre = "Leg\r\ntwo";
  t->puntos[2].tramo->color = 255;
  std::string const f = Guarda(*t);
  EXPECT_TRUE(Tiene(f, "HFTZOTimezone:5.5\r\n"));
  EXPECT_TRUE(Tiene(f, "\r\nLone\r\nLtwo\r\nLthree\r\n"));
  EXPECT_TRUE(Tiene(f, "\r\nLXQV     TRX0\r\n"));
  // A segment name with a line break is split over one TRC record per line, and the reader joins
  // them with CR LF again. In the TRX1 record 255 is the colour set above, and -1 stands in the
  // places left unset.
  EXPECT_TRUE(Tiene(f, "LXQV     TRCLeg\r\nLXQV     TRCtwo\r\nLXQV     TRX1,255,-1,-1,-1.0\r\n"));

  TVolGPS r;
  DString error;
  ASSERT_TRUE(r.LeeEx(t->nom, error, nullptr, false, nullptr)) << error.c_str();
  EXPECT_EQ(r.Tipo_Firma(), 1);
  // Reading fills many fields but must not count as an edit. The byte-for-byte copy below is made
  // from a track in this state.
  EXPECT_FALSE(r.Modificado());
  EXPECT_STREQ(r.comentarios.c_str(), "one\r\ntwo\r\nthree");
  EXPECT_DOUBLE_EQ(r.zona_horaria.segundos, -5.5 * 3600.0);
  EXPECT_EQ(r.ancho, 3);
  EXPECT_EQ(r.tipo_linea, 1);
  ASSERT_EQ(r.puntos.Count(), 3);
  EXPECT_FALSE(r.puntos[1].Joined());
  ASSERT_NE(r.puntos[2].tramo, nullptr);
  EXPECT_STREQ(r.puntos[2].tramo->nombre.c_str(), "Leg\r\ntwo");
  EXPECT_NEAR(r.puntos[1].posicion.altitud, -12.0f, 1e-3);
  // Written again without change: the same bytes, signature line included.
  std::string const copia = Path("round2.IGC");
  DString e2;
  ASSERT_TRUE(r.GravateComo(Nombre(copia), e2, nullptr, nullptr)) << e2.c_str();
  EXPECT_EQ(ReadFileBytes(copia), f);

  // Header-only read stops at COORDBOX.
  TVolGPS cab;
  ASSERT_TRUE(cab.Lee_IGC(t->nom, error, nullptr, true));
  EXPECT_EQ(cab.puntos.Count(), 0);
  EXPECT_TRUE(cab.extension_track.Is_Valid());
  TVolGPS cab2;
  ASSERT_TRUE(cab2.LeeEx(t->nom, error, nullptr, true, nullptr));
  EXPECT_EQ(cab2.puntos.Count(), 0);
  TRectCoord caja;
  // No points were read, so the box comes from the extent stored in the header. Its west edge is
  // the first point, 1.5, and its north edge the last, 42.27.
  ASSERT_TRUE(cab2.Incre_Extremos(caja));
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  caja.Get_WGS84(lon1, lat1, lon2, lat2);
  EXPECT_NEAR(lon1, 1.5, 1e-6);
  EXPECT_NEAR(lat2, 42.27, 1e-6);

  struct Caso {
    char const* nombre;
    std::string texto;
    // Null means the case runs with no settings bound, as the file was signed. A text is bound as
    // the key for that case alone.
    char const* clave = nullptr;
  };
  size_t const g = f.rfind("GAA23DE96");
  std::string cambiado = f;
  // Changes one byte and keeps the length, so only the digest can reveal it.
  cambiado[f.find("Jane")] = 'j';
  // In these cases the points stay readable while the signature must fail: altered or added
  // content, a different tag before the same digest, a digest one digit short or in lower case,
  // and a different key on an untouched file.
  Caso const casos[] = {
      {"byte_changed", cambiado},
      {"record_appended", f + "\r\nB1020304215000N00130000EA0000001200"},
      {"old_tag", f.substr(0, g) + "GAA23DE95" + f.substr(g + 9)},
      {"short_digest", f.substr(0, f.size() - 1)},
      {"lower_case_digest", f.substr(0, g + 9) + Minusculas(f.substr(g + 9))},
      {"another_key", f, "another key"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const n = Path(std::string(c.nombre) + ".IGC");
    WriteFileBytes(n, c.texto);
    TRegistra log(plat::InternalName(Path(std::string(c.nombre) + ".log").c_str()).c_str(), true, true, true, true);
    // The previous common log is kept so that it can be put back right after the read; log is a
    // local of this pass of the loop and must not stay installed beyond it.
    TRegistra* const anterior = TRegistra::Comun();
    TRegistra::Set_Comun(&log);
    TstringConfig clave(c.clave != nullptr ? c.clave : "");
    Bind_IGC_Settings(c.clave != nullptr ? &clave : nullptr);
    TVolGPS m;
    // A failed signature is no reading error: the track loads, is treated as unsigned, and the
    // event goes to the log.
    ASSERT_TRUE(m.Lee_IGC(Nombre(n), error, nullptr, false));
    TRegistra::Set_Comun(anterior);
    Bind_IGC_Settings(nullptr);
    EXPECT_EQ(m.Tipo_Firma(), 0);
    EXPECT_FALSE(m.Has_Signature());
    // Read while the log object is still alive, so the entry has to be in the file by then and not
    // just when the object is destroyed.
    std::string const texto = ReadFileBytes(Path(std::string(c.nombre) + ".log"));
    EXPECT_TRUE(Tiene(texto, "Detected modified QuorvGPS IGC file ")) << texto;
    // The message may name the file but must not print the key.
    EXPECT_FALSE(Tiene(texto, "Xq7!vR2m#Lp9$tW4zK"));
  }
}

// A log signed by another system can be kept valid only by returning its exact bytes, because this
// program cannot sign for that system. The cases go through what ends that: a changed header text,
// a dropped signature and an edit of the points.
TEST_F(VolGPSIGC, ForeignSignatureKeptUntilTheTrackChanges) {
  std::string const nombre = Path("foreign.IGC");
  std::string const fichero =
      "AFLA6NG\r\nHFDTE010524\r\nHFPLTPilot:Ann\r\nB1020304215000N00130000EA0000001200\r\n"
      "B1020314215100N00130000EA0000001210\r\nG1234567890ABCDEF\r\nGFEDCBA\r\n";
  WriteFileBytes(nombre, fichero);
  TVolGPS t;
  DString error;
  ASSERT_TRUE(t.LeeEx(Nombre(nombre), error, nullptr, false, nullptr));
  // Type 2 marks a foreign signature, 1 the own one and 0 none.
  EXPECT_EQ(t.Tipo_Firma(), 2);
  ASSERT_TRUE(t.GravateComo(Nombre(nombre), error, nullptr, nullptr)) << error.c_str();
  EXPECT_EQ(ReadFileBytes(nombre), fichero);
  // A changed header text: saved as this system's own file with the change.
  t.piloto = "Bob";
  // The pilot was assigned straight to the field, so the change is announced by hand; the next
  // save then writes the records anew instead of the kept text.
  t.TeModifique();
  ASSERT_TRUE(t.GravateComo(Nombre(nombre), error, nullptr, nullptr));
  std::string const nuevo = ReadFileBytes(nombre);
  EXPECT_TRUE(Tiene(nuevo, "HFPLTPilot:Bob\r\n"));
  EXPECT_TRUE(Tiene(nuevo, "GAA23DE96"));
  // A dropped signature drops the kept file too.
  TVolGPS d;
  WriteFileBytes(nombre, fichero);
  ASSERT_TRUE(d.LeeEx(Nombre(nombre), error, nullptr, false, nullptr));
  d.Cancela_Firma(2);
  EXPECT_TRUE(d.texto_fichero_ajeno.empty());
  // An edit of the points drops the foreign signature: the save keeps the edit.
  TVolGPS e;
  WriteFileBytes(nombre, fichero);
  ASSERT_TRUE(e.LeeEx(Nombre(nombre), error, nullptr, false, nullptr));
  // Unlike the pilot case, no TeModifique follows: removing a point must by itself stop the old
  // bytes from being written back.
  e.Delete_First(1);
  ASSERT_TRUE(e.GravateComo(Nombre(nombre), error, nullptr, nullptr));
  std::string const editado = ReadFileBytes(nombre);
  EXPECT_TRUE(Tiene(editado, "LXQV POINTSCOUNT:1\r\n")) << editado;
  // B102030 began the record of the removed point; the one that remains starts with B102031.
  EXPECT_FALSE(Tiene(editado, "B102030"));
  EXPECT_TRUE(Tiene(editado, "GAA23DE96"));
  // A G line as the first line leaves the track unsigned.
  WriteFileBytes(nombre, "G123\r\nAXXX\r\nHFDTE010524\r\n");
  TVolGPS p;
  ASSERT_TRUE(p.Lee_IGC(Nombre(nombre), error, nullptr, false));
  EXPECT_EQ(p.Tipo_Firma(), 0);
  EXPECT_FALSE(p.firmado);
}

// A save goes to a temporary file that is renamed over the old one at the end. With a fault forced
// in either step, the old file must keep its bytes and the temporary file must be gone.
TEST_F(VolGPSIGC, SafeSaveKeepsTheOldFile) {
  auto t = Track("safe.IGC");
  std::string const antes = Guarda(*t);
  // Makes the content of the failed saves differ from the stored file; otherwise an overwritten
  // file would look the same as an untouched one.
  t->piloto = "Other";
  struct Caso {
    char const* nombre;
    plat::FileFault fallo;
    char const* error;
  };
  Caso const casos[] = {{"write", plat::FileFault::kWrite, "safe"}, {"rename", plat::FileFault::kRename, "Error renaming the tmp file to igc"}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const log_nombre = Path(std::string("safe_") + c.nombre + ".log");
    TRegistra log(plat::InternalName(log_nombre.c_str()).c_str(), true, true, true, true);
    TRegistra* const anterior = TRegistra::Comun();
    TRegistra::Set_Comun(&log);
    plat::ArmFileFault(c.fallo, 1);
    DString error;
    EXPECT_FALSE(t->Guarda_IGC_Temporal(error, true, nullptr));
    // Reset before the checks, so that the forced fault cannot touch the file reads below or the
    // next case.
    plat::ArmFileFault(c.fallo, 0);
    TRegistra::Set_Comun(anterior);
    if (c.fallo == plat::FileFault::kRename) {
      EXPECT_TRUE(Tiene(ReadFileBytes(log_nombre), "Error renaming the tmp file to igc"));
    }
    EXPECT_TRUE(Tiene(error.c_str(), c.error)) << error.c_str();
    EXPECT_EQ(ReadFileBytes(Host(t->nom)), antes);
    // The temporary file has the full name of the target plus .$$$, so it lies in the same folder.
    EXPECT_FALSE(std::ifstream(Host(t->nom) + ".$$$").good());
  }
}

// Lets a separate program read a saved file, to catch mistakes that the own writer and reader
// would share. It needs gpsbabel on the path and fails, rather than skips, without it.
TEST_F(VolGPSIGC, PeerGpsbabelReadsOurFile) {
  ASSERT_EQ(Sh("command -v gpsbabel >/dev/null && echo si"), "si\n") << "gpsbabel is missing";
  TVolGPS t;
  t.nom = Nombre(Path("peer.IGC"));
  double const noche = 1714607998.0;  // 23:59:58 UTC
  // Four points one second apart run from 23:59:58 to 00:00:01 of the next day. The last has
  // longitude 1.503 and altitude 1003, the values looked for in the CSV.
  for (int i = 0; i < 4; ++i) Anyade(t, 1.5 + 0.001 * i, 42.25, noche + i, 1000.0f + i);
  t.Recalculate(true);
  Guarda(t);
  // Error output is merged into the text so that a failing check prints what gpsbabel complained
  // about.
  std::string const csv = Sh("gpsbabel -t -i igc -f '" + Host(t.nom) + "' -o unicsv -F - 2>&1");
  EXPECT_TRUE(Tiene(csv, "2024/05/01,23:59:58")) << csv;
  EXPECT_TRUE(Tiene(csv, "2024/05/02,00:00:01")) << csv;
  EXPECT_TRUE(Tiene(csv, "42.250000,1.503000,1003")) << csv;
}

}  // namespace

namespace {

TEST_F(VolGPSIGC, ExtensionColumnsAttachmentsAndTask) {
  TEnumCampo const nombrado = Register_Named_Field("TrkPnt:T8Flow", "Flow", 3, TipoObj_PuntoTrack);
  TVolGPS t;
  t.nom = Nombre(Path("columns.IGC"));
  for (int i = 0; i < 3; ++i) Anyade(t, 1.5, 42.25 + 0.001 * i, k20240501 + i, 100.0f + i);
  t.puntos[0].satelites = 7;
  t.puntos[1].satelites = 123;
  // The last argument decides the owner: with false the file belongs to the point and is written
  // as TRA, with true, as for leg.txt below, it belongs to the segment and is written as TTA.
  t.puntos[1].Attach_File(TStringNomFitx("photo.jpg"), &t, false);
  t.puntos[2].tramo = new TDatosTramoTrack();
  t.puntos[2].tramo->ancho = 3;
  t.puntos[2].Attach_File(TStringNomFitx("leg.txt"), &t, true);
  // Both column numbers count from 1 and are inclusive. The fixed part of a B record ends at
  // column 35, so the first extra field starts at 36 and the others follow without gaps.
  struct Columnas {
    TEnumCampo campo;
    int primera;
    int ultima;
  } const columnas[] = {{nombrado, 36, 38}, {13, 39, 40}, {6, 41, 43}, {10, 44, 47}};
  for (Columnas const& c : columnas) {
    TCampoPuntVol d;
    d.campo = c.campo;
    d.primera = c.primera;
    d.ultima = c.ultima;
    t.campos_extension.Add(&d);
  }
  auto* tarea = new TRuta(&t);
  tarea->nom = "Task";
  tarea->hora_creacion = TTempsUTC(2024, 4, 3, 10, 11, 12);
  for (int i = 0; i < 2; ++i) {
    auto* b = new TBaliza(tarea);
    b->nom = i == 0 ? "Start" : "Goal";
    b->posicion = Punto(1.5 + i, 42.25);
    tarea->Insert_Waypoint(b, -1, false);
  }
  t.tarea = tarea;
  t.Recalculate(true);
  std::string const f = Guarda(t);
  EXPECT_TRUE(Tiene(f, "\r\nLXQV FIELD:TrkPnt:T8Flow,Flow,3\r\nI043638>003940SIU4143XXX4447VAR\r\n")) << f;
  // Satellites clamped to the two columns, the vertical speed of 1 m/s in the sign form.
  // The first point has no climb yet; unknown satellites are 0.
  EXPECT_TRUE(Tiene(f, "EA000000010000007100+000\r\n")) << f;
  // After the altitude 00101 the tail splits into 000, 99, 101 and +010: the named field, 123
  // satellites cut to 99, field 6, and 1 m/s in tenths.
  EXPECT_TRUE(Tiene(f, "EA000000010100099101+010\r\nLXQV     TRAphoto.jpg")) << f;
  EXPECT_TRUE(Tiene(f, "EA000000010200000102+010\r\n")) << f;
  EXPECT_TRUE(Tiene(f, "\r\nLXQV     TRX1,-1,3,-1,-1.0\r\nLXQV     TTAleg.txt")) << f;
  size_t const c = f.find("\r\nC");
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(c, f.find("LXQV POINTSCOUNT:3"));
  for (size_t k = f.find("\r\nB"); k != std::string::npos; k = f.find("\r\nB", k + 1)) {
    // 35 fixed characters plus 3, 2, 3 and 4 extra ones make 47, for points with missing values
    // too. A shorter line would shift the columns for a reader.
    EXPECT_EQ(f.find("\r\n", k + 2) - (k + 2), 47u);
  }

  TVolGPS r;
  DString error;
  ASSERT_TRUE(r.LeeEx(t.nom, error, nullptr, false, nullptr)) << error.c_str();
  ASSERT_EQ(r.puntos.Count(), 3);
  EXPECT_EQ(r.puntos[0].satelites, 7);
  ASSERT_EQ(r.campos_extension.Count(), 3);  // the field without a code declares nothing
  EXPECT_EQ(r.campos_extension[0].campo, nombrado);
  ASSERT_NE(r.puntos[1].adjuntos, nullptr);
  ASSERT_NE(r.puntos[2].tramo, nullptr);
  EXPECT_EQ(r.puntos[2].tramo->ancho, 3);
  ASSERT_NE(r.puntos[2].tramo->adjuntos, nullptr);
  ASSERT_NE(r.tarea, nullptr);
  ASSERT_EQ(r.tarea->Tipo_Obj(), TipoObj_Ruta);
  EXPECT_STREQ(r.tarea->nom.c_str(), "Task");
  // Read again, the file's task replaces the one the track held.
  ASSERT_TRUE(r.LeeEx(t.nom, error, nullptr, false, nullptr)) << error.c_str();
  // Two waypoints, not four, show that the second read did not append to the task of the first.
  EXPECT_EQ(static_cast<TRuta*>(r.tarea)->Numero(), 2);
  // The extension text read is written back as read.
  std::string const copia = Path("columns2.IGC");
  ASSERT_TRUE(r.GravateComo(Nombre(copia), error, nullptr, nullptr)) << error.c_str();
  EXPECT_TRUE(Tiene(ReadFileBytes(copia), "\r\nI043638>003940SIU4143XXX4447VAR\r\n"));
}

// The same private records exist with two prefixes, LXQV followed by spaces and LQUORVGPS. Both
// files hold equal data, so one set of checks serves both.
TEST_F(VolGPSIGC, HeaderFormsAndBothKeyForms) {
  std::string const comun =
      "HFDTE010524\r\nHFCIDCOMPETITIONID:X1\r\nHFCCLCOMPETITIONCLASS:Club\r\nHFSCMSecondCrewMember:Al\r\n"
      "HFPRSPRESSALTSENSOR:Baro\r\n";
  struct Caso {
    char const* nombre;
    std::string texto;
  } const casos[] = {
      {"xqv", "AXQVdev|more\r\n" + comun +
                  "LXQV     ICON:glider\r\nLXQV     EMAIL:a@b\r\nLXQV     USERID:u1\r\nLXQV     COLOR:001002003\r\n"
                  "LXQV     WIDTH:5\r\nB1020304215000N00130000EA0000001200\r\nLXQV     TRX0\r\n"
                  "B1020314215000N00130000EA0000001200\r\nLXQV     TRCName\r\n"},
      {"quorvgps", "AXXXdev|more\r\n" + comun +
                       "LQUORVGPSICON:glider\r\nLQUORVGPSEMAIL:a@b\r\nLQUORVGPSUSERID:u1\r\nLQUORVGPSCOLOR:001002003\r\n"
                       "LQUORVGPSWIDTH:5\r\nB1020304215000N00130000EA0000001200\r\nLQUORVGPSTRX0\r\n"
                       "B1020314215000N00130000EA0000001200\r\nLQUORVGPSTRCName\r\n"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const n = Path(std::string(c.nombre) + ".IGC");
    WriteFileBytes(n, c.texto);
    TVolGPS t;
    DString error;
    ASSERT_TRUE(t.Lee_IGC(Nombre(n), error, nullptr, false)) << error.c_str();
    EXPECT_STREQ(t.dispositivo.c_str(), "dev");
    EXPECT_STREQ(t.dispositivo_extra.c_str(), "more");
    EXPECT_STREQ(t.id_competicion.c_str(), "X1");
    EXPECT_STREQ(t.clase_competicion.c_str(), "Club");
    EXPECT_STREQ(t.copiloto.c_str(), "Al");
    EXPECT_STREQ(t.sensor_presion.c_str(), "Baro");
    EXPECT_STREQ(t.nombre_icono.c_str(), "glider");
    EXPECT_STREQ(t.email.c_str(), "a@b");
    EXPECT_STREQ(t.id_usuario.c_str(), "u1");
    EXPECT_EQ(t.color, TColorIG(1, 2, 3));
    EXPECT_EQ(t.ancho, 5);
    ASSERT_EQ(t.puntos.Count(), 2);
    // TRX0 applies to the B record just before it, here the first point. The TRC line after the
    // second B record names a segment at that point.
    EXPECT_FALSE(t.puntos[0].Joined());
    ASSERT_NE(t.puntos[1].tramo, nullptr);
    EXPECT_STREQ(t.puntos[1].tramo->nombre.c_str(), "Name");
    EXPECT_FALSE(t.Modificado());
    // Written back: the A record and the header records with their conditions.
    t.comentarios = "";
    std::string const f = Guarda(t);
    // 14 characters are the whole A record with its line break. Its maker code must come back as
    // read, AXQV in one file and AXXX in the other.
    EXPECT_EQ(f.substr(0, 14), c.texto.substr(0, 14));
    EXPECT_TRUE(Tiene(f, "HFCIDCOMPETITIONID:X1\r\nHFCCLCOMPETITIONCLASS:Club\r\nHFSCMSecondCrewMember:Al\r\n"
                         "HFPRSPRESSALTSENSOR:Baro\r\n"));
  }
  // Another A record gives its text after the letter; a date that is no real day is refused.
  std::string const n = Path("other.IGC");
  WriteFileBytes(n, "AFLA6NG\r\nHFDTE310224\r\nB1020304215000N00130000EA0000001200\r\n");
  TVolGPS t;
  DString error;
  EXPECT_FALSE(t.Lee_IGC(Nombre(n), error, nullptr, false));
  // The header lines before the bad date have already been stored, so a failed read can leave a
  // track partly filled.
  EXPECT_STREQ(t.dispositivo.c_str(), "FLA6NG");
  EXPECT_STREQ(error.c_str(), "Record HFDTE is necesary in the file to select a date");
}

TEST_F(VolGPSIGC, OwnSignatureFieldAndFilesThatDoNotOpen) {
  auto t = Track("own.IGC");
  Guarda(*t);
  TVolGPS r;
  DString error;
  ASSERT_TRUE(r.LeeEx(t->nom, error, nullptr, false, nullptr));
  EXPECT_EQ(r.Tipo_Firma(), 1);
  TValCampo v;
  r.Retorna_Val_Campo_Global(139, v, false, false);
  EXPECT_TRUE(Tiene(v.texto.c_str(), "(QuorvGPS)")) << v.texto.c_str();
  // An edit that renews the own signature saves an own file again.
  r.Cancela_Firma(1);
  // Cancela_Firma(2) drops a foreign signature for good, but with 1 the type stays 1, since an own
  // file can be signed afresh at the next save.
  EXPECT_EQ(r.Tipo_Firma(), 1);

  TVolGPS x;
  EXPECT_FALSE(x.Lee_IGC(Nombre(Path("missing.IGC")), error, nullptr, false));
  EXPECT_TRUE(Tiene(error.c_str(), "missing.IGC")) << error.c_str();
  x.nom = Nombre(Path("no_folder/x.IGC"));
  // The test never creates no_folder, so the output cannot be opened; the error has to name the
  // file.
  EXPECT_FALSE(x.Guarda_IGC_Temporal(error, true, nullptr));
  EXPECT_TRUE(Tiene(error.c_str(), "x.IGC")) << error.c_str();
}

// Exchanges files in both directions. gpsbabel turns a GPX track and route into IGC for this
// reader, then reads a task written here.
TEST_F(VolGPSIGC, PeerGpsbabelTaskAndItsOwnIgc) {
  ASSERT_EQ(Sh("command -v gpsbabel >/dev/null && echo si"), "si\n") << "gpsbabel is missing";
  std::string const gpx = Path("peer.gpx");
  WriteFileBytes(gpx,
                 "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                 "<rte><name>TASK</name><rtept lat=\"42.25\" lon=\"1.5\"><name>START</name></rtept>"
                 "<rtept lat=\"42.5\" lon=\"1.75\"><name>GOAL</name></rtept></rte>\n"
                 "<trk><name>F</name><trkseg>"
                 "<trkpt lat=\"42.25\" lon=\"1.5\"><ele>-12</ele><time>2024-05-01T23:59:58Z</time></trkpt>"
                 "<trkpt lat=\"42.26\" lon=\"1.51\"><ele>150</ele><time>2024-05-01T23:59:59Z</time></trkpt>"
                 "<trkpt lat=\"42.27\" lon=\"1.52\"><ele>160</ele><time>2024-05-02T00:00:01Z</time></trkpt>"
                 "</trkseg></trk>\n</gpx>\n");
  std::string const igc = Path("babel.IGC");
  // The command's output is dropped; the check that the resulting file holds HFDTE stands in for
  // an exit status.
  Sh("gpsbabel -t -r -i gpx -f '" + gpx + "' -o igc -F '" + igc + "' 2>&1");
  std::string const f = ReadFileBytes(igc);
  ASSERT_TRUE(Tiene(f, "HFDTE")) << f;
  EXPECT_TRUE(Tiene(f, "-0012")) << f;
  TVolGPS t;
  DString error;
  ASSERT_TRUE(t.LeeEx(Nombre(igc), error, nullptr, false, nullptr)) << error.c_str();
  ASSERT_EQ(t.puntos.Count(), 3);
  EXPECT_NEAR(t.puntos[0].posicion.altitud, -12.0, 1.0);
  EXPECT_NEAR(t.puntos[2].tiempo, 1714608001.0, 0.5);
  double lon = 0, lat = 0;
  t.puntos[1].posicion.Get_Position(lon, lat);
  // 1/60000 degree is a thousandth of a minute, the finest step an IGC position can hold.
  EXPECT_NEAR(lat, 42.26, 1.0 / 60000.0);
  EXPECT_NEAR(lon, 1.51, 1.0 / 60000.0);
  ASSERT_NE(t.tarea, nullptr);
  // Its own G record makes it a foreign signed log, written back byte for byte.
  EXPECT_EQ(t.Tipo_Firma(), 2);
  ASSERT_TRUE(t.GravateComo(Nombre(igc), error, nullptr, nullptr)) << error.c_str();
  EXPECT_EQ(ReadFileBytes(igc), f);

  // Our task through gpsbabel -r.
  TVolGPS n;
  n.nom = Nombre(Path("ours_task.IGC"));
  n.tarea = t.tarea;
  // The task moves from t to n. Clearing the old pointer leaves one track holding it, and SetPadre
  // makes n its parent.
  t.tarea = nullptr;
  n.tarea->SetPadre(&n);
  Anyade(n, 1.5, 42.25, k20240501, 100.0f);
  Anyade(n, 1.5, 42.26, k20240501 + 5, 100.0f);
  n.Recalculate(true);
  Guarda(n);
  std::string const csv = Sh("gpsbabel -r -i igc -f '" + Host(n.nom) + "' -o unicsv -F - 2>&1");
  // The turnpoints within a thousandth of a minute and a bit: the task writer cuts its last digit.
  double tlat = 0, tlon = 0;
  size_t const goal = csv.find("\"GOAL\"");
  ASSERT_NE(goal, std::string::npos) << csv;
  // Goes back to the start of the line that holds GOAL. The first column is then skipped, and the
  // next two are latitude and longitude.
  size_t const inicio = csv.rfind('\n', goal) + 1;
  ASSERT_EQ(std::sscanf(csv.c_str() + csv.find(',', inicio) + 1, "%lf,%lf", &tlat, &tlon), 2) << csv;
  // A thousandth of a minute is about 1.67e-5 degrees, so 2e-5 allows one lost last digit and no
  // more.
  EXPECT_NEAR(tlat, 42.5, 2e-5);
  EXPECT_NEAR(tlon, 1.75, 2e-5);
}

}  // namespace

namespace {

// A monitor whose user cancels at the first step.
class Cancela : public TMonitorProc {
 public:
  // Cancels as soon as the reader announces a positive number of steps, before it reports
  // progress. An announcement of 0 cancels nothing.
  void SetNpasos(int32_t pasos) override {
    TMonitorProc::SetNpasos(pasos);
    if (pasos > 0) Cancelar();
  }
};

// Damaged or odd files must end in a defined state. A bad B record costs that record and sets the
// error text, while the read goes on and returns true; a missing date or a cancel makes it return
// false.
TEST_F(VolGPSIGC, BadInputAndTheEndOfRecords) {
  std::string const b = "B1020304215000N00130000EA0000001200\r\n";
  struct Caso {
    char const* nombre;
    std::string texto;
    bool ok;
    // A value of -1 selects the run with the cancelling monitor. The number of points is then not
    // checked.
    int puntos;
    char const* error;
  } const casos[] = {
      // The count sizes the store only for what the rest of the file holds.
      {"huge count", "HFDTE010524\r\nLXQV POINTSCOUNT:2000000000\r\n" + b, true, 1, ""},
      {"one empty line skipped", "HFDTE010524\r\n" + b + "\r\n" + b, true, 2, ""},
      {"two empty lines end", "HFDTE010524\r\n" + b + "\r\n\r\n" + b, true, 1, ""},
      {"letters in the time", "HFDTE010524\r\nB10X0304215000N00130000EA0000001200\r\n" + b, true, 1,
       "Error reading IGC points"},
      {"minutes out of range", "HFDTE010524\r\nB1020304275000N00130000EA0000001200\r\n" + b, true, 1,
       "Error reading IGC points"},
      {"altitude no number", "HFDTE010524\r\nB1020304215000N00130000EA00000012x0\r\n", true, 0,
       "Error reading IGC points"},
      {"short line", "HFDTE010524\r\nB1020304215000N00130000EA000000120\r\n", true, 0, "Error reading IGC points"},
      {"bad hemisphere", "HFDTE010524\r\nB1020304215000X00130000EA0000001200\r\n", true, 0, "Error reading IGC points"},
      {"B record without a date", b, false, 0, "Record HFDTE is necesary in the file to select a date"},
      {"huge I count", "HFDTE010524\r\nI993638SIU\r\n" + b, true, 1, ""},
      {"cancel", "HFDTE010524\r\n" + b + b, false, -1, "Reading cancelled"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const n = Path("bad.IGC");
    WriteFileBytes(n, c.texto);
    TVolGPS t;
    DString error;
    Cancela monitor;
    EXPECT_EQ(t.Lee_IGC(Nombre(n), error, c.puntos < 0 ? &monitor : nullptr, false), c.ok);
    if (c.puntos >= 0) { EXPECT_EQ(t.puntos.Count(), c.puntos); }
    EXPECT_STREQ(error.c_str(), c.error);
  }
}

}  // namespace
