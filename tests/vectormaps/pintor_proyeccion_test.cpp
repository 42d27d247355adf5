// A map in UTM zone 32 painted in a spherical Mercator view: its lines land where PROJ puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/geo/peer.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tests/vectormaps/mapa_contador.h"
#include "tests/vectormaps/mapa_pueblo.h"
#include "tests/vectormaps/pintor_vect_test.h"

namespace {

// Side of the square canvas; at the 0.05 pixels per metre used below it spans 16 km of Mercator
// plane.
constexpr int kLadoPx = 800;
constexpr double kOeste = 460000, kSur = 4980000, kLado = 10000;
constexpr uint32_t kAzul = 0xC00000;

TEST(PintorProyeccionTest, LinesOfAUtmMapLieWherePROJPutsThemInAMercatorView) {
  quorv_test::Carga_Datums_Del_Programa();
  // Cell grid units, where 2 and 4093 are the frame's edges: 4091 steps over 10 km, about 2.44 m
  // each.
  std::vector<std::pair<int, int>> const puntos = {{300, 400}, {2100, 3800}, {3900, 1200}, {1000, 2200}};
  TVmapFichero m;
  pueblo::Cabecera_UTM(m, 'T', 32, kOeste, kSur, kLado, 8.4, 44.9, 8.7, 45.1);
  TCapasPolilineasMain capas;
  capas.Add_Layer("rutas", true, -1.0f, &kAzul, &kAzul, 1.0f, 30);
  m.capas = &capas;
  TVmapNivel v;
  // The view below shows 20 m per pixel, well under this limit, so the map's one level serves it.
  v.escala = 1000;
  TCeldaDescripcion d;
  // The frame's edges are whole metres below 2^24, so the casts to float keep them exact.
  d.oeste = static_cast<float>(kOeste);
  d.este = static_cast<float>(kOeste + kLado);
  d.sur = static_cast<float>(kSur);
  d.norte = static_cast<float>(kSur + kLado);
  TCeldaFeature f;
  f.capa = 30;
  f.puntos = puntos;
  d.features.push_back(f);
  v.celdas.push_back(d);
  m.niveles.push_back(v);
  std::string const ruta = quorv_test::TempDir() + "/utm32.vmap";
  std::string error;
  ASSERT_TRUE(Write_Vmap(m, ruta, error)) << error;
  vect_test::TMapaContador mapa;
  DString e;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) << e.c_str();

  // The positions of the line's points and of the frame's centre, UTM 32 to spherical Mercator.
  std::ostringstream entrada;
  // The stream's default of six significant digits would print a northing of 4980972.87 as
  // 4.98097e+06 and lose metres.
  entrada.precision(12);
  for (auto [gx, gy] : puntos)
    entrada << kOeste + (gx - 2) * kLado / 4091.0 << ' ' << kSur + (gy - 2) * kLado / 4091.0 << '\n';
  // The centre goes in last, so merc.back() is the centre of the view below.
  entrada << kOeste + kLado / 2 << ' ' << kSur + kLado / 2 << '\n';
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("cs2cs", "-f %.4f EPSG:32632 EPSG:3857", entrada.str(), salida, "proj-bin"));
  std::istringstream lector(salida);
  std::vector<vector2D> merc;
  // cs2cs prints a height after each pair; unless it is read here, it would be taken for the next
  // x.
  for (double x = 0, y = 0, z = 0; lector >> x >> y >> z;) merc.emplace_back(x, y);
  ASSERT_EQ(merc.size(), puntos.size() + 1);

  vect_test::VistaMapa dc(kLadoPx, kLadoPx);
  TProyeccion mercator;
  ASSERT_TRUE(mercator.Create(2));
  dc.Proyeccion(mercator);
  double const s = 0.05;
  // Near latitude 45 Mercator stretches lengths by about 1.41, so the 10 km frame takes some 707
  // of the 800 pixels.
  dc.Plano(merc.back().x, merc.back().y, s);
  mapa.Paint_Levels(dc, 0);
  uint16_t const azul = vect_test::Pixel(kAzul);
  ASSERT_GT(dc.lienzo.Cuenta(azul), 500);
  for (size_t i = 0; i < puntos.size(); ++i) {
    double const px = kLadoPx / 2.0 + s * (merc[i].x - merc.back().x);
    double const py = kLadoPx / 2.0 - s * (merc[i].y - merc.back().y);
    int const x = static_cast<int>(std::lround(px)), y = static_cast<int>(std::lround(py));
    bool cerca = false;
    // One pixel of slack each way absorbs rounding; a pixel is 20 Mercator metres.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) cerca = cerca || dc.lienzo.At(x + dx, y + dy) == azul;
    EXPECT_TRUE(cerca) << "point " << i << " expected at " << px << "," << py;
  }
}

}  // namespace
