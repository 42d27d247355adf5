/*
 * Takes tracks through GPX in both directions: points built by hand are saved and read back, and
 * GPX texts built with Gpx and Pt are written to the test directory and loaded. TVolGPS loads a
 * single track through LeeEx or Lee_XML, while Lee collects the tracks, routes and waypoint lists
 * of a file into an Elementos, which owns them. Positions are held in the current datum, so Grados
 * turns them back into degrees before they are compared. The peer tests run xmllint, gpsbabel and
 * ogr2ogr, and fail where these are not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/base/xml_document.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;
using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC

std::string Path(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

// The body goes in unescaped, so callers pass ready markup.
std::string Gpx(std::string const& cuerpo) {
  return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
         cuerpo + "\n</gpx>\n";
}

// Latitude comes first here, while Punto takes longitude first. Ten significant digits are needed
// because a stream's default of six would turn 41.76543 into 41.7654. The extra markup becomes the
// content of the trkpt.
std::string Pt(double lat, double lon, char const* extra = "") {
  std::ostringstream s;
  s.precision(10);
  s << "<trkpt lat=\"" << lat << "\" lon=\"" << lon << "\">" << extra << "</trkpt>";
  return s.str();
}

// Change_Datum alters the point it is called on, so the shift from the current datum (-1) to WGS
// 84 (0) is made on a copy and the caller's point stays as it was.
void Grados(TPuntoCoord const& p, double& lon, double& lat) {
  TPuntoCoord c = p;
  c.Change_Datum(-1, 0);
  c.Get_Position(lon, lat);
}

// Owns the elements read into lista: the destructor deletes them, so a pointer from Primero must
// not be used once the struct is gone. Slots below Count() can be empty, which is why each loop
// asks Exists first.
struct Elementos {
  VectorP<TElementoGPS> lista{4, 4, false};
  ~Elementos() {
    for (int32_t i = 0; i < lista.Count(); ++i) {
      if (lista.Exists(i)) delete &lista[i];
    }
  }
  int32_t Cuenta(TTipoObjetoGPS tipo) const {
    int32_t n = 0;
    for (int32_t i = 0; i < lista.Count(); ++i) {
      if (lista.Exists(i) && lista[i].Tipo_Obj() == tipo) ++n;
    }
    return n;
  }
  // The cast is unchecked, so T must be the class that goes with tipo. Gives nullptr when there is
  // no such element; callers that use the result directly have to know that the file holds one.
  template <class T>
  T* Primero(TTipoObjetoGPS tipo) {
    for (int32_t i = 0; i < lista.Count(); ++i) {
      if (lista.Exists(i) && lista[i].Tipo_Obj() == tipo) return static_cast<T*>(&lista[i]);
    }
    return nullptr;
  }
};

// The XML document ends with this call, while the elements live on in e. With post set, waypoints
// that repeat a route or lie along a track are taken out of their list after reading; pass false
// to see what the file itself holds.
bool Lee(std::string const& p, Elementos& e, DString& error, bool post = true) {
  TXMLDocument doc;
  return Read_XML_Elements(doc, Nombre(p), e.lista, error, nullptr, post);
}

class GpxTrack : public geo_test::ConDatums {};

// ---- Round trip ----

struct PuntoCaso {
  double lon, lat;
  float alt;  // kSinAltitud: none
  double tiempo;  // 0: none
  // -1: none. 0 is a real count and has to come back as 0.
  int sat;
  // When cmt and sym are both empty the point gets no icon, and its adjuntos must be null after
  // reading.
  char const* cmt;
  char const* sym;
  // Starts a new segment at this point. In "three_segments" it is set on points 2 and 4, which
  // gives the segments {0, 1}, {2, 3} and {4}.
  bool nuevo_tramo;
};

// Each case is built in memory, saved with GravateComo, checked as well-formed XML by xmllint and
// read into a second track. Comparing that track with the table, not with the first one, also
// catches a value that was already wrong before saving.
TEST_F(GpxTrack, SavedAndReadBack) {
  float const sin = TPuntoCoord::kSinAltitud;
  struct Caso {
    char const* nombre;
    char const* comentarios;
    std::vector<PuntoCaso> puntos;
  } const casos[] = {
      {"plain", "", {{2.1234567, 41.7654321, 123.4f, kT0, 7, "", "", false}, {2.2, 41.8, 130.0f, kT0 + 10.4, -1, "", "", false}}},
      {"no_alt",
       "a <desc> & more",
       {{-70.5, -33.25, sin, 0, 12, "", "", false}, {-70.51, -33.26, -20.5f, kT0 + 60, 0, "", "", false}}},
      {"icons", "", {{10, 50, 1, kT0, -1, "look here", "flag.bmp", false}, {10.1, 50.1, 2, kT0 + 1, -1, "", "", false}}},
      {"three_segments",
       "",
       {{1, 1, 1, kT0, -1, "", "", false},
        {1.001, 1, 1, kT0 + 1, -1, "", "", false},
        {1.002, 1, 1, kT0 + 2, -1, "", "", true},
        {1.003, 1, 1, kT0 + 3, -1, "", "", false},
        {1.004, 1, 1, kT0 + 4, -1, "", "", true}}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS t;
    t.comentarios = c.comentarios;
    for (PuntoCaso const& pc : c.puntos) {
      auto* p = new TPuntVol();
      p->posicion = Punto(pc.lon, pc.lat);
      // Set after posicion, since assigning the whole point would overwrite the altitude.
      p->posicion.altitud = pc.alt;
      p->tiempo = pc.tiempo;
      p->satelites = static_cast<int8_t>(pc.sat);
      if (*pc.cmt != '\0' || *pc.sym != '\0') p->Set_Icon(pc.sym, pc.cmt, &t);
      // A point is joined to the one before it unless kUnido is cleared, and on saving a cleared
      // flag has to open a new trkseg.
      if (pc.nuevo_tramo) p->flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
      t.Add_Point(p, -1, false);
    }
    std::string const p = Path(std::string("carpeta_") + c.nombre + "/" + c.nombre + ".gpx");
    std::filesystem::create_directories(Path(std::string("carpeta_") + c.nombre));
    DString error;
    ASSERT_TRUE(t.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
    EXPECT_STREQ(t.nom.c_str(), Nombre(p).c_str());
    ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
    EXPECT_EQ(RunCommand("xmllint --noout '" + p + "'"), 0);
    std::string const texto = ReadFileBytes(p);
    // The track's name in the file is the file name without folder and extension:
    // "carpeta_plain/plain.gpx" gives "plain". The folder is named differently so that a mix-up
    // would show.
    EXPECT_NE(texto.find(std::string("<name>") + c.nombre + "</name>"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("-9999"), std::string::npos) << texto;

    TVolGPS r;
    ASSERT_TRUE(r.LeeEx(Nombre(p), error, nullptr, false, nullptr)) << error.c_str();
    EXPECT_STREQ(r.nom.c_str(), Nombre(p).c_str());
    EXPECT_EQ(r.flags & (TElementoGPS::kFlagVacio | TElementoGPS::kFlagModificado), 0u) << "marked saved";
    EXPECT_STREQ(r.comentarios.c_str(), c.comentarios);
    ASSERT_EQ(r.puntos.Count(), static_cast<int32_t>(c.puntos.size()));
    int segmentos = 0;
    for (int32_t i = 0; i < r.puntos.Count(); ++i) {
      PuntoCaso const& pc = c.puntos[static_cast<size_t>(i)];
      TPuntVol const& q = r.puntos[i];
      double lon = 0, lat = 0;
      Grados(q.posicion, lon, lat);
      // Degrees are cut at the sixth decimal, so 2.1234567 comes back as about 2.123456, up to
      // 1e-6 off. The rest of the tolerance is room for the change of datum and back.
      EXPECT_NEAR(lon, pc.lon, 1.5e-6) << i;
      EXPECT_NEAR(lat, pc.lat, 1.5e-6) << i;
      if (pc.alt == sin) {
        EXPECT_EQ(q.posicion.altitud, sin) << i;
      } else {
        // Leaves room for rounding to one decimal, at most 0.05, plus a little for float.
        EXPECT_NEAR(q.posicion.altitud, pc.alt, 0.051) << i;
      }
      // Times are written in whole seconds, so kT0 + 10.4 comes back as kT0 + 10. A point without
      // a time must stay at 0 and not gain one.
      EXPECT_EQ(q.tiempo, pc.tiempo == 0 ? 0.0 : std::floor(pc.tiempo)) << i;
      EXPECT_EQ(q.satelites, pc.sat) << i;
      if (*pc.cmt != '\0' || *pc.sym != '\0') {
        ASSERT_NE(q.adjuntos, nullptr) << i;
        TFitxCont* icono = q.adjuntos->Find_File(TFitxCont::kIcono);
        ASSERT_NE(icono, nullptr) << i;
        EXPECT_STREQ(icono->descripcion.c_str(), pc.cmt);
        EXPECT_STREQ(icono->nom.c_str(), pc.sym);
      } else {
        EXPECT_EQ(q.adjuntos, nullptr) << i;
      }
      // The first point opens a segment whatever its flag says; after it, each point that is not
      // joined opens another. The expected number below is counted in the same way from
      // nuevo_tramo.
      if (i == 0 || !q.Joined()) ++segmentos;
    }
    int esperados = 0;
    for (size_t i = 0; i < c.puntos.size(); ++i) {
      if (i == 0 || c.puntos[i].nuevo_tramo) ++esperados;
    }
    EXPECT_EQ(segmentos, esperados);
  }
}

// The children of each trkpt in the order of the GPX 1.1 schema.
TEST_F(GpxTrack, PointChildrenFollowTheSchemaOrder) {
  TVolGPS t;
  auto* p = new TPuntVol();
  p->posicion = Punto(3, 40);
  p->posicion.altitud = 10;
  p->tiempo = kT0;
  p->satelites = 5;
  p->Set_Icon("s.bmp", "c", &t);
  t.Add_Point(p, -1, false);
  std::string const f = Path("orden.gpx");
  DString error;
  ASSERT_TRUE(t.Guarda_XML(Nombre(f), error)) << error.c_str();
  std::string const texto = ReadFileBytes(f);
  // The search starts at the point itself, because tags such as <time> may also stand earlier in
  // the file, where they would give a false order.
  size_t const pt = texto.find("<trkpt");
  std::vector<size_t> pos;
  for (char const* e : {"<ele>", "<time>", "<cmt>", "<sym>", "<sat>"}) pos.push_back(texto.find(e, pt));
  for (size_t i = 0; i < pos.size(); ++i) {
    ASSERT_NE(pos[i], std::string::npos) << i << texto;
    if (i > 0) { EXPECT_LT(pos[i - 1], pos[i]) << texto; }
  }
  // The bounds in their order, each within the cut of the sixth decimal.
  size_t const b = texto.find("<bounds maxlat=\"");
  ASSERT_NE(b, std::string::npos) << texto;
  double v[4] = {0, 0, 0, 0};
  // sscanf gives 4 only if the attribute names match in exactly this order. With a single point in
  // the track, the maximum and minimum are the same position.
  ASSERT_EQ(std::sscanf(texto.c_str() + b, "<bounds maxlat=\"%lf\" maxlon=\"%lf\" minlat=\"%lf\" minlon=\"%lf\"", &v[0],
                        &v[1], &v[2], &v[3]),
            4);
  EXPECT_NEAR(v[0], 40, 1.5e-6);
  EXPECT_NEAR(v[1], 3, 1.5e-6);
  EXPECT_NEAR(v[2], 40, 1.5e-6);
  EXPECT_NEAR(v[3], 3, 1.5e-6);
}

// ---- Reading ----

TEST_F(GpxTrack, ReadingFixtures) {
  // Two names in one trk show which of them is kept, and two segments show how the break is
  // carried over. The file written from it, segs.gpx, is read again after the loop.
  std::string const dos_tramos =
      Gpx("<trk><name>given</name><name>second</name><trkseg>" + Pt(1, 2) + Pt(1.001, 2) + "</trkseg><trkseg>" +
          Pt(1.002, 2) + Pt(1.003, 2) + "</trkseg></trk>");
  struct Caso {
    char const* nombre;
    std::string texto;
    bool ok;
    char const* error;  // the name follows when it ends in a blank
    // Called only for files that load, so the failing cases leave it null.
    std::function<void(TVolGPS&, std::string const&)> mira;
  };
  Caso const casos[] = {
      {"segs.gpx", dos_tramos, true, "",
       [](TVolGPS& t, std::string const&) {
         // The segments are laid end to end in one list of points. The break is found on the first
         // point of the second segment, which is not joined and has a tramo with a colour of its
         // own; the first segment gets no tramo.
         ASSERT_EQ(t.puntos.Count(), 4);
         EXPECT_TRUE(t.puntos[1].Joined());
         EXPECT_FALSE(t.puntos[2].Joined());
         ASSERT_NE(t.puntos[2].tramo, nullptr);
         EXPECT_NE(t.puntos[2].tramo->color, -1);
         EXPECT_EQ(t.puntos[0].tramo, nullptr);
       }},
      {"wpts.gpx", Gpx("<wpt lat=\"1\" lon=\"2\"><name>a</name></wpt>"), false, "No trk sections in this file!", nullptr},
      {"empty.gpx", Gpx("<metadata/>"), false, "QuorvGPS could not read any usefull data from ", nullptr},
      {"notxml.gpx", "hello", false, "EOF at line 1, byte 5", nullptr},
      {"outside.gpx", Gpx("<trkseg>" + Pt(1, 2) + "</trkseg><rtept lat=\"1\" lon=\"2\"/><trk><trkseg>" + Pt(5, 6) +
                          "</trkseg></trk>"),
       true, "",
       [](TVolGPS& t, std::string const& p) {
         // Only the trkseg inside a trk counts, so the point at 1, 2 and the stray rtept are left
         // out. With one track in the file, the track keeps the name of the GPX file.
         ASSERT_EQ(t.puntos.Count(), 1);
         EXPECT_STREQ(t.nom.c_str(), Nombre(p).c_str());
       }},
      {"two.gpx", Gpx("<trk><trkseg>" + Pt(1, 2) + "</trkseg></trk><trk><trkseg>" + Pt(3, 4) + Pt(3, 5) + "</trkseg></trk>"),
       true, "",
       [](TVolGPS& t, std::string const&) {
         // Only the first of the two tracks is loaded. The name changes to a trk extension, so
         // that a plain save does not write this one track over a GPX file that also holds
         // another.
         ASSERT_EQ(t.puntos.Count(), 1);
         EXPECT_TRUE(t.nom.es_extension("trk")) << t.nom.c_str();
         EXPECT_EQ(t.flags & TElementoGPS::kFlagVacio, 0u) << "no such TRK file";
       }},
      {"half.gpx", Gpx("<trk><trkseg><trkpt lat=\"1\"/><trkpt lat=\"95\" lon=\"3\"/><trkpt lat=\"x\" lon=\"3\"/>" +
                       Pt(1, 2, "<ele>abc</ele><sat>300</sat>") + "</trkseg></trk>"),
       true, "",
       [](TVolGPS& t, std::string const&) {
         // A point with no longitude, a latitude of 95 or a latitude that is not a number is kept,
         // but without a position, so the count is 4 and not 1. In the last point only the bad
         // fields are dropped: "abc" leaves no altitude, and 300 satellites read as -1.
         ASSERT_EQ(t.puntos.Count(), 4);
         for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.puntos[i].posicion.Rellenado()) << i;
         EXPECT_TRUE(t.puntos[3].posicion.Rellenado());
         EXPECT_EQ(t.puntos[3].posicion.altitud, TPuntoCoord::kSinAltitud);
         EXPECT_EQ(t.puntos[3].satelites, -1);
       }},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const p = Path(c.nombre);
    WriteFileBytes(p, c.texto);
    TVolGPS t;
    t.comentarios = "before";
    DString error;
    EXPECT_EQ(t.Lee_XML(Nombre(p), error, nullptr), c.ok) << error.c_str();
    if (!c.ok) {
      std::string esperado = c.error;
      // A message ending in a blank is followed by the path, which is known only at run time.
      if (!esperado.empty() && esperado.back() == ' ') esperado += Nombre(p).c_str();
      EXPECT_EQ(std::string(error.c_str()), esperado);
      EXPECT_STREQ(t.comentarios.c_str(), "before") << "a failed load changes nothing";
      continue;
    }
    c.mira(t, p);
  }

  // The name of the first "trk/name" is taken while the track has none.
  Elementos e;
  DString error;
  std::string const p = Path("segs.gpx");
  ASSERT_TRUE(Lee(p, e, error));
  EXPECT_STREQ(e.Primero<TVolGPS>(TipoObj_Track)->nom.c_str(), "given");
}

TEST_F(GpxTrack, TwoTracksBesideAnExistingTrkFileAskForAName) {
  std::string const p = Path("pair.gpx");
  WriteFileBytes(p, Gpx("<trk><trkseg>" + Pt(1, 2) + "</trkseg></trk><trk><trkseg>" + Pt(3, 4) + "</trkseg></trk>"));
  // This takes the name that the two-track file would be given for saving. Loading must then set
  // kFlagVacio, so that a plain save does not go to that name, and must leave the other file's
  // bytes alone.
  WriteFileBytes(Path("pair.trk"), "unrelated");
  TVolGPS t;
  DString error;
  ASSERT_TRUE(t.LeeEx(Nombre(p), error, nullptr, false, nullptr)) << error.c_str();
  EXPECT_NE(t.flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_EQ(ReadFileBytes(Path("pair.trk")), "unrelated");

  // Without such a file a plain save under the track's name writes TRK beside the GPX file.
  std::string const q = Path("solo.gpx");
  // A single track, but the waypoint beside it would be lost if the track were saved over the GPX
  // file, so this file also gets a TRK name.
  WriteFileBytes(q, Gpx("<trk><trkseg>" + Pt(1, 2) + "</trkseg></trk><wpt lat=\"5\" lon=\"5\"/>"));
  TVolGPS u;
  ASSERT_TRUE(u.LeeEx(Nombre(q), error, nullptr, false, nullptr)) << error.c_str();
  EXPECT_EQ(u.flags & TElementoGPS::kFlagVacio, 0u);
  ASSERT_TRUE(u.GravateComo(u.nom, error, nullptr, nullptr)) << error.c_str();
  // An empty text would pass this check too, so the next line makes sure that something was
  // written.
  EXPECT_EQ(ReadFileBytes(Path("solo.TRK")).find("<gpx"), std::string::npos);
  EXPECT_NE(ReadFileBytes(Path("solo.TRK")).size(), 0u);
  EXPECT_NE(ReadFileBytes(q).find("<wpt"), std::string::npos) << "the GPX file stays";
}

// Post-processing removes waypoints that are already shown elsewhere. One that matches a route
// point in name and position goes, so "other" at 1.5 stays although B lies at the same place.
// Waypoints near a track become icons on its points, but only if the whole list fits: in
// "near_track" both lie about 11 m from a track point (0.0001 degrees of latitude) and the list
// goes, while in "one_far" the one at 5, 5 keeps both in the list and the track gets no icon.
TEST_F(GpxTrack, PostProcessingOfWaypoints) {
  struct Caso {
    char const* nombre;
    std::string texto;
    int listas;
    int balizas;  // in the list left
    int iconos;   // points of the track with an attachment
  } const casos[] = {
      {"route_repeats",
       Gpx("<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt><wpt lat=\"1.5\" lon=\"2\"><name>B</name></wpt>"
           "<rte><name>r</name><rtept lat=\"1\" lon=\"2\"><name>A</name></rtept>"
           "<rtept lat=\"1.5\" lon=\"2\"><name>B</name></rtept></rte>"),
       0, 0, 0},
      {"route_keeps_one",
       Gpx("<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt><wpt lat=\"1.5\" lon=\"2\"><name>other</name></wpt>"
           "<rte><rtept lat=\"1\" lon=\"2\"><name>A</name></rtept><rtept lat=\"1.5\" lon=\"2\"><name>B</name></rtept></rte>"),
       1, 1, 0},
      {"near_track",
       Gpx("<wpt lat=\"1.0001\" lon=\"2\"><name>A</name></wpt><wpt lat=\"1.0031\" lon=\"2\"><name>B</name></wpt>"
           "<trk><trkseg>" + Pt(1, 2) + Pt(1.001, 2) + Pt(1.002, 2) + Pt(1.003, 2) + "</trkseg></trk>"),
       0, 0, 2},
      {"one_far",
       Gpx("<wpt lat=\"1.0001\" lon=\"2\"><name>A</name></wpt><wpt lat=\"5\" lon=\"5\"><name>far</name></wpt>"
           "<trk><trkseg>" + Pt(1, 2) + Pt(1.001, 2) + "</trkseg></trk>"),
       1, 2, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const p = Path(std::string(c.nombre) + ".gpx");
    WriteFileBytes(p, c.texto);
    Elementos e;
    DString error;
    ASSERT_TRUE(Lee(p, e, error)) << error.c_str();
    EXPECT_EQ(e.Cuenta(TipoObj_Balizas), c.listas);
    // Primero gives nullptr when the list was removed, so the number is read only where a list is
    // expected.
    if (c.listas > 0) { EXPECT_EQ(e.Primero<TBalizas>(TipoObj_Balizas)->Numero(), c.balizas); }
    if (TVolGPS* t = e.Primero<TVolGPS>(TipoObj_Track)) {
      int iconos = 0;
      for (int32_t i = 0; i < t->puntos.Count(); ++i) iconos += t->puntos[i].adjuntos != nullptr ? 1 : 0;
      EXPECT_EQ(iconos, c.iconos);
    }
    if (TRuta* r = e.Primero<TRuta>(TipoObj_Ruta)) { EXPECT_EQ(r->Numero(), 2); }
    // Without post-processing every element stays.
    Elementos todo;
    // Reads the same file into a list of its own, so the first result cannot affect the count.
    ASSERT_TRUE(Lee(p, todo, error, false));
    EXPECT_EQ(todo.Cuenta(TipoObj_Balizas), 1);
  }
}

// A file with a waypoint, a route point and a track point at the same WGS 84 degrees: all three land
// where the datum shift of those degrees puts them, once.
TEST_F(GpxTrack, PositionsShiftOnceToTheCurrentDatum) {
  *Coord_Settings().datum = Datums_Engine().Find_Datum("European 1950");
  // If the current datum were the one with index 0, which GPX degrees use, no shift would take
  // place and the test would pass without showing anything.
  ASSERT_NE(Datums_Engine().Current_Index(), 0);
  TPuntoCoord esperado = Punto(2.5, 41.5);
  // The opposite way to Grados: from WGS 84 (0) to the current datum (-1).
  esperado.Change_Datum(0, -1);
  std::string const p = Path("datum.gpx");
  WriteFileBytes(p, Gpx("<wpt lat=\"41.5\" lon=\"2.5\"><name>w</name></wpt><rte><rtept lat=\"41.5\" lon=\"2.5\">"
                        "<name>r</name></rtept></rte><trk><trkseg>" + Pt(41.5, 2.5) + "</trkseg></trk>"));
  Elementos e;
  DString error;
  // Read without post-processing, because the waypoint lies exactly on the track point and would
  // otherwise leave its list and become an icon, as in "near_track".
  ASSERT_TRUE(Lee(p, e, error, false)) << error.c_str();
  TPuntoCoord const& w = e.Primero<TBalizas>(TipoObj_Balizas)->Waypoint(0).posicion;
  TPuntoCoord const& r = e.Primero<TRuta>(TipoObj_Ruta)->Waypoint(0).posicion;
  TPuntoCoord const& t = e.Primero<TVolGPS>(TipoObj_Track)->puntos[0].posicion;
  for (TPuntoCoord const* q : {&w, &r, &t}) {
    // The shift in latitude is more than 100 of these units, as checked below, so a tolerance of 2
    // tells one shift from none and from two.
    EXPECT_NEAR(q->lon, esperado.lon, 2);
    EXPECT_NEAR(q->lat, esperado.lat, 2);
  }
  EXPECT_GT(std::abs(esperado.lat - Punto(2.5, 41.5).lat), 100) << "the datums differ here";
}

TEST_F(GpxTrack, FileContainsKinds) {
  // 65534 blanks put "<trk>" across byte 65536: "<t" lies before it and "rk>" after it. A search
  // that reads in blocks of that size, or of a power of two below it, finds the tag only if it
  // carries the end of one block into the next.
  std::string relleno(65536 - 2, ' ');
  struct Caso {
    char const* nombre;
    std::string texto;
    bool trk, rte, wpt;
  } const casos[] = {
      {"all.gpx", Gpx("<wpt/><rte/><trk/>"), true, true, true},
      {"none.gpx", Gpx("<metadata/>"), false, false, false},
      {"split.gpx", relleno + "<trk>", true, false, false},
      {"wpt.gpx", Gpx("<wpt lat=\"1\" lon=\"2\"/>"), false, false, true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string const p = Path(c.nombre);
    WriteFileBytes(p, c.texto);
    // The kinds are numbers: 0 asks for trk, 1 for rte and 3 for wpt. Kind 2 is false for each of
    // these files, even for the one that holds all three.
    EXPECT_EQ(GPX_File_Contains(Nombre(p), 0), c.trk);
    EXPECT_EQ(GPX_File_Contains(Nombre(p), 1), c.rte);
    EXPECT_EQ(GPX_File_Contains(Nombre(p), 3), c.wpt);
    EXPECT_FALSE(GPX_File_Contains(Nombre(p), 2));
  }
  // A file that does not exist counts as not containing the kind; the function has no other way to
  // report it.
  EXPECT_FALSE(GPX_File_Contains(Nombre(Path("missing.gpx")), 0));
}

TEST_F(GpxTrack, ExchangeNamesWithoutAReaderOrWriter) {
  TVolGPS t;
  // With one point in the track, the refusal below comes from the file name and not from an empty
  // track.
  t.Add_Copy(TPuntVol(), -1, false);
  DString error;
  for (char const* n : {"x.kmz", "x.tcx", "x.crs"}) {
    EXPECT_FALSE(t.Guarda_XML(Nombre(Path(n)), error));
    EXPECT_EQ(std::string(error.c_str()), std::string("Unknown file format saving tracks: ") + Nombre(Path(n)).c_str());
  }
  Elementos e;
  WriteFileBytes(Path("y.kmz"), "PK");
  EXPECT_FALSE(Lee(Path("y.kmz"), e, error));
  EXPECT_EQ(std::string(error.c_str()), std::string("Unknown file format: ") + Nombre(Path("y.kmz")).c_str());
}

// ---- Peers ----

std::vector<std::string> Lineas(std::string const& texto) {
  std::vector<std::string> v;
  std::istringstream s(texto);
  for (std::string l; std::getline(s, l);) {
    // CSV files may end their lines with CR LF, and getline removes only the LF. Blank lines are
    // skipped so that the size of the result is the number of records, header included.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) v.push_back(l);
  }
  return v;
}

TEST_F(GpxTrack, PeersReadOurTracks) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  ASSERT_TRUE(quorv_test::HavePeer("ogr2ogr"));
  TVolGPS t;
  for (int i = 0; i < 4; ++i) {
    auto* p = new TPuntVol();
    p->posicion = Punto(2 + i * 0.001, 41.5);
    p->posicion.altitud = 100.0f + static_cast<float>(i);
    p->tiempo = kT0 + i;
    // Splits the four points into the segments {0, 1} and {2, 3}, which ogr2ogr shows below as
    // track_seg_id 0 and 1.
    if (i == 2) p->flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
    t.Add_Point(p, -1, false);
  }
  std::string const ours = Path("peer_ours.gpx");
  DString error;
  ASSERT_TRUE(t.GravateComo(Nombre(ours), error, nullptr, nullptr)) << error.c_str();
  std::string const csv = Path("peer_ours.csv");
  // -t makes gpsbabel convert the track points. utc=0 writes the times in UTC, so the 10:20:30
  // expected below does not depend on the time zone of the machine.
  ASSERT_EQ(RunCommand("gpsbabel -t -i gpx -f '" + ours + "' -o unicsv,utc=0 -F '" + csv + "'"), 0);
  std::vector<std::string> const filas = Lineas(ReadFileBytes(csv));
  // A header and four points, so filas[1] is the first point and filas[4] the last, three seconds
  // later.
  ASSERT_EQ(filas.size(), 5u) << ReadFileBytes(csv);
  double lat = 0, lon = 0;
  // %*d skips the row number and is not counted, so 2 means that both coordinates were read.
  ASSERT_EQ(std::sscanf(filas[1].c_str(), "%*d,%lf,%lf", &lat, &lon), 2) << filas[1];
  EXPECT_NEAR(lat, 41.5, 1.5e-6);
  EXPECT_NEAR(lon, 2.0, 1.5e-6);
  EXPECT_NE(filas[1].find("100.0"), std::string::npos) << filas[1];
  EXPECT_NE(filas[1].find("2024/05/01"), std::string::npos) << filas[1];
  EXPECT_NE(filas[1].find("10:20:30"), std::string::npos) << filas[1];
  EXPECT_NE(filas[4].find("10:20:33"), std::string::npos) << filas[4];

  std::string const ogr = Path("peer_ogr.csv");
  ASSERT_EQ(RunCommand("ogr2ogr -f CSV '" + ogr + "' '" + ours + "' track_points -select track_seg_id,ele"), 0);
  std::vector<std::string> const ogr_filas = Lineas(ReadFileBytes(ogr));
  ASSERT_EQ(ogr_filas.size(), 5u) << ReadFileBytes(ogr);
  EXPECT_EQ(ogr_filas[1], "\"0\",100");
  EXPECT_EQ(ogr_filas[2], "\"0\",101");
  EXPECT_EQ(ogr_filas[3], "\"1\",102");
  EXPECT_EQ(ogr_filas[4], "\"1\",103");
}

// What gpsbabel and ogr2ogr write from a fixture of two tracks (three segments), a route and
// waypoints reads into the same elements.
TEST_F(GpxTrack, WeReadWhatPeersWrite) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  ASSERT_TRUE(quorv_test::HavePeer("ogr2ogr"));
  std::string const fixture = Path("fixture.gpx");
  WriteFileBytes(fixture,
                 Gpx("<wpt lat=\"40\" lon=\"3\"><name>W1</name></wpt><wpt lat=\"40.5\" lon=\"3.5\"><name>W2</name></wpt>"
                     "<rte><name>R</name><rtept lat=\"40\" lon=\"3.1\"><name>P1</name></rtept>"
                     "<rtept lat=\"40.1\" lon=\"3.2\"><name>P2</name></rtept></rte>"
                     "<trk><name>T1</name><trkseg>" + Pt(41, 2, "<ele>10</ele><time>2024-05-01T10:20:30Z</time>") +
                     Pt(41.001, 2, "<ele>11</ele><time>2024-05-01T10:20:31Z</time>") + "</trkseg><trkseg>" +
                     Pt(41.002, 2, "<ele>12</ele><time>2024-05-01T10:20:32Z</time>") +
                     "</trkseg></trk><trk><name>T2</name><trkseg>" + Pt(42, 2) + Pt(42.001, 2) + "</trkseg></trk>"));
  struct Salida {
    char const* nombre;
    // A whole shell command. The one for ogr2ogr deletes its output first, because its GPX driver
    // does not write over an existing file.
    std::string orden;
    bool lineas_solo;  // ogr2ogr's line layers: positions only, no waypoints
  } const salidas[] = {
      {"babel11.gpx", "gpsbabel -i gpx -f '" + fixture + "' -o gpx -F '" + Path("babel11.gpx") + "'", false},
      {"babel10.gpx", "gpsbabel -i gpx -f '" + fixture + "' -o gpx,gpxver=1.0 -F '" + Path("babel10.gpx") + "'", false},
      {"ogr.gpx", "rm -f '" + Path("ogr.gpx") + "' && ogr2ogr -f GPX '" + Path("ogr.gpx") + "' '" + fixture + "' routes tracks",
       true},
  };
  for (Salida const& s : salidas) {
    SCOPED_TRACE(s.nombre);
    ASSERT_EQ(RunCommand(s.orden + " 2>/dev/null"), 0);
    Elementos e;
    DString error;
    // Without post-processing, the counts below are those of the file as the peer wrote it.
    ASSERT_TRUE(Lee(Path(s.nombre), e, error, false)) << error.c_str();
    EXPECT_EQ(e.Cuenta(TipoObj_Track), 2);
    EXPECT_EQ(e.Cuenta(TipoObj_Ruta), 1);
    // The waypoints of a file are gathered in one list, so W1 and W2 count as one element here and
    // as two in Numero() below.
    EXPECT_EQ(e.Cuenta(TipoObj_Balizas), s.lineas_solo ? 0 : 1);
    TVolGPS* t = e.Primero<TVolGPS>(TipoObj_Track);
    // The first track is T1, with two points in its first segment and one in its second, so point
    // 2 is the one that is not joined.
    ASSERT_EQ(t->puntos.Count(), 3);
    EXPECT_FALSE(t->puntos[2].Joined()) << "the second segment";
    EXPECT_TRUE(t->puntos[1].Joined());
    double lon = 0, lat = 0;
    Grados(t->puntos[1].posicion, lon, lat);
    EXPECT_NEAR(lat, 41.001, 1e-6);
    TRuta* r = e.Primero<TRuta>(TipoObj_Ruta);
    ASSERT_EQ(r->Numero(), 2);
    Grados(r->Waypoint(1).posicion, lon, lat);
    EXPECT_NEAR(lon, 3.2, 1e-6);
    if (s.lineas_solo) continue;
    EXPECT_STREQ(t->nom.c_str(), "T1");
    EXPECT_NEAR(t->puntos[2].posicion.altitud, 12, 0.01);
    EXPECT_EQ(t->puntos[2].tiempo, kT0 + 2);
    EXPECT_STREQ(r->nom.c_str(), "R");
    EXPECT_STREQ(r->Waypoint(0).nom.c_str(), "P1");
    EXPECT_EQ(e.Primero<TBalizas>(TipoObj_Balizas)->Numero(), 2);
  }
}

}  // namespace
