#include <geos_c.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/point_reducer.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/track_andorra.h"

namespace {

struct Xy {
  double x, y;
};

// UTM metres of the points (all of Andorra lies in zone 31).
std::vector<Xy> Utm(std::vector<TPuntoCoord> const& v) {
  std::vector<Xy> r;
  for (TPuntoCoord const& p : v) {
    TPuntoUTM u;
    EXPECT_TRUE(p.Get_UTM(u, -1));
    r.push_back({u.x, u.y});
  }
  return r;
}

class Geos {
 public:
  Geos() : ctx_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(ctx_); }
  GEOSContextHandle_t ctx() const { return ctx_; }
  GEOSGeometry* Linea(std::vector<Xy> const& v) const {
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(v.size()), 2);
    for (size_t i = 0; i < v.size(); ++i) GEOSCoordSeq_setXY_r(ctx_, cs, static_cast<unsigned>(i), v[i].x, v[i].y);
    return GEOSGeom_createLineString_r(ctx_, cs);
  }
  double Hausdorff(GEOSGeometry const* a, GEOSGeometry const* b) const {
    double d = -1;
    EXPECT_EQ(GEOSHausdorffDistance_r(ctx_, a, b, &d), 1);
    return d;
  }
  // The Hausdorff distance of the peer's simplification that keeps no more than `puntos` points, its
  // tolerance bisected. The topology-preserving count does not fall steadily with the tolerance on a
  // line that runs back along itself, so the best of the tolerances tried is taken.
  double Simplificada(GEOSGeometry const* original, int puntos, bool topologia, int& quedan) const {
    double bajo = 0, alto = 20000, mejor = -1;
    quedan = 0;
    for (int k = 0; k < 40; ++k) {
      double const t = (bajo + alto) / 2;
      GEOSGeometry* s =
          topologia ? GEOSTopologyPreserveSimplify_r(ctx_, original, t) : GEOSSimplify_r(ctx_, original, t);
      int const n = GEOSGeomGetNumPoints_r(ctx_, s);
      if (n <= puntos) {
        double const d = Hausdorff(s, original);
        if (mejor < 0 || d < mejor) {
          mejor = d;
          quedan = n;
        }
        alto = t;
      } else {
        bajo = t;
      }
      GEOSGeom_destroy_r(ctx_, s);
    }
    return mejor;
  }

 private:
  GEOSContextHandle_t ctx_;
};

// The track points gpsbabel keeps of the GPX with its simplify filter.
std::vector<TPuntoCoord> Gpsbabel(std::string const& gpx, int puntos) {
  std::string salida;
  EXPECT_TRUE(quorv_test::RunPeer("gpsbabel",
                                  "-t -i gpx -f - -x simplify,count=" + std::to_string(puntos) + " -o gpx -F -", gpx,
                                  salida, "gpsbabel"));
  std::vector<TPuntoCoord> v;
  for (size_t i = salida.find("<trkpt"); i != std::string::npos; i = salida.find("<trkpt", i + 1)) {
    size_t const la = salida.find("lat=\"", i), lo = salida.find("lon=\"", i);
    if (la == std::string::npos || lo == std::string::npos) break;
    v.push_back(geo_test::Punto(std::stod(salida.substr(lo + 5)), std::stod(salida.substr(la + 5))));
  }
  return v;
}

// The shape our reduction keeps, against Douglas-Peucker (GEOS, plain and topology-preserving) at no
// more points and gpsbabel's simplify filter at the same count, as the Hausdorff distance to the
// original in UTM metres. Ours keeps turns and spacing rather than minimising the largest deviation, so
// it is further off than Douglas-Peucker; the ratios measured when this was written are the reference,
// and a change that makes any of them a quarter worse fails.
TEST(ReduccionPeers, ShapeAgainstDouglasPeuckerAndGpsbabel) {
  geo_test::Carga_Datums_Del_Programa();
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000,00FFFF"));
  quorv_test::OpcionesAndorra o;
  o.largo = 25000;
  o.paso = 3.0;
  std::vector<quorv_test::PuntoAndorra> a;
  std::string e;
  double largo = 0;
  // One shortest road path, so that the line never runs back along itself.
  o.largo = 20000;
  o.semilla = 5;
  ASSERT_TRUE(quorv_test::Track_Andorra(o, a, e, &largo)) << e;
  std::printf("%.0f m, %zu points\n", largo, a.size());
  std::vector<TPuntoCoord> original;
  for (auto const& p : a) original.push_back(geo_test::Punto(p.lon, p.lat, p.alt));
  std::string const gpx = quorv_test::Gpx_Andorra(a);
  Geos g;
  ASSERT_NE(g.ctx(), nullptr) << "GEOS (libgeos-dev) is needed";
  GEOSGeometry* lo = g.Linea(Utm(original));

  struct Referencia {
    int objetivo;
    double dp, tp, babel;  // ours / peer, as measured
  };
  // Measured on this 20 km walk (6672 points): ours 21 m at 400 points to 162 m at 25.
  std::vector<Referencia> const referencias = {{400, 8.56, 8.56, 6.19},
                                               {200, 7.12, 7.12, 7.13},
                                               {100, 3.88, 3.88, 3.55},
                                               {50, 2.29, 2.29, 2.32},
                                               {25, 1.63, 1.63, 1.38}};
  for (Referencia const& r : referencias) {
    SCOPED_TRACE(r.objetivo);
    TVolGPS t;
    quorv_test::Llena_Track(t, a);
    TPointReducer red{TReduceSource(&t)};
    ASSERT_TRUE(red.Reduce(r.objetivo));
    std::vector<TPuntoCoord> nuestro;
    for (int32_t i = 0; i < t.puntos.Count(); ++i) nuestro.push_back(t.puntos[i].posicion);
    int const n = static_cast<int>(nuestro.size());
    GEOSGeometry* ln = g.Linea(Utm(nuestro));
    double const h = g.Hausdorff(ln, lo);
    GEOSGeom_destroy_r(g.ctx(), ln);
    int n_dp = 0, n_tp = 0;
    double const h_dp = g.Simplificada(lo, n, false, n_dp);
    double const h_tp = g.Simplificada(lo, n, true, n_tp);
    std::vector<TPuntoCoord> const babel = Gpsbabel(gpx, n);
    ASSERT_GE(babel.size(), 2u) << "gpsbabel gave no track";
    GEOSGeometry* lb = g.Linea(Utm(babel));
    double const h_b = g.Hausdorff(lb, lo);
    GEOSGeom_destroy_r(g.ctx(), lb);
    std::printf(
        "%4d points: ours %.1f m, Douglas-Peucker %.1f m (%d points, ratio %.2f), topology-preserving %.1f m "
        "(%d, %.2f), gpsbabel %.1f m (%zu, %.2f)\n",
        n, h, h_dp, n_dp, h / h_dp, h_tp, n_tp, h / h_tp, h_b, babel.size(), h / h_b);
    EXPECT_LE(n_dp, n);
    EXPECT_LE(n_tp, n);
    EXPECT_LE(h / h_dp, r.dp * 1.25);
    EXPECT_LE(h / h_tp, r.tp * 1.25);
    EXPECT_LE(h / h_b, r.babel * 1.25);
  }
  GEOSGeom_destroy_r(g.ctx(), lo);
}

}  // namespace
