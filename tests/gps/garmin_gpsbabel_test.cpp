// The fake Garmin receiver checked against an independent host, gpsbabel's Garmin serial driver, in
// both directions; then GPX files going round through the peer and our own transfers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/thread_comm.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/garmin_fake/dispositivo_garmin.h"
#include "tests/gps/par_socat.h"
#include "tests/support/test_env.h"

namespace quorv_test {

namespace {

// Runs gpsbabel as a separate process at one end of a socat line with the fake receiver at the
// other, and compares by value what went in with what came out. ContenidoGpx is the common form:
// Muestra builds it, Escribe_Gpx and Lee_Gpx turn it into GPX text and back, Del_Falso takes it
// from the fake's store, and Iguales compares two of them. Gpsbabel and our port use the same end
// of the line, so they take turns: the port opens after one gpsbabel run has ended and closes
// before the next.
constexpr int kComBabel = 15;
// A whole number of seconds, 2023-11-14T22:13:20Z, so the GPX time text, which has no fraction,
// carries it without loss.
constexpr double kT0 = 1700000000.0;

// What a GPX file holds, as far as the Garmin records carry it.
struct ContenidoGpx {
  std::vector<WptFalso> waypoints;
  std::vector<RutaFalsa> routes;
  std::vector<TrackFalso> tracks;  // one entry per segment; new_seg unused
};

// The leading space keeps the key from matching the tail of a longer attribute name. In <wpt
// lat="42.5"> the key is found at 4 and is 6 long, so the value runs from 10 to the quote at 14. A
// missing attribute gives an empty string, which atof reads as 0.
std::string Atributo(std::string const& etiqueta, char const* nombre) {
  std::string const clave = std::string(" ") + nombre + "=\"";
  size_t const i = etiqueta.find(clave);
  if (i == std::string::npos) return "";
  size_t const j = etiqueta.find('"', i + clave.size());
  return etiqueta.substr(i + clave.size(), j - i - clave.size());
}

// strptime stops after the seconds, so a following fraction or Z is ignored. timegm takes the
// fields as UTC, whatever the machine's time zone. Text that does not match gives 0.
double Tiempo_Iso(std::string const& t) {
  std::tm tm = {};
  if (strptime(t.c_str(), "%Y-%m-%dT%H:%M:%S", &tm) == nullptr) return 0.0;
  return static_cast<double>(timegm(&tm));
}

// A small reader of the GPX that gpsbabel writes: waypoints, routes with their points, tracks with
// their segments (each segment a track of the result, named after its track).
ContenidoGpx Lee_Gpx(std::string const& texto) {
  ContenidoGpx c;
  // Tells which element a later name or time belongs to, since those tags look the same inside a
  // waypoint, a route or a track.
  enum { kNada, kWpt, kRte, kRtept, kTrk, kTrkpt } contexto = kNada;
  std::string nombre_trk;
  WptFalso punto;
  PuntoFalso pt;
  size_t i = 0;
  while ((i = texto.find('<', i)) != std::string::npos) {
    size_t const fin = texto.find('>', i);
    if (fin == std::string::npos) break;
    std::string const etiqueta = texto.substr(i, fin - i + 1);
    // For a closing tag the search starts past its slash, or it would stop there at once. "</wpt>"
    // thus gives "/wpt", and "<wpt lat=..." gives "wpt".
    size_t const desde = etiqueta.size() > 1 && etiqueta[1] == '/' ? 2 : 1;
    std::string nombre = etiqueta.substr(1, etiqueta.find_first_of(" />", desde) - 1);
    size_t const cuerpo = fin + 1;
    // The raw text up to the next tag, with no entities decoded. After the last tag find returns
    // npos and substr stops at the end of the text.
    std::string const valor = texto.substr(cuerpo, texto.find('<', cuerpo) - cuerpo);
    i = fin + 1;
    if (nombre == "wpt" || nombre == "rtept" || nombre == "trkpt") {
      // Both points start afresh, so a point without elevation, name or time does not inherit them
      // from the one before.
      punto = WptFalso();
      punto.lat = std::atof(Atributo(etiqueta, "lat").c_str());
      punto.lon = std::atof(Atributo(etiqueta, "lon").c_str());
      pt = PuntoFalso();
      pt.lat = punto.lat;
      pt.lon = punto.lon;
      contexto = nombre == "wpt" ? kWpt : nombre == "rtept" ? kRtept : kTrkpt;
    } else if (nombre == "/wpt") {
      // Stored at the closing tag, because the name and elevation come between the opening tag and
      // this one.
      c.waypoints.push_back(punto);
      contexto = kNada;
    } else if (nombre == "/rtept") {
      c.routes.back().wpts.push_back(punto);
      contexto = kRte;
    } else if (nombre == "/trkpt") {
      c.tracks.back().pts.push_back(pt);
      // Back to the track's context; the segment being filled stays the last entry of tracks.
      contexto = kTrk;
    } else if (nombre == "rte") {
      c.routes.push_back({});
      contexto = kRte;
    } else if (nombre == "trk") {
      // Cleared so that a track without a name does not take the previous one's.
      nombre_trk.clear();
      contexto = kTrk;
    } else if (nombre == "trkseg") {
      // The name is copied here, so it has to come before the segment in the file. Two segments of
      // one track give two entries with the same name.
      c.tracks.push_back({nombre_trk, {}});
    } else if (nombre == "name") {
      // A name met in any other context, such as one in the file's metadata before the first
      // element, is dropped.
      if (contexto == kWpt || contexto == kRtept) punto.name = valor;
      if (contexto == kRte) c.routes.back().name = valor;
      if (contexto == kTrk) nombre_trk = valor;
    } else if (nombre == "ele") {
      punto.alt = static_cast<float>(std::atof(valor.c_str()));
      pt.alt = punto.alt;
    } else if (nombre == "time" && contexto == kTrkpt) {
      pt.time = Tiempo_Iso(valor);
    }
  }
  return c;
}

// Nine decimals keep the rounding of the text far below the 1e-6 degree that Iguales allows.
std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.9f", v);
  return b;
}

std::string Iso(double t) {
  std::time_t s = static_cast<std::time_t>(t);
  std::tm tm;
  gmtime_r(&s, &tm);
  char b[64];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return b;
}

// Names are written without XML escaping and Lee_Gpx reads them raw, so sample names must stay
// free of markup characters. Each track gets exactly one segment, which keeps one entry per track
// when the file is read back.
std::string Escribe_Gpx(ContenidoGpx const& c) {
  std::string g = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                  "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  for (auto const& w : c.waypoints) {
    g += "<wpt lat=\"" + Num(w.lat) + "\" lon=\"" + Num(w.lon) + "\"><ele>" + Num(w.alt) + "</ele><name>" + w.name +
         "</name></wpt>\n";
  }
  for (auto const& r : c.routes) {
    g += "<rte><name>" + r.name + "</name>\n";
    for (auto const& w : r.wpts) {
      g += "<rtept lat=\"" + Num(w.lat) + "\" lon=\"" + Num(w.lon) + "\"><ele>" + Num(w.alt) + "</ele><name>" + w.name +
           "</name></rtept>\n";
    }
    g += "</rte>\n";
  }
  for (auto const& t : c.tracks) {
    g += "<trk><name>" + t.name + "</name><trkseg>\n";
    for (auto const& p : t.pts) {
      g += "<trkpt lat=\"" + Num(p.lat) + "\" lon=\"" + Num(p.lon) + "\"><ele>" + Num(p.alt) + "</ele><time>" +
           Iso(p.time) + "</time></trkpt>\n";
    }
    g += "</trkseg></trk>\n";
  }
  return g + "</gpx>\n";
}

ContenidoGpx Muestra() {
  ContenidoGpx c;
  c.waypoints = {{"CASA", 42.5063, 1.5218, 1023.0f}, {"PIC", 42.6011, 1.4392, 2905.5f}, {"LAGO", 42.4478, 1.6021, 2110.0f}};
  c.routes = {{"VOLTA", {{"R01", 42.51, 1.52, 1100.0f}, {"R02", 42.53, 1.55, 1200.0f}, {"R03", 42.55, 1.58, 1300.0f}}},
              {"PUJADA", {{"S01", 42.46, 1.49, 900.0f}, {"S02", 42.47, 1.50, 950.0f}}}};
  TrackFalso a{"Morning", {}};
  // The last point, i = 7, is at 42.5077, 1.5249, 1021 m and kT0 + 105 s. Every step exceeds the
  // tolerances of Iguales, so swapped or repeated points show up.
  for (int i = 0; i < 8; ++i) a.pts.push_back({42.50 + i * 0.0011, 1.52 + i * 0.0007, 1000.0f + 3 * i, kT0 + 15 * i, false});
  TrackFalso b{"Evening", {}};
  for (int i = 0; i < 5; ++i) b.pts.push_back({42.45 - i * 0.0013, 1.60 + i * 0.0009, 2100.0f - 2 * i, kT0 + 7200 + 20 * i, false});
  c.tracks = {a, b};
  return c;
}

std::string Recorta(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// gpsbabel keeps the route links of its own route list as route points without a name when the device
// takes A200 (no link records): they are dropped before comparing.
void Sin_Enlaces(ContenidoGpx& c) {
  // Only points are removed, in place and in order; a route left with none still counts as a
  // route.
  for (auto& r : c.routes) {
    std::vector<WptFalso> con_nombre;
    for (auto const& w : r.wpts) {
      if (!w.name.empty()) con_nombre.push_back(w);
    }
    r.wpts = con_nombre;
  }
}

// Elements are paired by index, so order matters too. The size checks are ASSERTs because the
// loops index both sides; they leave this function only, and the calling test goes on. Route point
// altitudes are not compared.
void Iguales(ContenidoGpx const& a, ContenidoGpx const& b, bool nombres_ruta = true) {
  ASSERT_EQ(a.waypoints.size(), b.waypoints.size());
  for (size_t i = 0; i < a.waypoints.size(); ++i) {
    SCOPED_TRACE("waypoint " + std::to_string(i));
    EXPECT_EQ(a.waypoints[i].name, b.waypoints[i].name);
    // 1e-6 degree is about 0.11 m of latitude, some twelve of Garmin's 180/2^31 degree position
    // units, so rounding in several conversions still passes.
    EXPECT_NEAR(a.waypoints[i].lat, b.waypoints[i].lat, 1e-6);
    EXPECT_NEAR(a.waypoints[i].lon, b.waypoints[i].lon, 1e-6);
    EXPECT_NEAR(a.waypoints[i].alt, b.waypoints[i].alt, 0.01);
  }
  ASSERT_EQ(a.routes.size(), b.routes.size());
  for (size_t i = 0; i < a.routes.size(); ++i) {
    SCOPED_TRACE("route " + std::to_string(i));
    if (nombres_ruta) EXPECT_EQ(Recorta(a.routes[i].name), Recorta(b.routes[i].name));
    ASSERT_EQ(a.routes[i].wpts.size(), b.routes[i].wpts.size());
    for (size_t k = 0; k < a.routes[i].wpts.size(); ++k) {
      EXPECT_EQ(a.routes[i].wpts[k].name, b.routes[i].wpts[k].name);
      EXPECT_NEAR(a.routes[i].wpts[k].lat, b.routes[i].wpts[k].lat, 1e-6);
      EXPECT_NEAR(a.routes[i].wpts[k].lon, b.routes[i].wpts[k].lon, 1e-6);
    }
  }
  ASSERT_EQ(a.tracks.size(), b.tracks.size());
  for (size_t i = 0; i < a.tracks.size(); ++i) {
    SCOPED_TRACE("track " + std::to_string(i));
    EXPECT_EQ(a.tracks[i].name, b.tracks[i].name);
    ASSERT_EQ(a.tracks[i].pts.size(), b.tracks[i].pts.size());
    for (size_t k = 0; k < a.tracks[i].pts.size(); ++k) {
      EXPECT_NEAR(a.tracks[i].pts[k].lat, b.tracks[i].pts[k].lat, 1e-6);
      EXPECT_NEAR(a.tracks[i].pts[k].lon, b.tracks[i].pts[k].lon, 1e-6);
      EXPECT_NEAR(a.tracks[i].pts[k].alt, b.tracks[i].pts[k].alt, 0.01);
      // Sample times are whole seconds, so half a second of tolerance still catches a point that
      // is off by one.
      EXPECT_NEAR(a.tracks[i].pts[k].time, b.tracks[i].pts[k].time, 0.5);
    }
  }
}

// The fake's store in the GPX form: a track point that opens a segment starts an entry.
ContenidoGpx Del_Falso(DispositivoGarmin& f) {
  // Takes the store's lock itself, and std::mutex is not recursive: the caller must not hold it.
  std::lock_guard<std::mutex> lock(f.Store_Lock());
  ContenidoGpx c;
  c.waypoints = f.waypoints;
  c.routes = f.routes;
  for (auto const& t : f.tracks) {
    for (size_t i = 0; i < t.pts.size(); ++i) {
      // The first point opens an entry even without its flag. Five points flagged at 0 and 3 give
      // entries of 3 and 2 points; a track without points gives none.
      if (i == 0 || t.pts[i].new_seg) c.tracks.push_back({t.name, {}});
      c.tracks.back().pts.push_back(t.pts[i]);
    }
  }
  return c;
}

}  // namespace

// Each test gets its own line and device, and the parameter picks the device: 108 is the D108 one,
// any other value the D110 one.
class GarminGpsbabelThreads : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HavePeer("gpsbabel")) << "gpsbabel";
    socat_ = std::make_unique<ParSocat>(kComBabel);
    ASSERT_TRUE(socat_->Start()) << "socat";
    fake = std::make_unique<DispositivoGarmin>(GetParam() == 108 ? Device_D108() : Device_D110());
    ASSERT_TRUE(fake->Start(socat_->Enlace_Par()));
  }
  void TearDown() override {
    // TearDown also runs when SetUp fails half way, so either pointer may be null. The device
    // stops before its line is taken down.
    if (fake) fake->Stop();
    if (socat_) socat_->Stop();
  }
  int Babel(std::string const& argumentos) {
    // A hung transfer is ended after 120 seconds with a nonzero status. Each run overwrites
    // babel.err, which the assertions print on failure.
    return RunCommand("timeout 120 gpsbabel " + argumentos + " 2>" + TempDir() + "/babel.err");
  }
  std::string Pty() const { return socat_->Enlace_Com(); }

  std::unique_ptr<ParSocat> socat_;
  std::unique_ptr<DispositivoGarmin> fake;
};

TEST_P(GarminGpsbabelThreads, PeerDownloadsTheStore) {
  ContenidoGpx const muestra = Muestra();
  {
    // The inner block releases the lock before gpsbabel talks to the device and before Del_Falso
    // locks the store again.
    std::lock_guard<std::mutex> lock(fake->Store_Lock());
    fake->waypoints = muestra.waypoints;
    fake->routes = muestra.routes;
    fake->tracks = muestra.tracks;
  }
  std::string const gpx = TempDir() + "/down.gpx";
  ASSERT_EQ(Babel("-w -r -t -i garmin -f " + Pty() + " -o gpx -F " + gpx), 0)
      << ReadFileBytes(TempDir() + "/babel.err");
  Iguales(Lee_Gpx(ReadFileBytes(gpx)), Del_Falso(*fake));
}

TEST_P(GarminGpsbabelThreads, PeerUploadsAGpx) {
  ContenidoGpx const muestra = Muestra();
  std::string const gpx = TempDir() + "/up.gpx";
  ASSERT_TRUE(WriteFileBytes(gpx, Escribe_Gpx(muestra)));
  ASSERT_EQ(Babel("-w -r -t -i gpx -f " + gpx + " -o garmin -F " + Pty()), 0)
      << ReadFileBytes(TempDir() + "/babel.err");
  ContenidoGpx subido = Del_Falso(*fake);
  Sin_Enlaces(subido);
  // D201 carries a route's name only as its comment, which gpsbabel's upload leaves blank.
  Iguales(subido, muestra, GetParam() != 108);
}

// Returning true lets the upload go on, and active_log false sends each track under its own name,
// which the final comparison needs.
bool Nombre_Propio(bool& active_log) {
  active_log = false;
  return true;
}

// Serves the track-name question at once.
class DestinoUI : public TEventoGPS {
 public:
  void Post(uint32_t message, WPARAM, LPARAM l) override {
    // Answered inside Post, as no interface thread runs here; an unanswered question would end the
    // track upload as cancelled. Other messages, such as progress, are dropped.
    if (message == kMensajeLlamadaUI) Serve_UI_Call(l, true);
  }
  void Post_Once(uint32_t message, WPARAM w, LPARAM l) override { Post(message, w, l); }
};

TEST_P(GarminGpsbabelThreads, RoundTripThroughOurTransfers) {
  ContenidoGpx const muestra = Muestra();
  std::string const primero = TempDir() + "/first.gpx";
  ASSERT_TRUE(WriteFileBytes(primero, Escribe_Gpx(muestra)));
  ASSERT_EQ(Babel("-w -r -t -i gpx -f " + primero + " -o garmin -F " + Pty()), 0)
      << ReadFileBytes(TempDir() + "/babel.err");
  {
    // gpsbabel's nameless A200 link entries are its own artefact, not part of the routes.
    std::lock_guard<std::mutex> lock(fake->Store_Lock());
    ContenidoGpx c;
    c.routes = fake->routes;
    Sin_Enlaces(c);
    fake->routes = c.routes;
  }

  TPuertoCom port;
  // Open counts ports from 0 and ParSocat from 1, so COM 15 is passed as 14.
  ASSERT_TRUE(port.Open(9600, kComBabel - 1, 9600, TConfigPuerto()));
  TProtocoloGarmin proto;
  DString nombre, serie, t2, detalles;
  DString* textos[3] = {&serie, &t2, &detalles};
  int32_t codigo = 0;
  TErrorPr e;
  // Has to come before the transfers: it fills the capabilities that choose the link ids and
  // record types they use.
  ASSERT_TRUE(proto.Identify(nullptr, nombre, port, codigo, nullptr, false, textos, comm_op::kIdentify, e))
      << e.Message.c_str();
  TBalizas balizas;
  VectorP<TBalizasBase> rutas(4, 4, true);
  TListaVolGPS tracks(4, 4, true);
  // The download fills this empty track first, so two tracks on the device leave a count of 2, not
  // 3.
  tracks.Insert(new TVolGPS());
  proto.Download_Waypoints(nullptr, balizas, port, nullptr);
  proto.Download_Routes(nullptr, rutas, port, nullptr);
  // The true asks for one list entry per device track; with false they would be joined into one.
  proto.Download_Tracks(nullptr, tracks, port, nullptr, true, nullptr);
  ASSERT_EQ(balizas.Numero(), 3);
  ASSERT_EQ(rutas.Count(), 2);
  ASSERT_EQ(tracks.Count(), 2);

  {
    std::lock_guard<std::mutex> lock(fake->Store_Lock());
    // With the store emptied, whatever the last gpsbabel run reads can only have come from our
    // uploads.
    fake->waypoints.clear();
    fake->routes.clear();
    fake->tracks.clear();
  }
  Set_Track_Name_Question(&Nombre_Propio);
  DestinoUI ui;
  proto.Upload_Waypoints(&ui, balizas, port, nullptr);
  for (int32_t i = 0; i < rutas.Count(); ++i) proto.Upload_Routes(&ui, rutas[i], port, nullptr);
  proto.Upload_Tracks(&ui, tracks, port, nullptr);
  // The question handler is global, so it is removed before other tests run.
  Set_Track_Name_Question(nullptr);
  port.Close();

  std::string const ultimo = TempDir() + "/last.gpx";
  ASSERT_EQ(Babel("-w -r -t -i garmin -f " + Pty() + " -o gpx -F " + ultimo), 0)
      << ReadFileBytes(TempDir() + "/babel.err");
  ContenidoGpx vuelta = Lee_Gpx(ReadFileBytes(ultimo));
  Sin_Enlaces(vuelta);
  Iguales(vuelta, muestra, GetParam() != 108);
}

INSTANTIATE_TEST_SUITE_P(Devices, GarminGpsbabelThreads, ::testing::Values(108, 110));

}  // namespace quorv_test
