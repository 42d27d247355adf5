#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/xml_document.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

std::string Path(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

std::string Kml(std::string const& cuerpo) {
  return "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" + cuerpo +
         "</Document></kml>\n";
}

std::string Marca(std::string const& nombre, std::string const& geometria) {
  return "<Placemark><name>" + nombre + "</name>" + geometria + "</Placemark>";
}

std::string Linea(std::string const& c) { return "<LineString><coordinates>" + c + "</coordinates></LineString>"; }

// Holds what a read produced. The list is made not to own its elements, so the destructor deletes
// them; pointers from Tracks() and Listas() are good as long as this object lives.
struct Elementos {
  VectorP<TElementoGPS> lista{4, 4, false};
  ~Elementos() {
    for (int32_t i = 0; i < lista.Count(); ++i) {
      // Slots of the list can be empty, so both loops ask Exists() before they touch one.
      if (lista.Exists(i)) delete &lista[i];
    }
  }
  template <class T>
  std::vector<T*> De(TTipoObjetoGPS tipo) {
    // The cast rests on the type tag: T has to be the class that goes with tipo. The order of the
    // file is kept, so the tests can index the result.
    std::vector<T*> v;
    for (int32_t i = 0; i < lista.Count(); ++i) {
      if (lista.Exists(i) && lista[i].Tipo_Obj() == tipo) v.push_back(static_cast<T*>(&lista[i]));
    }
    return v;
  }
  std::vector<TVolGPS*> Tracks() { return De<TVolGPS>(TipoObj_Track); }
  std::vector<TBalizas*> Listas() { return De<TBalizas>(TipoObj_Balizas); }
};

// Reads file p into e. With sigue false the network links in it are not followed.
bool Lee(std::string const& p, Elementos& e, DString& error, bool sigue = true) {
  TXMLDocument doc;
  return Read_XML_Elements(doc, Nombre(p), e.lista, error, nullptr, false, sigue);
}

void Grados(TPuntoCoord const& p, double& lon, double& lat) {
  // Works on a copy, as the datum change alters the point and the caller's has to stay as read.
  TPuntoCoord c = p;
  c.Change_Datum(-1, 0);
  c.Get_Position(lon, lat);
}

// The linked files the tests serve, by URL, and the URLs asked for.
std::map<std::string, std::string>& Servidos() {
  // Kept behind a function because the fetcher is a plain function pointer and can carry no state
  // of its own.
  static std::map<std::string, std::string> m;
  return m;
}
std::vector<std::string>& Pedidos() {
  static std::vector<std::string> v;
  return v;
}
std::string& Ultima_Descarga() {
  static std::string s;
  return s;
}

bool Sirve(char const* url, char const* fichero, DString& error) {
  // Noted before the lookup, so a URL that is not served still counts as asked for. That tells a
  // failed download from a link refused beforehand.
  Pedidos().push_back(url);
  auto const i = Servidos().find(url);
  if (i == Servidos().end()) {
    // The reader adds a colon and the URL to this text, as the cases of NetworkLinks expect.
    error = "HTTP status 404";
    return false;
  }
  TStringNomFitx f(fichero);
  // The name arrives in the engine's form and is turned into the system's before writing; it is
  // remembered so that a test can check that the file was deleted.
  std::string const nativo = plat::SystemName(f.Nombre_Sistema().c_str());
  Ultima_Descarga() = nativo;
  return WriteFileBytes(nativo, i->second);
}

class Kml_ : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    Set_KML_Link_Fetcher(Sirve);
    Servidos().clear();
    Pedidos().clear();
  }
  void TearDown() override {
    Set_KML_Link_Fetcher(nullptr);
    ConDatums::TearDown();
  }
};

// The reader's cases, each a small document: the answer, the text, the tracks (points and segments
// each) and the lists (waypoints each, and names).
TEST_F(Kml_, ReaderCases) {
  struct Caso {
    char const* por_que;
    std::string cuerpo;
    bool ok;
    // A tuple with one value or with text in place of a number stops the read with this message.
    // What was read before it stays in the list: "kept before a failure" answers false and still
    // has its waypoint list.
    char const* error;
    // One entry for each track expected, with its number of points. The polygon gives the 4 points
    // of its outer ring and nothing of the inner one, and a placemark with both a point and a line
    // gives the line alone.
    std::vector<int> puntos_tracks;
    // Parts of a multigeometry become segments of one track: lines of 2, 1 and 2 points make 5
    // points in 3 segments.
    std::vector<int> segmentos_tracks;
    // Waypoints outside a folder go to a list named after the file, those inside to one named
    // after the folder. Of two names in a folder the last counts, and a slash in it becomes an
    // underscore.
    std::vector<std::string> nombres_listas;
  };
  std::vector<Caso> const casos = {
      {"a point", Marca("P", "<Point><coordinates>8.5,47.3</coordinates></Point>"), true, "", {}, {}, {"case.kml"}},
      {"two points", Marca("L", Linea("8.5,47.3,400 8.6,47.4,410")), true, "", {2}, {1}, {}},
      {"one value", Marca("L", Linea("8.5,47.3,400 8.5")), false, "Error in <coordinates> tag", {}, {}, {}},
      {"no number", Marca("L", Linea("8.5,north")), false, "Error in <coordinates> tag", {}, {}, {}},
      {"a point of no number", Marca("P", "<Point><coordinates>east,47</coordinates></Point>"), false,
       "Error in <coordinates> tag", {}, {}, {}},
      {"kept before a failure", Marca("A", "<Point><coordinates>1,1</coordinates></Point>") + Marca("L", Linea("1,1 x,y")),
       false, "Error in <coordinates> tag", {}, {}, {"case.kml"}},
      {"point and line", Marca("B", "<Point><coordinates>1,2</coordinates></Point>" + Linea("8.5,47.3 8.6,47.4")),
       true, "", {2}, {1}, {}},
      {"multigeometry", Marca("M", "<MultiGeometry>" + Linea("1,1 1.1,1.1") + Linea("2,2") + Linea("3,3 3.1,3.1") +
                                        "</MultiGeometry>"),
       true, "", {5}, {3}, {}},
      {"polygon", Marca("G", "<Polygon><outerBoundaryIs><LinearRing><coordinates>1,1 1,2 2,2 1,1</coordinates>"
                             "</LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>1.2,1.2 1.3,1.3"
                             "</coordinates></LinearRing></innerBoundaryIs></Polygon>"),
       true, "", {4}, {1}, {}},
      {"folders", Marca("D", "<Point><coordinates>1,1</coordinates></Point>") +
                      "<Folder><name>x</name><name>Outer</name>" + Marca("O", "<Point><coordinates>2,2</coordinates></Point>") +
                      "<Folder><name>In/ner</name>" + Marca("I", "<Point><coordinates>3,3</coordinates></Point>") +
                      "</Folder></Folder>",
       true, "", {}, {}, {"case.kml", "Outer", "In_ner"}},
      {"nothing", "<name>empty</name>", true, "", {}, {}, {}},
  };
  for (Caso const& c : casos) {
    // The cases reuse one file name, which is why the expected list is called "case.kml".
    std::string const p = Path("case.kml");
    ASSERT_TRUE(WriteFileBytes(p, Kml(c.cuerpo)));
    Elementos e;
    DString error;
    EXPECT_EQ(Lee(p, e, error), c.ok) << c.por_que << " " << error.c_str();
    EXPECT_STREQ(error.c_str(), c.error) << c.por_que;
    auto const tracks = e.Tracks();
    ASSERT_EQ(tracks.size(), c.puntos_tracks.size()) << c.por_que;
    for (size_t i = 0; i < tracks.size(); ++i) {
      EXPECT_EQ(tracks[i]->Num_Points(), c.puntos_tracks[i]) << c.por_que;
      int segmentos = 0;
      for (int k = 0; k < tracks[i]->Num_Points(); ++k) {
        // A segment begins at the first point and at each point that is not joined to the one
        // before.
        segmentos += k == 0 || !tracks[i]->puntos[k].Joined() ? 1 : 0;
        // Coordinates carry no times, so the points must not be given one.
        EXPECT_LT(tracks[i]->puntos[k].tiempo, 1.0) << c.por_que;
        if (k > 0) { EXPECT_EQ(tracks[i]->puntos[k].tramo, nullptr) << c.por_que; }
      }
      EXPECT_EQ(segmentos, c.segmentos_tracks[i]) << c.por_que;
      EXPECT_NE(tracks[i]->flags & TElementoGPS::kFlagVacio, 0u) << c.por_que;
    }
    auto const listas = e.Listas();
    ASSERT_EQ(listas.size(), c.nombres_listas.size()) << c.por_que;
    for (size_t i = 0; i < listas.size(); ++i) {
      EXPECT_STREQ(listas[i]->nom.nom_fitx_ext(), c.nombres_listas[i].c_str()) << c.por_que;
      EXPECT_EQ(listas[i]->Numero(), 1) << c.por_que;
    }
  }
}

TEST_F(Kml_, ValuesOfPointsLinesAndColours) {
  std::string const p = Path("values.kml");
  // One placemark for each reading rule: no altitude, blanks around the values, a line break
  // between tuples, colours with different alpha, a colour that is not hexadecimal and, last, a
  // point with a single value, which gives no waypoint but does not fail the read.
  std::string const cuerpo =
      Marca("P", "<description>a hut</description><Point><coordinates>8.5,47.3</coordinates></Point>") +
      Marca("Q", "<Point><coordinates> 8.25 , 47.5 , 1200 </coordinates></Point>") +
      Marca("L", Linea("8.5,47.3,400\n8.6,47.4,410")) +
      Marca("H", "<Style><LineStyle><color>7f0000ff</color></LineStyle></Style>" + Linea("1,1 2,2")) +
      Marca("O", "<Style><LineStyle><color>ff0000ff</color><width>4</width></LineStyle></Style>" + Linea("1,1 2,2")) +
      Marca("N", "<Style><LineStyle><color>zz</color></LineStyle></Style>" + Linea("1,1 2,2")) +
      Marca("T", "<Point><coordinates>8.5</coordinates></Point>");
  ASSERT_TRUE(WriteFileBytes(p, Kml(cuerpo)));
  Elementos e;
  DString error;
  ASSERT_TRUE(Lee(p, e, error)) << error.c_str();
  auto const listas = e.Listas();
  ASSERT_EQ(listas.size(), 1u);
  ASSERT_EQ(listas[0]->Numero(), 2) << "a Point that does not read notes no waypoint";
  TBaliza& w = listas[0]->Waypoint(0);
  double lon = 0;
  double lat = 0;
  Grados(w.posicion, lon, lat);
  EXPECT_NEAR(lon, 8.5, 1e-6);
  EXPECT_NEAR(lat, 47.3, 1e-6);
  // Two values mean the altitude is unknown, which is kept apart from an altitude of 0.
  EXPECT_EQ(w.posicion.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_STREQ(w.nom.c_str(), "P");
  EXPECT_STREQ(w.descripcion.c_str(), "a hut");
  EXPECT_NEAR(listas[0]->Waypoint(1).posicion.altitud, 1200, 1e-3);
  auto const tracks = e.Tracks();
  ASSERT_EQ(tracks.size(), 4u);
  EXPECT_STREQ(tracks[0]->nom.c_str(), "L");
  EXPECT_NEAR(tracks[0]->puntos[1].posicion.altitud, 410, 1e-3);
  Grados(tracks[0]->puntos[1].posicion, lon, lat);
  EXPECT_NEAR(lon, 8.6, 1e-6);
  EXPECT_NEAR(lat, 47.4, 1e-6);
  // Both colours are red without their alpha byte; a colour that does not read leaves the default.
  EXPECT_EQ(tracks[1]->color.color, 0x0000FFu);
  // KML writes alpha, blue, green, red, so without the first byte ff0000ff is 0000ff, with red in
  // the lowest byte as in the engine's colour.
  EXPECT_EQ(tracks[2]->color.color, 0x0000FFu);
  EXPECT_NE(tracks[3]->color.color, 0u);
  EXPECT_GT(tracks[0]->Total_Length(), 1000.0f) << "the full statistics pass ran";
}

// The one link of a Document is read instead of the rest; a link in the linked file is not followed,
// its own placemarks are read; refused hrefs never reach the fetch; the download goes after the read.
TEST_F(Kml_, NetworkLinks) {
  // The first of the two links has no address and has to be passed over in favour of the second.
  auto enlace = [](std::string const& href) {
    return "<NetworkLink><name>n</name></NetworkLink><NetworkLink><Link><href>" + href + "</href></Link></NetworkLink>";
  };
  Servidos()["http://example.test/a.kml"] =
      Kml(enlace("http://example.test/b.kml") + Marca("A", "<Point><coordinates>1,1</coordinates></Point>"));
  Servidos()["http://example.test/b.kml"] = Kml(Marca("B", "<Point><coordinates>2,2</coordinates></Point>"));
  std::string const p = Path("link.kml");
  // The file holds a line beside the link. It is skipped when the link is followed and read when
  // it is not, which the two blocks below tell apart.
  ASSERT_TRUE(WriteFileBytes(p, Kml(enlace("http://example.test/a.kml") + Marca("R", Linea("1,1 2,2")))));
  {
    Elementos e;
    DString error;
    ASSERT_TRUE(Lee(p, e, error)) << error.c_str();
    // b.kml is served but not asked for, which shows that following stops after one level.
    EXPECT_EQ(Pedidos(), std::vector<std::string>{"http://example.test/a.kml"});
    EXPECT_TRUE(e.Tracks().empty()) << "the rest of the document is not read";
    ASSERT_EQ(e.Listas().size(), 1u);
    EXPECT_STREQ(e.Listas()[0]->Waypoint(0).nom.c_str(), "A");
    // The list takes its name from the file that was opened, not from the one downloaded.
    EXPECT_STREQ(e.Listas()[0]->nom.nom_fitx_ext(), "link.kml");
    EXPECT_FALSE(Ultima_Descarga().empty());
    EXPECT_FALSE(std::filesystem::exists(Ultima_Descarga()));
    // The download had a folder of its own, and that goes as well.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Ultima_Descarga()).parent_path()));
  }
  {
    Pedidos().clear();
    Elementos e;
    DString error;
    ASSERT_TRUE(Lee(p, e, error, false)) << error.c_str();
    EXPECT_TRUE(Pedidos().empty()) << "without the follow flag nothing is fetched";
    EXPECT_EQ(e.Tracks().size(), 1u);
  }
  struct Caso {
    std::string href;
    std::string error;
    bool pide;
  };
  // The missing file is asked for, and the fetcher's error comes back with the URL added. The
  // others are refused unasked: a scheme other than http, a blank, or line breaks. The character
  // references are decoded with the XML, so the address already holds a real CR and LF when it is
  // judged, and the message shows them.
  std::vector<Caso> const casos = {
      {"http://example.test/missing.kml", "HTTP status 404: http://example.test/missing.kml", true},
      {"file:///etc/passwd", "KML network link refused: file:///etc/passwd", false},
      {"ftp://example.test/a.kml", "KML network link refused: ftp://example.test/a.kml", false},
      {"http://example.test/a b.kml", "KML network link refused: http://example.test/a b.kml", false},
      {"http://example.test/a&#13;&#10;Host: x", "KML network link refused: http://example.test/a\r\nHost: x", false},
  };
  for (Caso const& c : casos) {
    // Cleared for each case, so the size below counts this link's requests alone.
    Pedidos().clear();
    ASSERT_TRUE(WriteFileBytes(p, Kml(enlace(c.href))));
    Elementos e;
    DString error;
    EXPECT_FALSE(Lee(p, e, error)) << c.href;
    EXPECT_EQ(std::string(error.c_str()), c.error) << c.href;
    EXPECT_EQ(Pedidos().size(), c.pide ? 1u : 0u) << c.href;
  }
}

}  // namespace

namespace {

// One waypoint and one track in two segments of two points. The altitudes have fractions and one
// is negative, so rounding and sign both show after a conversion.
constexpr char kGpx[] =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"46.5\" lon=\"7.5\"><ele>1000.5</ele><name>Hut</name></wpt>\n"
    "<trk><name>Walk</name><trkseg>"
    "<trkpt lat=\"47.1\" lon=\"8.1\"><ele>400.25</ele><time>2024-05-01T10:20:30Z</time></trkpt>"
    "<trkpt lat=\"47.2\" lon=\"8.2\"><ele>401.5</ele><time>2024-05-01T10:20:31Z</time></trkpt></trkseg><trkseg>"
    "<trkpt lat=\"47.3\" lon=\"8.3\"><ele>410.5</ele><time>2024-05-01T10:21:30Z</time></trkpt>"
    "<trkpt lat=\"47.4\" lon=\"8.4\"><ele>-5</ele><time>2024-05-01T10:22:30Z</time></trkpt></trkseg></trk>\n</gpx>\n";

struct Esperado {
  double lon, lat, alt;
};
// The same four points as in kGpx, in the same order; the two have to be changed together.
// PeersReadOurKml also builds its track from this list.
std::vector<Esperado> const kTrack = {{8.1, 47.1, 400.25}, {8.2, 47.2, 401.5}, {8.3, 47.3, 410.5}, {8.4, 47.4, -5}};

void Comprueba_Track(TVolGPS& t, bool con_altitud, std::string const& que) {
  ASSERT_EQ(t.Num_Points(), 4) << que;
  for (int i = 0; i < 4; ++i) {
    double lon = 0;
    double lat = 0;
    Grados(t.puntos[i].posicion, lon, lat);
    EXPECT_NEAR(lon, kTrack[i].lon, 1e-6) << que << i;
    // 1e-6 degrees of latitude is about a tenth of a metre.
    EXPECT_NEAR(lat, kTrack[i].lat, 1e-6) << que << i;
    if (con_altitud) {
      EXPECT_NEAR(t.puntos[i].posicion.altitud, kTrack[i].alt, 0.01) << que << i;
    } else {
      // For a peer that leaves the altitudes out, the points have to carry the marker for none.
      EXPECT_EQ(t.puntos[i].posicion.altitud, TPuntoCoord::kSinAltitud) << que << i;
    }
  }
  EXPECT_TRUE(t.puntos[1].Joined()) << que;
  // The break between the segments has to survive the way through the peer's KML.
  EXPECT_FALSE(t.puntos[2].Joined()) << que << ": the second segment";
  EXPECT_TRUE(t.puntos[3].Joined()) << que;
}

// gpsbabel's and ogr2ogr's KML of one GPX: the tracks in their segments and the waypoint lists.
TEST_F(Kml_, PeersKml) {
  // Asserted, so a machine without the program fails the test and does not pass over it in
  // silence.
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  ASSERT_TRUE(quorv_test::HavePeer("ogr2ogr"));
  std::string const dir = quorv_test::NewTempSubdir("kml_peers");
  ASSERT_TRUE(WriteFileBytes(dir + "/in.gpx", kGpx));
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/in.gpx' -o kml -F '" + dir + "/babel.kml'"), 0);
  // The layers are named, so the output holds the waypoints and the tracks and no others from the
  // GPX.
  ASSERT_EQ(quorv_test::RunCommand("ogr2ogr -f KML '" + dir + "/ogr.kml' '" + dir +
                                   "/in.gpx' waypoints tracks 2>/dev/null"),
            0);
  {
    Elementos e;
    DString error;
    ASSERT_TRUE(Lee(dir + "/babel.kml", e, error)) << error.c_str();
    auto const tracks = e.Tracks();
    ASSERT_EQ(tracks.size(), 1u);
    // gpsbabel gives the placemark with the line this name, so "Walk" does not come through as the
    // track's name.
    EXPECT_STREQ(tracks[0]->nom.c_str(), "Path");
    Comprueba_Track(*tracks[0], true, "gpsbabel");
    std::vector<std::string> nombres;
    for (TBalizas* l : e.Listas()) nombres.push_back(l->nom.nom_fitx_ext());
    // gpsbabel also writes the track points as placemarks in a folder of their own, hence a second
    // list with 4 waypoints.
    EXPECT_EQ(nombres, (std::vector<std::string>{"Waypoints", "Points"}));
    TBalizas* puntos = e.Listas()[1];
    ASSERT_EQ(puntos->Numero(), 4);
    EXPECT_NEAR(puntos->Waypoint(3).posicion.altitud, -5, 0.01);
    TBalizas* waypoints = e.Listas()[0];
    ASSERT_EQ(waypoints->Numero(), 1);
    EXPECT_STREQ(waypoints->Waypoint(0).nom.c_str(), "Hut");
    EXPECT_NEAR(waypoints->Waypoint(0).posicion.altitud, 1000.5, 0.01);
  }
  {
    Elementos e;
    DString error;
    ASSERT_TRUE(Lee(dir + "/ogr.kml", e, error)) << error.c_str();
    auto const tracks = e.Tracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_STREQ(tracks[0]->nom.c_str(), "Walk");
    EXPECT_EQ(tracks[0]->color.color, 0x0000FFu) << "red";
    Comprueba_Track(*tracks[0], false, "ogr2ogr");
    ASSERT_EQ(e.Listas().size(), 1u);
    EXPECT_STREQ(e.Listas()[0]->Waypoint(0).nom.c_str(), "Hut");
  }
}

// Our KML of a track, a waypoint list and a route: well-formed, read by gpsbabel and ogrinfo, and
// read back by us.
TEST_F(Kml_, PeersReadOurKml) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  ASSERT_TRUE(quorv_test::HavePeer("ogrinfo"));
  ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
  std::string const dir = quorv_test::NewTempSubdir("kml_ours");
  // Takes over the three elements inserted below and deletes them at the end of the test, so t can
  // still be compared after the file is read back.
  Elementos e;
  auto* t = new TVolGPS(nullptr);
  t->nom = Nombre(dir + "/walk.trk");
  // The ampersand has to be escaped on writing; xmllint and the comparison of the comment after
  // reading both depend on it.
  t->comentarios = "evening & more";
  t->color = TColorIG(0x0000FF);
  for (size_t i = 0; i < kTrack.size(); ++i) {
    auto* p = new TPuntVol();
    p->posicion.Set_Grados(TPuntoGrados(kTrack[i].lon, kTrack[i].lat, static_cast<float>(kTrack[i].alt)));
    // One point without altitude, to follow through three forms: a tuple of two values in the
    // file, 0 in ogrinfo's output and the marker again when read back.
    if (i == 1) p->posicion.altitud = TPuntoCoord::kSinAltitud;
    // Position -1 adds at the end; the comparisons further down count on the points keeping this
    // order.
    t->Add_Point(p, -1, false);
  }
  e.lista.Insert(t);
  auto* l = new TBalizas(nullptr);
  l->nom = Nombre(dir + "/huts.wpt");
  auto* b = new TBaliza(l);
  b->nom = "Hut";
  b->descripcion = "wooden";
  b->posicion.Set_Grados(TPuntoGrados(7.5, 46.5, 1000.7f));
  l->Insert_Waypoint(b, -1, false);
  // A waypoint without a position has nothing to write.
  auto* sin = new TBaliza(l);
  sin->nom = "Nowhere";
  l->Insert_Waypoint(sin, -1, false);
  e.lista.Insert(l);
  auto* r = new TRuta(nullptr);
  r->nom = Nombre(dir + "/tour.rte");
  // A route has its own colour field, tested with a colour other than the track's so that the two
  // lines can be told apart.
  r->color_linea = 0x00FF00;
  for (int i = 0; i < 2; ++i) {
    auto* w = new TBaliza(r);
    w->nom = i == 0 ? "Start" : "End";
    w->posicion.Set_Grados(TPuntoGrados(9 + i, 45, 100));
    r->Insert_Waypoint(w, -1, false);
  }
  e.lista.Insert(r);
  std::string const p = dir + "/ours.kml";
  DString error;
  ASSERT_TRUE(Write_XML_Elements(e.lista, Nombre(p), error)) << error.c_str();
  std::string const texto = ReadFileBytes(p);
  // Fifteen decimals, whole metres, two values for a point without altitude, a blank after each tuple.
  EXPECT_NE(texto.find("<coordinates>8.099999986588955,47.099999841302633,400 8.199999947100878,47.199999969452620 "
                       "8.299999907612801,47.299999929964542,410 8.399999868124723,47.399999890476465,-5&#32;"),
            std::string::npos)
      << texto;
  // The engine's 0x0000FF, red, written with a full alpha byte in front.
  EXPECT_NE(texto.find("<color>ff0000ff</color>"), std::string::npos);
  EXPECT_NE(texto.find("<color>ff00ff00</color>"), std::string::npos);
  EXPECT_EQ(quorv_test::RunCommand("xmllint --noout '" + p + "'"), 0);

  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("gpsbabel", "-i kml -f '" + p + "' -o unicsv -F -", "", salida, "gpsbabel"));
  // unicsv puts latitude before longitude, the reverse of the KML tuples.
  for (char const* s : {"Hut", "Start", "End", "46.500000,7.500000", "45.000000,9.000000", "1000"}) {
    EXPECT_NE(salida.find(s), std::string::npos) << s << "\n" << salida;
  }
  ASSERT_TRUE(quorv_test::RunPeer("ogrinfo", "-ro -al '" + p + "'", "", salida, "gdal-bin"));
  // ogrinfo shows pens as red, green, blue, alpha, so KML's ff0000ff appears here as FF0000FF and
  // the green line as 00FF00FF.
  for (char const* s : {"Name (String) = walk", "Name (String) = Hut", "Name (String) = tour", "PEN(c:#FF0000FF)",
                        "PEN(c:#00FF00FF)"}) {
    EXPECT_NE(salida.find(s), std::string::npos) << s << "\n" << salida;
  }
  // The track's line as ogrinfo reads it, within the stored angle's unit; altitudes as whole metres.
  size_t const i = salida.find("LINESTRING Z (");
  ASSERT_NE(i, std::string::npos) << salida;
  // 14 is the length of the text searched for, so the cut starts at the first number and ends
  // before the closing bracket.
  std::string linea = salida.substr(i + 14, salida.find(')', i) - i - 14);
  // With the commas turned into blanks one stream reads all the numbers: 4 points of 3 values make
  // the 12 asserted below.
  for (char& c : linea) c = c == ',' ? ' ' : c;
  std::istringstream numeros(linea);
  std::vector<double> v;
  for (double x; numeros >> x;) v.push_back(x);
  ASSERT_EQ(v.size(), 12u) << linea;
  // The altitudes as written, without their fractions: 400.25 gives 400 and 410.5 gives 410. The
  // second is the point without altitude, for which ogrinfo reports 0.
  double const alturas[] = {400, 0, 410, -5};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[3 * k], kTrack[k].lon, 1e-6) << k;
    EXPECT_NEAR(v[3 * k + 1], kTrack[k].lat, 1e-6) << k;
    EXPECT_NEAR(v[3 * k + 2], alturas[k], 0.01) << k;
  }

  Elementos leidos;
  ASSERT_TRUE(Lee(p, leidos, error)) << error.c_str();
  auto const tracks = leidos.Tracks();
  ASSERT_EQ(tracks.size(), 2u) << "the track and the route's line";
  EXPECT_STREQ(tracks[0]->nom.c_str(), "walk");
  EXPECT_STREQ(tracks[0]->comentarios.c_str(), "evening & more");
  EXPECT_EQ(tracks[0]->color.color, 0x0000FFu);
  ASSERT_EQ(tracks[0]->Num_Points(), 4);
  EXPECT_EQ(tracks[0]->puntos[0].posicion.altitud, 400.0f);
  EXPECT_EQ(tracks[0]->puntos[1].posicion.altitud, TPuntoCoord::kSinAltitud);
  // Compares stored positions and not degrees with a tolerance: the decimals written are enough to
  // get the same position back.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(tracks[0]->puntos[i].posicion.Same_Position(t->puntos[i].posicion)) << i;
  EXPECT_EQ(tracks[1]->color.color, 0x00FF00u);
  auto const listas = leidos.Listas();
  // The route is written twice over, as a line and as a list of its waypoints, so it counts among
  // the tracks above and among the lists here.
  ASSERT_EQ(listas.size(), 2u);
  EXPECT_STREQ(listas[0]->nom.nom_fitx_ext(), "huts.wpt");
  EXPECT_STREQ(listas[0]->Waypoint(0).descripcion.c_str(), "wooden");
  EXPECT_EQ(listas[0]->Numero(), 1);
  EXPECT_EQ(texto.find("Nowhere"), std::string::npos);
  // The fraction is cut, not rounded: 1000.7 became 1000.
  EXPECT_EQ(listas[0]->Waypoint(0).posicion.altitud, 1000.0f);
  EXPECT_STREQ(listas[1]->nom.nom_fitx_ext(), "tour.rte");
  EXPECT_EQ(listas[1]->Numero(), 2);
}

}  // namespace

namespace {

// A network link fetched by the HTTP client from a loopback python3 http.server serving a folder.
TEST_F(Kml_, NetworkLinkOverLoopbackHttp) {
  ASSERT_TRUE(quorv_test::HavePeer("python3"));
  // Takes out the fetcher that SetUp installed, so the reader falls back on its own HTTP client.
  Set_KML_Link_Fetcher(nullptr);
  std::string const dir = quorv_test::NewTempSubdir("kml_http");
  ASSERT_TRUE(WriteFileBytes(dir + "/linked.kml", Kml(Marca("Far", "<Point><coordinates>3,4</coordinates></Point>"))));
  // The server takes a free port itself and says which on its first line.
  std::string const pid = dir + "/pid";
  std::string const puerto = dir + "/port";
  // Port 0 lets the system pick a free one. The number is written to the file named by the second
  // argument, and from then on the server answers until it is killed.
  std::string const servidor =
      "import http.server,functools,sys\n"
      "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
      "s=http.server.HTTPServer(('127.0.0.1',0),h)\n"
      "open(sys.argv[2],'w').write(str(s.server_address[1]))\n"
      "s.serve_forever()\n";
  ASSERT_TRUE(WriteFileBytes(dir + "/server.py", servidor));
  // Runs in the background so that the command returns at once; the shell leaves the process
  // number in the pid file.
  ASSERT_EQ(quorv_test::RunCommand("python3 '" + dir + "/server.py' '" + dir + "' '" + puerto +
                                   ".tmp' >/dev/null 2>&1 & echo $! > '" + pid + "'"),
            0);
  // Kills the server when the test ends, also when a failed ASSERT leaves it early.
  struct Para {
    std::string pid;
    ~Para() { quorv_test::RunCommand("kill $(cat '" + pid + "') 2>/dev/null"); }
  } para{pid};
  std::string numero;
  // The server starts on its own time, so the port file is polled, up to 100 times with a tenth of
  // a second between, about ten seconds in all.
  for (int i = 0; i < 100 && numero.empty(); ++i) {
    numero = ReadFileBytes(puerto + ".tmp");
    if (numero.empty()) quorv_test::RunCommand("sleep 0.1");
  }
  ASSERT_FALSE(numero.empty()) << "the loopback server did not start";
  std::string const p = dir + "/link.kml";
  ASSERT_TRUE(WriteFileBytes(p, Kml("<NetworkLink><Link><href>http://127.0.0.1:" + numero +
                                    "/linked.kml</href></Link></NetworkLink>")));
  Elementos e;
  DString error;
  ASSERT_TRUE(Lee(p, e, error)) << error.c_str();
  ASSERT_EQ(e.Listas().size(), 1u);
  EXPECT_STREQ(e.Listas()[0]->Waypoint(0).nom.c_str(), "Far");
  // The same server is asked for a file it does not have. The read has to fail, and the message
  // has to hold both the status and the address.
  ASSERT_TRUE(WriteFileBytes(p, Kml("<NetworkLink><Link><href>http://127.0.0.1:" + numero +
                                    "/missing.kml</href></Link></NetworkLink>")));
  Elementos f;
  EXPECT_FALSE(Lee(p, f, error));
  std::string const texto = error.c_str();
  EXPECT_NE(texto.find("404"), std::string::npos) << texto;
  EXPECT_NE(texto.find("/missing.kml"), std::string::npos) << texto;
}

}  // namespace
