// The terrain mesh of a raster cell, checked on the recording driver: grids from a terrain server
// double, the refresh of grids by their tick, the shading map, the time budget, the strips' order and
// culling per view quadrant, the render modes and the line grid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/elevation/filtro_dib_dem.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/malla_celda.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/viewer/alt_server.h"
#include "tests/graphics/recording_driver.h"

namespace {

uint32_t g_ahora = 5000;
uint32_t Ahora() { return g_ahora; }

// Renders an n x n grid whose height is 10 x + y, with the refresh tick and shading value it is told.
class TerrenoMalla : public TAltServer {
 public:
  bool Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const&, int32_t ancho, int32_t alto, int32_t, uint32_t& refresco,
                            float& sombreado) override {
    ++llamadas;
    ultimo_ancho = ancho;
    ultimo_alto = alto;
    if (falla) return false;
    if (!rejilla.Crea(lado, lado, 16)) return false;
    for (int y = 0; y < lado; ++y)
      for (int x = 0; x < lado; ++x) rejilla.SetPixelIndex(x, y, static_cast<uint16_t>(10 * x + y));
    refresco = refresco_dado;
    sombreado = sombra;
    return true;
  }
  bool Has_Elevation() override { return true; }
  bool Fill_Terrain_Block(int32_t, uint8_t const*, int16_t*, TMatriz4 const&, uint32_t&) override { return false; }
  int32_t Get_Altitude(TPuntoCoord const&, int32_t& a) override {
    a = -9999;
    return 0;
  }
  bool Get_Altitude_At_Pixel(vector3D*, int32_t) override { return false; }
  bool Screen_To_Ground(TPointIG const&, TPuntoCoord&) override { return false; }

  int lado = 33;
  uint32_t refresco_dado = 0;
  float sombra = 60.0f;
  bool falla = false;
  int llamadas = 0;
  int ultimo_ancho = 0;
  int ultimo_alto = 0;
};

class MallaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = Set_Mesh_Tick_Source(Ahora);
    dc_.driver = new RecordingDriver(&log_);
    dc_.opengl_active = true;
    dc_.pass_3d_active = true;
    textura_.Crea(256, 256, 16);
    textura_.SetAllPixels(TColorIG(200, 100, 50));
    params_.dc = &dc_;
    params_.servidor_alturas = &servidor_;
    params_.modo_dibujo = 2;
    visor_.display_flags[2] = 0;
    celda_.grid_refresh_tick = 0;
  }
  void TearDown() override {
    Set_Mesh_Tick_Source(anterior_);
    Bind_Mesh_Settings(nullptr, nullptr, nullptr);
    delete dc_.driver;
    dc_.driver = nullptr;
  }
  bool Dibuja(TRectIG const& origen = TRectIG(0, 0, 256, 256), int margen = 0) {
    log_.clear();
    TMatriz3 m;
    return Draw_Cell_Mesh(celda_, params_, textura_, origen, m, margen);
  }
  std::vector<std::string> Con(char const* prefijo) const {
    std::vector<std::string> r;
    for (auto const& l : log_)
      if (l.rfind(prefijo, 0) == 0) r.push_back(l);
    return r;
  }
  int Cuenta(char const* prefijo) const { return static_cast<int>(Con(prefijo).size()); }

  std::vector<std::string> log_;
  IDC_QuorvGPS dc_;
  TerrenoMalla servidor_;
  TVisorQuorvGPSFormat visor_;
  TCeldaRaster_BASE celda_{&visor_, nullptr, 0, 0};
  TDibIG textura_;
  TParamsSubTDib params_;
  TFuenteTick anterior_ = nullptr;
};

TEST_F(MallaTest, GridSizesShiftAndRefusals) {
  struct Caso {
    int lado;
    bool dibuja;
    char const* primer_vertice;
  } const casos[] = {
      // 256 / (33 - 1) = 8: shift 3.
      {33, true, "VertexColorArrays 5 0,0,0@0,0 0,8,1@0,1 8,0,10@1,0"},
      {17, true, "VertexColorArrays 5 0,0,0@0,0 0,16,1@0,1 16,0,10@1,0"},
      {129, false, nullptr},
      // 256 / 24 is no power of two.
      {25, false, nullptr},
  };
  for (auto const& c : casos) {
    delete celda_.elevation_grid;
    celda_.elevation_grid = nullptr;
    servidor_.lado = c.lado;
    EXPECT_EQ(Dibuja(), c.dibuja) << c.lado;
    EXPECT_EQ(servidor_.ultimo_ancho, 256);
    if (c.primer_vertice == nullptr) continue;
    auto const tiras = Con("VertexColorArrays");
    ASSERT_EQ(static_cast<int>(tiras.size()), c.lado - 1) << c.lado;
    EXPECT_EQ(tiras[0].rfind(c.primer_vertice, 0), 0u) << tiras[0];
    EXPECT_EQ(Cuenta("PushMultMatrix"), Cuenta("PopModelView"));
    EXPECT_EQ(Con("SetDepthFunc").back(), "SetDepthFunc 513");
    EXPECT_EQ(Con("SetTextureScale")[0], "SetTextureScale " + std::to_string(c.lado - 1) + " " + std::to_string(c.lado - 1));
  }
  // Without a driver there is no mesh.
  dc_.opengl_active = false;
  EXPECT_FALSE(Dibuja());
  dc_.opengl_active = true;
}

TEST_F(MallaTest, QuadrantsOrderAndCullTheStrips) {
  servidor_.lado = 17;
  struct Caso {
    int cuadrante;
    char const* cull;
    char const* primera;
  } const casos[] = {
      {0, "SetCullFace -1", "VertexColorArrays 5 0,0,0@0,0 0,16,1@0,1"},
      {2, "SetCullFace -1", "VertexColorArrays 5 0,240,15@0,15 0,256,16@0,16"},
      {1, "SetCullFace 1", "VertexColorArrays 5 0,0,0@0,0 16,0,10@1,0"},
      {3, "SetCullFace 1", "VertexColorArrays 5 240,0,150@15,0 256,0,160@16,0"},
  };
  for (auto const& c : casos) {
    params_.cuadrante_vista = c.cuadrante;
    ASSERT_TRUE(Dibuja());
    EXPECT_EQ(Con("SetCullFace")[0], c.cull) << c.cuadrante;
    EXPECT_EQ(Con("SetCullFace").back(), "SetCullFace 0");
    EXPECT_EQ(Con("VertexColorArrays")[0].rfind(c.primera, 0), 0u) << c.cuadrante << ": " << Con("VertexColorArrays")[0];
  }
  // A part of the texture: only its range of the grid, widened by 2 samples for a texture that was
  // not enlarged.
  params_.cuadrante_vista = 0;
  ASSERT_TRUE(Dibuja(TRectIG(64, 64, 128, 128)));
  EXPECT_EQ(Cuenta("VertexColorArrays"), 8);
  EXPECT_EQ(Con("VertexColorArrays")[0].rfind("VertexColorArrays 5 32,32,22@2,2 32,48,23@2,3", 0), 0u);
  celda_.texture_source_width = 200;
  ASSERT_TRUE(Dibuja(TRectIG(64, 64, 128, 128)));
  EXPECT_EQ(Cuenta("VertexColorArrays"), 4);
}

TEST_F(MallaTest, RenderModesAndTheirColours) {
  servidor_.lado = 17;
  TintConfig modo(0);
  TcolorConfig color(false, nullptr, nullptr, nullptr, TColorIG(46260));
  Bind_Mesh_Settings(&modo, nullptr, &color);
  struct Caso {
    int modo;
    uint32_t color;
    bool textura;
    bool tiras;
    bool lineas;
    char const* color_vertice;
  } const casos[] = {
      {0, 46260, true, true, false, nullptr},
      {5, 46260, true, true, true, nullptr},
      {1, 46260, false, true, false, "#46260"},
      {2, 0, false, true, false, "imagen"},
      {3, 46260, false, false, true, nullptr},
      {4, 46260, false, true, true, "#46260"},
  };
  for (auto const& c : casos) {
    modo = c.modo;
    color = TColorIG(static_cast<int>(c.color));
    ASSERT_TRUE(Dibuja()) << c.modo;
    EXPECT_EQ(Cuenta("BindTexture") == 1, c.textura) << c.modo;
    EXPECT_EQ(Cuenta("EndTexture") == 1, c.textura) << c.modo;
    EXPECT_EQ(Cuenta("VertexColorArrays") == 16, c.tiras) << c.modo;
    EXPECT_EQ(Cuenta("ShortArray") == 2 * 17, c.lineas) << c.modo;
    if (c.color_vertice != nullptr) {
      // Without a surface colour the image's own, as it reads its 16-bit pixels.
      std::string const buscado = std::string(c.color_vertice) == "imagen"
                                      ? "#" + std::to_string(textura_.GetPixel(0, 0).color)
                                      : c.color_vertice;
      EXPECT_NE(Con("VertexColorArrays")[0].find(buscado), std::string::npos) << Con("VertexColorArrays")[0];
    } else if (c.tiras) {
      EXPECT_EQ(Con("VertexColorArrays")[0].find('#'), std::string::npos) << c.modo;
    }
    EXPECT_EQ(Cuenta("PushMultMatrix"), 1);
    EXPECT_EQ(Cuenta("PopModelView"), 1);
  }
  // The line grid: grey, light blue on the first and last rows, light red on the first and last
  // columns.
  modo = 3;
  ASSERT_TRUE(Dibuja());
  std::vector<std::string> colores;
  for (auto const& l : log_)
    if (l.rfind("SetColor", 0) == 0 || l.rfind("ShortArray", 0) == 0) colores.push_back(l.substr(0, 12));
  std::string const gris = "SetColor " + std::to_string(TColoresIG::F_Gray().color);
  std::string const azul = "SetColor " + std::to_string(TColoresIG::F_LtBlue().color);
  std::string const rojo = "SetColor " + std::to_string(TColoresIG::F_LtRed().color);
  std::vector<std::string> secuencia;
  for (auto const& l : log_)
    if (l.rfind("SetColor", 0) == 0) secuencia.push_back(l);
  std::vector<std::string> const esperada = {"SetColor " + std::to_string(TColoresIG::F_White().color), gris, azul,
                                             gris, azul, rojo, gris, rojo};
  EXPECT_EQ(secuencia, esperada);
  EXPECT_EQ(Con("SetLineWidth")[0], "SetLineWidth 1");
}

TEST_F(MallaTest, GridsFollowTheirRefreshTick) {
  servidor_.lado = 17;
  servidor_.refresco_dado = 6000;
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(servidor_.llamadas, 1);
  EXPECT_EQ(celda_.grid_refresh_tick, 6000u);
  TDibIG* grid = celda_.elevation_grid;
  // The tick lies ahead: the grid stays, drawn in the colour of a grid to be replaced.
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(servidor_.llamadas, 1);
  EXPECT_EQ(celda_.elevation_grid, grid);
  EXPECT_NE(Con("VertexColorArrays")[0].find("#16752543"), std::string::npos);
  // Passed (across the wrap too): made again.
  celda_.grid_refresh_tick = 0xFFFFFF00u;
  g_ahora = 0x10;
  servidor_.refresco_dado = 0;
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(servidor_.llamadas, 2);
  EXPECT_EQ(celda_.grid_refresh_tick, 0u);
  EXPECT_EQ(Con("VertexColorArrays")[0].find('#'), std::string::npos);
  // Complete grids stay.
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(servidor_.llamadas, 2);
  g_ahora = 5000;

  // A spent budget makes no new grid, and the mesh is still drawn with the old one.
  celda_.grid_refresh_tick = 1;
  servidor_.presupuesto.usados = 200;
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(servidor_.llamadas, 2);
  EXPECT_TRUE(servidor_.presupuesto.agotado);
  EXPECT_EQ(celda_.elevation_grid, celda_.elevation_grid);
  EXPECT_EQ(Cuenta("VertexColorArrays"), 16);
  servidor_.presupuesto.Reset();

  // A failing server leaves the cell flat at its constant height.
  servidor_.falla = true;
  celda_.constant_height = 77;
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(celda_.elevation_grid, nullptr);
  EXPECT_EQ(Con("VertexColorArrays")[0].rfind("VertexColorArrays 5 0,0,77@0,0#16752543 0,256,77@0,1", 0), 0u)
      << Con("VertexColorArrays")[0];
}

TEST_F(MallaTest, ShadingNeedsAShadingMapFromTheGrid) {
  servidor_.lado = 17;
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(celda_.shading_map, nullptr);
  // Shading on: the missing map forces a new grid, and its map is the grid's grey shading.
  visor_.display_flags[2] = 1;
  ASSERT_TRUE(Dibuja());
  EXPECT_EQ(servidor_.llamadas, 2);
  ASSERT_NE(celda_.shading_map, nullptr);
  TDibIG esperado;
  TFiltroDibDemSombras filtro(true, 60, -2147483647 - 1);
  ASSERT_TRUE(filtro.Apply(*celda_.elevation_grid, esperado, nullptr, 1.0, nullptr, 1));
  ASSERT_EQ(esperado.Width(), celda_.shading_map->Width());
  for (int y = 0; y < 17; y += 4)
    for (int x = 0; x < 17; x += 4)
      EXPECT_EQ(celda_.shading_map->GetPixelIndex(x, y), esperado.GetPixelIndex(x, y)) << x << "," << y;
  // Textured with shading: each vertex takes the grey of its shading value.
  int const s = static_cast<int>(celda_.shading_map->GetPixelIndex(0, 0) & 0xFF);
  EXPECT_NE(Con("VertexColorArrays")[0].find("#" + std::to_string(TColorIG(s, s, s).color)), std::string::npos)
      << Con("VertexColorArrays")[0];
}

}  // namespace
