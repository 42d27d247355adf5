#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/maps/mapa.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using geo_test::Ejecuta_Peer;
using geo_test::Numeros;
using geo_test::Punto;

constexpr int kUTM = 0;
constexpr int kGeografica = 1;
constexpr int kMercator = 2;
constexpr int kLambert = 4;
constexpr int kDefecto = 19;

// One calibration point: the pixel and the ground place in degrees.
struct Gcp {
  double px, py, lon, lat;
};

uint16_t Zona(int zona, char banda = 'T') { return static_cast<uint16_t>((banda << 8) | zona); }

void Crea_Proyeccion(TProyeccion& p, int id, int zona) {
  ASSERT_TRUE(p.Create(id));
  if (zona > 0) p.Set_Zone(Zona(zona));
}

// The map's points from ground places in degrees; W x H pixels, WGS 84.
void Calibra_Geografico(TMapa& m, std::vector<Gcp> const& gcps, int ancho = 4000, int alto = 3000) {
  if (m.nom.IsEmpty()) m.nom = "C:\\maps\\calibrated.imp";
  m.Bitmap_Width = ancho;
  m.Bitmap_Height = alto;
  m.Datum = 0;
  m.Calibration.Clear(true);
  for (Gcp const& g : gcps) {
    TPuntoUnion* p = new TPuntoUnion;
    p->pixel_x = g.px;
    p->pixel_y = g.py;
    p->coord.Set_Grados(TPuntoGrados(g.lon, g.lat));
    m.Calibration.Insert(p);
  }
}

// The same points given projected, as a map file with "Coordinates=-1" gives them: the projected
// values come from the map's own projection of the places.
void Calibra_Proyectado(TMapa& m, std::vector<Gcp> const& gcps, std::vector<vector2D>& proyectados) {
  Calibra_Geografico(m, gcps);
  m.Projected_Calibration = 1;
  proyectados.clear();
  for (int32_t i = 0; i < m.Calibration.Count(); ++i) {
    TPuntoUnion& p = m.Calibration[i];
    vector3D v;
    ASSERT_TRUE(m.Projection.Project_E(p.coord, v, 0));
    p.fichero_x = v.x;
    p.fichero_y = v.y;
    p.coord = TPuntoCoordE();
    proyectados.emplace_back(v.x, v.y);
  }
  DString error;
  ASSERT_TRUE(m.Post_Read_Check(error)) << error.c_str();
  ASSERT_TRUE(m.Fit_Calibration());
}

// Peer: GDAL's gdaltransform fits projected points to pixels by least squares with -i -order 1 (the
// direction the map fits), and gives the pixel of each projected point.
std::vector<vector2D> Gdal_Pixeles(std::vector<Gcp> const& gcps, std::vector<vector2D> const& gcp_proy,
                                   std::vector<vector2D> const& puntos) {
  std::ostringstream args;
  args.precision(17);
  args << "-i -order 1";
  for (size_t i = 0; i < gcps.size(); ++i)
    args << " -gcp " << gcps[i].px << ' ' << gcps[i].py << ' ' << gcp_proy[i].x << ' ' << gcp_proy[i].y;
  std::ostringstream entrada;
  entrada.precision(17);
  for (vector2D const& p : puntos) entrada << p.x << ' ' << p.y << '\n';
  std::vector<vector2D> r;
  for (std::string const& l : Ejecuta_Peer("gdaltransform", "gdal-bin", args.str(), entrada.str())) {
    std::vector<double> n = Numeros(l);
    if (n.size() >= 2) r.emplace_back(n[0], n[1]);
  }
  EXPECT_EQ(r.size(), puntos.size());
  return r;
}

// PROJ's cs2cs from WGS 84 degrees to a projection.
std::vector<vector2D> Cs2cs(std::string const& destino, std::vector<vector2D> const& lonlat, bool inverso = false) {
  std::ostringstream entrada;
  entrada.precision(17);
  for (vector2D const& p : lonlat) entrada << p.x << ' ' << p.y << '\n';
  std::string const args = inverso ? "-f %.10f " + destino + " +to +proj=longlat +datum=WGS84"
                                   : "-f %.6f +proj=longlat +datum=WGS84 +to " + destino;
  std::vector<vector2D> r;
  for (std::string const& l : Ejecuta_Peer("cs2cs", "proj-bin", args, entrada.str())) {
    std::vector<double> n = Numeros(l);
    if (n.size() >= 2) r.emplace_back(n[0], n[1]);
  }
  EXPECT_EQ(r.size(), lonlat.size());
  return r;
}

// Metres between two places by PROJ's geod -I on WGS 84.
double Geod(double lon1, double lat1, double lon2, double lat2) {
  char linea[200];
  std::snprintf(linea, sizeof linea, "%.10f %.10f %.10f %.10f\n", lat1, lon1, lat2, lon2);
  std::vector<std::string> r = Ejecuta_Peer("geod", "proj-bin", "-I +ellps=WGS84 -f %.9f", linea);
  if (r.empty()) return -1;
  std::vector<double> n = Numeros(r[0]);
  return n.size() >= 3 ? n[2] : -1;
}

vector2D Pixel_De(TMapa const& m, double x, double y) {
  vector2D const r = m.Proj_To_Pixel.Transform2D(vector2D(x, y));
  return vector2D(r.x, -r.y);
}

// Places in the Pyrenees around 42.5 N 1.5 E, on a map of 2.5 m per pixel or so; the pixels of the
// later points are a little off the plane so that least squares has work to do.
std::vector<Gcp> const kPirineo = {{100, 200, 1.40, 42.60},   {3800, 150, 1.52, 42.61},  {3900, 2800, 1.53, 42.53},
                                   {150, 2900, 1.41, 42.52},  {2000, 1500, 1.4654, 42.5652}, {1000, 700, 1.43, 42.59}};

// A UTM zone 31 map of the first n of those points, checked and fitted.
void Mapa_Pirineo(TMapa& m, size_t n, int ancho = 4000, int alto = 3000) {
  Crea_Proyeccion(m.Projection, kUTM, 31);
  Calibra_Geografico(m, std::vector<Gcp>(kPirineo.begin(), kPirineo.begin() + static_cast<long>(n)), ancho, alto);
  DString error;
  ASSERT_TRUE(m.Check_Calibration(error)) << error.c_str();
  ASSERT_TRUE(m.Fit_Calibration());
}

class MapaCalibracion : public geo_test::ConDatums {};

TEST_F(MapaCalibracion, FitAgainstGdalOnUtmGeographicAndLambertMaps) {
  struct Caso {
    int proyeccion;
    int zona;
    size_t puntos;
    double tolerancia;
  };
  std::vector<TPuntoCoord> const prueba = {Punto(1.45, 42.58), Punto(1.50, 42.55), Punto(1.42, 42.535)};
  // The Lambert inverse iterates to about 3 micrometres (1.1e-6 pixel here), which the projected
  // points meet on their way to coordinates and back.
  for (Caso c : {Caso{kUTM, 31, 3, 1e-6}, Caso{kUTM, 31, 6, 1e-6}, Caso{kGeografica, 0, 3, 1e-6},
                 Caso{kGeografica, 0, 6, 1e-6}, Caso{kLambert, 0, 3, 2e-6}, Caso{kLambert, 0, 6, 2e-6}}) {
    SCOPED_TRACE(testing::Message() << "projection " << c.proyeccion << ", " << c.puntos << " points");
    TMapa m(nullptr);
    Crea_Proyeccion(m.Projection, c.proyeccion, c.zona);
    std::vector<Gcp> const gcps(kPirineo.begin(), kPirineo.begin() + static_cast<long>(c.puntos));
    std::vector<vector2D> proyectados;
    Calibra_Proyectado(m, gcps, proyectados);
    std::vector<vector2D> puntos;
    for (TPuntoCoord const& p : prueba) {
      vector3D v;
      ASSERT_TRUE(m.Projection.Project(p, v, -1));
      puntos.emplace_back(v.x, v.y);
    }
    std::vector<vector2D> const gdal = Gdal_Pixeles(gcps, proyectados, puntos);
    ASSERT_EQ(gdal.size(), prueba.size());
    for (size_t i = 0; i < prueba.size(); ++i) {
      vector2D px;
      ASSERT_TRUE(m.Coord_To_Pixel(prueba[i], px));
      EXPECT_NEAR(px.x, gdal[i].x, c.tolerancia);
      EXPECT_NEAR(px.y, gdal[i].y, c.tolerancia);
      // Back to the ground and to the pixel again.
      TPuntoCoordE suelo;
      ASSERT_TRUE(m.Pixel_To_Coord(px, suelo));
      vector3D v;
      ASSERT_TRUE(m.Projection.Project_E(suelo, v, -1));
      vector2D const vuelta = Pixel_De(m, v.x, v.y);
      EXPECT_NEAR(vuelta.x, px.x, c.tolerancia);
      EXPECT_NEAR(vuelta.y, px.y, c.tolerancia);
    }
  }
}

TEST_F(MapaCalibracion, FitFromGeographicPointsAgainstProj) {
  for (size_t n : {size_t{3}, size_t{6}}) {
    TMapa m(nullptr);
    Crea_Proyeccion(m.Projection, kUTM, 31);
    std::vector<Gcp> const gcps(kPirineo.begin(), kPirineo.begin() + static_cast<long>(n));
    Calibra_Geografico(m, gcps);
    DString error;
    ASSERT_TRUE(m.Check_Calibration(error)) << error.c_str();
    ASSERT_TRUE(m.Fit_Calibration());
    std::vector<vector2D> lonlat;
    for (Gcp const& g : gcps) lonlat.emplace_back(g.lon, g.lat);
    std::vector<vector2D> const utm = Cs2cs("+proj=utm +zone=31 +datum=WGS84", lonlat);
    TPuntoCoord const p = Punto(1.47, 42.57);
    TPuntoGrados g;
    p.Get_Grados(g);
    std::vector<vector2D> const utm_p = Cs2cs("+proj=utm +zone=31 +datum=WGS84", {vector2D(g.lon, g.lat)});
    ASSERT_EQ(utm.size(), n);
    std::vector<vector2D> const gdal = Gdal_Pixeles(gcps, utm, utm_p);
    ASSERT_EQ(gdal.size(), 1u);
    vector2D px;
    ASSERT_TRUE(m.Coord_To_Pixel(p, px));
    // Our transverse Mercator is within 1 mm of PROJ here; a pixel is about 3 m.
    EXPECT_NEAR(px.x, gdal[0].x, 1e-3);
    EXPECT_NEAR(px.y, gdal[0].y, 1e-3);
  }
}

TEST_F(MapaCalibracion, TwoPointFits) {
  // GDAL refuses two points: the similarity must put both points on their pixels with one scale.
  TMapa m(nullptr);
  Crea_Proyeccion(m.Projection, kUTM, 31);
  Calibra_Geografico(m, {{100, 200, 1.40, 42.60}, {3900, 2800, 1.53, 42.53}});
  DString error;
  ASSERT_TRUE(m.Check_Calibration(error));
  EXPECT_EQ(m.Fit_Mode, 0);
  ASSERT_TRUE(m.Fit_Calibration());
  for (int i = 0; i < 2; ++i) {
    TPuntoUnion const& p = m.Calibration[i];
    vector2D const px = Pixel_De(m, p.proy_x, p.proy_y);
    EXPECT_NEAR(px.x, p.pixel_x, 1e-7);
    EXPECT_NEAR(px.y, p.pixel_y, 1e-7);
  }
  double const (&a)[3][3] = m.Proj_To_Pixel.m;
  EXPECT_NEAR(std::hypot(a[0][0], a[1][0]), std::hypot(a[0][1], a[1][1]), 1e-12);
  // On a geographic map two points fit each axis on its own, without rotation.
  TMapa g(nullptr);
  Crea_Proyeccion(g.Projection, kGeografica, 0);
  Calibra_Geografico(g, {{100, 200, 1.40, 42.60}, {3900, 2800, 1.53, 42.53}});
  ASSERT_TRUE(g.Check_Calibration(error));
  EXPECT_EQ(g.Fit_Mode, 1);
  ASSERT_TRUE(g.Fit_Calibration());
  EXPECT_EQ(g.Proj_To_Pixel.m[0][1], 0.0);
  EXPECT_EQ(g.Proj_To_Pixel.m[1][0], 0.0);
  for (int i = 0; i < 2; ++i) {
    TPuntoUnion const& p = g.Calibration[i];
    vector2D const px = Pixel_De(g, p.proy_x, p.proy_y);
    EXPECT_NEAR(px.x, p.pixel_x, 1e-7);
    EXPECT_NEAR(px.y, p.pixel_y, 1e-7);
  }
  EXPECT_FLOAT_EQ(g.Rotation(), 0.0f);
}

TEST_F(MapaCalibracion, OffsetMovesTheFit) {
  TMapa m(nullptr);
  Mapa_Pirineo(m, 3);
  DString error;
  vector3D antes;
  ASSERT_TRUE(m.Pixel_To_Projected(vector2D(1234, 567), antes));
  m.Calibration_Offset = vector2D(150.0, -40.0);
  ASSERT_TRUE(m.Fit_Calibration());
  vector3D despues;
  ASSERT_TRUE(m.Pixel_To_Projected(vector2D(1234, 567), despues));
  EXPECT_NEAR(despues.x - antes.x, 150.0, 1e-6);
  EXPECT_NEAR(despues.y - antes.y, -40.0, 1e-6);
}

TEST_F(MapaCalibracion, ChecksAndTheirMessages) {
  // A UTM map without zone takes the zone and band of its points' mean.
  TMapa zona0(nullptr);
  Crea_Proyeccion(zona0.Projection, kUTM, 0);
  zona0.Projection.Set_Zone(0);
  Calibra_Geografico(zona0, {{0, 0, 5.0, -33.0}, {100, 100, 7.5, -34.0}});
  DString error;
  ASSERT_TRUE(zona0.Check_Calibration(error)) << error.c_str();
  EXPECT_EQ(zona0.Projection.Get_Zone(), Zona(32, 'H'));

  TMapa uno(nullptr);
  Crea_Proyeccion(uno.Projection, kUTM, 31);
  Calibra_Geografico(uno, {{0, 0, 1.4, 42.6}, {-1, -1, 1.5, 42.5}});
  EXPECT_FALSE(uno.Check_Calibration(error));
  EXPECT_EQ(std::string(error.c_str()), "Map with wrong calibration points");

  TMapa polo(nullptr);
  Crea_Proyeccion(polo.Projection, kMercator, 0);
  Calibra_Geografico(polo, {{0, 0, 1.4, 42.6}, {100, 100, 1.5, 42.5}});
  polo.Calibration[1].coord.Convert_To_Kind(TPuntoCoordE::kTipoUTM, false);
  polo.Calibration[1].coord.zona = 0;
  error.Empty();
  EXPECT_FALSE(polo.Check_Calibration(error));
  DString definicion;
  polo.Projection.Write_Definition(definicion);
  std::string const esperado = "Error calculating projection point: 1  Projection: " + std::string(definicion.c_str()) +
                               "  Point: ";
  EXPECT_EQ(std::string(error.c_str()).substr(0, esperado.size()), esperado);
  EXPECT_GT(std::string(error.c_str()).size(), esperado.size());

  TMapa proyectado(nullptr);
  Crea_Proyeccion(proyectado.Projection, kUTM, 31);
  Calibra_Geografico(proyectado, {{0, 0, 1.4, 42.6}, {100, 100, 1.5, 42.5}});
  proyectado.Projected_Calibration = 1;
  proyectado.Calibration[0].fichero_x = 380000;
  proyectado.Calibration[0].fichero_y = 4700000;
  proyectado.Calibration[1].fichero_x = NAN;
  proyectado.Calibration[1].fichero_y = 4710000;
  EXPECT_FALSE(proyectado.Post_Read_Check(error));
  EXPECT_EQ(std::string(error.c_str()).rfind("Error calculating coordinate point: 1 (", 0), 0u) << error.c_str();
}

TEST_F(MapaCalibracion, ResidualOfThreeAndMorePoints) {
  TMapa tres(nullptr);
  Mapa_Pirineo(tres, 3);
  DString error;
  ASSERT_TRUE(tres.Compute_Residual(error));
  EXPECT_NEAR(tres.Calibration_Error, 0.0, 1e-9);

  // Without a size there is nothing to relate the residual to.
  TMapa sin_tamanyo(nullptr);
  Mapa_Pirineo(sin_tamanyo, kPirineo.size(), -1, -1);
  ASSERT_TRUE(sin_tamanyo.Compute_Residual(error));
  EXPECT_EQ(sin_tamanyo.Calibration_Error, 0.0);

  // Peer: numpy's least squares on PROJ's UTM values, PROJ back to degrees, geod -I for the ground
  // distances; the map size in metres by the resolution rule (points 0 and 1).
  TMapa m(nullptr);
  Mapa_Pirineo(m, kPirineo.size());
  ASSERT_TRUE(m.Compute_Residual(error)) << error.c_str();
  std::vector<vector2D> lonlat;
  for (Gcp const& g : kPirineo) lonlat.emplace_back(g.lon, g.lat);
  std::vector<vector2D> const utm = Cs2cs("+proj=utm +zone=31 +datum=WGS84", lonlat);
  ASSERT_EQ(utm.size(), kPirineo.size());
  std::ostringstream entrada;
  entrada.precision(17);
  for (size_t i = 0; i < utm.size(); ++i)
    entrada << kPirineo[i].px << ' ' << kPirineo[i].py << ' ' << utm[i].x << ' ' << utm[i].y << '\n';
  std::string const programa =
      "import sys, numpy as np\n"
      "d = np.array([[float(x) for x in l.split()] for l in sys.stdin if l.strip()])\n"
      "A = np.c_[d[:, 2], d[:, 3], np.ones(len(d))]\n"
      "cx = np.linalg.lstsq(A, d[:, 0], rcond=None)[0]\n"
      "cy = np.linalg.lstsq(A, -d[:, 1], rcond=None)[0]\n"
      "M = np.array([cx, cy, [0, 0, 1]])\n"
      "Mi = np.linalg.inv(M)\n"
      "for px, py in d[2:, :2]:\n"
      "    e = Mi @ np.array([px, -py, 1.0])\n"
      "    print('%.6f %.6f' % (e[0], e[1]))\n"
      "print('%.12f' % (np.hypot(d[1,0]-d[0,0], d[1,1]-d[0,1]) / np.hypot(d[1,2]-d[0,2], d[1,3]-d[0,3])))\n";
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPython(programa, entrada.str(), salida, "python3-numpy"));
  std::vector<std::vector<double>> lineas;
  std::istringstream s(salida);
  for (std::string l; std::getline(s, l);) lineas.push_back(Numeros(l));
  ASSERT_EQ(lineas.size(), kPirineo.size() - 1);
  std::vector<vector2D> calculados;
  for (size_t i = 0; i + 1 < lineas.size(); ++i) calculados.emplace_back(lineas[i][0], lineas[i][1]);
  std::vector<vector2D> const grados = Cs2cs("+proj=utm +zone=31 +datum=WGS84", calculados, true);
  ASSERT_EQ(grados.size(), calculados.size());
  double suma = 0;
  for (size_t i = 0; i < grados.size(); ++i)
    suma += Geod(grados[i].x, grados[i].y, kPirineo[i + 2].lon, kPirineo[i + 2].lat);
  double const pixeles_por_metro = lineas.back()[0];
  double const esperado = suma / static_cast<double>(kPirineo.size() - 2) / (4000.0 / pixeles_por_metro);
  EXPECT_GT(esperado, 1e-5);
  EXPECT_NEAR(m.Calibration_Error, esperado, esperado * 1e-3);
}

TEST_F(MapaCalibracion, DefaultProjectionFindsTheZoneItsPixelsWereMadeIn) {
  // Points around 6 E, their mean in zone 31; the pixels are a plane over zone 32's coordinates.
  std::vector<vector2D> const lonlat = {{5.70, 45.40}, {6.35, 45.42}, {6.30, 45.05}, {5.72, 45.03}, {6.01, 45.21}};
  std::vector<vector2D> const utm32 = Cs2cs("+proj=utm +zone=32 +datum=WGS84", lonlat);
  ASSERT_EQ(utm32.size(), lonlat.size());
  std::vector<Gcp> gcps;
  for (size_t i = 0; i < lonlat.size(); ++i) {
    gcps.push_back({(utm32[i].x - 250000.0) / 10.0, (5040000.0 - utm32[i].y) / 10.0, lonlat[i].x, lonlat[i].y});
  }
  TMapa m(nullptr);
  Crea_Proyeccion(m.Projection, kDefecto, 0);
  Calibra_Geografico(m, gcps, 6000, 5000);
  DString error;
  ASSERT_TRUE(m.Post_Read_Check(error)) << error.c_str();
  EXPECT_EQ(m.Projection.Get_Zone() & 0xFF, 32);
  ASSERT_TRUE(m.Fit_Calibration());
  ASSERT_TRUE(m.Compute_Residual(error));
  EXPECT_LT(m.Calibration_Error, 1e-6);
}

TEST_F(MapaCalibracion, ContainmentAndClipPolygons) {
  TMapa m(nullptr);
  Mapa_Pirineo(m, 3);
  DString error;
  ASSERT_TRUE(m.Completa_Lectura(error)) << error.c_str();
  ASSERT_EQ(m.Main_Polygon.puntos.Count(), 4);
  EXPECT_EQ(m.Polygon_Is_Clip, 0);
  EXPECT_EQ(m.Main_Polygon.tipo, TPolilineaCoords::kLineaCerrada);
  // A four-point rectangle that is no clip is only given when any polygon will do.
  EXPECT_EQ(m.Clip_Polygon(false), nullptr);
  EXPECT_EQ(m.Clip_Polygon(true), &m.Main_Polygon);
  auto en_pixel = [&m](double x, double y) {
    TPuntoCoordE e;
    EXPECT_TRUE(m.Pixel_To_Coord(vector2D(x, y), e));
    TPuntoCoord c = e.Get_Coord();
    // The compact point rounds; take the one whose pixel is exactly where asked, or just inside.
    return c;
  };
  vector2D px;
  TPuntoCoord borde = en_pixel(4000, 1500);
  ASSERT_TRUE(m.Coord_To_Pixel(borde, px));
  // The compact point may fall a hair beyond the edge; move it onto the image by whole units.
  while (px.x > 4000) {
    borde.lon -= 1;
    ASSERT_TRUE(m.Coord_To_Pixel(borde, px));
  }
  EXPECT_NEAR(px.x, 4000, 0.05);
  EXPECT_TRUE(m.Contains_Coord(borde, 0));
  EXPECT_FALSE(m.Contains_Coord(en_pixel(4001, 1500), 0));
  EXPECT_TRUE(m.Contains_Coord(en_pixel(2000, 1500), 0));
  EXPECT_FALSE(m.Contains_Coord(TPuntoCoord(), 0));

  // A real clip border: its own polygon decides.
  TMapa recortado(nullptr);
  Mapa_Pirineo(recortado, 3);
  recortado.Main_Polygon_Bitmap.Insert(new vector2D(0, 0));
  recortado.Main_Polygon_Bitmap.Insert(new vector2D(2000, 0));
  recortado.Main_Polygon_Bitmap.Insert(new vector2D(2000, 3000));
  recortado.Polygon_Is_Clip = 1;
  ASSERT_TRUE(recortado.Completa_Lectura(error));
  ASSERT_EQ(recortado.Main_Polygon.puntos.Count(), 3);
  EXPECT_EQ(recortado.Clip_Polygon(false), &recortado.Main_Polygon);
  EXPECT_TRUE(recortado.Contains_Coord(en_pixel(1500, 500), 0));
  EXPECT_FALSE(recortado.Contains_Coord(en_pixel(500, 2500), 0));
  TRectCoord r;
  EXPECT_TRUE(recortado.Incre_Extremos(r));
  EXPECT_TRUE(r.Is_Valid());

  // A hypermap answers only for its sub-maps, whatever its own rectangle covers.
  TMapa hiper(nullptr);
  Mapa_Pirineo(hiper, 3);
  ASSERT_TRUE(hiper.Completa_Lectura(error));
  TPuntoCoord const dentro = en_pixel(2000, 1500);
  EXPECT_TRUE(hiper.Contains_Coord(dentro, 0));
  hiper.Hyper_Layers = new THyperMapLayers;
  TMapa* lejos = new TMapa(&hiper);
  Crea_Proyeccion(lejos->Projection, kUTM, 31);
  Calibra_Geografico(*lejos, {{0, 0, 2.0, 43.0}, {1000, 1000, 2.1, 42.9}}, 1000, 1000);
  ASSERT_TRUE(lejos->Check_Calibration(error));
  ASSERT_TRUE(lejos->Completa_Lectura(error));
  hiper.Hyper_Layers->sub_mapas.Insert(lejos);
  EXPECT_FALSE(hiper.Contains_Coord(dentro, 0));
  EXPECT_TRUE(hiper.Contains_Coord(Punto(2.05, 42.95), 0));
}

TEST_F(MapaCalibracion, VectorMapContainmentAndExtent) {
  TMapa m(nullptr);
  quorv_test::TMapaVectorialDoble* doble = new quorv_test::TMapaVectorialDoble(&m);
  m.Vector_Map = doble;
  m.Vector_File = "v.mpvf";
  doble->contiene = true;
  EXPECT_TRUE(m.Contains_Coord(Punto(1, 42), 0));
  EXPECT_TRUE(doble->Llamado("Contains_Coord"));
  doble->extension = TRectCoord(Punto(1.0, 42.0), Punto(1.01, 42.005));
  doble->metros_por_pixel = 2.0f;
  Crea_Proyeccion(doble->proyeccion, kUTM, 31);
  m.nom = "v.mpvf";
  ASSERT_TRUE(m.Make_Blank_For_Vector_Map());
  EXPECT_EQ(m.Blank, 0);
  EXPECT_EQ(std::string(m.nom.c_str()), "v.mpvf");
  EXPECT_NEAR(m.Bitmap_Width, 820.0 / 2.0, 25.0);  // 0.01 degree of longitude at 42 N is about 827 m
  TRectCoord r;
  EXPECT_TRUE(m.Incre_Extremos(r));
  EXPECT_TRUE(doble->Llamado("Incre_Extremos"));
  // A very small extent gets 50 m on every side.
  TMapa pequenyo(nullptr);
  quorv_test::TMapaVectorialDoble* d2 = new quorv_test::TMapaVectorialDoble(&pequenyo);
  pequenyo.Vector_Map = d2;
  d2->extension = TRectCoord(Punto(1.0, 42.0), Punto(1.0001, 42.0001));
  d2->metros_por_pixel = 1.0f;
  ASSERT_TRUE(pequenyo.Make_Blank_For_Vector_Map());
  // Inflate moves each side by 50 m of a sphere's degree, both axes alike: 37 m of longitude here.
  EXPECT_GT(pequenyo.Bitmap_Width, 75);
  EXPECT_GT(pequenyo.Bitmap_Height, 100);
}

TEST_F(MapaCalibracion, BlankMaps) {
  TProyeccion geografica;
  Crea_Proyeccion(geografica, kGeografica, 0);
  TMapa m(nullptr);
  ASSERT_TRUE(m.Make_Blank(TRectCoord(Punto(1.0, 42.0), Punto(3.0, 43.0)), 1000, 1000, &geografica));
  EXPECT_EQ(m.Bitmap_Width, 1000);
  EXPECT_EQ(m.Bitmap_Height, 500);
  EXPECT_EQ(m.Blank, 1);
  EXPECT_TRUE(m.Es_Vacio());
  EXPECT_EQ(std::string(m.nom.c_str()), std::string(Untitled_Map_Name().c_str()));
  EXPECT_EQ(m.Fit_Mode, 1);
  vector2D px;
  ASSERT_TRUE(m.Coord_To_Pixel(Punto(1.0, 42.0), px));
  EXPECT_NEAR(px.x, 0, 1e-3);
  EXPECT_NEAR(px.y, 500, 1e-3);

  TProyeccion mercator;
  Crea_Proyeccion(mercator, kMercator, 0);
  TMapa polar(nullptr);
  ASSERT_TRUE(polar.Make_Blank(TRectCoord(Punto(10.0, 75.0), Punto(20.0, 80.0)), 1000, 1000, &mercator));
  EXPECT_EQ(polar.Projection.Id(), kGeografica);
  // Southern latitudes are no pole: the UTM false northing does not count.
  TMapa sur(nullptr);
  ASSERT_TRUE(sur.Make_Blank(TRectCoord(Punto(10.0, -30.0), Punto(20.0, -20.0)), 1000, 1000, &mercator));
  EXPECT_EQ(sur.Projection.Id(), kMercator);
  TMapa ninguna(nullptr);
  ASSERT_TRUE(ninguna.Make_Blank(TRectCoord(Punto(1.0, 42.0), Punto(3.0, 43.0)), 1000, 1000, nullptr));
  EXPECT_EQ(ninguna.Projection.Id(), kMercator);

  // A hypermap keeps its name and is no blank map.
  TMapa hiper(nullptr);
  hiper.nom = "h.hmap";
  hiper.Hyper_Layers = new THyperMapLayers;
  ASSERT_TRUE(hiper.Make_Blank(TRectCoord(Punto(1.0, 42.0), Punto(3.0, 43.0)), 1000, 1000, &geografica));
  EXPECT_EQ(hiper.Blank, 0);
  EXPECT_EQ(std::string(hiper.nom.c_str()), "h.hmap");

  TMapa tres(nullptr);
  tres.nom = "old.imp";
  TPuntoCoord const coords[3] = {Punto(1.0, 42.0), Punto(1.1, 42.0), Punto(1.0, 42.1)};
  vector2D const pixeles[3] = {vector2D(0, 299), vector2D(299, 299), vector2D(0, 0)};
  ASSERT_TRUE(tres.Make_From_Three_Points(coords, pixeles, geografica));
  EXPECT_EQ(tres.Bitmap_Width, 299);
  EXPECT_EQ(tres.Bitmap_Height, 299);
  EXPECT_TRUE(tres.nom.IsEmpty());
  ASSERT_TRUE(tres.Coord_To_Pixel(Punto(1.05, 42.05), px));
  EXPECT_NEAR(px.x, 149.5, 0.01);
  EXPECT_NEAR(px.y, 149.5, 0.01);
}

TEST_F(MapaCalibracion, WholeWorldMaps) {
  TProyeccion geografica;
  Crea_Proyeccion(geografica, kGeografica, 0);
  struct Caso {
    double lon;
    uint8_t mundo;
  };
  for (Caso c : {Caso{180.0, 1}, Caso{170.0, 0}}) {
    TMapa m(nullptr);
    m.Projection.Assign(&geografica);
    Calibra_Geografico(m, {{0, 1800, -c.lon, -90.0}, {3600, 0, c.lon, 90.0}}, 3600, 1800);
    DString error;
    ASSERT_TRUE(m.Check_Calibration(error)) << error.c_str();
    ASSERT_TRUE(m.Completa_Lectura(error));
    EXPECT_EQ(m.Whole_World, c.mundo) << c.lon;
    if (c.mundo != 0) {
      double const a = Datums_Engine().Datum(0).a;
      EXPECT_NEAR(m.Pixels_Per_Metre(0), 1800.0 / (a * M_PI), 1e-10);
    }
  }
}

TEST_F(MapaCalibracion, RotationAndPolarCorners) {
  // The projected x axis drawn 30 degrees counter-clockwise in the y-up pixel plane.
  TMapa m(nullptr);
  Crea_Proyeccion(m.Projection, kUTM, 31);
  double const t = 30.0 * M_PI / 180.0;
  std::vector<Gcp> gcps;
  TPuntoCoord const origen = Punto(1.5, 42.5);
  vector3D o;
  ASSERT_TRUE(m.Projection.Project(origen, o, -1));
  for (vector2D d : {vector2D(0, 0), vector2D(1000, 0), vector2D(0, 1000)}) {
    TPuntoCoord c;
    ASSERT_TRUE(m.Projection.Unproject(vector3D(o.x + d.x, o.y + d.y, 0), c, -1));
    TPuntoGrados g;
    c.Get_Grados(g);
    vector2D const arriba(d.x * std::cos(t) - d.y * std::sin(t), d.x * std::sin(t) + d.y * std::cos(t));
    gcps.push_back({500 + arriba.x, 500 - arriba.y, g.lon, g.lat});
  }
  Calibra_Geografico(m, gcps, 1000, 1000);
  DString error;
  ASSERT_TRUE(m.Check_Calibration(error));
  ASSERT_TRUE(m.Fit_Calibration());
  EXPECT_NEAR(m.Rotation(), t, 1e-5);

  // A geographic map reaching beyond the pole gives its corners on the pole.
  TMapa polar(nullptr);
  Crea_Proyeccion(polar.Projection, kGeografica, 0);
  Calibra_Geografico(polar, {{0, 1000, 10.0, 80.0}, {1000, 500, 20.0, 85.0}}, 1000, 1000);
  ASSERT_TRUE(polar.Check_Calibration(error));
  ASSERT_TRUE(polar.Fit_Calibration());
  TPuntoCoordE esquinas[4];
  ASSERT_TRUE(polar.Corner_Coords(esquinas));
  EXPECT_DOUBLE_EQ(esquinas[0].y, 90.0);
  EXPECT_DOUBLE_EQ(esquinas[1].y, 90.0);
  EXPECT_NEAR(esquinas[2].y, 80.0, 1e-9);
  TPuntoCoordE medios[4];
  ASSERT_TRUE(polar.Edge_Midpoint_Coords(medios));
  EXPECT_DOUBLE_EQ(medios[0].y, 90.0);
}

// Peer: geod -I between points 0 and 1. The resolution rule multiplies the projected distance by the
// mean of the two scale factors at point 0: in UTM (factors 1) it is the grid distance, within the
// zone's scale error of the ground (0.03 % here); in degrees the mean of the two factors fits only a
// diagonal at 45 degrees on the ground, and this one, 54 degrees from north, comes out 7.4 % long.
TEST_F(MapaCalibracion, ResolutionAgainstGroundDistance) {
  struct Caso {
    int proyeccion;
    int zona;
    double tolerancia;
  };
  for (Caso c : {Caso{kUTM, 31, 1e-3}, Caso{kGeografica, 0, 0.08}}) {
    TMapa m(nullptr);
    Crea_Proyeccion(m.Projection, c.proyeccion, c.zona);
    Calibra_Geografico(m, {{100, 200, 1.40, 42.60}, {3900, 2800, 1.53, 42.53}, {150, 2900, 1.41, 42.52}});
    DString error;
    ASSERT_TRUE(m.Check_Calibration(error));
    ASSERT_TRUE(m.Fit_Calibration());
    double const suelo = Geod(1.40, 42.60, 1.53, 42.53);
    double const esperado = std::hypot(3800.0, 2600.0) / suelo;
    float const r = m.Pixels_Per_Metre(0);
    double const diferencia = std::fabs(r - esperado) / esperado;
    EXPECT_LT(diferencia, c.tolerancia) << c.proyeccion;
    if (c.proyeccion == kGeografica) {
      EXPECT_GT(diferencia, 1e-3);  // the rule's own error shows
    }
    EXPECT_FLOAT_EQ(m.Cached_Pixels_Per_Metre, r);
    EXPECT_NEAR(m.Metres_Per_Pixel(), 1.0 / r, 1e-4);
    // A refit forgets the cached value.
    m.Calibration[1].pixel_x = 7700;
    ASSERT_TRUE(m.Fit_Calibration());
    EXPECT_FLOAT_EQ(m.Cached_Pixels_Per_Metre, -1.0f);
    EXPECT_GT(m.Pixels_Per_Metre(0), r * 1.5f);
  }
}

TEST_F(MapaCalibracion, ResolutionOfAVectorMap) {
  TMapa m(nullptr);
  quorv_test::TMapaVectorialDoble* doble = new quorv_test::TMapaVectorialDoble(&m);
  m.Vector_Map = doble;
  doble->metros_por_pixel = 2.0f;
  EXPECT_FLOAT_EQ(m.Pixels_Per_Metre(0), 0.5f);
  EXPECT_FLOAT_EQ(m.Pixels_Per_Metre(1), 0.5f);
  EXPECT_FLOAT_EQ(m.Metres_Per_Pixel(), 2.0f);
  EXPECT_FLOAT_EQ(m.Get_Detail_Level(nullptr), 0.5f);
  TintConfig& modo = TConfig::Global().RasterizationMode;
  modo = 1;
  EXPECT_FLOAT_EQ(m.Pixels_Per_Metre(1), 0.2f);
  EXPECT_FLOAT_EQ(m.Pixels_Per_Metre(0), 0.5f);
  doble->metros_por_pixel = 8.0f;
  EXPECT_FLOAT_EQ(m.Pixels_Per_Metre(1), 0.125f);
  modo = 0;
}

// A north-up plan view over UTM zone 31: screen = centre + (projected - centre) x scale, y down.
class Vista : public IDCcoord {
 public:
  Vista(vector2D const& c, float s) : centro(c), escala(s) {
    view_width = 640;
    view_height = 480;
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(s, 0.0, 320.0 - s * c.x));
    m.ground.SetRow(1, vector3D(0.0, -s, 240.0 + s * c.y));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    EXPECT_TRUE(m.ground.Invert(m.inverse));
    mode = 0;
    SetMatrices3(m);
  }
  float GetScale() override { return escala; }

  vector2D centro;
  float escala;
};

TEST_F(MapaCalibracion, ScreenConversionsThroughAPlanView) {
  TMapa m(nullptr);
  Mapa_Pirineo(m, 3);
  DString error;
  vector3D centro;
  ASSERT_TRUE(m.Pixel_To_Projected(vector2D(2000, 1500), centro));
  Vista dc(vector2D(centro.x, centro.y), 0.25f);
  vector2D pantalla;
  EXPECT_FALSE(m.Pixel_To_Screen(dc, vector2D(10, 10), pantalla));
  vector2D pixel;
  EXPECT_FALSE(m.Screen_To_Pixel(dc, vector2D(10, 10), pixel));
  TRectIGd rect;
  EXPECT_FALSE(m.Screen_Rect(dc, rect, 1));
  dc.SetProjection(m.Projection);
  for (vector2D p : {vector2D(2000, 1500), vector2D(100, 200), vector2D(3900, 2800)}) {
    vector3D v;
    ASSERT_TRUE(m.Pixel_To_Projected(p, v));
    vector2D const esperado(320.0 + (v.x - centro.x) * 0.25, 240.0 - (v.y - centro.y) * 0.25);
    ASSERT_TRUE(m.Pixel_To_Screen(dc, p, pantalla));
    EXPECT_NEAR(pantalla.x, esperado.x, 1.0);
    EXPECT_NEAR(pantalla.y, esperado.y, 1.0);
    ASSERT_TRUE(m.Screen_To_Pixel(dc, pantalla, pixel));
    EXPECT_NEAR(pixel.x, p.x, 1.0 / 0.25 / 2.5);
    EXPECT_NEAR(pixel.y, p.y, 1.0 / 0.25 / 2.5);
  }
  vector2D quad[4];
  ASSERT_TRUE(m.Pixel_Rect_To_Screen(dc, quad, 10));
  vector2D esquina;
  ASSERT_TRUE(m.Pixel_To_Screen(dc, vector2D(-10, -10), esquina));
  EXPECT_NEAR(quad[0].x, esquina.x, 1e-9);
  ASSERT_TRUE(m.Pixel_To_Screen(dc, vector2D(4010, 3010), esquina));
  EXPECT_NEAR(quad[2].y, esquina.y, 1e-9);
  vector2D vuelta[4];
  ASSERT_TRUE(m.Screen_To_Pixel_Quad(dc, quad, vuelta));
  EXPECT_NEAR(vuelta[2].x, 4010, 2.0);
  ASSERT_TRUE(m.Screen_Rect(dc, rect, 1));
  EXPECT_LT(rect.left, rect.right);
  EXPECT_LT(rect.top, rect.bottom);
  TRectIGd proyectado;
  ASSERT_TRUE(m.Screen_Rect(dc, proyectado, 0));
  EXPECT_GT(proyectado.top, proyectado.bottom);
  EXPECT_NEAR((proyectado.right - proyectado.left) * 0.25, rect.right - rect.left, 1.0);
  // The same pixel rectangle in coordinates widens an extent.
  TRectCoord extremos;
  ASSERT_TRUE(m.Incre_Extremos_Pixels(TRectIGd(0, 4000, 0, 3000), extremos));
  EXPECT_TRUE(extremos.Is_Valid());
  EXPECT_TRUE(extremos.Contains(Punto(1.47, 42.57)));
}

TEST_F(MapaCalibracion, DatumChangeMovesTheCalibration) {
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  TMapa m(nullptr);
  Mapa_Pirineo(m, 4);
  DString error;
  std::vector<TPuntoGrados> antes;
  for (int i = 0; i < 4; ++i) {
    TPuntoCoordE e;
    ASSERT_TRUE(m.Pixel_To_Coord(vector2D(kPirineo[i].px, kPirineo[i].py), e));
    antes.emplace_back();
    ASSERT_TRUE(e.Get_Grados(antes.back(), -1));
  }
  *Coord_Settings().datum = ed50;
  m.Cambia_Datums_Todo(0, ed50);
  for (int i = 0; i < 4; ++i) {
    TPuntoGrados g(kPirineo[i].lon, kPirineo[i].lat);
    DString e;
    ASSERT_TRUE(Transforma_Grados_Datum(g, 0, ed50, e));
    TPuntoGrados vista;
    ASSERT_TRUE(m.Calibration[i].coord_vista.Get_Grados(vista, -1));
    EXPECT_NEAR(vista.lon, g.lon, 1e-9);
    EXPECT_NEAR(vista.lat, g.lat, 1e-9);
    // The shift is some 100 m here; each calibration pixel now shows its shifted point.
    EXPECT_GT(std::hypot(g.lon - kPirineo[i].lon, g.lat - kPirineo[i].lat), 5e-4);
    TPuntoCoordE e2;
    ASSERT_TRUE(m.Pixel_To_Coord(vector2D(kPirineo[i].px, kPirineo[i].py), e2));
    TPuntoGrados llega;
    ASSERT_TRUE(e2.Get_Grados(llega, -1));
    // Four points fit by least squares, so the pixel shows its point only to the calibration's own
    // residual; what the change adds is the shift.
    EXPECT_NEAR(llega.lon - antes[i].lon, g.lon - kPirineo[i].lon, 2e-6);
    EXPECT_NEAR(llega.lat - antes[i].lat, g.lat - kPirineo[i].lat, 2e-6);
  }
}

TEST_F(MapaCalibracion, HypermapImageLoadFramesItsSubMaps) {
  TMapa hiper(nullptr);
  hiper.nom = "x.hmap";
  hiper.Hyper_Layers = new THyperMapLayers;
  for (auto const& par : {std::pair<double, double>{1.0, 42.0}, std::pair<double, double>{1.2, 42.1}}) {
    TMapa* sub = new TMapa(&hiper);
    sub->nom = "sub.imp";
    Crea_Proyeccion(sub->Projection, kGeografica, 0);
    Calibra_Geografico(*sub, {{0, 100, par.first, par.second}, {100, 0, par.first + 0.1, par.second + 0.1}}, 100,
                       100);
    DString error;
    ASSERT_TRUE(sub->Check_Calibration(error));
    ASSERT_TRUE(sub->Completa_Lectura(error));
    hiper.Hyper_Layers->sub_mapas.Insert(sub);
  }
  DString error;
  bool falta = true;
  ASSERT_TRUE(hiper.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << error.c_str();
  EXPECT_EQ(hiper.Blank, 0);
  EXPECT_EQ(hiper.Projection.Id(), kGeografica);
  EXPECT_EQ(hiper.Bitmap_Width, 10000);
  EXPECT_EQ(hiper.Bitmap_Height, 6666);
  vector2D px;
  ASSERT_TRUE(hiper.Coord_To_Pixel(Punto(1.3, 42.2), px));
  EXPECT_NEAR(px.x, 10000, 1.0);
  EXPECT_NEAR(px.y, 0, 1.0);
  // A sub-map that cannot load fails the hypermap and clears the missing-file flag.
  hiper.Hyper_Layers->sub_mapas[1].Image_File = "missing.rmap";
  falta = true;
  EXPECT_FALSE(hiper.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  EXPECT_FALSE(falta);
}

}  // namespace

namespace {

TEST_F(MapaCalibracion, ProjectedExtentAndTheTwoPolygonForms) {
  // Without a projection the extent is fitted in degrees.
  TMapa m(nullptr);
  Calibra_Geografico(m, {{0, 1000, 1.0, 42.0}, {2000, 0, 3.0, 43.0}}, 2000, 1000);
  m.Fit_Mode = 1;
  TRectIGd r;
  ASSERT_TRUE(m.Projected_Extent(r));
  EXPECT_NEAR(r.left, 1.0, 1e-9);
  EXPECT_NEAR(r.right, 3.0, 1e-9);
  EXPECT_NEAR(r.top, 43.0, 1e-9);
  EXPECT_NEAR(r.bottom, 42.0, 1e-9);

  TMapa u(nullptr);
  Mapa_Pirineo(u, 3);
  ASSERT_TRUE(u.Projected_Extent(r));
  vector3D a, b;
  ASSERT_TRUE(u.Pixel_To_Projected(vector2D(0, 0), a));
  ASSERT_TRUE(u.Pixel_To_Projected(vector2D(4000, 3000), b));
  EXPECT_DOUBLE_EQ(r.left, a.x);
  EXPECT_DOUBLE_EQ(r.right, b.x);
  EXPECT_DOUBLE_EQ(r.top, a.y);
  EXPECT_DOUBLE_EQ(r.bottom, b.y);
  // The border in coordinates back to pixels.
  u.Main_Polygon.Vacia();
  for (vector2D p : {vector2D(10, 20), vector2D(3000, 40), vector2D(1500, 2500)}) {
    TPuntoCoord c;
    ASSERT_TRUE(u.Pixel_To_Coord(p, c));
    u.Main_Polygon.puntos.Insert(new TPuntoCoord(c));
  }
  u.Bitmap_From_Polygon();
  ASSERT_EQ(u.Main_Polygon_Bitmap.Count(), 3);
  EXPECT_NEAR(u.Main_Polygon_Bitmap[1].x, 3000, 0.02);
  EXPECT_NEAR(u.Main_Polygon_Bitmap[1].y, 40, 0.02);
  // A bitmap point that does not convert empties the coordinate border.
  u.Main_Polygon_Bitmap.Insert(new vector2D(NAN, 0));
  u.Polygon_From_Bitmap();
  EXPECT_EQ(u.Main_Polygon.puntos.Count(), 0);
}

}  // namespace
