// A car route calculated and detailed on the Andorra sample map, driven along its road shapes through
// the moving object: the distance to the destination only falls, the manoeuvre cues that detailing
// attached are spoken, and arrival ends the navigation with the journey's end. Then a receiver's log
// of the same drive, with a detour off the route, against Python's distances along the shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/geo/peer.h"
#include "tests/navigation/log_nmea.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/navigation/rutas_andorra.h"

namespace {

std::atomic<int>& Cues() {
  static std::atomic<int> n{0};
  return n;
}
void Sonido(TWavConTipo const& wav, bool) {
  if (wav.Kind == kWavVoz) ++Cues();
}
std::atomic<int>& Viaje() {
  static std::atomic<int> n{-1};
  return n;
}
void Fin_Viaje(int32_t viaje) { Viaje().store(viaje); }

class NavegacionAndorra : public movil_prueba::Entorno {
 protected:
  // The longest of the seeded car routes, detailed whole.
  static void Prepara(rutas_andorra::TRutasAndorra& a, TRuta& ruta) {
    ASSERT_TRUE(a.Carga()) << a.error;
    TRoutingParams p(a.motor, true, rutas_andorra::kMascaraCoche);
    TRutaOnRoad const* r = a.Mas_Larga();
    ASSERT_NE(r, nullptr);
    rutas_andorra::Copia(*r, ruta);
    TRouteRequest q;
    q.Route = &ruta;
    a.motor.Node_Coordinate(r->Point(0)->nodo, q.Start);
    a.motor.Node_Coordinate(r->Point(r->Count() - 1)->nodo, q.Goal);
    q.Snapped_Start = q.Start;
    q.Snapped_Goal = q.Goal;
    Build_Route_Waypoints(p, q);
    for (int32_t vuelta = 0; vuelta < 100 && ruta.On_Road()->Detailed_Up_To < ruta.Numero() - 1; ++vuelta) {
      int32_t ultimo = -1;
      Detail_Route(p, ruta, ultimo, nullptr);
    }
    ASSERT_GE(ruta.Numero(), 5);
  }
};

TEST_F(NavegacionAndorra, ACalculatedRouteDrivenToItsEnd) {
  TboolConfig flechas(false);
  TAjustesRutas rutas;
  rutas.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&rutas);
  ajustes.Animate_Extrapolating = false;
  ajustes.AdjustClockWithGPS_p = false;
  ajustes.Journey_Identifier = 5;
  Publica();
  Cues().store(0);
  Viaje().store(-1);
  TThreadPitidos::Set_Request_Hook_For_Tests(&Sonido);
  TDailyEventLog::Set_Journey_End_Hook(&Fin_Viaje);

  rutas_andorra::TRutasAndorra a;
  TRuta ruta(nullptr);
  Prepara(a, ruta);
  ASSERT_FALSE(HasFatalFailure());

  // The road shapes' points, one fix each at 15 m/s (at least 0.2 s apart), then past the end.
  std::vector<TPuntoCoord> camino;
  for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) {
    TPolilineaCoords const* t = ruta.Waypoint(i).polilinea;
    ASSERT_NE(t, nullptr) << i;
    for (int32_t k = 0; k < t->puntos.Count(); ++k) {
      if (t->puntos.Exists(k)) camino.push_back(t->puntos[k]);
    }
  }
  camino.push_back(ruta.Waypoint(ruta.Numero() - 1).posicion);
  float const total = ruta.Total_Length();
  ASSERT_GT(total, 500.0f);

  TDatosMovilMovingMap m;
  m.Set_Route(&ruta, 0);
  double t = movil_prueba::Base();
  float anterior = 1.0e9f;
  float primero = -1.0f;
  int medidos = 0;
  for (size_t i = 0; i < camino.size() && m.ruta != nullptr; ++i) {
    double const d = i == 0 ? 0.0 : camino[i].Distance(camino[i - 1], 1);
    t += std::max(0.2, d / 15.0);
    movil_prueba::Ahora().store(t);
    TDatosGPSActual f;
    TPuntoGrados g;
    camino[i].Get_Grados(g);
    f.Position.Set_Grados(TPuntoGrados(g.lon, g.lat, 1000.0));
    TTempsUTC tiempo;
    tiempo.Set_Unix_Seconds(t);
    f.Time = tiempo;
    f.Position_Valid = true;
    f.Status = 1;
    f.Speed = 15.0f;
    f.Satellites = 8;
    f.Sentence = "$GPGGA";
    m.Anyade(false, f);
    if (m.ruta == nullptr || m.distancia_destino < 0.0f) continue;
    SCOPED_TRACE(i);
    // The distance along comes from the search along the shapes, the route's lengths from the longer of
    // a leg's on-road length and its shape: near waypoints it may step back by tens of metres.
    EXPECT_LE(m.distancia_destino, anterior + 60.0f) << "the distance to the destination falls";
    if (primero < 0.0f) primero = m.distancia_destino;
    EXPECT_LE(m.distancia_destino, total + 2.0f);
    EXPECT_LT(m.distancia_desde_ruta, 2.0f);
    EXPECT_EQ(m.Off_Route_Count(), 0);
    anterior = m.distancia_destino;
    ++medidos;
  }
  EXPECT_GT(medidos, 20);
  EXPECT_GT(primero, 0.9f * total);
  EXPECT_LT(anterior, 100.0f) << "the last distance measured before arrival";
  EXPECT_EQ(m.ruta, nullptr) << "arrival ends the navigation";
  EXPECT_EQ(m.objetivo, nullptr);
  EXPECT_GE(Cues().load(), 2) << "the manoeuvres were announced";
  EXPECT_EQ(Viaje().load(), 5) << "the journey ended";

  TDailyEventLog::Set_Journey_End_Hook(nullptr);
  TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
  Bind_Route_Settings(nullptr);
}

// gpsbabel writes an NMEA log from a GPX track that follows the detailed route's shapes (a fix at
// most 20 m on from the one before, one a second), leaves the route northwards for 200 m where it runs
// east-west and comes back, then drives past the end. Replayed through the sentence decoder into the
// object: the distances to the next waypoint and to the destination agree with Python's along the
// shapes from GeodSolve -i distances, once each leg's length is the route's own (the longer of its
// on-road length and its shape's); the off-route count starts at the first fix beyond 50 m; arrival
// ends the navigation.
TEST_F(NavegacionAndorra, PeerLogAlongACalculatedRouteAgainstPython) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  TboolConfig flechas(false);
  TAjustesRutas rutas;
  rutas.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&rutas);
  ajustes.Animate_Extrapolating = false;
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  rutas_andorra::TRutasAndorra a;
  TRuta ruta(nullptr);
  Prepara(a, ruta);
  ASSERT_FALSE(HasFatalFailure());
  int32_t const balizas = ruta.Numero();
  double const total = ruta.Total_Length();

  // The shapes' vertices end to end; the vertex each waypoint stands at; each leg's excess of the
  // route's length over its shape's.
  std::vector<TPuntoCoord> v;
  std::vector<int32_t> en_vertice;
  std::vector<double> exceso;
  for (int32_t k = 0; k + 1 < balizas; ++k) {
    TPolilineaCoords const* t = ruta.Waypoint(k).polilinea;
    ASSERT_NE(t, nullptr) << k;
    en_vertice.push_back(v.empty() ? 0 : static_cast<int32_t>(v.size()) - 1);
    for (int32_t j = 0; j < t->puntos.Count(); ++j) {
      if (!v.empty() && t->puntos[j].Same_Position(v.back())) continue;
      v.push_back(t->puntos[j]);
    }
    exceso.push_back(static_cast<double>(ruta.Length_Between(k, k + 1)) - t->longitud);
  }
  en_vertice.push_back(static_cast<int32_t>(v.size()) - 1);
  auto grados = [](TPuntoCoord const& p) {
    TPuntoGrados g;
    p.Get_Grados(g);
    return g;
  };

  // The detour: from a vertex in the middle third where the route runs nearest to east-west, 10 fixes
  // of 20 m north, each farther from every vertex than 90 % of its distance north, and back. The foot
  // of a fix north of a road that runs off east-west by d slides along it by up to its distance north x
  // tan d, and the fix lies nearer to the road by up to (1 - cos d) of that distance.
  int32_t desvio = -1;
  double desvio_rad = 1.0;
  std::vector<movil_prueba::Lugar> norte;
  for (int32_t i = static_cast<int32_t>(v.size()) / 3; i < 2 * static_cast<int32_t>(v.size()) / 3; ++i) {
    double const r = v[i - 1].Bearing_To(v[i + 1], 0);
    double const d = std::asin(std::min(1.0, std::fabs(std::cos(r))));
    if (d >= desvio_rad || v[i - 1].Distance(v[i], 1) < 20.0 || v[i].Distance(v[i + 1], 1) < 20.0) continue;
    TPuntoGrados const g = grados(v[i]);
    std::vector<std::pair<double, double>> pasos;
    for (int k = 1; k <= 10; ++k) pasos.emplace_back(0.0, 20.0 * k);
    std::vector<movil_prueba::Lugar> const l = movil_prueba::Directo(g.lat, g.lon, pasos);
    ASSERT_EQ(l.size(), pasos.size());
    bool libre = true;
    for (size_t k = 0; k < l.size() && libre; ++k) {
      TPuntoCoord q;
      q.Set_Grados(TPuntoGrados(l[k].lon, l[k].lat, 0.0));
      for (TPuntoCoord const& w : v) libre = libre && q.Distance(w, 1) >= 0.9 * 20.0 * static_cast<double>(k + 1);
    }
    if (libre) {
      desvio = i;
      desvio_rad = d;
      norte = l;
    }
  }
  ASSERT_GE(desvio, 0) << "no east-west vertex to leave the route from";
  ASSERT_LT(desvio_rad, 0.35);

  // Metres along the vertices (great circle), and whether a point lies within 5 m of the route more
  // than 10 m along it away from where it stands: where a shape runs back over itself (some road shapes
  // of the map turn back on themselves for a few tens of metres), the nearest point the search takes
  // may be either pass.
  std::vector<double> acumulado(1, 0.0);
  for (size_t i = 1; i < v.size(); ++i) acumulado.push_back(acumulado.back() + v[i - 1].Distance(v[i], 1));
  auto ambiguo = [&](TPuntoCoord const& p, double a) {
    TPuntoGrados const c = grados(p);
    double const kx = 111320.0 * std::cos(c.lat * 3.14159265358979323846 / 180.0), ky = 110574.0;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      if (acumulado[i + 1] > a - 10.0 && acumulado[i] < a + 10.0) continue;
      TPuntoGrados const u = grados(v[i]), w = grados(v[i + 1]);
      double const ax = (u.lon - c.lon) * kx, ay = (u.lat - c.lat) * ky;
      double const bx = (w.lon - c.lon) * kx, by = (w.lat - c.lat) * ky;
      double const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      double const t = l2 > 0.0 ? std::clamp(-(ax * dx + ay * dy) / l2, 0.0, 1.0) : 0.0;
      if (std::hypot(ax + t * dx, ay + t * dy) < 5.0) return true;
    }
    return false;
  };

  // The fixes: (segment start vertex, the point on the route, metres north of it, the fix).
  struct TFix {
    int32_t desde;
    TPuntoCoord pie;
    double norte;
    TPuntoCoord donde;
  };
  std::vector<TFix> fixes;
  for (int32_t i = 0; i + 1 < static_cast<int32_t>(v.size()); ++i) {
    double const d = v[i].Distance(v[i + 1], 1);
    int const partes = std::max(1, static_cast<int>(std::ceil(d / 20.0)));
    // On the segment as the leg search sees it, a straight line in degrees.
    TPuntoGrados const a = grados(v[i]), b = grados(v[i + 1]);
    for (int k = 0; k < partes; ++k) {
      double const t = static_cast<double>(k) / partes;
      TPuntoCoord q;
      q.Set_Grados(TPuntoGrados(a.lon + t * (b.lon - a.lon), a.lat + t * (b.lat - a.lat), 0.0));
      if (k == 0) q = v[i];
      fixes.push_back({i, q, 0.0, q});
    }
    if (i == desvio) {
      for (int k = 0; k < 10; ++k) {
        TPuntoCoord q;
        q.Set_Grados(TPuntoGrados(norte[k].lon, norte[k].lat, 0.0));
        fixes.push_back({i, v[i], 20.0 * (k + 1), q});
      }
      for (int k = 8; k >= 0; --k) {
        TPuntoCoord q;
        q.Set_Grados(TPuntoGrados(norte[k].lon, norte[k].lat, 0.0));
        fixes.push_back({i, v[i], 20.0 * (k + 1), q});
      }
    }
  }
  int32_t const ultimo_vertice = static_cast<int32_t>(v.size()) - 1;
  fixes.push_back({ultimo_vertice, v.back(), 0.0, v.back()});
  {
    // Past the end, on along the last segment.
    TPuntoGrados const g = grados(v.back());
    double const r = v[v.size() - 2].Bearing_To(v.back(), 0) * 180.0 / 3.14159265358979323846;
    std::vector<movil_prueba::Lugar> const l = movil_prueba::Directo(g.lat, g.lon, {{r, 30.0}, {r, 60.0}});
    ASSERT_EQ(l.size(), 2u);
    for (auto const& p : l) {
      TPuntoCoord q;
      q.Set_Grados(TPuntoGrados(p.lon, p.lat, 0.0));
      fixes.push_back({-1, q, 0.0, q});
    }
  }

  std::vector<movil_prueba::PuntoGpx> gpx;
  for (TFix const& f : fixes) {
    TPuntoGrados const p = grados(f.donde);
    gpx.push_back({p.lat, p.lon, 1000.0});
  }
  std::string const log = carpeta_ + "/andorra.nmea";
  ASSERT_TRUE(movil_prueba::Log_Gpsbabel(gpx, carpeta_ + "/andorra.gpx", log));

  // Python: cumulative GeodSolve -i lengths over the vertices; a fix's distance along is its segment
  // start's plus the geodesic from there to its foot; the next waypoint is the first one beyond it.
  std::ostringstream py_in;
  py_in.precision(15);
  py_in << v.size() << ' ' << en_vertice.size() << '\n';
  for (TPuntoCoord const& w : v) py_in << grados(w).lat << ' ' << grados(w).lon << '\n';
  for (int32_t e : en_vertice) py_in << e << '\n';
  for (TFix const& f : fixes) {
    TPuntoGrados const p = grados(f.pie);
    py_in << std::max(f.desde, 0) << ' ' << p.lat << ' ' << p.lon << ' ' << f.norte << '\n';
  }
  std::string const programa =
      "import subprocess, sys\n"
      "t = sys.stdin.read().split()\n"
      "nv, nw = int(t[0]), int(t[1])\n"
      "v = [(float(t[2 + 2 * i]), float(t[3 + 2 * i])) for i in range(nv)]\n"
      "k = 2 + 2 * nv\n"
      "w = [int(x) for x in t[k:k + nw]]\n"
      "k += nw\n"
      "f = [(int(t[i]), float(t[i + 1]), float(t[i + 2]), float(t[i + 3])) for i in range(k, len(t), 4)]\n"
      "q = ''.join('%.15f %.15f %.15f %.15f\\n' % (v[i][0], v[i][1], v[i + 1][0], v[i + 1][1]) for i in range(nv - 1))\n"
      "q += ''.join('%.15f %.15f %.15f %.15f\\n' % (v[a][0], v[a][1], la, lo) for a, la, lo, n in f)\n"
      "out = subprocess.run(['GeodSolve', '-i', '-p', '9'], input=q, capture_output=True, text=True).stdout\n"
      "s = [float(l.split()[2]) for l in out.strip().split('\\n')]\n"
      "cum = [0.0]\n"
      "for d in s[:nv - 1]: cum.append(cum[-1] + d)\n"
      "for (a, la, lo, n), d in zip(f, s[nv - 1:]):\n"
      "    along = cum[a] + d\n"
      "    nxt = next((j for j in range(nw) if cum[w[j]] > along + 1e-6), nw - 1)\n"
      "    print('%d %.6f %.6f %.6f %.6f' % (nxt, cum[w[nxt]] - along + n, cum[-1] - along + n, along - cum[w[nxt - 1]] if nxt > 0 else along, n))\n";
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPython(programa, py_in.str(), salida, "python3"));
  std::istringstream py_out(salida);
  struct TEsperado {
    int siguiente;
    double hasta_siguiente, hasta_destino, pasado, norte;
  };
  std::vector<TEsperado> esperado;
  for (TEsperado e; py_out >> e.siguiente >> e.hasta_siguiente >> e.hasta_destino >> e.pasado >> e.norte;)
    esperado.push_back(e);
  ASSERT_EQ(esperado.size(), fixes.size());

  TDatosMovilMovingMap m;
  m.Set_Route(&ruta, 0);
  movil_prueba::LogNmea nmea(log);
  TDatosGPSActual const& fix = nmea.fix;
  int n = -1;
  bool llegado = false;
  int primera_fuera = -1;
  int comparados = 0, dudosos = 0;
  for (bool nuevo = false; nmea.Siguiente(nuevo);) {
    if (nuevo) ++n;
    movil_prueba::Ahora().store(fix.Time.Unix_Seconds());
    m.Anyade(false, fix);
    if (!nuevo || n < 2 || n >= static_cast<int>(esperado.size())) continue;
    SCOPED_TRACE(n);
    if (m.ruta == nullptr) {
      llegado = true;
      continue;
    }
    TEsperado const& e = esperado[n];
    if (m.Off_Route_Count() > 0 && primera_fuera < 0) primera_fuera = n;
    if (fixes[n].desde < 0) continue;
    // Beyond the leg search's reach (100 m) only the straight distance to the target is known.
    if (e.norte > 90.0) continue;
    // The line search keeps the position at a waypoint for its advance distance (50 m) past it, and
    // a fix right at the next one may already count as past it.
    int const k = e.siguiente;
    double const tramo = static_cast<double>(ruta.Waypoint(k - 1).polilinea->longitud);
    if (e.pasado < 55.0 || tramo - e.pasado < 15.0) continue;
    double const along = acumulado[static_cast<size_t>(fixes[n].desde)] + fixes[n].pie.Distance(v[fixes[n].desde], 1);
    if (ambiguo(fixes[n].pie, along)) {
      ++dudosos;
      continue;
    }
    double const deslizado = e.norte * std::tan(desvio_rad) + e.norte * (1.0 - std::cos(desvio_rad));
    double resto = 0.0;
    for (int j = k - 1; j < static_cast<int>(exceso.size()); ++j) resto += exceso[j];
    // The log gives thousandths of a minute: a fix lies up to 1.2 m from the point it was written from.
    EXPECT_NEAR(m.distancia_desde_ruta, e.norte, 1.5 + deslizado);
    // Lengths along the route are great-circle lengths: within 0.4 % of the leg's or the route's, and
    // the log's rounding twice (along the route and from it).
    EXPECT_NEAR(m.distancia_siguiente, e.hasta_siguiente + exceso[k - 1], tramo * 0.004 + 2.5 + 2.0 * deslizado);
    EXPECT_NEAR(m.distancia_destino, e.hasta_destino + resto, total * 0.004 + 2.5 + 2.0 * deslizado);
    ++comparados;
  }
  EXPECT_EQ(n + 1, static_cast<int>(fixes.size()));
  EXPECT_GE(comparados, 300);
  EXPECT_LE(dudosos * 20, comparados) << "few fixes where the route runs back over itself";
  ASSERT_GE(primera_fuera, 0);
  EXPECT_DOUBLE_EQ(fixes[primera_fuera].norte, 60.0) << "the first fix beyond 50 m";
  EXPECT_TRUE(llegado);
  EXPECT_EQ(m.objetivo, nullptr);
  Bind_Route_Settings(nullptr);
}

}  // namespace
