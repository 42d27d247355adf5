#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/vectormaps/pintor_3d_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"
#include "tests/vectormaps/pintor_vect_test.h"

using namespace vect_test;

namespace {

constexpr uint32_t kRojo = 0x0000C0;
constexpr uint32_t kVerde = 0x00A000;
// The record's 5-6-5 red, expanded.
constexpr char const* kColorRegistro = "248";
constexpr char const* kBlanco = "16777215";

// Roofs and faces textured from raster tiles: the companion raster's tile of the cell and the ground
// raster's tiles, both served by cached viewers over a test source whose cells load on request.
class Texturas3DTest : public ::testing::Test {
 protected:
  Texturas3DTest() : dc(200, 200) {
    dc.Metros_UTM31(p);
    dc.Con_Driver();
    capa = Capa(set, 1, kRojo, kVerde, 0, 0, 1, 1);
  }
  ~Texturas3DTest() override {
    Bind_3D_Paint_Settings(nullptr, nullptr, nullptr);
    for (auto& f : fuentes) f->Abre_Todas();
    visores.clear();
  }
  // A cached viewer of 6 levels (5000 x 3000 pixels in cells of 256) under the file name.
  TVisorQuorvGPSFormat_Cache& Visor(char const* fichero) {
    auto* fuente = new celdas_prueba::FuenteTam(5000, -3000);
    fuentes.push_back(fuente);
    visores.push_back(std::make_unique<TVisorQuorvGPSFormat_Cache>(fuente, 256, 256, false, 0.75, false, false, false,
                                                                   0, 0));
    DString error;
    EXPECT_TRUE(visores.back()->Open(TStringNomFitx(fichero), error, 1, nullptr)) << error.c_str();
    EXPECT_EQ(visores.back()->Num_Levels(), 6);
    return *visores.back();
  }
  static void Carga(TVisorQuorvGPSFormat_Cache& v, int nivel, int fila, int columna) {
    TParamsSubTDib sub;
    sub.multithread = 0;
    TBlockerCelda pin;
    ASSERT_NE(Global_Cell_Cache()->Busca_o_Crea(v.Level(nivel), fila, columna, sub, pin), nullptr);
  }
  // A 4-point block (no walls) whose pairs are 1..4 of the table; a record from the file.
  void Bloque(uint16_t p_valor, uint16_t q_valor, uint16_t lista = 1) {
    Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {20, 60}, {60, 60}, {60, 20}}}});
    celda.registros3d = new TRegistro3D[1];
    TRegistro3D& r = celda.registros3d[0];
    r.top = 8;
    r.color = 0xF800;
    r.lista_pares = lista;
    r.valor_p = p_valor;
    r.valor_q = q_valor;
    celda.features[0].registro3d = &r;
    celda.pares = new uint16_t[8]{0, 0, 0, 64, 64, 64, 64, 0};
    celda.num_pares = 4;
    celda.rango_pares_1 = 64;
    celda.rango_pares_2 = 32;
  }
  // A 2-point textured face with its four pairs.
  void Cara() {
    Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}}}});
    celda.registros3d = new TRegistro3D[1];
    TRegistro3D& r = celda.registros3d[0];
    r.top = 30;
    r.base = 5;
    r.color = 0xF800;
    r.lista_pares = 1;
    celda.features[0].registro3d = &r;
    celda.pares = new uint16_t[8]{0, 0, 64, 0, 64, 64, 0, 64};
    celda.num_pares = 4;
  }
  void Pinta() {
    dc.log.clear();
    p.pasada = 1;
    Draw_Vector_Cell(celda, dc, p);
  }
  int Cuenta(std::string const& inicio) const {
    int n = 0;
    for (std::string const& l : dc.log) n += l.rfind(inicio, 0) == 0;
    return n;
  }
  // The call that starts with `inicio` and what came before it, back to the last SetColor.
  std::string Color_Antes(std::string const& inicio) const {
    std::string color;
    for (std::string const& l : dc.log) {
      if (l.rfind("SetColor ", 0) == 0) color = l.substr(9);
      if (l.rfind(inicio, 0) == 0) return color;
    }
    return "none";
  }
  // The first call starting with `b` after the first that starts with `a`.
  std::string Siguiente(std::string const& a, std::string const& b) const {
    bool visto = false;
    for (std::string const& l : dc.log) {
      if (visto && l.rfind(b, 0) == 0) return l;
      if (l.rfind(a, 0) == 0) visto = true;
    }
    return "none";
  }
  // Whether `a` comes before `b` in the log (both present).
  bool Antes(std::string const& a, std::string const& b) const {
    int ia = -1, ib = -1;
    for (int i = 0; i < static_cast<int>(dc.log.size()); ++i) {
      if (ia < 0 && dc.log[i].rfind(a, 0) == 0) ia = i;
      if (dc.log[i].rfind(b, 0) == 0) ib = i;
    }
    return ia >= 0 && ib >= 0 && ia < ib;
  }

  celdas_prueba::Ganchos ganchos{false};
  std::vector<celdas_prueba::FuenteTam*> fuentes;
  std::vector<std::unique_ptr<TVisorQuorvGPSFormat_Cache>> visores;
  TCapasPolilineas set{nullptr, 0};
  TCapaPolilineas* capa = nullptr;
  VistaMapa dc;
  TDibVect celda;
  TParamsPintadoVect p;
};

TEST_F(Texturas3DTest, TheCompanionTileTexturesRoofsAndFacesInWhiteOnlyWithTheSettingAndLoaded) {
  TVisorQuorvGPSFormat_Cache& v = Visor("C:\\maps\\companero.rmapf");
  p.texturas.companero = v.Level(0);
  p.texturas.fila = 1;
  p.texturas.columna = 2;
  TboolConfig textura(true);
  Bind_3D_Paint_Settings(nullptr, &textura, nullptr);
  struct Caso {
    bool ajuste, cargada;
    bool cara;
  } const casos[] = {{true, true, false}, {true, false, false}, {false, true, false},
                     {true, true, true},  {true, false, true},  {false, true, true}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(std::string(k.cara ? "face" : "roof") + (k.ajuste ? " on" : " off") + (k.cargada ? " loaded" : ""));
    Global_Cell_Cache()->VaciaCapa(v.Level(0));
    if (k.cargada) Carga(v, 0, 1, 2);
    textura = k.ajuste;
    if (k.cara)
      Cara();
    else
      Bloque(0xFFFF, 0xFFFF);
    dc.building_faces = 0;
    Pinta();
    bool const con_textura = k.ajuste && k.cargada;
    if (con_textura) {
      // A face is bound without blending, a roof with blending for images with alpha.
      std::string const enlace = Siguiente("SetColor " + std::string(kBlanco), "BindTexture");
      EXPECT_EQ(enlace.substr(0, 16), "BindTexture 256x");
      EXPECT_EQ(enlace.substr(enlace.size() - 3), k.cara ? " 00" : " 01");
      EXPECT_EQ(Cuenta("BindTexture"), 1);
      EXPECT_EQ(Color_Antes("BindTexture"), kBlanco);
      EXPECT_EQ(Cuenta("TexturedArrays 6"), 1);
      EXPECT_EQ(Cuenta("FillPolygonShort"), 0);
      EXPECT_TRUE(Antes("SetCullFace 1", "TexturedArrays 6"));
    } else {
      EXPECT_EQ(Cuenta("BindTexture"), 0);
      EXPECT_EQ(Cuenta("TexturedArrays"), 0);
      std::string const plano = k.cara ? "ShortArray 6" : "FillPolygonShort 0 20,20";
      EXPECT_EQ(Cuenta(plano), 1);
      EXPECT_EQ(Color_Antes(plano), kColorRegistro);
      EXPECT_TRUE(Antes("EndTexture", plano));
    }
    // A face counts one; a roof counts only when it is drawn plain.
    EXPECT_EQ(dc.building_faces, k.cara || !con_textura ? 1 : 0);
    // Culling ends with the face or the roof.
    EXPECT_EQ(Siguiente(con_textura ? "TexturedArrays" : (k.cara ? "ShortArray 6" : "FillPolygonShort"), "SetCullFace"),
              "SetCullFace 0");
  }
  // The face's pairs are its first four, in the quad's order.
  Global_Cell_Cache()->VaciaCapa(v.Level(0));
  Carga(v, 0, 1, 2);
  textura = true;
  Cara();
  Pinta();
  EXPECT_EQ(Cuenta("TexturedArrays 6 20,20,30/0,0 60,20,30/64,0 60,20,5/64,64 20,20,5/0,64"), 1);
  Global_Cell_Cache()->VaciaCapa(v.Level(0));
}

TEST_F(Texturas3DTest, AGroundTileCachedUpTheChainIsAddressedThroughTheTextureMatrix) {
  TVisorQuorvGPSFormat_Cache& v = Visor("C:\\maps\\suelo.rmap");
  p.texturas.suelo = v.Level(0);
  p.texturas.nivel_suelo = 0;
  // Column P 9 and row Q 6 of level 0: (1, 2) two levels up, (0, 0) five levels up.
  struct Caso {
    int nivel, fila, columna;
    bool usada;
    std::string matriz;
  } const casos[] = {
      {0, 6, 9, true, ""},
      {2, 1, 2, true, "SetupTextureMatrix 2 64 6 9"},
      {4, 0, 0, true, "SetupTextureMatrix 4 64 6 9"},
      // The sixth level is beyond the five tried.
      {5, 0, 0, false, ""},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.nivel);
    for (int i = 0; i < v.Num_Levels(); ++i) Global_Cell_Cache()->VaciaCapa(v.Level(i));
    Carga(v, k.nivel, k.fila, k.columna);
    Bloque(9, 6);
    Pinta();
    if (!k.usada) {
      EXPECT_EQ(Cuenta("BindTexture"), 0);
      EXPECT_EQ(Cuenta("FillPolygonShort 0 20,20"), 1);
      EXPECT_EQ(Color_Antes("FillPolygonShort"), kColorRegistro);
      EXPECT_EQ(Cuenta("SetupTextureMatrix"), 0);
      continue;
    }
    EXPECT_EQ(Cuenta("BindTexture 256x"), 1);
    EXPECT_EQ(Color_Antes("BindTexture"), kBlanco);
    // Filled with its pairs as texture coordinates, the first time through the tessellator.
    EXPECT_EQ(Cuenta("FillPolygonShort 5122 tex 20,20"), 1);
    if (k.matriz.empty()) {
      EXPECT_EQ(Cuenta("SetupTextureMatrix"), 0);
      // Only the cell's scale, once before the features.
      EXPECT_EQ(Cuenta("SetTextureScale 64 32"), 1);
    } else {
      EXPECT_TRUE(Antes(k.matriz, "FillPolygonShort"));
      // The cell's texture scale is set again after the roof.
      EXPECT_EQ(Cuenta("SetTextureScale 64 32"), 2);
      EXPECT_TRUE(Antes("FillPolygonShort", "SetTextureScale 64 32"));
    }
  }
  // Without a ground raster the roof is plain.
  p.texturas.suelo = nullptr;
  Bloque(9, 6);
  Pinta();
  EXPECT_EQ(Cuenta("BindTexture"), 0);
  EXPECT_EQ(Color_Antes("FillPolygonShort"), kColorRegistro);
  for (int i = 0; i < v.Num_Levels(); ++i) Global_Cell_Cache()->VaciaCapa(v.Level(i));
}

TEST_F(Texturas3DTest, PairListsThatDoNotCoverTheFeatureDrawItPlain) {
  TVisorQuorvGPSFormat_Cache& v = Visor("C:\\maps\\companero.rmapf");
  p.texturas.companero = v.Level(0);
  p.texturas.fila = 0;
  p.texturas.columna = 0;
  Carga(v, 0, 0, 0);
  // The roof needs 4 pairs from its start: from the second there are 3, far beyond none.
  for (uint16_t lista : {2, 4, 60000}) {
    SCOPED_TRACE(lista);
    Bloque(0xFFFF, 0xFFFF, lista);
    Pinta();
    EXPECT_EQ(Cuenta("BindTexture"), 0);
    EXPECT_EQ(Cuenta("TexturedArrays"), 0);
    EXPECT_EQ(Color_Antes("FillPolygonShort"), kColorRegistro);
  }
  Global_Cell_Cache()->VaciaCapa(v.Level(0));
}

TEST_F(Texturas3DTest, ACellTextNamingARegisteredGroundRasterFindsItsLevelZero) {
  TVisorQuorvGPSFormat_Cache& v = Visor("C:\\maps\\suelo.rmap");
  // Registered by a tile of a coarser level in the cache.
  Carga(v, 3, 0, 0);
  TMapaVectorialFast mapa(nullptr);
  TLevelVectorialFast nivel(&mapa, 0);
  struct Caso {
    char const* texto;
    bool ajuste;
    bool encontrado;
  } const casos[] = {{"suelo.rmap", true, true},  {"SUELO.RMAP", true, true}, {"suelo.rmap", false, false},
                     {"otro.rmap", true, false}, {"", true, false}};
  TboolConfig suelo(true);
  Bind_3D_Paint_Settings(&suelo, nullptr, nullptr);
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.texto);
    suelo = k.ajuste;
    celda.texto_celda = k.texto;
    TParamsPintadoVect q;
    Cell_Texture_Sources(mapa, nivel, celda, 0, 0, q);
    EXPECT_EQ(q.texturas.suelo, k.encontrado ? v.Level(0) : nullptr);
    EXPECT_EQ(q.texturas.nivel_suelo, k.encontrado ? 0 : -1);
    // A map without a companion raster has no companion tile.
    EXPECT_EQ(q.texturas.companero, nullptr);
  }
  Global_Cell_Cache()->VaciaCapa(v.Level(3));
}

}  // namespace
