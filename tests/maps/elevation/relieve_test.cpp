// Reliefs: which files become reliefs, the relief as an element, its hint, its entry in hypermaps, and
// the coloured relief map of a grid: its calibration, its image sharing the grid reader's viewer and
// who closes that viewer.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/filtro_dib_dem.h"
#include "engine/maps/elevation/imagen_relieve.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using dem_test::Ruta;

std::string Texto(DString const& d) { return d.c_str(); }

class RelieveTest : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Catalogos(); }

  // The Andorra window as an elevation file read through the cell cache.
  static std::string Ventana() {
    return dem_test::Hace_Qdem(dem_test::kVentana, "ventana", "--cell 128x128 --encoding 9");
  }
};

TEST_F(RelieveTest, WhichFilesBecomeReliefs) {
  std::string const desconocido = TIdiomaDefGPS::Texto('K', 24).c_str();
  struct Caso {
    char const* nombre;
    bool con_texto;
  } const casos[] = {
      {"C:\\dem\\a.3dr", false}, {"C:\\dem\\a.hdr", true},  {"C:\\dem\\a.aux", true}, {"C:\\dem\\a.prj", true},
      {"C:\\dem\\a.gz", true},   {"C:\\dem\\a.dat", true},  {"C:\\dem\\a.fil", true}, {"C:\\dem\\a.tif", true},
      {"C:\\dem\\a.usgs", true}, {"C:\\dem\\a.qdem", false}, {"C:\\dem\\a.xyz", true}, {"C:\\dem\\a", true},
  };
  for (auto const& c : casos) {
    TRelieve r(nullptr);
    DString error;
    EXPECT_FALSE(r.Lee(TStringNomFitx(c.nombre), error, nullptr)) << c.nombre;
    EXPECT_TRUE(r.Es_Vacio()) << c.nombre;
    EXPECT_EQ(r.Grid, nullptr) << c.nombre;
    // The grid files that no reader opens fail in the grid with the same text as an unknown type.
    if (c.con_texto) {
      EXPECT_EQ(Texto(error), desconocido + " " + c.nombre) << c.nombre;
    } else if (std::string(c.nombre).ends_with("3dr")) {
      EXPECT_TRUE(error.IsEmpty()) << c.nombre;
    }
  }
}

TEST_F(RelieveTest, AReliefOfTheAndorraWindow) {
  std::string const qdem = Ventana();
  TRelieve r(nullptr);
  DString error;
  ASSERT_TRUE(r.Lee(quorv_test::Nombre(qdem), error, nullptr)) << error.c_str();
  ASSERT_NE(r.Grid, nullptr);
  EXPECT_FALSE(r.Es_Vacio());
  EXPECT_EQ(r.Grid->Relief_Map, &r);
  EXPECT_EQ(Texto(r.nom), quorv_test::Nombre(qdem).c_str());
  DString nombre;
  r.Nom__Elemento(nombre);
  EXPECT_EQ(Texto(nombre), "ventana.qdem");
  EXPECT_EQ(Texto(r.Get_Nom_Guardar_Como()), Texto(r.nom));

  // A known sample: cell (100, 120) of the window.
  std::vector<int16_t> const muestras = dem_test::Muestras_Bil(dem_test::kVentana);
  int16_t const esperado = muestras[120 * dem_test::kVentanaColumnas + 100];
  TPuntoCoord p;
  ASSERT_TRUE(r.Grid->Cell_Coord(100, 120, p));
  float a = -32767.0f;
  celdas_prueba::Espera([&] {
    a = r.Altitude_At(p, -99999.0f);
    return a != -32767.0f && a != static_cast<float>(r.Grid->No_Data);
  });
  EXPECT_NEAR(a, esperado, 0.5);
  DString hint;
  r.Hint_Elemento(hint, TTemps64_UTC(), &p, TTemps64_UTC());
  EXPECT_EQ(Texto(hint), std::to_string(static_cast<int>(a)) + " m");
  // Feet with imperial altitudes.
  TUnidades& u = Unidades_Engine();
  TEnumUnidades const antes = u.Unidad_Por_Defecto(2);
  u.Cambia_Default_Unit(2, 14);
  r.Hint_Elemento(hint, TTemps64_UTC(), &p, TTemps64_UTC());
  EXPECT_EQ(Texto(hint), std::to_string(static_cast<int>(a / 0.3048)) + " " + u.Nombre_Unidad(14, false));
  u.Cambia_Default_Unit(2, antes);
  // Far outside the grid there is no altitude.
  TPuntoCoord lejos;
  lejos.Set_Position_Float(10.0f, 50.0f);
  r.Hint_Elemento(hint, TTemps64_UTC(), &lejos, TTemps64_UTC());
  EXPECT_TRUE(hint.IsEmpty());

  // The element's answers.
  EXPECT_FALSE(r.GravateComo(TStringNomFitx("C:\\x.qdem"), error, nullptr, nullptr));
  TRectCoord rect;
  EXPECT_TRUE(r.Incre_Extremos(rect));
  EXPECT_TRUE(rect.valido);
  float lo = 0, hi = 0;
  EXPECT_TRUE(r.Min_Max(r.Grid->Geo_Extent, lo, hi));
  EXPECT_LT(lo, hi);
  EXPECT_TRUE(r.Covers(p, false, true));
  EXPECT_FALSE(r.Covers(lejos, true, false));
  TValCampo v;
  EXPECT_TRUE(r.Retorna_Val_Campo_Global(TRelieve::kCampoNombre, v, false, false));
  EXPECT_EQ(Texto(v.texto), "ventana.qdem");

  r.Vacia();
  EXPECT_TRUE(r.Es_Vacio());
  EXPECT_TRUE(r.nom.IsEmpty());
  EXPECT_EQ(r.Altitude_At(p, -7.0f), -7.0f);
  EXPECT_FALSE(r.Retorna_Val_Campo_Global(Tdem::kCampoFilas, v, false, false));
  EXPECT_EQ(Texto(v.texto), "Internal Error");
}

TEST_F(RelieveTest, NamesAndTheSaveName) {
  TRelieve r(nullptr);
  r.nom = "C:\\dem\\pack.zip|sub\\tile.tif";
  DString nombre;
  r.Nom__Elemento(nombre);
  EXPECT_EQ(Texto(nombre), "tile.tif");
  r.nom = "C:\\dem\\n42e001.tif";
  // Without a grid there is nothing to save another way.
  EXPECT_EQ(Texto(r.Get_Nom_Guardar_Como()), "C:\\dem\\n42e001.tif");
  r.Grid = new Tdem(&r, &r);
  EXPECT_EQ(Texto(r.Get_Nom_Guardar_Como()), "C:\\dem\\n42e001.HDR");
  r.nom = "C:\\dem\\a.hdr";
  EXPECT_EQ(Texto(r.Get_Nom_Guardar_Como()), "C:\\dem\\a.hdr");
  EXPECT_TRUE(r.RequierePreguntarProy(TStringNomFitx("a.txt")));
  EXPECT_TRUE(r.NombreElemNatural());
  r.nom = "C:\\dem\\a.txt";
  EXPECT_FALSE(r.NombreElemNatural());
}

TEST_F(RelieveTest, AHypermapLayerNamingAGridMakesAReliefSubMap) {
  std::string const qdem = Ventana();
  std::string const texto = std::string("QuorvGPS MAP File\r\n<Header>\r\nProjection=1\r\nDatum=WGS 84\r\n</Header>\r\n") +
                            "<HiperMapLayers>\r\n<HLayer File=\"ventana.qdem\" MaxZoomLevel=\"40\" "
                            "MinZoomLevel=\"2\" visible=\"1\"/>\r\n</HiperMapLayers>\r\n";
  std::string const imp = Ruta("hiper_relieve.imp");
  ASSERT_TRUE(quorv_test::WriteFileBytes(imp, texto));
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Lee(quorv_test::Nombre(imp), error, nullptr)) << error.c_str();
  ASSERT_NE(mapa.Hyper_Layers, nullptr);
  ASSERT_EQ(mapa.Hyper_Layers->sub_mapas.Count(), 1);
  TMapa& sub = mapa.Hyper_Layers->sub_mapas[0];
  TRelieve* r = sub.As_Relieve();
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->Grid, nullptr);
  EXPECT_FLOAT_EQ(sub.Max_Zoom, 40.0f);
  EXPECT_FLOAT_EQ(sub.Min_Zoom, 2.0f);
  EXPECT_NE(sub.flags & TElementoGPS::kFlagVisible, 0u);
}

// ---- The relief map ----

TEST_F(RelieveTest, TheReliefMapIsCalibratedOnTheGridsCells) {
  std::string const qdem = Ventana();
  TRelieve r(nullptr);
  DString error;
  ASSERT_TRUE(r.Lee(quorv_test::Nombre(qdem), error, nullptr)) << error.c_str();
  Tdem& g = *r.Grid;
  ASSERT_EQ(r.Calibration.Count(), 3);
  int32_t const px[3][2] = {{36, 30}, {324, 270}, {36, 270}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Calibration[i].pixel_x, px[i][0]);
    EXPECT_EQ(r.Calibration[i].pixel_y, px[i][1]);
  }
  EXPECT_EQ(r.Bitmap_Width, 360);
  EXPECT_EQ(r.Bitmap_Height, 300);
  // Geographic points are held in units of 180 / 2^30 degrees: the conversion and the cell's own
  // point may round to neighbouring units.
  double const kUnidadPunto = 1.01 * 180.0 / 1073741824.0;
  std::mt19937 azar(7);
  std::uniform_int_distribution<int> col(0, 359), fila(0, 299);
  for (int i = 0; i < 50; ++i) {
    int const c = col(azar), f = fila(azar);
    TPuntoCoord esperado, obtenido;
    ASSERT_TRUE(g.Cell_Coord(c, f, esperado));
    ASSERT_TRUE(r.Pixel_To_Coord(vector2D(c, f), obtenido));
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    esperado.Get_Position(lon1, lat1);
    obtenido.Get_Position(lon2, lat2);
    EXPECT_NEAR(lon2, lon1, kUnidadPunto) << c << "," << f;
    EXPECT_NEAR(lat2, lat1, kUnidadPunto) << c << "," << f;
  }
  // The image draws the reader's samples through the grid's filter.
  auto* imagen = dynamic_cast<TImagenRelieve*>(r.Image);
  ASSERT_NE(imagen, nullptr);
  ASSERT_NE(g.Reader, nullptr);
  EXPECT_EQ(imagen->visor, g.Reader->visor);
  EXPECT_EQ(imagen->visor_propio, 0);
  ASSERT_NE(g.Colour_Filter, nullptr);
  EXPECT_EQ(g.Colour_Filter->Shade_Scale, static_cast<int32_t>(2.0 * g.Cell_Size_Metres));
  EXPECT_EQ(g.Colour_Filter->No_Data, g.No_Data);
  EXPECT_EQ(imagen->visor->filter, g.Colour_Filter);
}

TEST_F(RelieveTest, WhicheverGoesLastClosesTheSharedViewer) {
  std::string const qdem = Ventana();
  // The grid lets its reader go first: the image keeps drawing through the viewer and its filter.
  {
    TRelieve r(nullptr);
    DString error;
    ASSERT_TRUE(r.Lee(quorv_test::Nombre(qdem), error, nullptr)) << error.c_str();
    TVisorGrandesBitmaps* visor = r.Grid->Reader->visor;
    r.Grid->CloseBits();
    EXPECT_FALSE(r.Grid->BitsLoaded());
    EXPECT_EQ(r.Image->visor, visor);
    EXPECT_EQ(r.Image->visor_propio, 1);
    EXPECT_EQ(r.Image->visor->filter, static_cast<TImagenRelieve*>(r.Image)->filtro_propio.get());
    EXPECT_EQ(r.Grid->Colour_Filter, nullptr);
    // Opened again, the grid gets a new image of its own.
    ASSERT_TRUE(r.Grid->OpenBits(error, nullptr, nullptr)) << error.c_str();
    EXPECT_EQ(r.Image->visor, r.Grid->Reader->visor);
    EXPECT_EQ(r.Image->visor_propio, 0);
  }
  // A grid without relief owns the map it made; the image going first leaves the reader whole.
  {
    auto* g = new Tdem;
    DString error;
    ASSERT_TRUE(g->Lee(quorv_test::Nombre(qdem), error, nullptr)) << error.c_str();
    ASSERT_NE(g->Relief_Map, nullptr);
    EXPECT_EQ(g->Relief_Map->GetPadre(), g);
    g->Create_Relief_Map(true, nullptr);
    ASSERT_NE(g->Relief_Map->Image, nullptr);
    delete g->Relief_Map->Image;
    g->Relief_Map->Image = nullptr;
    g->Relief_Map->Drawn_Image = nullptr;
    EXPECT_NE(g->Cell_Value(5, 5, 0, nullptr, nullptr), -32767.0f);
    delete g;
  }
}

}  // namespace
