/*
 * Checks what a map reports about itself: field texts by numeric id, property lists, icons,
 * context menus, memory estimates, online kind, colour depth, sort order, transparency and address
 * queries. The maps are mostly set up by writing their members directly, and two doubles stand in
 * for the raster viewer and the vector map. Small helpers flatten fields and menus into strings
 * and integer lists, so one comparison covers content and order together. Many tests change one
 * map step by step, so later expectations depend on the assignments made before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/campos.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/manager_tile_list.h"
#include "engine/facade/vector_comandas.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using mapa_test::Texto;
using quorv_test::Nombre;
using quorv_test::TMapaVectorialDoble;

// Expected labels are looked up by letter and number instead of being spelled out, so the tests
// hold whatever wording the table returns.
std::string Lin(char letra, int n) { return Texto(TIdiomaDefGPS::Texto(letra, n)); }

// A raster viewer that answers the kind, tile sources and cell size the test gives it.
class VisorRemoto : public TVisorGrandesBitmaps {
 public:
  VisorRemoto(int32_t tipo, int32_t fuentes, TSizeIG celda) : tipo_(tipo), fuentes_(fuentes), celda_(celda) {
    width = 512;
    height = -256;
  }
  void Close() override {}
  // Reports success without reading anything, so no image file has to exist behind the viewer.
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
  int Get_Bits_Per_Pixel() override { return 24; }
  int32_t Get_Online_Kind() override { return tipo_; }
  int32_t Get_Tile_Sources() override { return fuentes_; }
  TSizeIG Get_Size() override { return celda_; }

 private:
  int32_t tipo_, fuentes_;
  TSizeIG celda_;
};

// Gives the map a new image that answers through a VisorRemoto. The old image is deleted first,
// which also works when there is none, so the helper can be called repeatedly on one map; pointers
// to the former image are invalid afterwards.
void Con_Visor(TMapa& m, int32_t tipo, int32_t fuentes = 0, TSizeIG celda = TSizeIG(0, 0)) {
  delete m.Image;
  m.Image = new TDibIGformat;
  m.Image->Set_Visor(new VisorRemoto(tipo, fuentes, celda), true);
}

// Returns the text even when the map answers false, which lets a test read the message for an
// unknown id. The answer itself is handed out only if the caller passes a pointer for it.
std::string Campo(TMapa& m, TEnumCampo campo, bool* respuesta = nullptr) {
  TValCampo v;
  bool const r = m.Retorna_Val_Campo_Global(campo, v, true, false);
  if (respuesta != nullptr) *respuesta = r;
  return Texto(v.texto);
}

// Keeps the ids in list order, so comparing the result also catches fields that moved or appear
// twice.
std::vector<int> Lista(TCampos const& c) {
  std::vector<int> v;
  for (int32_t i = 0; i < c.Count(); ++i) v.push_back(c[i].campo);
  return v;
}

// The command ids of a menu; a sub-menu as -1 followed by its own ids and -2.
std::vector<int> Comandas(TVectorComandas const& menu) {
  std::vector<int> v;
  for (int32_t i = 0; i < menu.Count(); ++i) {
    TItemComanda const& it = menu[i];
    // An entry with a sub-menu adds no command id of its own. For example, 10, -1, 358, 357, 10,
    // -2 is a plain entry followed by one sub-menu of three entries.
    if (it.submenu != nullptr) {
      v.push_back(-1);
      for (int c : Comandas(*it.submenu)) v.push_back(c);
      v.push_back(-2);
    } else {
      v.push_back(it.comanda);
    }
  }
  return v;
}

class CamposMapa : public mapa_test::MapaTest {};

TEST_F(CamposMapa, FieldValues) {
  TMapa m(nullptr);
  ASSERT_TRUE(Lee_Mapa(m, "campos", 1024, 1024, 400000, 4700000, 1.0, [](int, int) { return 0x123456u; }));
  DString error;
  bool falta = false;
  // An assertion that stops the test, since the expectations below describe the loaded map; the
  // loader's own message is printed on failure.
  ASSERT_TRUE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  // This number reappears in the text of field 811, "Raster Map 10".
  m.Kind = 10;
  // 1024 x 1024 at 24 bits and the map itself.
  EXPECT_EQ(Campo(m, 807), "3.0 Mb");
  EXPECT_EQ(Campo(m, 811), "Raster Map 10");
  EXPECT_EQ(Campo(m, 827), Lin('E', 163));
  EXPECT_EQ(Campo(m, 833), Lin('E', 143));
  EXPECT_EQ(Campo(m, 834), Lin('E', 143));
  EXPECT_EQ(Campo(m, 843), "..");
  EXPECT_EQ(Campo(m, 813), "1024 x 1024");
  EXPECT_EQ(Campo(m, 810), Texto(m.Image_File));
  EXPECT_EQ(Campo(m, 825), "Y down");
  EXPECT_EQ(Campo(m, 809), "!!!");
  EXPECT_EQ(Campo(m, 2708), "1");
  m.Modifica_Visible(false);
  EXPECT_EQ(Campo(m, 2708), "0");
  // Both angles are stored in radians and shown in degrees: pi/2 reads as 90 and pi/18 as 10,
  // despite the rounding to float.
  m.Orientation = static_cast<float>(M_PI / 2);
  m.Orientation_Half_Range = static_cast<float>(M_PI / 18);
  EXPECT_EQ(Campo(m, 845), "90" + Lin('E', 97) + " 10");
  // No viewer, no cell size.
  EXPECT_EQ(Campo(m, 848), "");
  TValCampo v;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(2706, v, true, false));
  // Field 2706 also carries the size as a number. 1024 x 1024 x 3 bytes is 3145728, and the map
  // object comes on top, so the value is strictly larger while the text still rounds to 3.0 Mb.
  EXPECT_GT(v.AsDouble(), 3145728.0);
  EXPECT_EQ(Texto(v.texto), "3.0 Mb");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(812, v, true, false));
  // The field hands out a pointer to the map's own projection, not to a copy, so it is valid only
  // while the map lives.
  EXPECT_EQ(v.objeto, &m.Projection);

  // The extent in WGS 84 degrees against the map's own corners.
  TPuntoCoordE esquinas[4];
  ASSERT_TRUE(m.Corner_Coords(esquinas));
  TPuntoGrados no, se;
  ASSERT_TRUE(esquinas[0].Get_Grados(no, 0));
  ASSERT_TRUE(esquinas[2].Get_Grados(se, 0));
  double valores[4];
  // Requiring four conversions ensures that every element of valores is filled before it is
  // compared.
  ASSERT_EQ(std::sscanf(Campo(m, 852).c_str(), "%lf, %lf, %lf, %lf", &valores[0], &valores[1], &valores[2], &valores[3]),
            4);
  // The order in the text is west, south, east, north: longitude of corner 0, latitude of corner
  // 2, longitude of corner 2, latitude of corner 0.
  EXPECT_NEAR(valores[0], no.lon, 1e-3);
  EXPECT_NEAR(valores[1], se.lat, 1e-3);
  EXPECT_NEAR(valores[2], se.lon, 1e-3);
  EXPECT_NEAR(valores[3], no.lat, 1e-3);

  // With both members set, fields 833 and 827 must leave the labels they showed above; the new
  // texts themselves are not pinned down.
  m.Min_Zoom = 2.5f;
  m.Transparent_Colour = 0xFF;
  bool r = false;
  EXPECT_NE(Campo(m, 833, &r), Lin('E', 143));
  EXPECT_TRUE(r);
  EXPECT_NE(Campo(m, 827), Lin('E', 163));
  // An unknown id makes the call answer false, yet the text is still filled in.
  EXPECT_EQ(Campo(m, 12345, &r), "Internal Error");
  EXPECT_FALSE(r);

  m.Projection_To_View = new TProyeccion;
  m.Projection_To_View->Create(1);
  DString nombre;
  m.Projection_To_View->Full_Name(nombre);
  // The same field read ".." before this projection was assigned.
  EXPECT_EQ(Campo(m, 843), Texto(nombre));

  // A blank map is untitled.
  TMapa blanco(nullptr);
  blanco.Blank = 1;
  EXPECT_EQ(Campo(blanco, 811), Texto(Untitled_Map_Name()));
  EXPECT_EQ(Campo(blanco, 825), "--");

  // Comes last because it deletes the image loaded at the start. Field 848 now takes its text from
  // the cell size the viewer returns.
  Con_Visor(m, 0, 0, TSizeIG(256, 128));
  EXPECT_EQ(Campo(m, 848), "256 x 128");
}

TEST_F(CamposMapa, PropertyFields) {
  TMapa blanco(nullptr);
  blanco.Blank = 1;
  TCampos c;
  blanco.Obten_Campos_Props(c);
  // The seven fields of a blank map also occur, in this order, in each longer list below.
  EXPECT_EQ(Lista(c), (std::vector<int>{811, 805, 806, 812, 815, 852, 816}));

  TMapa raster(nullptr);
  raster.nom = "r.imp";
  raster.Image_File = "r.bmp";
  TCampos cr;
  raster.Obten_Campos_Props(cr);
  EXPECT_EQ(Lista(cr), (std::vector<int>{802, 849, 811, 805, 806, 812, 815, 852, 816, 807, 810, 813, 814, 817, 833,
                                         834, 2708, 848}));

  TMapa web(nullptr);
  web.nom = "w.imp";
  web.Image_File = "http://tiles.example/w.png";
  web.Image = new TDibIGformat;
  TCampos cw;
  web.Obten_Campos_Props(cw);
  // Differs from the raster list only by 828, which sits between 817 and 833.
  EXPECT_EQ(Lista(cw), (std::vector<int>{802, 849, 811, 805, 806, 812, 815, 852, 816, 807, 810, 813, 814, 817, 828,
                                         833, 834, 2708, 848}));

  TMapa vectorial(nullptr);
  vectorial.nom = "v.mpvf";
  vectorial.Vector_Map = new TMapaVectorialDoble(&vectorial);
  TCampos cv;
  vectorial.Obten_Campos_Props(cv);
  // Compared with the raster list, a vector map gains 843 after 812 and drops 810, 813, 814 and
  // 817.
  EXPECT_EQ(Lista(cv), (std::vector<int>{802, 849, 811, 805, 806, 812, 843, 815, 852, 816, 807, 833, 834, 2708, 848}));
}

TEST_F(CamposMapa, Icons) {
  TElementoGPS dem(TipoObj_Dem, nullptr);
  struct Caso {
    char const* nombre;
    int tipo;  // 0 plain, 1 under an elevation model, 2 vector file, 3 remote
    int icono;
  };
  // The first two cases are decided by the extension. The other three share the name a.imp, so
  // only the vector file or the remote flag can tell them apart.
  Caso const casos[] = {{"a.qdem", 0, 1}, {"a.HDR", 0, 1}, {"a.imp", 2, 24}, {"a.imp", 3, 13}, {"a.imp", 0, 2}};
  for (Caso const& c : casos) {
    TMapa m(nullptr);
    m.nom = c.nombre;
    if (c.tipo == 2) m.Vector_File = "a.mpvf";
    if (c.tipo == 3) m.Remote = 1;
    // Both outputs start with values that no case expects, so a call that left either one
    // untouched would fail.
    int32_t icono = -1;
    TStringNomFitx fichero("x");
    EXPECT_EQ(m.GetIcon(icono, fichero), nullptr);
    EXPECT_EQ(icono, c.icono) << c.nombre << " " << c.tipo;
    EXPECT_TRUE(fichero.IsEmpty());
  }
  // Under an elevation model a map shows its parent's icon.
  TMapa hijo(&dem);
  hijo.nom = "a.imp";
  int32_t del_padre = -1, propio = -1;
  TStringNomFitx f;
  dem.GetIcon(del_padre, f);
  hijo.GetIcon(propio, f);
  EXPECT_EQ(propio, del_padre);
}

TEST_F(CamposMapa, ContextMenus) {
  // Unnamed with flag 2: no menu.
  {
    TMapa m(nullptr);
    TVectorComandas menu;
    EXPECT_FALSE(m.SetMenuPopup(menu, 2, 0));
    EXPECT_EQ(menu.Count(), 0);
    TMapa padre(nullptr);
    padre.nom = "p.imp";
    // A name is not enough here: a named map whose parent is another map is refused a menu for
    // flag 2 as well.
    TMapa sub(&padre);
    sub.nom = "s.imp";
    EXPECT_FALSE(sub.SetMenuPopup(menu, 2, 0));
  }
  TMapa m(nullptr);
  m.nom = "Andorra.imp";
  {
    TVectorComandas menu;
    ASSERT_TRUE(m.SetMenuPopup(menu, 64, 0));
    EXPECT_EQ(Comandas(menu), (std::vector<int>{343, 354, 157, 353}));
  }
  {
    TVectorComandas menu;
    ASSERT_TRUE(m.SetMenuPopup(menu, 0, 0));
    EXPECT_EQ(Comandas(menu), (std::vector<int>{354, 353, 10, 10, -1, 358, 357, 10, -2}));
    // Command 353 shows the file name without its extension, so Andorra.imp gives "(Andorra)".
    // With flags 2 and 4 below, the same command has the bare label.
    EXPECT_EQ(Texto(menu[1].nombre), Lin('H', 52) + "  (Andorra)");
    // Index 4 is the sub-menu entry itself, which follows four plain entries.
    EXPECT_EQ(Texto(menu[4].nombre), Lin('K', 91));
    // A null name stays empty for the command catalogue.
    EXPECT_TRUE(menu[0].nombre.IsEmpty());
  }
  // A web map with tile sources, flag 2 and 4, and extra commands.
  Con_Visor(m, 3, 2);
  m.Extra_Commands = new TVectorComandas;
  m.Extra_Commands->Anyade_Comanda(700, false, "Extra", nullptr, nullptr, -1);
  {
    TVectorComandas menu;
    ASSERT_TRUE(m.SetMenuPopup(menu, 2 | 4, 0));
    EXPECT_EQ(Comandas(menu), (std::vector<int>{354, 390, 353, 368, 10, 157, 10, 700}));
    EXPECT_EQ(Texto(menu[2].nombre), Lin('H', 52));
    EXPECT_EQ(Texto(menu[7].nombre), "Extra");
    // The menu holds an entry of its own for the extra command, not the object stored in
    // Extra_Commands.
    EXPECT_NE(&menu[7], &(*m.Extra_Commands)[0]);
  }
  // The tile list was made on the way, once.
  TManagerTileList* lista = m.Get_Tile_List();
  ASSERT_NE(lista, nullptr);
  // A second call must return the same object, so callers may keep the pointer instead of asking
  // again.
  EXPECT_EQ(lista, m.Get_Tile_List());
  EXPECT_EQ(lista->Mapa(), &m);
  EXPECT_EQ(lista->fuente, 2);
  EXPECT_FLOAT_EQ(lista->escala, m.Metres_Per_Pixel());
  DString nombre;
  lista->Nom__Elemento(nombre);
  EXPECT_EQ(Texto(nombre), Lin('H', 173));
  EXPECT_EQ(m.TieneHijos(), 1);
  TMapa sin(nullptr);
  // A map without a viewer has no tile list, so callers have to expect null.
  EXPECT_EQ(sin.Get_Tile_List(), nullptr);
}

TEST_F(CamposMapa, MemoryEstimates) {
  TMapa m(nullptr);
  m.nom = "m.imp";
  m.Image_File = "m.bmp";
  m.Bitmap_Width = 1000;
  m.Bitmap_Height = 1000;
  // No depth has been set yet, and the estimate counts 3 bytes per pixel: 1000 x 1000 x 3. At 8
  // bits it drops to 1 byte per pixel.
  EXPECT_EQ(m.Get_Memory_Estimate(), 3000000);
  m.Bits_Per_Pixel = 8;
  EXPECT_EQ(m.Get_Memory_Estimate(), 1000000);
  m.Image_File = "m.ECW";
  // An ECW image counts as zero whatever its dimensions; the upper-case extension is recognised.
  EXPECT_EQ(m.Get_Memory_Estimate(), 0);
  m.Image_File = "m.bmp";
  m.Bits_Per_Pixel = 24;
  m.Bitmap_Width = 50000;
  m.Bitmap_Height = 50000;
  // 50000 x 50000 x 3 is 7500000000, beyond the 4294967295 a 32-bit unsigned integer can hold, so
  // the product has to be formed in 64 bits.
  EXPECT_EQ(m.Get_Memory_Estimate(), int64_t{7500000000});
  EXPECT_GT(m.Memory_Used(true), int64_t{7500000000});
  // With false the image is left out and only the small remainder is counted.
  EXPECT_LT(m.Memory_Used(false), 100000);
  // A stored figure replaces the calculation, and Blank in turn overrides the stored figure, which
  // is still 1234 when the last check expects 0.
  m.Memory_Use = 1234;
  EXPECT_EQ(m.Get_Memory_Estimate(), 1234);
  m.Blank = 1;
  EXPECT_EQ(m.Get_Memory_Estimate(), 0);
}

TEST_F(CamposMapa, OnlineKind) {
  TMapa m(nullptr);
  EXPECT_EQ(m.Get_Online_Kind(), 0);
  m.Remote = 1;
  EXPECT_EQ(m.Get_Online_Kind(), 2);
  // A viewer that answers 0 does not decide the kind, so the remote flag still gives 2. A non-zero
  // answer, such as 5 below, wins over the flag.
  Con_Visor(m, 0);
  EXPECT_EQ(m.Get_Online_Kind(), 2);
  Con_Visor(m, 5);
  EXPECT_EQ(m.Get_Online_Kind(), 5);
  m.Remote = 0;
  Con_Visor(m, 0);
  EXPECT_EQ(m.Get_Online_Kind(), 0);
  delete m.Image;
  m.Image = new TDibIGformat;
  m.Image_File = "http://tiles.example/a.png";
  EXPECT_EQ(m.Get_Online_Kind(), 3);
  m.Image_File = "https://tiles.example/a.png";
  EXPECT_EQ(m.Get_Online_Kind(), 0);
}

TEST_F(CamposMapa, BitsPerPixel) {
  Escribe("a.bmp", mapa_test::Bmp(4, 4, [](int, int) { return 0u; }));
  Escribe("other.xyz", "x");
  struct Caso {
    char const* fichero;
    bool resultado;
    int32_t bits;
  };
  // Neither a.JPG nor a.gif is written to disk, so their depth follows from the extension alone.
  // For an unknown extension the file matters: if missing, the call fails and the depth becomes 0;
  // if present, the 5 set beforehand stays.
  Caso const casos[] = {{"a.JPG", true, 24}, {"a.gif", true, 8}, {"missing.xyz", false, 0}, {"other.xyz", true, 5}};
  for (Caso const& c : casos) {
    TMapa m(nullptr);
    m.nom = Nombre(dir + "/m.imp");
    m.Image_File = Nombre(dir + "/" + c.fichero);
    m.Bits_Per_Pixel = 5;
    EXPECT_EQ(m.Update_Bits_Per_Pixel(), c.resultado) << c.fichero;
    EXPECT_EQ(m.Bits_Per_Pixel, c.bits) << c.fichero;
  }
  TMapa m(nullptr);
  m.nom = Nombre(dir + "/m.imp");
  m.Image_File = Nombre(dir + "/a.bmp");
  DString error;
  bool falta = false;
  ASSERT_TRUE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  EXPECT_TRUE(m.Update_Bits_Per_Pixel());
  // Once an image is loaded, the depth must agree with what that image reports.
  EXPECT_EQ(m.Bits_Per_Pixel, m.Image->Bits_Per_Pixel());
}

// A vector map that answers address searches.
class DobleDirecciones : public TMapaVectorialDoble {
 public:
  using TMapaVectorialDoble::TMapaVectorialDoble;
  bool Reverse_Geocode(TPuntoCoord const&, DString& texto) override {
    texto = "Carrer Major 1";
    return true;
  }
  int32_t Search_Address(TGeoCode& consulta, VectorP<TGeoCode>&, int32_t, int32_t, DString&,
                         TPuntoCoord const&) override {
    // Copies the city into a string of the double, so the test can check which query arrived even
    // after the query object is gone.
    buscado = consulta.ciudad.c_str();
    return 3;
  }
  std::string buscado;
};

TEST_F(CamposMapa, QueriesOfTheLoadedMapSet) {
  TMapa a(nullptr), b(nullptr), c(nullptr);
  // The directories sort opposite to the file names: \x comes before \y, but beta after alpha.
  // Only a comparison by file name puts b first.
  a.nom = "\\x\\beta.imp";
  b.nom = "\\y\\alpha.imp";
  c.nom = "\\a\\beta.imp";
  EXPECT_TRUE(TMapa::Compare_By_File_Name(b, a));
  EXPECT_FALSE(TMapa::Compare_By_File_Name(a, b));
  // Equal names: by the full path.
  EXPECT_TRUE(TMapa::Compare_By_File_Name(c, a));
  // A map never sorts before itself, as the strict ordering of std::sort requires.
  EXPECT_FALSE(TMapa::Compare_By_File_Name(a, a));

  // The 9s make sure that the zeros expected below were really written by the call.
  uint8_t no_opaco = 9, vectorial = 9, reservado = 9;
  int32_t alpha = 0;
  a.Alpha = 77;
  a.Get_Transparency(no_opaco, vectorial, reservado, alpha);
  EXPECT_EQ(no_opaco, 0);
  EXPECT_EQ(vectorial, 0);
  EXPECT_EQ(reservado, 0);
  EXPECT_EQ(alpha, 77);
  auto* doble = new DobleDirecciones(&a);
  a.Vector_Map = doble;
  a.Get_Transparency(no_opaco, vectorial, reservado, alpha);
  EXPECT_EQ(no_opaco, 1);
  EXPECT_EQ(vectorial, 1);
  a.Semi_Transparent = 1;
  a.Get_Transparency(no_opaco, vectorial, reservado, alpha);
  EXPECT_EQ(no_opaco, 1);
  // Semi_Transparent clears the vector flag, although the vector map is still attached, and leaves
  // no_opaco at 1.
  EXPECT_EQ(vectorial, 0);

  // Both ends of the range count as real limits: 0 and 1000 still restrict the zoom, while -1 and
  // 1001 mean there is no limit.
  for (auto [zoom, sin_limite] : std::vector<std::pair<float, bool>>{{-1, true}, {0, false}, {1000, false}, {1001, true}}) {
    a.Max_Zoom = zoom;
    EXPECT_EQ(a.Has_No_Zoom_Limit(), sin_limite) << zoom;
  }

  DString texto, error;
  VectorP<TElementoGPS> resultados(4, 4, false);
  EXPECT_TRUE(a.Reverse_Geocode(TPuntoCoord(), texto));
  EXPECT_EQ(Texto(texto), "Carrer Major 1");
  TGeoCode consulta;
  consulta.ciudad = "Major";
  VectorP<TGeoCode> encontrados(4, 4, true);
  EXPECT_EQ(a.Search_Address(consulta, encontrados, 0, 10, texto, TPuntoCoord()), 3);
  EXPECT_EQ(doble->buscado, "Major");
  EXPECT_FALSE(b.Reverse_Geocode(TPuntoCoord(), texto));
  // Without a vector map the search returns -1, which callers can tell apart from a count of zero
  // matches.
  EXPECT_EQ(b.Search_Address(consulta, encontrados, 0, 10, texto, TPuntoCoord()), -1);
}

}  // namespace
