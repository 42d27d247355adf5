/*
 * Exercises TVecBalizasPOIs, which turns folders of waypoint files into layers for personal points
 * of interest and speed cameras. The tests build folder trees with the small writers Bmp and Wpt,
 * load them through TOpcionesCapasPOI, and then look at the layers, the loaded files and the layer
 * files left on disk. Later tests paint the layers, which is when missing icons are loaded, and
 * browse them by layer id. The last one loads on a second thread while painting goes on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/vec_balizas.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/idioma_global.h"
#include "tests/support/lienzo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using geo_test::Punto;

// A 2 x 2 24-bit picture.
void Bmp(std::string const& ruta) {
  // The file is a 14-byte file header, a 40-byte information header and the pixels, so pixel data
  // starts at byte 54. A row of two 3-byte pixels is padded from 6 to 8 bytes, which makes 16
  // bytes for two rows.
  std::string b = "BM";
  // BMP numbers are little-endian; writing them byte by byte keeps the file the same on any host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  u32(54 + 16);
  u32(0);
  u32(54);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // The length is given because the row contains zero bytes, at which a plain C string would end.
  for (int fila = 0; fila < 2; ++fila) b += std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8);
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, b)) << ruta;
}

// A waypoint file of n waypoints going east from a place, written by the engine's writer; `prepara`
// changes each waypoint before it is written.
template <class F>
void Wpt(std::string const& ruta, int n, F prepara, double lon0 = 1.5, double lat0 = 42.5) {
  TBalizas b(nullptr, 0);
  for (int k = 0; k < n; ++k) {
    auto* w = new TBaliza(&b);
    w->nom.Dsprintf("P%d", k);
    w->descripcion = "about";
    // The k % 7 term makes the latitude rise and fall, so a file of more than seven waypoints is
    // not already in latitude order.
    w->posicion = Punto(lon0 + k * 0.001, lat0 + (k % 7) * 0.0003);
    // Runs after the defaults are set, so a caller may replace any of them, the position included.
    prepara(*w, k);
    b.Insert_Waypoint(w, -1, false);
  }
  DString error;
  ASSERT_TRUE(b.GravateComo(TStringNomFitx(quorv_test::Nombre(ruta).c_str()), error, nullptr, nullptr)) << error.c_str();
}
void Wpt(std::string const& ruta, int n) {
  Wpt(ruta, n, [](TBaliza&, int) {});
}

double Grados(int32_t unidades) { return unidades * TPuntoCoord::kGradosPorUnidad; }

TOpcionesCapasPOI Opciones(std::string const& pois, std::string const& radares) {
  TOpcionesCapasPOI o;
  if (!pois.empty()) o.carpeta_pois = quorv_test::Nombre(pois);
  if (!radares.empty()) o.carpeta_radares = quorv_test::Nombre(radares);
  return o;
}

// Looks only at the direct children of the set and returns null for a null set or an unknown name.
// Deeper layers are reached by calling it again on subcapas.
TCapaPolilineas* Capa(TCapasPolilineas* set, char const* nombre) {
  if (set == nullptr) return nullptr;
  // The container's first index is whatever Base() says and it may have gaps, so the loop starts
  // there and asks Exists before each access.
  for (int32_t i = set->capas.Base(); i < set->capas.Base() + set->capas.Count(); ++i) {
    if (set->capas.Exists(i) && set->capas[i].nom == nombre) return &set->capas[i];
  }
  return nullptr;
}

std::vector<std::string> Nombres(TCapasPolilineas* set) {
  std::vector<std::string> r;
  if (set == nullptr) return r;
  for (int32_t i = set->capas.Base(); i < set->capas.Base() + set->capas.Count(); ++i) {
    if (set->capas.Exists(i)) r.push_back(set->capas[i].nom.c_str());
  }
  return r;
}

// Compares the file name without folder and extension, and returns the first match or null.
TBalizasPOIs* Por_Nombre(TVecBalizasPOIs& pois, char const* base) {
  for (int32_t i = pois.hijos.Base(); i < pois.hijos.Base() + pois.hijos.Count(); ++i) {
    TBalizasPOIs* f = pois.POI_File(i);
    if (f != nullptr && TStringNomFitx(f->nom).nom_fitx_sinext() == base) return f;
  }
  return nullptr;
}

class CapasPOI : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    // Tests create and delete picture files as they go, so an index remembered from an earlier
    // test must not decide what is found in this one.
    TCacheBMP::Global().Olvida_Indice();
  }
};

// ---- Personal points of interest ----

TEST_F(CapasPOI, PersonalFoldersBecomeLayersAndAreKeptInTheLayerFile) {
  std::string const raiz = quorv_test::NewTempSubdir("pois_personales");
  fs::create_directories(raiz + "/Food");
  fs::create_directories(raiz + "/Empty");
  fs::create_directories(raiz + "/.hidden");
  fs::create_directories(raiz + "/Shops/Books");
  // Only the third waypoint brings its own minimum scale; the check further down expects it to be
  // kept while the others receive 5000.
  Wpt(raiz + "/Food/pizza.wpt", 3, [](TBaliza& w, int k) {
    if (k == 2) w.escala_minima.Set(2000.0f);
  });
  // The picture named after the waypoint file becomes the symbol of its waypoints, and the one
  // named after the folder becomes the icon of the folder's layer.
  Bmp(raiz + "/Food/pizza.bmp");
  Bmp(raiz + "/Food/Food.bmp");
  Wpt(raiz + "/.hidden/secret.wpt", 2);
  Wpt(raiz + "/Shops/Books/novels.wpt", 2);
  Wpt(raiz + "/top.wpt", 1);
  Wpt(raiz + "/nothing.wpt", 0);
  ASSERT_TRUE(quorv_test::WriteFileBytes(raiz + "/broken.wpt", "not a waypoint file\n\x01\x02"));
  // A link back to the root: the scan must not follow it.
  fs::create_directory_symlink(raiz, raiz + "/Food/loop");

  TOpcionesCapasPOI const o = Opciones(raiz, "");
  TVecBalizasPOIs pois;
  pois.Load_Layers(&o);
  ASSERT_NE(pois.capas_personales, nullptr);
  EXPECT_EQ(pois.capas_personales->GetPadre(), &pois);
  EXPECT_EQ(pois.personales_cambiadas, 1);
  // "Empty", ".hidden", the file with no waypoints and the broken one leave no layer.
  EXPECT_EQ(Nombres(pois.capas_personales), (std::vector<std::string>{"Food", "Shops", "top"}));
  TCapaPolilineas* food = Capa(pois.capas_personales, "Food");
  ASSERT_NE(food, nullptr);
  ASSERT_NE(food->subcapas, nullptr);
  EXPECT_EQ(Nombres(food->subcapas), (std::vector<std::string>{"pizza"}));
  EXPECT_NE(food->estilo_dia.icono, nullptr);
  TCapaPolilineas* shops = Capa(pois.capas_personales, "Shops");
  ASSERT_NE(shops, nullptr);
  // Layer names of folders are their paths from the root.
  EXPECT_EQ(Nombres(shops->subcapas), (std::vector<std::string>{"Shops\\Books"}));
  EXPECT_EQ(Nombres(Capa(shops->subcapas, "Shops\\Books")->subcapas), (std::vector<std::string>{"novels"}));

  // The three files are pizza, novels and top.
  ASSERT_EQ(pois.Count(), 3);
  TBalizasPOIs* pizza = Por_Nombre(pois, "pizza");
  ASSERT_NE(pizza, nullptr);
  EXPECT_EQ(pizza->capa, Capa(food->subcapas, "pizza"));
  EXPECT_EQ(pizza->GetPadre(), &pois);
  EXPECT_EQ(pizza->radar, 0);
  // Loading sorts the waypoints by latitude, so the one with its own scale is recognised by name
  // rather than by index.
  for (int32_t i = 0; i < pizza->Numero(); ++i) {
    TBaliza const& w = pizza->Waypoint(i);
    EXPECT_EQ(w.simbolo, "pizza") << i;
    double const esperada = w.nom == "P2" ? 2000.0 : 5000.0;
    EXPECT_NEAR(w.escala_minima.Get(), esperada, 1.0) << w.nom.c_str();
  }
  EXPECT_TRUE(pizza->orden_latitud);
  EXPECT_EQ(Por_Nombre(pois, "nothing"), nullptr);
  EXPECT_EQ(Por_Nombre(pois, "broken"), nullptr);
  EXPECT_EQ(Por_Nombre(pois, "secret"), nullptr);

  // A second call reads no file again.
  pois.Load_Layers(&o);
  EXPECT_EQ(pois.Count(), 3);
  EXPECT_EQ(Nombres(pois.capas_personales), (std::vector<std::string>{"Food", "Shops", "top"}));

  // The next start reads the same layers from the layer file, with their ids.
  ASSERT_TRUE(fs::exists(raiz + "/PersonalPOIs.qlayb"));
  // Taken from the first load to show that a later one finds the same id in the layer file instead
  // of handing out a new one.
  int32_t const id_pizza = pizza->capa->id;
  // A new object is needed, since a repeated call on pois does not read the files again.
  TVecBalizasPOIs otra;
  otra.Load_Layers(&o);
  EXPECT_EQ(Nombres(otra.capas_personales), (std::vector<std::string>{"Food", "Shops", "top"}));
  TBalizasPOIs* otra_pizza = Por_Nombre(otra, "pizza");
  ASSERT_NE(otra_pizza, nullptr);
  ASSERT_NE(otra_pizza->capa, nullptr);
  EXPECT_EQ(otra_pizza->capa->id, id_pizza);

  // A file that went leaves no layer behind; a folder that emptied neither.
  fs::remove(raiz + "/top.wpt");
  fs::remove(raiz + "/Shops/Books/novels.wpt");
  TVecBalizasPOIs tercera;
  tercera.Load_Layers(&o);
  // "Shops" goes too: novels.wpt was the only file below it, and "Shops\Books" emptied with it.
  EXPECT_EQ(Nombres(tercera.capas_personales), (std::vector<std::string>{"Food"}));
  fs::remove_all(raiz);
}

TEST_F(CapasPOI, TheProgramFolderServesWithoutTheSettingAndNothingHappensWithoutEither) {
  std::string const programa = quorv_test::TempDir() + "/TarvikData";
  // A program folder left by an earlier run would be picked up by the two cases that expect
  // nothing.
  fs::remove_all(programa);
  TOpcionesCapasPOI const sin = Opciones("", "");
  TOpcionesCapasPOI const falta = Opciones(quorv_test::TempDir() + "/no_such_folder", "");
  // An unset folder and one that does not exist must behave alike: no layer sets and no files.
  for (TOpcionesCapasPOI const* o : {&sin, &falta}) {
    TVecBalizasPOIs pois;
    pois.Load_Layers(o);
    EXPECT_EQ(pois.capas_personales, nullptr);
    EXPECT_EQ(pois.capas_radares, nullptr);
    EXPECT_EQ(pois.Count(), 0);
  }
  fs::create_directories(programa + "/POI");
  Wpt(programa + "/POI/bar.wpt", 2);
  TVecBalizasPOIs pois;
  // The configured folder still does not exist, so the program's POI folder takes its place, and
  // the layer file is written there as well.
  pois.Load_Layers(&falta);
  EXPECT_EQ(Nombres(pois.capas_personales), (std::vector<std::string>{"bar"}));
  EXPECT_TRUE(fs::exists(programa + "/POI/PersonalPOIs.qlayb"));
  EXPECT_EQ(pois.capas_radares, nullptr);
  fs::remove_all(programa);
}

TEST_F(CapasPOI, AnUnreadableLayerFileLeavesTheSetEmptyAndIsWrittenAnew) {
  std::string const raiz = quorv_test::NewTempSubdir("pois_qlayb_roto");
  Wpt(raiz + "/cafe.wpt", 2);
  ASSERT_TRUE(quorv_test::WriteFileBytes(raiz + "/PersonalPOIs.qlayb", std::string("QLAYB\xff\xff\xff\x7f garbage")));
  TOpcionesCapasPOI const o = Opciones(raiz, "");
  TVecBalizasPOIs pois;
  pois.Load_Layers(&o);
  EXPECT_EQ(Nombres(pois.capas_personales), (std::vector<std::string>{"cafe"}));
  // Reading the file back with a separate object shows that Load_Layers replaced the unreadable
  // content on disk and did not just rebuild the layers in memory.
  TCapasPolilineasMain leido;
  DString error;
  EXPECT_TRUE(leido.Lee(TStringNomFitx(quorv_test::Nombre(raiz + "/PersonalPOIs.qlayb").c_str()), error, nullptr))
      << error.c_str();
  EXPECT_EQ(Nombres(&leido), (std::vector<std::string>{"cafe"}));
  fs::remove_all(raiz);
}

// ---- Speed cameras ----

TEST(SpeedCameraCategory, TagsAfterTheFirstCharacterInOrder) {
  // A tag counts only when it starts after the first character. "RadarsEC" therefore gives the
  // reference {G241} and position 2, while "ECspeed" and "FC" keep their own name as the layer
  // name and get -1. An empty name gives an empty layer name and -1.
  struct Caso {
    char const* base;
    char const* capa;
    int32_t posicion;
  } const casos[] = {
      {"RadarsEC", "{G241}", 2}, {"ECspeed", "ECspeed", -1}, {"xLZC", "{G240}", 1}, {"xCC", "{G239}", 3},
      {"xFC", "{G238}", 0},      {"xBP", "{G243}", 5},       {"xBT", "{G244}", 4},  {"FC", "FC", -1},
      // "EC" is tested before "CC": a name holding both is of the first.
      {"xCCEC", "{G241}", 2},    {"", "", -1},
  };
  for (Caso const& c : casos) {
    DString capa;
    // Starts at a value no case expects, so a call that left the position untouched would be
    // noticed.
    int32_t posicion = 99;
    TVecBalizasPOIs::Speed_Camera_Category(c.base, capa, posicion);
    EXPECT_EQ(capa, c.capa) << c.base;
    EXPECT_EQ(posicion, c.posicion) << c.base;
  }
}

struct Adjunto {
  std::string nombre;
  int32_t tipo;
};

// Lists the files attached to a waypoint file as pairs of bare name and type; a file without a
// container gives an empty list.
std::vector<Adjunto> Adjuntos(TBalizasPOIs const& f) {
  std::vector<Adjunto> r;
  if (f.contenedor == nullptr) return r;
  for (int32_t i = 0; i < f.contenedor->ficheros.Count(); ++i) {
    if (!f.contenedor->ficheros.Exists(i)) continue;
    TFitxCont const& a = f.contenedor->ficheros[i];
    r.push_back({TStringNomFitx(a.nom).nom_fitx_ext(), a.tipo});
  }
  return r;
}

bool Tiene(std::vector<Adjunto> const& v, char const* nombre, int32_t tipo) {
  for (Adjunto const& a : v) {
    if (a.nombre == nombre && a.tipo == tipo) return true;
  }
  return false;
}
// Ignores the type, so that checks for absence hold whatever type the attachment might have had.
bool Nombra(std::vector<Adjunto> const& v, char const* nombre) {
  for (Adjunto const& a : v) {
    if (a.nombre == nombre) return true;
  }
  return false;
}

TEST_F(CapasPOI, SpeedCameraFilesTheirCompanionsAndTheirWaypoints) {
  std::string const raiz = quorv_test::NewTempSubdir("radares");
  Wpt(raiz + "/RadarsEC.wpt", 2);
  Wpt(raiz + "/ECspeed.wpt", 1);
  Wpt(raiz + "/CamBP.wpt", 1);
  // An alert sound named after the waypoint file takes the place of red_alert.wav, which the files
  // without one receive.
  ASSERT_TRUE(quorv_test::WriteFileBytes(raiz + "/CamBP.wav", "RIFF"));
  Wpt(raiz + "/CamBT.wpt", 1);
  // The picture's name is the waypoint file's name plus a digit. The checks below expect type 2
  // for the 3 here and type 8 for the 5 of CamCC5.bmp.
  Bmp(raiz + "/CamBT3.bmp");
  Wpt(raiz + "/CamCC.wpt", 1);
  Bmp(raiz + "/CamCC5.bmp");
  // With two numbers in the name, the last one decides the icon name, here "90".
  Wpt(raiz + "/limits_50_90.wpt", 1);
  Wpt(raiz + "/plain.wpt", 1);
  Bmp(raiz + "/speedy.bmp");
  Bmp(raiz + "/50.bmp");
  Wpt(raiz + "/speedy.wpt", 3, [](TBaliza& w, int k) {
    w.pantalla |= TBaliza::kVerNombre | TBaliza::kAlarma;
    // The speed field counts in tens: 5 selects 50.bmp, which exists. The 7 of the next waypoint
    // has no 70.bmp, so that waypoint falls back to the file's own picture.
    if (k == 0) w.pantalla |= 5u << TBaliza::kBitVelocidad;
    if (k == 1) w.pantalla |= 7u << TBaliza::kBitVelocidad;
    // A radius of 0.5 is expected to come back as -1, while 50 is kept.
    w.radio.Set(k == 2 ? 0.5f : 50.0f);
    w.simbolo = "Flag";
  });
  // One waypoint more than the limit up to which names are kept.
  Wpt(raiz + "/grande.wpt", TVecBalizasPOIs::kMaxRadaresConNombre + 1);

  TOpcionesCapasPOI const o = Opciones("", raiz);
  TVecBalizasPOIs pois;
  pois.Load_Speed_Cameras(&o);
  ASSERT_NE(pois.capas_radares, nullptr);
  EXPECT_TRUE(fs::exists(raiz + "/Radars.qlayb"));
  ASSERT_EQ(pois.Count(), 9);

  struct Caso {
    char const* base;
    char const* capa;
  } const capas[] = {
      {"RadarsEC", "{G241}"}, {"ECspeed", "ECspeed"}, {"CamBP", "{G243}"},
      {"CamBT", "{G244}"},    {"CamCC", "{G239}"},    {"plain", "plain"},
  };
  for (Caso const& c : capas) {
    TBalizasPOIs* f = Por_Nombre(pois, c.base);
    ASSERT_NE(f, nullptr) << c.base;
    EXPECT_EQ(f->radar, 1) << c.base;
    ASSERT_NE(f->capa, nullptr) << c.base;
    // The layer stores the language reference itself; it becomes readable text only when
    // Nom__Elemento is asked for it.
    EXPECT_EQ(f->capa->nom, c.capa) << c.base;
    EXPECT_EQ(f->capa, Capa(pois.capas_radares, c.capa)) << c.base;
  }

  {
    // The category names are language references, shown in the selected language.
    quorv_test::IdiomaGlobal guarda;
    // Init2 is given no path, so the language file is first copied into the temporary folder.
    ASSERT_TRUE(quorv_test::WriteFileBytes(
        quorv_test::TempDir() + "/idioma.def",
        quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
    DString error;
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
    DString mostrado;
    Por_Nombre(pois, "RadarsEC")->capa->Nom__Elemento(mostrado);
    EXPECT_EQ(mostrado, "Red light cameras");
  }

  auto const bp = Adjuntos(*Por_Nombre(pois, "CamBP"));
  EXPECT_TRUE(Tiene(bp, "CamBP.wav", 0));
  EXPECT_FALSE(Nombra(bp, "red_alert.wav"));
  EXPECT_TRUE(Tiene(bp, "radar3.png", 2));
  auto const bt = Adjuntos(*Por_Nombre(pois, "CamBT"));
  EXPECT_TRUE(Tiene(bt, "CamBT3.bmp", 2));
  EXPECT_FALSE(Nombra(bt, "radar3.png"));
  EXPECT_TRUE(Tiene(bt, "red_alert.wav", 0));
  EXPECT_EQ(Por_Nombre(pois, "CamBT")->nombre_icono, "CamBT3");
  EXPECT_NE(Por_Nombre(pois, "CamBT")->icono, nullptr);
  // The layer and the file share one bitmap object; the comparison is of pointers.
  EXPECT_EQ(Por_Nombre(pois, "CamBT")->capa->estilo_dia.icono, Por_Nombre(pois, "CamBT")->icono);
  EXPECT_TRUE(Tiene(Adjuntos(*Por_Nombre(pois, "CamCC")), "CamCC5.bmp", 8));
  auto const plain = Adjuntos(*Por_Nombre(pois, "plain"));
  EXPECT_TRUE(Tiene(plain, "red_alert.wav", 0));
  EXPECT_TRUE(Tiene(plain, "radar3.png", 2));
  EXPECT_EQ(Por_Nombre(pois, "limits_50_90")->nombre_icono, "90");

  TBalizasPOIs* speedy = Por_Nombre(pois, "speedy");
  ASSERT_NE(speedy->icono, nullptr);
  // The cache hands out the same object for the same file, which is what lets the loop below
  // compare pointers to tell which picture a waypoint got.
  TDibIGyMask* const cincuenta =
      TCacheBMP::Global().Load_DIB_File(TStringNomFitx(quorv_test::Nombre(raiz + "/50.bmp").c_str()), true);
  ASSERT_NE(cincuenta, nullptr);
  for (int32_t i = 0; i < speedy->Numero(); ++i) {
    TBaliza const& w = speedy->Waypoint(i);
    // The "Flag" symbol and the name and alarm bits written to the file are cleared on loading;
    // the picture comes from bitmap_simbolo instead.
    EXPECT_TRUE(w.simbolo.IsEmpty());
    EXPECT_EQ(w.pantalla & (TBaliza::kVerNombre | TBaliza::kAlarma), 0u);
    EXPECT_NEAR(w.escala_minima.Get(), 5000.0, 1.0);
    if (w.nom == "P0") {
      EXPECT_EQ(w.bitmap_simbolo, cincuenta);
    } else {
      EXPECT_EQ(w.bitmap_simbolo, speedy->icono) << w.nom.c_str();
    }
    EXPECT_NEAR(w.radio.Get(), w.nom == "P2" ? -1.0 : 50.0, 1e-6) << w.nom.c_str();
  }

  TBalizasPOIs* grande = Por_Nombre(pois, "grande");
  ASSERT_EQ(grande->Numero(), TVecBalizasPOIs::kMaxRadaresConNombre + 1);
  // Going over the limit costs the waypoints their names and descriptions, not their places: each
  // one is still there.
  EXPECT_EQ(grande->balizas.Count(), grande->Numero());
  for (int32_t i = 0; i < grande->Numero(); ++i) {
    ASSERT_TRUE(grande->Existe(i));
    ASSERT_TRUE(grande->Waypoint(i).nom.IsEmpty());
    ASSERT_TRUE(grande->Waypoint(i).descripcion.IsEmpty());
  }
  // A small file keeps its names.
  EXPECT_FALSE(Por_Nombre(pois, "plain")->Waypoint(0).nom.IsEmpty());

  // The categorised files sit in the collection by their positions as far as the list reaches.
  pois.Load_Speed_Cameras(&o);
  // Loading again must neither add the nine files a second time nor leave gaps in the collection.
  EXPECT_EQ(pois.Count(), 9);
  for (int32_t i = pois.hijos.Base(); i < pois.hijos.Base() + pois.hijos.Count(); ++i) {
    EXPECT_TRUE(pois.hijos.Exists(i)) << i;
  }
  fs::remove_all(raiz);
}

// ---- Painting and browsing ----

TEST_F(CapasPOI, PaintingFollowsTheLayersTheSettingAndTheMode) {
  using namespace elements_test;
  std::string const raiz = quorv_test::NewTempSubdir("pois_pinta");
  TPuntoCoord const centro = Utm(plano::kX0, plano::kY0);
  // Puts the waypoint at the map's centre, so that whether it is painted depends on layer, setting
  // and mode and not on the view.
  auto cerca = [&](TBaliza& w, int) { w.posicion = centro; };
  fs::create_directories(raiz + "/p");
  fs::create_directories(raiz + "/r");
  Wpt(raiz + "/p/shown.wpt", 1, cerca);
  Bmp(raiz + "/p/shown.bmp");
  Wpt(raiz + "/p/hidden.wpt", 1, cerca);
  Bmp(raiz + "/p/hidden.bmp");
  Wpt(raiz + "/r/cams.wpt", 1, cerca);
  Bmp(raiz + "/r/cams.bmp");

  TboolConfig muestra_radares{false};
  TAjustesDocumento ajustes;
  // The settings hold a pointer to this local flag, so changing it later takes effect without
  // binding again.
  ajustes.show_radar_alert = &muestra_radares;
  Bind_Document_Settings(&ajustes);

  TOpcionesCapasPOI const o = Opciones(raiz + "/p", raiz + "/r");
  TVecBalizasPOIs pois;
  pois.Load_Layers(&o);
  ASSERT_EQ(pois.Count(), 3);
  TBalizasPOIs* shown = Por_Nombre(pois, "shown");
  TBalizasPOIs* hidden = Por_Nombre(pois, "hidden");
  TBalizasPOIs* cams = Por_Nombre(pois, "cams");
  // Hiding the layer must also keep its file's icon from being loaded.
  hidden->capa->flags &= ~TElementoGPS::kFlagVisible;
  // A file without a layer is drawn.
  shown->capa = nullptr;
  cams->icono = nullptr;

  Lienzo lienzo(plano::kLado, plano::kLado);
  Mapa dc(plano::kLado, plano::kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(plano::kX0, plano::kY0, 0.05f);
  // In this mode the pass paints nothing: no icon is loaded and the changed mark stays at 1.
  dc.mode = 2;
  pois.Paint_Layers(dc);
  EXPECT_EQ(shown->icono, nullptr);
  EXPECT_EQ(pois.personales_cambiadas, 1);

  // Plano also takes the map out of mode 2, since nothing else does so between the two passes.
  dc.Plano(plano::kX0, plano::kY0, 0.05f);
  pois.Paint_Layers(dc);
  ASSERT_NE(shown->icono, nullptr);
  EXPECT_EQ(shown->icono, shown->Waypoint(0).bitmap_simbolo);
  EXPECT_EQ(shown->nombre_icono, "shown");
  EXPECT_EQ(hidden->icono, nullptr);
  // The camera's layer is visible, but the radar setting is still off.
  EXPECT_EQ(cams->icono, nullptr);
  // A pass that really paints the personal layers clears the mark set by loading.
  EXPECT_EQ(pois.personales_cambiadas, 0);

  muestra_radares = true;
  pois.Paint_Layers(dc);
  ASSERT_NE(cams->icono, nullptr);
  EXPECT_EQ(cams->capa->estilo_dia.icono, cams->icono);
  EXPECT_EQ(hidden->icono, nullptr);
  // The bound settings are locals of this test, so the global binding must be dropped before they
  // go.
  Bind_Document_Settings(nullptr);
  fs::remove_all(raiz);
}

TEST_F(CapasPOI, BrowsingListsLayersAndTheNearestPoints) {
  std::string const raiz = quorv_test::NewTempSubdir("pois_busca");
  fs::create_directories(raiz + "/Food/Empty");
  fs::create_directories(raiz + "/Food/Bars");
  Wpt(raiz + "/Food/Bars/beer.wpt", 1);
  // Sixty points, so that the file's own layer can fill the list of nearest points up to its
  // limit.
  Wpt(raiz + "/Food/Food.wpt", 60);
  Wpt(raiz + "/Shop.wpt", 2);
  TOpcionesCapasPOI const o = Opciones(raiz, "");
  TVecBalizasPOIs pois;
  pois.Load_Layers(&o);

  // The layers listed in capas still belong to pois, so it is created and cleared with false;
  // puntos holds results of its own and is cleared with true.
  VectorP<TElementoGPS> capas(0, 10, false);
  VectorP<TGeoCode> puntos(0, 10, true);
  TPuntoCoord const aqui = Punto(1.52, 42.501);
  // Id 0 stands for the top level, which lists the first layers and no points.
  pois.Browse_Layers(aqui, 0, capas, puntos);
  ASSERT_EQ(capas.Count(), 2);
  EXPECT_EQ(capas[0].nom, "Food");
  EXPECT_EQ(capas[1].nom, "Shop");
  EXPECT_EQ(puntos.Count(), 0);

  TCapaPolilineas* food = Capa(pois.capas_personales, "Food");
  ASSERT_NE(food, nullptr);
  ASSERT_NE(Capa(food->subcapas, "Food"), nullptr);
  // A layer with items lists its sub-layers without the empty ones; a layer without items all.
  food->subcapas->Add_Layer("Nothing", true, 0.0f, nullptr, nullptr, 1.0f, -1);
  // Empties the layer list, browses the given layer and returns the names found. The points are
  // not cleared, so the caller can check that none were added.
  auto sub_capas = [&](TCapaPolilineas* capa) {
    capas.Clear(false);
    pois.Browse_Layers(aqui, capa->id, capas, puntos);
    std::vector<std::string> nombres;
    for (int32_t i = 0; i < capas.Count(); ++i) nombres.push_back(capas[i].nom.c_str());
    return nombres;
  };
  EXPECT_EQ(sub_capas(food), (std::vector<std::string>{"Food\\Bars", "Food"}));
  EXPECT_EQ(puntos.Count(), 0);
  // "Shop" without its file has no items.
  TCapaPolilineas* shop = Capa(pois.capas_personales, "Shop");
  // Shop comes from a single file at the root and is given sub-layers here, so that it can serve
  // as a layer that has children but no items of its own.
  shop->subcapas = new TCapasPolilineas(shop, 0);
  shop->subcapas->Add_Layer("Also nothing", true, 0.0f, nullptr, nullptr, 1.0f, -1);
  Por_Nombre(pois, "Shop")->capa = nullptr;
  EXPECT_EQ(sub_capas(shop), (std::vector<std::string>{"Also nothing"}));
  puntos.Clear(true);

  // The file's own layer: its nearest points.
  capas.Clear(false);
  TCapaPolilineas* fichero = Capa(food->subcapas, "Food");
  pois.Browse_Layers(aqui, fichero->id, capas, puntos);
  EXPECT_EQ(capas.Count(), 0);
  ASSERT_EQ(puntos.Count(), TVecBalizasPOIs::kMaxCercanos);
  // The points must come nearest first.
  for (int32_t i = 1; i < puntos.Count(); ++i) {
    EXPECT_LE(puntos[i - 1].distancia, puntos[i].distancia);
  }

  // Distances against the geodesic of GeographicLib's GeodSolve.
  ASSERT_TRUE(quorv_test::HavePeer("GeodSolve"));
  std::string const entrada = quorv_test::TempDir() + "/geod_in.txt";
  std::string const salida = quorv_test::TempDir() + "/geod_out.txt";
  {
    std::ofstream f(entrada);
    // Twelve significant digits keep the rounding of the printed degrees far below the tolerance
    // used further down.
    f.precision(12);
    for (int32_t i = 0; i < puntos.Count(); ++i) {
      f << Grados(aqui.lat) << " " << Grados(aqui.lon) << " " << Grados(puntos[i].posicion.lat) << " "
        << Grados(puntos[i].posicion.lon) << "\n";
    }
  }
  // With -i the tool solves the inverse problem: each line of two latitude and longitude pairs
  // gives two azimuths and the distance in metres, of which only the last is compared.
  ASSERT_EQ(quorv_test::RunCommand("GeodSolve -i -p 6 < '" + entrada + "' > '" + salida + "'"), 0);
  std::ifstream r(salida);
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    double azi1 = 0, azi2 = 0, s12 = 0;
    ASSERT_TRUE(static_cast<bool>(r >> azi1 >> azi2 >> s12)) << i;
    // The tolerance is one centimetre plus one millionth of the distance, so 0.012 m for a point 2
    // km away.
    EXPECT_NEAR(puntos[i].distancia, s12, 0.01 + s12 * 1e-6) << i;
    EXPECT_FALSE(puntos[i].nombre.IsEmpty());
  }
  fs::remove_all(raiz);
}

}  // namespace

namespace {

// The start thread loads the layers while the user-interface thread paints them.
TEST(CapasPOIThreads, LoadingOnAWorkerWhileTheViewPaints) {
  using namespace elements_test;
  // There is no fixture here to load the datums, and the positions written below depend on them.
  geo_test::Carga_Datums_Del_Programa();
  std::string const raiz = quorv_test::NewTempSubdir("pois_hilos");
  for (int c = 0; c < 4; ++c) {
    std::string const carpeta = raiz + "/p/F" + std::to_string(c);
    fs::create_directories(carpeta);
    for (int k = 0; k < 5; ++k) {
      Wpt(carpeta + "/w" + std::to_string(k) + ".wpt", 20, [&](TBaliza& w, int i) {
        // Spreads the twenty points from 100 west to 90 east of the centre, with one row for each
        // file, so the view has something to paint from every file.
        w.posicion = Utm(plano::kX0 + 10 * i - 100, plano::kY0 + 10 * k);
      });
    }
  }
  fs::create_directories(raiz + "/r");
  // Each name carries its category tag after the first character, so these files go to category
  // layers.
  for (char const* n : {"xEC", "xFC", "xBT"}) {
    Wpt(raiz + "/r/" + n + ".wpt", 30, [&](TBaliza& w, int i) { w.posicion = Utm(plano::kX0, plano::kY0 + 5 * i); });
  }

  TOpcionesCapasPOI const o = Opciones(raiz + "/p", raiz + "/r");
  TVecBalizasPOIs pois;
  std::atomic<bool> hecho{false};
  std::thread carga([&] {
    pois.Load_Layers(&o);
    hecho = true;
  });
  Lienzo lienzo(plano::kLado, plano::kLado);
  Mapa dc(plano::kLado, plano::kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(plano::kX0, plano::kY0, 0.5f);
  int pasadas = 0;
  // Painting runs without pause against the loader, so passes may meet the collection at any stage
  // of its growth.
  while (!hecho.load()) {
    pois.Paint_Layers(dc);
    ++pasadas;
  }
  carga.join();
  // The loop may have ended before a pass saw the finished layers. This one runs after the join,
  // so the changed mark checked below is cleared whatever the timing was.
  pois.Paint_Layers(dc);
  EXPECT_GE(pasadas, 1);
  // Four folders of five files and three camera files make 23.
  EXPECT_EQ(pois.Count(), 23);
  EXPECT_EQ(Nombres(pois.capas_personales), (std::vector<std::string>{"F0", "F1", "F2", "F3"}));
  EXPECT_EQ(pois.personales_cambiadas, 0);
  fs::remove_all(raiz);
}

}  // namespace
