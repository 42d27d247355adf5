// Workspace files: the layout of every version read into a profile and written back, the positions as
// UTM lines (against PROJ), the clean-up of names and the safe save.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "engine/facade/session_profile.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/punto_coord.h"
#include "platform/file_system.h"
#include "tests/geo/peer.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::Nombre;
using Lista = std::vector<std::string>;

// Index of the 'E' text that Read must put in its error for a version above 9, the one an empty
// profile is written with.
constexpr int kLineaVersionNueva = 49;

// Joins the lines into file bytes, with CR LF after the last one too. An empty list gives an empty
// string, which is how the "an empty file" case gets its zero bytes.
std::string Une(Lista const& lineas) {
  std::string s;
  for (std::string const& l : lineas) s += l + "\r\n";
  return s;
}

// The lines of a written file, its UTF-8 mark left out; `crlf` false when a line does not end in CR LF.
Lista Lineas(std::string bytes, bool* crlf = nullptr) {
  // rfind limited to position 0 tests just the start of the text, so the same three bytes further
  // in would stay part of their line.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  Lista lineas;
  bool ok = true;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t const fin = bytes.find("\r\n", i);
    std::string const l = bytes.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
    // Two things clear the flag: a last line without an ending, and a lone CR or LF inside a line.
    // "a\nb\r\n" comes back as one line, "a\nb", with the flag false.
    if (fin == std::string::npos || l.find_first_of("\r\n") != std::string::npos) ok = false;
    lineas.push_back(l);
    // Without this break, fin + 2 would wrap round from npos to 1 and the loop would go over the
    // tail again without end.
    if (fin == std::string::npos) break;
    // A final CR LF takes i exactly to the size, so a well-ended file gives no extra empty line at
    // the end.
    i = fin + 2;
  }
  if (crlf != nullptr) *crlf = ok;
  return lineas;
}

// Walks from Base() because the list's first index need not be 0, and passes over slots that hold
// nothing. The order is kept, so comparing with a Lista checks the sequence as well as the names.
Lista Nombres(VectorP<TStringNomFitx> const& v) {
  Lista r;
  for (int32_t i = v.Base(); i < v.Base() + v.Count(); ++i) {
    if (v.Exists(i)) r.push_back(v[i].c_str());
  }
  return r;
}

// The same walk as Nombres, for the maps, whose entries are records that carry the name in a
// field.
Lista Mapas(TSessionProfile const& p) {
  Lista r;
  for (int32_t i = p.mapas.Base(); i < p.mapas.Base() + p.mapas.Count(); ++i) {
    if (p.mapas.Exists(i)) r.push_back(p.mapas[i].nombre.c_str());
  }
  return r;
}

// Gives each test the program's datums and a temporary folder. The display precision and the
// program folder are settings shared by the whole process, so TearDown puts the first back and
// empties the second; a test may change either without restoring it.
class Perfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    dir = quorv_test::NewTempSubdir("perfiles");
    precision_ = static_cast<int>(*Coord_Settings().precision_display);
  }
  void TearDown() override {
    *Coord_Settings().precision_display = precision_;
    TStringNomFitx::Set_Path_Main_App("");
  }
  // Writes a file below the test's folder and returns its full path. Parent folders are made
  // first, so names such as "junto/rel.PRF" work. A failed write marks the test as failed but
  // still returns the path.
  std::string Escribe(std::string const& nombre, std::string const& bytes) {
    std::string const ruta = dir + "/" + nombre;
    fs::create_directories(fs::path(ruta).parent_path());
    EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, bytes));
    return ruta;
  }

  std::string dir;

 private:
  int precision_ = 0;
};

// ---- The layout ----

TEST_F(Perfiles, AnEmptyProfileHoldsItsCountsAndVoidFieldsOnLinesEndedByCrLf) {
  TSessionProfile vacio;
  DString error;
  ASSERT_TRUE(vacio.Write(Nombre(dir + "/vacio.qjt"), error)) << error.c_str();
  bool crlf = false;
  Lista const lineas = Lineas(quorv_test::ReadFileBytes(dir + "/vacio.qjt"), &crlf);
  EXPECT_TRUE(crlf);
  // In order: the oldest form's map, the track and relief counts, the version, two corners of
  // three lines each, the route and map counts, texts A and B, the waypoint file count, a line
  // left VOID, the count of other files, text C and the 3D mode. That makes 4 + 6 + 9 = 19 lines.
  Lista const esperadas = {"VOID", "0", "0", "9",    "VOID", "VOID", "VOID", "VOID", "VOID", "VOID",
                           "0",    "0", "VOID", "VOID", "0",   "VOID", "0",    "VOID", "0"};
  EXPECT_EQ(lineas, esperadas);
}

// A file of each layout, the profile it gives, and the same profile written back and read again.
TEST_F(Perfiles, EveryLayoutReadsIntoTheProfileAndComesBackTheSame) {
  // Two corners as easting, northing and zone. The check after the read relies on the second one,
  // 440000 and 4591000.
  Lista const vista = {"430000", "4581000", "31T", "440000", "4591000", "31T"};
  // Puts the six corner lines between the head, which ends with the version, and the tail, whose
  // layout depends on that version.
  auto con_vista = [&](Lista cabeza, Lista cola) {
    cabeza.insert(cabeza.end(), vista.begin(), vista.end());
    cabeza.insert(cabeza.end(), cola.begin(), cola.end());
    return cabeza;
  };
  // What Read must report: success, the "Damaged profile" text with the file's name, or the
  // language text for a newer version.
  enum Error { kNinguno, kDanyado, kNueva };
  struct Caso {
    // The lists, texts and flags are what the profile must hold after Read, also when Read fails.
    // Lines taken in before the bad one therefore count as part of the expected result.
    char const* que;
    Lista lineas;
    Error error;
    Lista mapas, tracks, relieves, rutas, balizas, otros;
    std::string a, b, c;
    bool vista;
    int modo;
  };
  // Bad positions and bad counts are treated differently. Zone "31#" in a camera point makes the
  // 3D mode 0 though the file says 2, and a northing of 9886786 makes the view invalid, yet both
  // reads succeed. A count that is no number, is negative or exceeds the remaining lines fails the
  // read: with "3" routes announced and one present, the route list stays empty while the earlier
  // track and relief remain. Version 10 keeps the track that comes before the version line and
  // nothing after it.
  std::vector<Caso> const casos = {
      {"three lines, no version", {"VOID", "1", "t.trk", "1", "r.dem"}, kNinguno, {}, {"t.trk"}, {"r.dem"}, {}, {},
       {}, "", "", "", false, 0},
      {"the oldest form's map", {"m.map", "0", "0"}, kNinguno, {"m.map"}, {}, {}, {}, {}, {}, "", "", "", false, 0},
      {"version 1", con_vista({"VOID", "0", "0", "1"}, {}), kNinguno, {}, {}, {}, {}, {}, {}, "", "", "", true, 0},
      {"version 2 routes", con_vista({"VOID", "0", "0", "2"}, {"1", "r.rte"}), kNinguno, {}, {}, {}, {"r.rte"}, {},
       {}, "", "", "", true, 0},
      {"version 4 one waypoint file", con_vista({"VOID", "0", "0", "4"}, {"0", "1", "m.ecw", "A", "VOID", "w.wpt"}),
       kNinguno, {"m.ecw"}, {}, {}, {}, {"w.wpt"}, {}, "A", "", "", true, 0},
      {"version 5 skips its empty line",
       con_vista({"VOID", "0", "0", "5"}, {"0", "0", "A", "B", "w.wpt", "carries nothing"}), kNinguno, {}, {}, {}, {},
       {"w.wpt"}, {}, "A", "B", "", true, 0},
      {"version 6 other files", con_vista({"VOID", "0", "0", "6"}, {"0", "0", "VOID", "VOID", "VOID", "VOID", "1", "o.dat"}),
       kNinguno, {}, {}, {}, {}, {}, {"o.dat"}, "", "", "", true, 0},
      {"version 7 counted waypoint files",
       con_vista({"VOID", "0", "0", "7"}, {"0", "0", "VOID", "VOID", "2", "w1.wpt", "w2.wpt", "VOID", "0"}), kNinguno,
       {}, {}, {}, {}, {"w1.wpt", "w2.wpt"}, {}, "", "", "", true, 0},
      {"version 8 text C", con_vista({"VOID", "0", "0", "8"}, {"0", "0", "VOID", "VOID", "0", "VOID", "0", "C text"}),
       kNinguno, {}, {}, {}, {}, {}, {}, "", "", "C text", true, 0},
      {"version 9 plan view",
       con_vista({"VOID", "1", "t.trk", "0", "9"}, {"0", "1", "m.map", "VOID", "VOID", "0", "VOID", "0", "VOID", "0"}),
       kNinguno, {"m.map"}, {"t.trk"}, {}, {}, {}, {}, "", "", "", true, 0},
      {"a camera point that is no UTM point",
       con_vista({"VOID", "0", "0", "9"}, {"0", "0", "VOID", "VOID", "0", "VOID", "0", "VOID", "2", "30.000", "45.000",
                                           "435000", "4585000", "31#", "1500", "436000", "4586000", "31T", "300"}),
       kNinguno, {}, {}, {}, {}, {}, {}, "", "", "", true, 0},
      {"a corner beyond the northing limit",
       {"VOID", "0", "0", "2", "430000", "9886786", "31T", "440000", "4591000", "31T", "1", "r.rte"}, kNinguno, {}, {},
       {}, {"r.rte"}, {}, {}, "", "", "", false, 0},
      {"a newer version", con_vista({"VOID", "1", "t.trk", "0", "10"}, {"1", "r.rte"}), kNueva, {}, {"t.trk"}, {}, {},
       {}, {}, "", "", "", false, 0},
      {"a count that is no number", {"VOID", "1", "t.trk", "x", "r.dem"}, kDanyado, {}, {"t.trk"}, {}, {}, {}, {}, "",
       "", "", false, 0},
      {"a negative count", {"VOID", "0", "-1", "r.dem"}, kDanyado, {}, {}, {}, {}, {}, {}, "", "", "", false, 0},
      {"a count beyond the file", con_vista({"VOID", "1", "t.trk", "1", "r.dem", "9"}, {"3", "a.rte"}), kDanyado, {},
       {"t.trk"}, {"r.dem"}, {}, {}, {}, "", "", "", true, 0},
      {"an empty file", {}, kDanyado, {}, {}, {}, {}, {}, {}, "", "", "", false, 0},
      {"blank lines, blanks and a semicolon", {"VOID", "", "1", "  a;b c.trk\t", "", "0"}, kNinguno, {}, {"a;b c.trk"},
       {}, {}, {}, {}, "", "", "", false, 0},
  };
  // Serves both the first read and the read of the rewritten file, so the two are held to the same
  // expectations. It uses EXPECT so that one wrong field does not hide the others.
  auto compara = [](TSessionProfile const& p, Caso const& c) {
    EXPECT_EQ(Mapas(p), c.mapas);
    EXPECT_EQ(Nombres(p.tracks), c.tracks);
    EXPECT_EQ(Nombres(p.relieves), c.relieves);
    EXPECT_EQ(Nombres(p.rutas), c.rutas);
    EXPECT_EQ(Nombres(p.balizas), c.balizas);
    EXPECT_EQ(Nombres(p.otros), c.otros);
    EXPECT_EQ(std::string(p.texto_a.c_str()), c.a);
    EXPECT_EQ(std::string(p.texto_b.c_str()), c.b);
    EXPECT_EQ(std::string(p.texto_c.c_str()), c.c);
    EXPECT_EQ(p.vista_valida, c.vista);
    // The flag and the rectangle must agree: a refused corner has to leave the rectangle invalid
    // too.
    EXPECT_EQ(p.rect_vista.Is_Valid(), c.vista);
    EXPECT_EQ(p.modo_3d, c.modo);
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TStringNomFitx const nombre = Nombre(Escribe("caso.qjt", Une(c.lineas)));
    TSessionProfile p;
    DString error;
    bool const ok = p.Read(nombre, error);
    EXPECT_EQ(ok, c.error == kNinguno) << error.c_str();
    if (c.error == kDanyado) {
      EXPECT_EQ(std::string(error.c_str()), "Damaged profile: " + std::string(nombre.c_str()));
    } else if (c.error == kNueva) {
      EXPECT_EQ(std::string(error.c_str()), std::string(TIdiomaDefGPS::Texto('E', kLineaVersionNueva).c_str()));
    }
    // Comes before the exit for failed reads on purpose, since the partial contents of a refused
    // file are checked as well.
    compara(p, c);
    if (!ok) continue;
    if (c.vista) {
      TPuntoUTM u;
      ASSERT_TRUE(p.rect_vista.esquina2.Get_UTM(u));
      EXPECT_DOUBLE_EQ(u.x, 440000.0);
      EXPECT_DOUBLE_EQ(u.y, 4591000.0);
    }
    // And back: written in the newest layout, it reads as the same profile.
    TStringNomFitx const vuelta = Nombre(dir + "/vuelta.qjt");
    // Write and Read are used instead of Save and Load because names such as "t.trk" have no file
    // behind them, and saving and loading drops missing local files.
    ASSERT_TRUE(p.Write(vuelta, error)) << error.c_str();
    TSessionProfile q;
    ASSERT_TRUE(q.Read(vuelta, error)) << error.c_str();
    compara(q, c);
  }
}

TEST_F(Perfiles, TheCameraOfA3DViewComesBackWithinTheLinesRounding) {
  for (int precision : {0, 2}) {
    SCOPED_TRACE(precision);
    *Coord_Settings().precision_display = precision;
    // Whole metres are rounded, two decimals cut.
    double const redondeo = precision == 2 ? 0.01 : 0.5 + 1e-6;
    TSessionProfile p;
    TPuntoCoord a, b;
    a.Set_Grados(TPuntoGrados(1.52, 42.50));
    b.Set_Grados(TPuntoGrados(1.60, 42.56));
    p.rect_vista = TRectCoord(a, b);
    p.vista_valida = true;
    p.modo_3d = 2;
    p.valor_camara1 = 35.1234f;
    p.valor_camara2 = -120.9876f;
    p.ojo.Set_Grados(TPuntoGrados(1.5311, 42.5102, 2150.25f));
    p.objetivo.Set_Grados(TPuntoGrados(1.5533, 42.5299, 1310.5f));
    DString error;
    TStringNomFitx const nombre = Nombre(dir + "/camara.qjt");
    ASSERT_TRUE(p.Write(nombre, error)) << error.c_str();
    TSessionProfile q;
    ASSERT_TRUE(q.Read(nombre, error)) << error.c_str();
    EXPECT_EQ(q.modo_3d, 2);
    // The tolerance stays at 0.001 for both display precisions, so these values must keep their
    // decimals even when coordinates are written in whole metres.
    EXPECT_NEAR(q.valor_camara1, 35.1234f, 0.001);
    EXPECT_NEAR(q.valor_camara2, -120.9876f, 0.001);
    for (auto [antes, despues] : {std::pair{&p.ojo, &q.ojo}, std::pair{&p.objetivo, &q.objetivo}}) {
      TPuntoUTM u, v;
      ASSERT_TRUE(antes->Get_UTM(u));
      ASSERT_TRUE(despues->Get_UTM(v));
      // Eastings and northings can be compared only within one zone, so the zones are checked
      // first.
      EXPECT_EQ(u.zona, v.zona);
      // The compact point's unit adds its couple of centimetres to the line's rounding.
      EXPECT_NEAR(u.x, v.x, redondeo + 0.03);
      EXPECT_NEAR(u.y, v.y, redondeo + 0.03);
      // The altitude must not follow the display precision either: 2150.25 written as 2150 would
      // miss by 0.25.
      EXPECT_NEAR(antes->altitud, despues->altitud, 0.001);
    }
    ASSERT_TRUE(q.vista_valida);
    TPuntoUTM u, v;
    ASSERT_TRUE(p.rect_vista.esquina1.Get_UTM(u));
    ASSERT_TRUE(q.rect_vista.esquina1.Get_UTM(v));
    // The corners get the line's rounding alone, without the extra 0.03 allowed for the eye and
    // the target.
    EXPECT_NEAR(u.x, v.x, redondeo);
    EXPECT_NEAR(u.y, v.y, redondeo);
  }
}

// The corners' lines against PROJ's UTM of the same points.
TEST_F(Perfiles, TheCornersUtmLinesAgreeWithProj) {
  struct Caso {
    int precision;
    double tolerancia;
  } const casos[] = {{0, 1.0}, {2, 0.01}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.precision);
    *Coord_Settings().precision_display = c.precision;
    TPuntoCoord a, b;
    a.Set_Grados(TPuntoGrados(2.0913, 41.3851));
    b.Set_Grados(TPuntoGrados(2.2012, 41.4532));
    TSessionProfile p;
    p.rect_vista = TRectCoord(a, b);
    p.vista_valida = true;
    DString error;
    ASSERT_TRUE(p.Write(Nombre(dir + "/utm.qjt"), error)) << error.c_str();
    Lista const lineas = Lineas(quorv_test::ReadFileBytes(dir + "/utm.qjt"));
    // The corners occupy indexes 4 to 9, so ten lines are needed before the loop below may index
    // them.
    ASSERT_GE(lineas.size(), 10u);
    std::string entrada;
    for (TPuntoCoord const& p_ : {a, b}) {
      TPuntoGrados g;
      // PROJ is given the degrees read back from the stored points, not the literals above. Any
      // rounding made when a point is stored then affects both sides alike, and the comparison
      // measures the UTM conversion itself.
      ASSERT_TRUE(p_.Get_Grados(g));
      char texto[96];
      std::snprintf(texto, sizeof texto, "%.10f %.10f\n", g.lon, g.lat);
      entrada += texto;
    }
    std::string salida;
    // Zone 31 spans 0 to 6 degrees east, which covers both longitudes. With longlat the input
    // order is longitude, then latitude.
    ASSERT_TRUE(quorv_test::RunPeer("cs2cs", "-f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=31 +datum=WGS84",
                                    entrada, salida, "proj-bin"));
    double x[2] = {0, 0}, y[2] = {0, 0};
    // cs2cs prints a height after each pair; %*s skips the first one, and skipped fields are not
    // counted, hence 4.
    ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf %*s %lf %lf", &x[0], &y[0], &x[1], &y[1]), 4) << salida;
    for (int k = 0; k < 2; ++k) {
      // Each corner takes three lines: k = 0 reads indexes 4, 5 and 6, and k = 1 reads 7, 8 and 9.
      std::string const& ex = lineas[4 + 3 * k];
      std::string const& ny = lineas[5 + 3 * k];
      EXPECT_EQ(lineas[6 + 3 * k], "31T");
      EXPECT_EQ(ex.find('.') != std::string::npos, c.precision == 2) << ex;
      EXPECT_NEAR(std::stod(ex), x[k], c.tolerancia) << ex;
      EXPECT_NEAR(std::stod(ny), y[k], c.tolerancia) << ny;
    }
  }
}

// ---- The names ----

TEST_F(Perfiles, TheWebMapsStayAndTheMissingLocalOneIsDropped) {
  // Gives one of the two tracks a real file; "perdido.trk" gets none and must be gone after saving
  // and loading.
  Escribe("tiene.trk", "x");
  TSessionProfile p;
  // Three web addresses, one with its scheme in capitals, and one local map without a file. The
  // web ones must survive although no file on disk answers to them.
  for (std::string n : {std::string("http://mapas.example/a.ecw"), std::string("https://mapas.example/b.ecw"),
                        std::string("ECWP://mapas.example/c.ecw"), std::string(Nombre(dir + "/no_esta.map").c_str())}) {
    auto* m = new TFitxPerfil;
    m->nombre = n.c_str();
    p.mapas.Insert(m);
  }
  p.tracks.Insert(new TStringNomFitx(Nombre(dir + "/tiene.trk")));
  p.tracks.Insert(new TStringNomFitx(Nombre(dir + "/perdido.trk")));
  DString error;
  TStringNomFitx const nombre = Nombre(dir + "/web.qjt");
  ASSERT_TRUE(p.Save(nombre, error)) << error.c_str();
  Lista const web = {"http://mapas.example/a.ecw", "https://mapas.example/b.ecw", "ECWP://mapas.example/c.ecw"};
  TSessionProfile q;
  ASSERT_TRUE(q.Load(nombre, error)) << error.c_str();
  EXPECT_EQ(Mapas(q), web);
  EXPECT_EQ(Nombres(q.tracks), Lista{Nombre(dir + "/tiene.trk").c_str()});
}

TEST_F(Perfiles, NamesUnderTheProgramFolderAreStoredWithItsMacro) {
  std::string const programa = dir + "/programa";
  Escribe("programa/tracks/t.trk", "x");
  Escribe("programa/maps/m.map", "x");
  // Must be set before Save, which needs the folder to shorten the names, and must still hold at
  // Load, which expands them again.
  TStringNomFitx::Set_Path_Main_App(Nombre(programa).c_str());
  std::string const track = Nombre(programa + "/tracks/t.trk").c_str();
  std::string const mapa = Nombre(programa + "/maps/m.map").c_str();
  TSessionProfile p;
  p.tracks.Insert(new TStringNomFitx(track.c_str()));
  auto* m = new TFitxPerfil;
  m->nombre = mapa.c_str();
  p.mapas.Insert(m);
  DString error;
  TStringNomFitx const nombre = Nombre(dir + "/macro.qjt");
  ASSERT_TRUE(p.Save(nombre, error)) << error.c_str();
  std::string const primera = quorv_test::ReadFileBytes(dir + "/macro.qjt");
  Lista const lineas = Lineas(primera);
  ASSERT_GE(lineas.size(), 3u);
  // Index 2 is the first track, after the oldest form's map line and the track count.
  EXPECT_EQ(lineas[2], "$(QuorvGPSApp)\\tracks\\t.trk");
  // The CR LF on both sides makes the match a whole line, wherever the map list falls in the file.
  EXPECT_NE(primera.find("\r\n$(QuorvGPSApp)\\maps\\m.map\r\n"), std::string::npos);
  // The profile still names the files, so a second save writes the same file.
  EXPECT_EQ(Nombres(p.tracks), Lista{track});
  EXPECT_EQ(Mapas(p), Lista{mapa});
  ASSERT_TRUE(p.Save(nombre, error)) << error.c_str();
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/macro.qjt"), primera);
  TSessionProfile q;
  ASSERT_TRUE(q.Load(nombre, error)) << error.c_str();
  EXPECT_EQ(Nombres(q.tracks), Lista{track});
  EXPECT_EQ(Mapas(q), Lista{mapa});
}

TEST_F(Perfiles, ARelativeNameFoundBesideTheProfileIsMadeAbsolute) {
  Escribe("junto/al_lado.trk", "x");
  // One listed track lies beside the profile and the other exists nowhere. The first must become a
  // full path, the second must stay as written. The capitals in ".PRF" also check that the
  // extension's case does not matter.
  TStringNomFitx const nombre = Nombre(Escribe("junto/rel.PRF", Une({"VOID", "2", "al_lado.trk", "lejos.trk", "0"})));
  TSessionProfile p;
  DString error;
  ASSERT_TRUE(p.Load(nombre, error)) << error.c_str();
  EXPECT_EQ(Nombres(p.tracks), (Lista{Nombre(dir + "/junto/al_lado.trk").c_str(), "lejos.trk"}));
  EXPECT_EQ(std::string(p.fichero.c_str()), std::string(nombre.c_str()));
}

TEST_F(Perfiles, OnlyJobFilesAreReadOrWritten) {
  // The contents would be a valid profile, so the refusal can come only from the name. "notes" has
  // no file at all, yet gives the same text instead of a missing-file error.
  Escribe("notes.txt", Une({"VOID", "0", "0"}));
  for (std::string const n : {"notes.txt", "notes"}) {
    SCOPED_TRACE(n);
    TStringNomFitx const nombre = Nombre(dir + "/" + n);
    std::string const esperado = "Unknown file format: " + std::string(nombre.c_str());
    TSessionProfile p;
    DString error;
    EXPECT_FALSE(p.Load(nombre, error));
    EXPECT_EQ(std::string(error.c_str()), esperado);
    // Emptied so that the next check sees the text set by Save and not the one left by Load.
    error.Vacia();
    EXPECT_FALSE(p.Save(nombre, error));
    EXPECT_EQ(std::string(error.c_str()), esperado);
  }
  // A refused Save must not leave a new file behind.
  EXPECT_FALSE(fs::exists(dir + "/notes"));
  // A profile that is not there: the reason names it.
  TSessionProfile p;
  DString error;
  TStringNomFitx const falta = Nombre(dir + "/falta.qjt");
  EXPECT_FALSE(p.Load(falta, error));
  EXPECT_NE(std::string(error.c_str()).find(falta.c_str()), std::string::npos) << error.c_str();
}

// ---- Saving ----

TEST_F(Perfiles, AFailedSaveKeepsTheOldProfileAndSaysWhy) {
  Escribe("uno.trk", "x");
  TSessionProfile viejo;
  viejo.tracks.Insert(new TStringNomFitx(Nombre(dir + "/uno.trk")));
  TStringNomFitx const nombre = Nombre(dir + "/seguro.qjt");
  DString error;
  ASSERT_TRUE(viejo.Save(nombre, error)) << error.c_str();
  std::string const antes = quorv_test::ReadFileBytes(dir + "/seguro.qjt");
  TSessionProfile nuevo;
  nuevo.texto_a = "otro";
  // The save is made to fail once at the rename and once at the write; in both cases the earlier
  // file must stay byte for byte the same.
  for (plat::FileFault fallo : {plat::FileFault::kRename, plat::FileFault::kWrite}) {
    SCOPED_TRACE(static_cast<int>(fallo));
    plat::ArmFileFault(fallo, 1);
    DString motivo;
    bool const ok = nuevo.Save(nombre, motivo);
    // Disarmed before the checks, so that a failed expectation cannot leave the fault active for
    // later file work, including the successful Save at the end.
    plat::ArmFileFault(fallo, 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(motivo.IsEmpty());
    EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/seguro.qjt"), antes);
  }
  // A folder that is not there.
  DString motivo;
  // Save is expected to fail here and give a reason, not to create the missing folders.
  EXPECT_FALSE(nuevo.Save(Nombre(dir + "/no/hay/p.qjt"), motivo));
  EXPECT_FALSE(motivo.IsEmpty());
  // With the faults gone the same profile saves over the old file, so the failed attempts did not
  // spoil it.
  ASSERT_TRUE(nuevo.Save(nombre, error)) << error.c_str();
  TSessionProfile leido;
  ASSERT_TRUE(leido.Load(nombre, error)) << error.c_str();
  EXPECT_EQ(std::string(leido.texto_a.c_str()), "otro");
}

}  // namespace
