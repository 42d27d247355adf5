#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/vectormaps/pintor_3d_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/graphics/recording_driver.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"
#include "tests/support/datums_programa.h"
#include "tests/support/suelo_prueba.h"
#include "tests/support/test_env.h"
#include "tests/vectormaps/mapa_pueblo.h"
#include "tools/writer/rmap_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

constexpr int kAncho = 320;
constexpr int kAlto = 240;

// The map context in the heights mode, tilted over a target, its 3D pass begun on a recording driver.
class Vista3D {
 public:
  Vista3D(TProyeccion const& proyeccion, vector3D const& objetivo, float tilt, float zoom) {
    dc.view_width = kAncho;
    dc.view_height = kAlto;
    dc.SetProjection(proyeccion);
    dc.target = objetivo;
    dc.anchor = TPointIG(kAncho / 2, kAlto / 2);
    dc.mode = 2;
    dc.tilt = tilt;
    dc.rotation = 0.3f;
    dc.zoom_scale = zoom;
    dc.UpdateCameraDistance();
    dc.UpdateCamera3D();
    EXPECT_TRUE(dc.UpdateMatrices());
    EXPECT_TRUE(dc.ComputeVisibleArea());
    auto* d = new RecordingDriver(&log);
    d->SetViewport(kAncho, kAlto);
    dc.driver = d;
    EXPECT_TRUE(dc.Begin3D(0.0f));
    log.clear();
    d->vertices.clear();
  }
  ~Vista3D() {
    dc.End3D();
    delete dc.driver;
    dc.driver = nullptr;
  }
  RecordingDriver& Driver() { return *static_cast<RecordingDriver*>(dc.driver); }
  int Cuenta(std::string const& inicio) const {
    int n = 0;
    for (std::string const& l : log) n += l.rfind(inicio, 0) == 0;
    return n;
  }
  // The calls drawn in each colour set before them, by the colour's text.
  std::map<std::string, std::vector<std::string>> Por_Color() const {
    std::map<std::string, std::vector<std::string>> r;
    std::string color;
    for (std::string const& l : log) {
      if (l.rfind("SetColor ", 0) == 0) {
        color = l.substr(9);
        continue;
      }
      if (l.rfind("Quad", 0) == 0 || l.rfind("FillPolygonShort", 0) == 0 || l.rfind("ShortArray", 0) == 0 ||
          l.rfind("TexturedArrays", 0) == 0)
        r[color].push_back(l);
    }
    return r;
  }

  // Declared first: the context deletes its driver, which still writes to the log.
  std::vector<std::string> log;
  IDC_QuorvGPS dc;
};

int Cuenta_En(std::vector<std::string> const& v, std::string const& inicio) {
  int n = 0;
  for (std::string const& l : v) n += l.rfind(inicio, 0) == 0;
  return n;
}

// The colour word a 5-6-5 colour of a 3D record is drawn in.
std::string Color(uint16_t c) {
  uint32_t const r = (c >> 11 & 31u) << 3, g = (c >> 5 & 63u) << 2, b = (c & 31u) << 3;
  return std::to_string(r | g << 8 | b << 16);
}

// The map frame: one cell of 300 m of UTM zone 31 north.
constexpr double kOeste = 500000, kSur = 10000, kLado = 300;
constexpr int kCapaBloques = 30;
constexpr int kCapaVias = 31;

TCeldaFeature Bloque(std::vector<std::pair<int, int>> puntos, uint16_t top, uint16_t color, uint8_t e = 0) {
  TCeldaFeature f;
  f.capa = kCapaBloques;
  f.tipo = kGeomArea;
  f.puntos = std::move(puntos);
  f.con_3d = true;
  f.top = top;
  f.color = color;
  f.valor_e = e;
  return f;
}

std::vector<std::pair<int, int>> Cuadrado(int x, int y, int lado) {
  // Clockwise with y growing north, as the writer's rings are.
  return {{x, y}, {x, y + lado}, {x + lado, y + lado}, {x + lado, y}};
}

class Pintor3DMapaTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
  // Writes a one-cell map of the features and opens it, with a companion raster beside it when asked.
  void Abre(std::string const& nombre, std::vector<TCeldaFeature> const& features, bool flag_3d, bool companero,
            int lado = 1) {
    Abre(mapa, nombre, features, flag_3d, companero, lado);
  }
  // The level has lado x lado cells over the frame, each with the features.
  static void Abre(TMapaVectorialFast& mapa, std::string const& nombre, std::vector<TCeldaFeature> const& features,
                   bool flag_3d, bool companero, int lado = 1) {
    TVmapFichero m;
    pueblo::Cabecera_UTM(m, 'N', 31, kOeste, kSur, kLado, 3.0, 0.09, 3.01, 0.1);
    TCapasPolilineasMain capas;
    uint32_t const gris = 0x808080;
    capas.Add_Layer("bloques", true, -1.0f, &gris, &gris, 1.0f, kCapaBloques);
    capas.Add_Layer("vias", true, -1.0f, &gris, &gris, 1.0f, kCapaVias);
    m.capas = &capas;
    TVmapNivel v;
    v.escala = 100;
    v.columnas = v.filas = lado;
    double const paso = kLado / lado;
    for (int f = 0; f < lado; ++f)
      for (int c = 0; c < lado; ++c) {
        TCeldaDescripcion d;
        d.oeste = static_cast<float>(kOeste + c * paso);
        d.este = static_cast<float>(kOeste + (c + 1) * paso);
        d.norte = static_cast<float>(kSur + kLado - f * paso);
        d.sur = static_cast<float>(kSur + kLado - (f + 1) * paso);
        d.features = features;
        d.flag_3d = flag_3d;
        v.celdas.push_back(d);
      }
    m.niveles.push_back(v);
    std::string const ruta = quorv_test::TempDir() + "/" + nombre + ".vmap";
    std::string error;
    ASSERT_TRUE(Write_Vmap(m, ruta, error)) << error;
    if (companero) {
      // Several cells of 64 pixels, so that it opens as a cached viewer.
      TRmapOpciones o;
      o.cell_width = o.cell_height = 64;
      TRmapFichero f;
      ASSERT_TRUE(Build_Rmap(TRmapImagen::Vacia(256, 256, 24, false, {}), o, f, error)) << error;
      ASSERT_TRUE(Write_Rmap_File(f, quorv_test::TempDir() + "/" + nombre + ".rmapf", error)) << error;
    }
    DString e;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) << e.c_str();
    mapa.tiene_3d = 1;
  }
  // A tilted view over the middle of the cell.
  void Pinta(Vista3D& vista) { mapa.Paint_Levels(vista.dc, 0); }
  static vector3D Centro() { return vector3D(kOeste + kLado / 2, kSur + kLado / 2, 0.0); }

  TMapaVectorialFast mapa{nullptr};
};

TEST_F(Pintor3DMapaTest, BlocksOfAWrittenMapGetWallsRoofsAndStandingFacesAsTheirRecordsSay) {
  // Grid units of 300 m / 4091: a 400-unit block is some 29 m wide.
  Abre("bloques3d",
       {Bloque(Cuadrado(1000, 1000, 400), 10, 0xF800), Bloque(Cuadrado(1600, 1000, 400), 11, 0x07E0),
        Bloque(Cuadrado(2200, 1000, 400), 50, 0x001F, 2),
        Bloque({{1000, 2000}, {1400, 2000}, {1400, 2000}, {1000, 2000}}, 30, 0xFFE0, 1)},
       false, false);
  Vista3D vista(mapa.proyeccion, Centro(), 0.6f, 1.5f);
  Pinta(vista);
  auto const dibujos = vista.Por_Color();
  struct Caso {
    uint16_t color;
    int paredes;
  } const casos[] = {{0xF800, 0}, {0x07E0, 4}, {0x001F, 0}, {0xFFE0, 0}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.color);
    auto const i = dibujos.find(Color(k.color));
    ASSERT_NE(i, dibujos.end());
    EXPECT_EQ(Cuenta_En(i->second, "Quad"), k.paredes);
    // One roof each, the first time through the tessellator.
    EXPECT_EQ(Cuenta_En(i->second, "FillPolygonShort"), 1);
  }
  // The walled block counts 4 + 4 + 1, the others their roofs.
  EXPECT_EQ(vista.dc.building_faces, 9 + 1 + 1 + 1);
  EXPECT_EQ(vista.Cuenta("SetDepthTest 1"), 4);
  // The standing face: its first two points at the top, its last two at the base.
  bool visto = false;
  RecordingDriver& d = vista.Driver();
  for (size_t i = 0; i < d.vertices.size(); ++i) {
    std::vector<int16_t> const& v = d.vertices[i];
    if (v.size() != 12 || v[1] != 2000) continue;
    EXPECT_EQ(v[2], 30);
    EXPECT_EQ(v[5], 30);
    EXPECT_EQ(v[8], 0);
    EXPECT_EQ(v[11], 0);
    visto = true;
  }
  EXPECT_TRUE(visto);
}

// Ground 40 everywhere but 300 under the points at x = 1500, put where a height is still 0.
class Suelo : public quorv_test::SueloPrueba {
 public:
  bool Fill_Terrain_Block(int32_t n, uint8_t const* puntos, int16_t* alturas, TMatriz4 const&, uint32_t& reintento) override {
    for (int32_t i = 0; i < n; ++i) {
      int const x = puntos[3 * i] | (puntos[3 * i + 1] & 0xF) << 8;
      if (alturas[i] == 0) alturas[i] = static_cast<int16_t>(x == 1500 ? 300 : 40);
    }
    reintento = 0;
    return true;
  }
};

TEST_F(Pintor3DMapaTest, ABlockIsDrawnOnlyWhenItsLayerShowsAtTheScaleOfItsFirstVertex) {
  Abre("escala3d", {Bloque(Cuadrado(1000, 1000, 400), 30, 0xF800)}, false, false);
  TCapaPolilineas* capa = mapa.capas->Find_Layer_By_Id(kCapaBloques);
  ASSERT_NE(capa, nullptr);
  // The cell's features are chosen at 0.1 m a pixel; the first vertex is seen at some 0.7 m a pixel.
  struct Caso {
    float maximo;
    bool dibuja;
  } const casos[] = {{5.0f, true}, {0.3f, false}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.maximo);
    capa->hay_maximo = 1;
    capa->escala_maxima = k.maximo;
    Vista3D vista(mapa.proyeccion, Centro(), 0.6f, 1.5f);
    Pinta(vista);
    EXPECT_EQ(vista.Cuenta("Quad"), k.dibuja ? 4 : 0);
    EXPECT_EQ(vista.Cuenta("FillPolygonShort"), k.dibuja ? 1 : 0);
    EXPECT_EQ(vista.Cuenta("SetDepthTest 1"), k.dibuja ? 1 : 0);
  }
}

TEST_F(Pintor3DMapaTest, AbsoluteHeightsKeepTheirRecordsAndABridgeRunsStraightOverTheGround) {
  TCeldaFeature puente;
  puente.capa = kCapaVias;
  puente.tipo = kGeomPolyline;
  puente.puntos = {{500, 3000}, {1500, 3000}, {2500, 3000}};
  puente.nivel_inicio = 1;
  puente.nivel_fin = 1;
  puente.carretera = 7;
  for (bool absolutas : {false, true}) {
    SCOPED_TRACE(absolutas);
    TMapaVectorialFast m(nullptr);
    Abre(m, absolutas ? "absolutas" : "relativas", {Bloque(Cuadrado(1000, 1000, 400), 30, 0xF800), puente}, absolutas,
         false);
    m.tiene_3d = 1;
    Suelo suelo;
    Vista3D vista(m.proyeccion, Centro(), 0.6f, 1.5f);
    vista.dc.terrain = &suelo;
    m.Paint_Levels(vista.dc, 0);
    vista.dc.terrain = nullptr;
    bool pared = false, via = false;
    for (std::vector<int16_t> const& v : vista.Driver().vertices) {
      // The first call drawing the block's first edge is its first wall: ground 40 under the block.
      if (!pared && v.size() == 12 && v[0] == 1000 && v[1] == 1000 && v[3] == 1000 && v[4] == 1400) {
        EXPECT_EQ(v[2], absolutas ? 30 : 70);
        EXPECT_EQ(v[8], absolutas ? 0 : 40);
        pared = true;
      }
      // The road, as a strip or a line, at 5 above its ends all along.
      bool es_via = false;
      for (size_t k = 0; k + 2 < v.size(); k += 3) es_via = es_via || (v[k] == 1500 && v[k + 1] == 3000);
      if (es_via) {
        for (size_t k = 2; k < v.size(); k += 3) EXPECT_EQ(v[k], 45);
        via = true;
      }
    }
    EXPECT_TRUE(pared);
    EXPECT_TRUE(via);
  }
}

TEST_F(Pintor3DMapaTest, TheCompanionTileOfEachCellIsAskedForAndTexturesALaterPaint) {
  TCeldaFeature b = Bloque(Cuadrado(1000, 1000, 400), 5, 0xF800);
  b.pares = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
  Abre("companero3d", {b}, false, true, 2);
  ASSERT_NE(mapa.raster_companero, nullptr);
  auto* visor = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(mapa.raster_companero->visor);
  ASSERT_NE(visor, nullptr);
  TLevelRaster_BASE* nivel = visor->Level(0);
  // 4 x 4 tiles of 64 pixels at the raster's level 0; the map's level 0 has 2 x 2 cells.
  ASSERT_EQ(nivel->cells_across, 4);
  {
    Vista3D vista(mapa.proyeccion, Centro(), 0.6f, 1.0f);
    Pinta(vista);
  }
  int pintadas = 0;
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(std::to_string(f) + "," + std::to_string(c));
      TBlockerCelda pin_vect;
      bool const pintada = f < 2 && c < 2 && MPVF_Cell_Cache().Find_Cell(&mapa.niveles[0], f, c, pin_vect) != nullptr;
      pintadas += pintada;
      TBlockerCelda pin;
      // The tile of the painted cell's row and column, and no other.
      EXPECT_EQ(Global_Cell_Cache()->Find_Cell(nivel, f, c, pin, false) != nullptr, pintada);
    }
  EXPECT_GE(pintadas, 2);
  TBlockerCelda pin;
  TCeldaRaster_GENERAL* tile = Global_Cell_Cache()->Find_Cell(nivel, 0, 0, pin, false);
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(celdas_prueba::Espera([tile] { return tile->Is_Loaded(); }));
  pin.Release();
  Vista3D vista(mapa.proyeccion, Centro(), 0.6f, 1.0f);
  Pinta(vista);
  EXPECT_GE(vista.Cuenta("BindTexture 64x"), 1);
  EXPECT_GE(vista.Cuenta("TexturedArrays 6"), 1);
}

TEST_F(Pintor3DMapaTest, ARibbonIsTheStyleWidthUnlessHalfTheMinimumWidthIsWider) {
  TCeldaFeature via;
  via.capa = kCapaVias;
  via.tipo = kGeomPolyline;
  via.puntos = {{1000, 2047}, {3000, 2047}};
  Abre("cintas", {via}, false, false);
  TCapaPolilineas* estilo = mapa.capas->Find_Layer_By_Id(kCapaVias);
  ASSERT_NE(estilo, nullptr);
  estilo->estilo_dia.estilo_linea = 0;
  // A grid unit is 300 / 4091 m: 2 m x 1.3 is 35 units, offsets of 17 to each side. A style of 1 m
  // is a line (its pixel measure is under 2); half a 41-pixel minimum is far wider than 2 m.
  struct Caso {
    float metros;
    int minimo;
    int ancho_min, ancho_max;
  } const casos[] = {{2, 1, 34, 34}, {2, 41, 100, 2000}, {1, 1, 0, 0}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(std::to_string(k.metros) + " m, " + std::to_string(k.minimo) + " px");
    estilo->estilo_dia.ancho = k.metros;
    estilo->estilo_dia.ancho_pluma = k.minimo;
    Vista3D vista(mapa.proyeccion, Centro(), 0.6f, 1.5f);
    Pinta(vista);
    RecordingDriver& d = vista.Driver();
    bool visto = false;
    if (k.ancho_max == 0) {
      EXPECT_EQ(vista.Cuenta("ShortArray 3 1000,2047 3000,2047"), 1);
      EXPECT_EQ(vista.Cuenta("ShortArray 5"), 0);
      continue;
    }
    for (size_t i = 0; i < d.vertices.size(); ++i) {
      if (d.modo_llamada[i] != IDCDriver::kTriangleStrip) continue;
      std::vector<int16_t> const& v = d.vertices[i];
      ASSERT_EQ(v.size(), 3u * 6);
      // The left and right vertices of the first point, straight across the road.
      EXPECT_EQ(v[3], 1000);
      EXPECT_EQ(v[6], 1000);
      int const ancho = v[4] - v[7];
      EXPECT_GE(ancho, k.ancho_min);
      EXPECT_LE(ancho, k.ancho_max);
      // The start vertex lies half the width before the first point.
      EXPECT_NEAR(1000 - v[0], ancho / 2, 1);
      EXPECT_EQ(d.culling_llamada[i], 1);
      visto = true;
    }
    EXPECT_TRUE(visto);
  }
}

TEST_F(Pintor3DMapaTest, ACasingUnderTwoPixelsDrawsNothingInPassZeroAndALineInPassOne) {
  TCeldaFeature via;
  via.capa = kCapaVias;
  via.tipo = kGeomPolyline;
  via.puntos = {{1000, 2047}, {3000, 2047}};
  Abre("casing", {via}, false, false);
  TCapaPolilineas* estilo = mapa.capas->Find_Layer_By_Id(kCapaVias);
  ASSERT_NE(estilo, nullptr);
  // A cased road of 1 m at least 3 pixels wide, seen from afar: half the minimum is wider
  // than the style, and only 1 pixel (some 3 m a pixel: 4 m over 3).
  estilo->estilo_dia.estilo_linea = 6;
  estilo->estilo_dia.ancho = 1.0f;
  estilo->estilo_dia.ancho_pluma = 3;
  Vista3D vista(mapa.proyeccion, Centro(), 0.3f, 0.3f);
  Pinta(vista);
  // One line strip, the centre in pass 1; the casing of pass 0 draws nothing.
  EXPECT_EQ(vista.Cuenta("ShortArray 3 1000,2047 3000,2047"), 1);
  EXPECT_EQ(vista.Cuenta("ShortArray 5"), 0);
  EXPECT_EQ(vista.Cuenta("SetLineWidth"), 2);
}

TEST_F(Pintor3DMapaTest, TheMonacoRoofsWindAsFrontFaceCullingKeeps) {
  DString e;
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/vectormaps/monaco.vmap";
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) << e.c_str();
  mapa.tiene_3d = 1;
  // The fixture's buildings carry no heights of their own: their layer's extrusion raises them all.
  TCapaPolilineas* edificios = mapa.capas->Find_Layer_By_Id(80);
  ASSERT_NE(edificios, nullptr);
  edificios->segundo_valor_float = 2.0f;
  double const o = mapa.marco_oeste, e_ = mapa.marco_este, s = mapa.marco_sur, n = mapa.marco_norte;
  int techos = 0;
  for (double f : {0.17, 0.5, 0.83}) {
    vector3D const objetivo((o + e_) / 2, n - f * (n - s), 0);
    // Some 350 m from the target, the eye above the 200 m the extrusion gives.
    Vista3D vista(mapa.proyeccion, objetivo, 0.6f, 0.6f);
    ASSERT_GT(vista.dc.eye.z, 250.0);
    Pinta(vista);
    RecordingDriver& d = vista.Driver();
    for (size_t i = 0; i < d.vertices.size(); ++i) {
      // Roofs: fans and filled polygons drawn with the front faces culled (ribbons are strips).
      int const modo = d.modo_llamada[i];
      if (d.culling_llamada[i] <= 0 || (modo != IDCDriver::kTriangleFan && modo != RecordingDriver::kPoligono)) continue;
      std::vector<vector3D> const& w = d.ventana[i];
      if (w.size() < 3) continue;
      bool delante = true;
      double area = 0;
      for (size_t k = 0; k < w.size(); ++k) {
        vector3D const& a = w[k];
        vector3D const& b = w[(k + 1) % w.size()];
        delante = delante && a.z > 0;
        area += a.x * b.y - b.x * a.y;
      }
      if (!delante || std::fabs(area) < 1e-6) continue;
      // Clockwise on the screen: a back face under OpenGL's counter-clockwise front, kept when the
      // front faces are culled.
      EXPECT_LT(area, 0) << i;
      ++techos;
    }
  }
  EXPECT_GT(techos, 100);
}

}  // namespace
