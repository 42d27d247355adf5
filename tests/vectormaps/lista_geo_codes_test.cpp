/*
 * Checks a list of saved places: writing it to and reading it from .gwpt files, its sorting, its
 * single home entry, and drawing its symbols on a map. The file tests share one path: a list is
 * filled or a raw file written, GravateComo and Lee carry it through the temp directory, and the
 * result is compared as bytes or as "name/city" texts. The drawing fixture adds image plug-ins and
 * a symbol archive on top of that setup, and counts pixels by colour. Places are heap objects that
 * a list holds by pointer, so several tests check identity by address.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/elements/cache_bmp.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "platform/file_system.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"
#include "tests/support/default_codepage.h"
#include "tests/support/image_plugins.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;

// Each place gets the same position, so tests that list or sort by text differ in just the fields
// they set. The result is a raw pointer meant for geocodes.Insert, which keeps that very object:
// the sort and home tests compare addresses afterwards.
TGeoCode* Lugar(char const* nombre, char const* ciudad, int32_t tipo = TGeoCode::kTipoOrdinario) {
  auto* g = new TGeoCode;
  g->posicion = Punto(1.5, 42.5);
  g->nombre = nombre;
  g->ciudad = ciudad;
  g->tipo = tipo;
  return g;
}

// Gives "name/city" in list order, so one comparison checks content, count and order together.
std::vector<std::string> Nombres(TListaGeoCodes& lista) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < lista.geocodes.Count(); ++i) {
    v.push_back(std::string(lista.geocodes[i].nombre.c_str()) + "/" + lista.geocodes[i].ciudad.c_str());
  }
  return v;
}

class ListaGeoCodes : public geo_test::ConDatums {
 protected:
  std::string Ruta(char const* nombre) const { return quorv_test::TempDir() + "/" + nombre; }
  TStringNomFitx Nombre(char const* nombre) const { return quorv_test::Nombre(Ruta(nombre)); }
};

TEST_F(ListaGeoCodes, WritesTheMarkOneLinePerPlaceAndCrLf) {
  quorv_test::DefaultCodepage utf8(65001);
  TListaGeoCodes lista;
  lista.geocodes.Insert(Lugar("Casa", "Canillo"));
  // The bar is also the separator between fields of a line, so this name comes back whole only if
  // the writer escapes it and the reader undoes that.
  lista.geocodes.Insert(Lugar("Feina|100%", "Encamp"));
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre("fav.gwpt"), error, nullptr, nullptr)) << error.c_str();
  std::string esperado = "\xEF\xBB\xBF";
  for (int32_t i = 0; i < 2; ++i) {
    DString linea;
    // The expected text comes from the place's own line writer, so this test fixes what surrounds
    // the lines (the UTF-8 mark first, CR LF after each one) and not the layout of the fields.
    lista.geocodes[i].Guarda_Str_wptg(linea);
    esperado += std::string(linea.c_str()) + "\r\n";
  }
  EXPECT_EQ(quorv_test::ReadFileBytes(Ruta("fav.gwpt")), esperado);
  EXPECT_FALSE(lista.Modificado());

  TListaGeoCodes leida;
  ASSERT_TRUE(leida.Lee(Nombre("fav.gwpt"), error, nullptr)) << error.c_str();
  EXPECT_EQ(Nombres(leida), (std::vector<std::string>{"Casa/Canillo", "Feina|100%/Encamp"}));
  EXPECT_EQ(leida.TieneHijos(), 2);
  EXPECT_EQ(leida.lineas_no_leidas.Count(), 0);
}

TEST_F(ListaGeoCodes, AnOldHandWrittenFileReadsWholeAndKeepsItsOddLine) {
  // The literal is split after \xBA because a hex escape takes in every hex digit that follows,
  // and the E would join it. This line has twelve bars where the two good ones have thirteen: it
  // stops after the house number 7 and has no name field, so it can't be read as a place.
  std::string const corta = "A 42.5\xBAN 1.5\xBA" "E|1|AD|Ordino|||||AD300|||7|";
  std::string const contenido = "A 42.5\xBAN 1.5\xBA" "E|1|Andorra|Canillo||CARRER|MAJOR||AD100|Bar 50% off|CG2|5|Casa|\n"
                                "\n" +
                                corta +
                                "\n"
                                "   \n"
                                "A 42.6\xBAN 1.6\xBA" "E|4|Andorra|Encamp|CARRER NOU|||||||-1|Feina|\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("old.gwpt"), contenido));
  // The file has no mark, and its lone byte \xBA is the degree-like sign of code page 1252 but not
  // valid UTF-8, so the reading depends on this setting.
  quorv_test::DefaultCodepage cp1252(1252);
  TListaGeoCodes lista;
  DString error;
  ASSERT_TRUE(lista.Lee(Nombre("old.gwpt"), error, nullptr)) << error.c_str();
  ASSERT_EQ(Nombres(lista), (std::vector<std::string>{"Casa/Canillo", "Feina/Encamp"}));
  // The first line holds CARRER and MAJOR in two neighbouring fields; the reader joins them with a
  // space.
  EXPECT_STREQ(lista.geocodes[0].calle.c_str(), "CARRER MAJOR");
  // A percent sign in a hand-written line is plain text and must not be taken for the start of an
  // escape, here or after the save below.
  EXPECT_STREQ(lista.geocodes[0].nombre_lugar.c_str(), "Bar 50% off");
  EXPECT_EQ(lista.geocodes[1].tipo, 4);
  EXPECT_EQ(lista.geocodes[1].numero_portal, -1);
  // Just the short line is kept: neither the empty line nor the one of three spaces counts as
  // unread.
  ASSERT_EQ(lista.lineas_no_leidas.Count(), 1);

  ASSERT_TRUE(lista.GravateComo(Nombre("old.gwpt"), error, nullptr, nullptr)) << error.c_str();
  std::string const guardado = quorv_test::ReadFileBytes(Ruta("old.gwpt"));
  EXPECT_NE(guardado.find("\r\n" + corta + "\r\n"), std::string::npos) << guardado;
  EXPECT_EQ(guardado.find("\n\n"), std::string::npos);
  TListaGeoCodes otra;
  ASSERT_TRUE(otra.Lee(Nombre("old.gwpt"), error, nullptr));
  EXPECT_EQ(Nombres(otra), Nombres(lista));
  EXPECT_STREQ(otra.geocodes[0].nombre_lugar.c_str(), "Bar 50% off");
  EXPECT_EQ(otra.lineas_no_leidas.Count(), 1);
}

TEST_F(ListaGeoCodes, AKeptLineThatLooksLikeAByteOrderMarkStaysALineWhenSaved) {
  quorv_test::DefaultCodepage cp1252(1252);
  for (std::string const inicio : {"\xFE\xFF", "\xFF\xFE", "\xEF\xBB\xBF"}) {
    // The second byte tells the three cases apart in a failure message: 255, 254 and 187.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(inicio[1])));
    // The leading CR LF keeps the odd bytes away from the start of the file, so the first read
    // sees them as a line. With no places in the list, that kept line is all there is to save, and
    // at the very start of a file its bytes would pass for an encoding mark.
    ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("odd.gwpt"), "\r\n" + inicio + "no place\r\n"));
    TListaGeoCodes lista;
    DString error;
    ASSERT_TRUE(lista.Lee(Nombre("odd.gwpt"), error, nullptr)) << error.c_str();
    ASSERT_EQ(lista.lineas_no_leidas.Count(), 1);
    ASSERT_TRUE(lista.GravateComo(Nombre("odd.gwpt"), error, nullptr, nullptr)) << error.c_str();
    TListaGeoCodes otra;
    ASSERT_TRUE(otra.Lee(Nombre("odd.gwpt"), error, nullptr)) << error.c_str();
    ASSERT_EQ(otra.lineas_no_leidas.Count(), 1);
    EXPECT_STREQ(otra.lineas_no_leidas[0].c_str(), (inicio + "no place").c_str());
  }
}

TEST_F(ListaGeoCodes, RefusesOtherExtensionsAndReportsOpenFailures) {
  TListaGeoCodes lista;
  lista.geocodes.Insert(Lugar("Casa", "Canillo"));
  DString error;
  for (char const* otro : {"fav.txt", "fav.gwpt.bak", "fav"}) {
    error.Vacia();
    EXPECT_FALSE(lista.GravateComo(Nombre(otro), error, nullptr, nullptr)) << otro;
    EXPECT_FALSE(std::filesystem::exists(Ruta(otro))) << otro;
    EXPECT_NE(error.strstr(".gwpt"), -1) << error.c_str();
    EXPECT_NE(error.strstr(otro), -1) << error.c_str();
    // The file now exists and holds a place line, so a refusal to read it has to come from its
    // extension. The count below shows that a refused read leaves the list as it was.
    ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta(otro), "A 42.5\xBAN 1.5\xBA" "E|1|||||||||||X|\n"));
    error.Vacia();
    EXPECT_FALSE(lista.Lee(Nombre(otro), error, nullptr)) << otro;
    EXPECT_NE(error.strstr(".gwpt"), -1) << error.c_str();
    EXPECT_EQ(lista.geocodes.Count(), 1);
  }

  error.Vacia();
  EXPECT_FALSE(lista.Lee(Nombre("missing.gwpt"), error, nullptr));
  EXPECT_EQ(std::string(error.c_str()), "Cannot open file " + std::string(Nombre("missing.gwpt").c_str()));
  EXPECT_EQ(lista.geocodes.Count(), 1);

  // A directory with the right extension gets past the extension check and fails at the opening
  // itself, for reading and for saving alike. A position of 0 from strstr means that the message
  // begins with that text.
  std::filesystem::create_directory(Ruta("folder.gwpt"));
  error.Vacia();
  EXPECT_FALSE(lista.Lee(Nombre("folder.gwpt"), error, nullptr));
  EXPECT_EQ(error.strstr("Cannot open file"), 0) << error.c_str();
  error.Vacia();
  EXPECT_FALSE(lista.GravateComo(Nombre("folder.gwpt"), error, nullptr, nullptr));
  EXPECT_EQ(error.strstr("Cannot create file"), 0) << error.c_str();
  EXPECT_NE(error.strstr("folder.gwpt"), -1) << error.c_str();
  EXPECT_TRUE(std::filesystem::is_directory(Ruta("folder.gwpt")));
}

TEST_F(ListaGeoCodes, AFailedSaveLeavesTheOldFile) {
  TListaGeoCodes lista;
  lista.geocodes.Insert(Lugar("Casa", "Canillo"));
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre("safe.gwpt"), error, nullptr, nullptr)) << error.c_str();
  std::string const viejo = quorv_test::ReadFileBytes(Ruta("safe.gwpt"));
  // The list now differs from the saved file, so any new bytes that reached it would show in the
  // comparison with viejo.
  lista.geocodes.Insert(Lugar("Feina", "Encamp"));
  for (plat::FileFault fallo : {plat::FileFault::kWrite, plat::FileFault::kRename}) {
    plat::ArmFileFault(fallo, 1);
    error.Vacia();
    EXPECT_FALSE(lista.GravateComo(Nombre("safe.gwpt"), error, nullptr, nullptr));
    // The fault is cleared before the file is read back and before the next save, so it acts on
    // the one GravateComo call.
    plat::ArmFileFault(fallo, 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(quorv_test::ReadFileBytes(Ruta("safe.gwpt")), viejo);
  }
  ASSERT_TRUE(lista.GravateComo(Nombre("safe.gwpt"), error, nullptr, nullptr)) << error.c_str();
  TListaGeoCodes leida;
  ASSERT_TRUE(leida.Lee(Nombre("safe.gwpt"), error, nullptr));
  EXPECT_EQ(leida.geocodes.Count(), 2);
}

// The expected order is home first whatever its name, then name, city and street: A/Z comes before
// B/X although X sorts before Z, and the A/Y places with street AAA follow those with none. The
// short street "A" does not bring corta ahead of calle.
TEST_F(ListaGeoCodes, SortPutsHomeFirstAndKeepsTies) {
  TListaGeoCodes lista;
  lista.geocodes.Insert(Lugar("B", "X"));
  lista.geocodes.Insert(Lugar("A", "Z"));
  TGeoCode* empate1 = Lugar("A", "Y");
  TGeoCode* empate2 = Lugar("A", "Y");
  empate2->posicion = Punto(1.6, 42.6);
  lista.geocodes.Insert(empate1);
  lista.geocodes.Insert(empate2);
  lista.geocodes.Insert(Lugar("Z", "Home", TGeoCode::kTipoCasa));
  TGeoCode* calle = Lugar("A", "Y");
  calle->calle = "AAA";
  lista.geocodes.Insert(calle);
  TGeoCode* corta = Lugar("A", "Y");
  corta->calle = "AAA";
  corta->calle_corta = "A";
  lista.geocodes.Insert(corta);
  lista.SortBy(0);
  EXPECT_EQ(Nombres(lista), (std::vector<std::string>{"Z/Home", "A/Y", "A/Y", "A/Y", "A/Y", "A/Z", "B/X"}));
  // Four entries read "A/Y", so the texts can't tell them apart; the addresses show that the two
  // equal ones stay in the order they were inserted.
  EXPECT_EQ(&lista.geocodes[1], empate1);
  EXPECT_EQ(&lista.geocodes[2], empate2);
  EXPECT_EQ(&lista.geocodes[3], calle);
  EXPECT_EQ(&lista.geocodes[4], corta);
}

TEST_F(ListaGeoCodes, HomeEntry) {
  TListaGeoCodes lista;
  EXPECT_EQ(lista.GetHome(), nullptr);
  lista.geocodes.Insert(Lugar("A", "X"));
  TGeoCode* casa1 = Lugar("H1", "X", TGeoCode::kTipoCasa);
  lista.geocodes.Insert(casa1);
  lista.geocodes.Insert(Lugar("B", "X"));
  lista.geocodes.Insert(Lugar("H2", "X", TGeoCode::kTipoCasa));
  // With two home entries in the list, the first one in list order is returned.
  EXPECT_EQ(lista.GetHome(), casa1);

  TGeoCode* nueva = Lugar("New", "Canillo");
  // The object passed in is itself stored, so it must be on the heap and not already belong to
  // another list. Both old home entries go: 4 - 2 + 1 = 3. The call also overwrites tipo and
  // nombre, so "New" is lost, and casa1 must not be used from here on.
  lista.Anyade_Home(*nueva);
  ASSERT_EQ(lista.geocodes.Count(), 3);
  EXPECT_EQ(&lista.geocodes[0], nueva);
  EXPECT_EQ(nueva->tipo, TGeoCode::kTipoCasa);
  EXPECT_STREQ(nueva->nombre.c_str(), TGeoCode::Texto_Casa().c_str());
  EXPECT_EQ(lista.GetHome(), nueva);
  EXPECT_TRUE(lista.Modificado());

  // The list's own home entry given again, from further down the list: moved, not freed.
  lista.geocodes.Remove_At(0);
  // The order is now A, B, nueva, so the call has to find its own argument among the home entries
  // it clears out.
  lista.geocodes.Insert(nueva);
  lista.Anyade_Home(*nueva);
  ASSERT_EQ(lista.geocodes.Count(), 3);
  EXPECT_EQ(&lista.geocodes[0], nueva);
  EXPECT_STREQ(lista.geocodes[0].ciudad.c_str(), "Canillo");
  EXPECT_EQ(Nombres(lista)[1], "A/X");
  EXPECT_EQ(Nombres(lista)[2], "B/X");

  // The false leaves the elements unowned, which is needed here: lista lives on the stack and its
  // places belong to it. ObtenHijos appends to what is there, so 1 + 3 = 4, with the home entry at
  // index 1.
  VectorP<TElementoGPS> hijos(0, 4, false);
  hijos.Insert(&lista);
  lista.ObtenHijos(hijos);
  ASSERT_EQ(hijos.Count(), 4);
  EXPECT_EQ(&hijos[1], nueva);
  EXPECT_EQ(lista.TieneHijos(), 3);
}

// The symbols come from "symbols\geocodes.zip" (made by Info-ZIP of PNGs written by ImageMagick),
// loaded through our PNG plug-in; then drawn into a 16-bit buffer under a plan view of UTM 31 T
// centred on pixel (100, 100).
class SimbolosGeoCodes : public ListaGeoCodes {
 protected:
  static constexpr int kLado = 200;
  static constexpr double kX0 = 400000.0;
  static constexpr double kY0 = 4700000.0;
  static constexpr uint16_t kBlanco = 0xFFFF;
  // The colours are in 5-6-5 bits: the top five for red, the middle six for green, the low five
  // for blue.
  static constexpr uint16_t kRojo = 0xF800;
  static constexpr uint16_t kVerde = 0x07E0;
  static constexpr uint16_t kAzul = 0x001F;

  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  // The datums come first, then the plug-in list, then the archive globals; TearDown undoes them
  // in reverse.
  void SetUp() override {
    ListaGeoCodes::SetUp();
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
  }
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
    ListaGeoCodes::TearDown();
  }
  // A square of a colour whose bottom-right pixel (white) is the transparent one.
  static void Imagen(std::string const& ruta, char const* color, int lado) {
    ASSERT_EQ(access("/usr/bin/convert", X_OK), 0) << "/usr/bin/convert (imagemagick) is needed";
    std::string const orden = "/usr/bin/convert -size " + std::to_string(lado) + "x" + std::to_string(lado) + " xc:" +
                              color + " -fill white -draw 'point " + std::to_string(lado - 1) + "," +
                              std::to_string(lado - 1) + "' 'PNG32:" + ruta + "'";
    ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  }
  static void Zip() {
    ASSERT_TRUE(quorv_test::HavePeer("zip"));
    std::string const tmp = quorv_test::NewTempSubdir("geocodes_png");
    // Three different sides let a test tell by width which picture was chosen. The green one is
    // "lime" because that name is full green, which becomes 0x07E0, while "green" is a darker
    // shade.
    Imagen(tmp + "/Historic.png", "lime", 5);
    Imagen(tmp + "/Home.png", "blue", 6);
    Imagen(tmp + "/favorites.png", "red", 7);
    std::string const simbolos = quorv_test::TempDir() + "/symbols";
    std::filesystem::create_directories(simbolos);
    // Running zip inside the directory stores the bare file names, with no path before them.
    std::string const orden = "cd '" + tmp + "' && zip -q '" + simbolos + "/geocodes.zip' Historic.png Home.png favorites.png";
    ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  }
};

TEST_F(SimbolosGeoCodes, PicturesByKindAndDrawing) {
  // Before the set exists: no symbol, and the miss is remembered.
  ASSERT_FALSE(std::filesystem::exists(quorv_test::TempDir() + "/symbols/geocodes.zip"));
  auto* sin = new TGeoCode;
  sin->tipo = TGeoCode::kTipoReciente;
  // At 50 m per pixel this is 2002 / 50, about 40 pixels right of the centre: well inside the
  // view, so if this place had a symbol it would be seen.
  sin->posicion = elements_test::Utm(kX0 + 2002.0, kY0 - 2.0);
  EXPECT_EQ(sin->CalculaSimbolo(), nullptr);
  Zip();
  // The archive exists now, yet this place still answers with no symbol; the fresh places below do
  // find theirs.
  EXPECT_EQ(sin->CalculaSimbolo(), nullptr);
  int32_t indice = 0;
  TStringNomFitx icono;
  EXPECT_EQ(sin->GetIcon(indice, icono), nullptr);

  struct Caso {
    int32_t tipo;
    int lado;
  };
  // Kind 4 takes the 5-pixel picture, kind 5 the 6-pixel home one, and kinds 1 and 3 share the
  // 7-pixel one.
  for (Caso const& c : std::vector<Caso>{{4, 5}, {5, 6}, {1, 7}, {3, 7}}) {
    TGeoCode g;
    g.tipo = c.tipo;
    TDibIG* dib = g.CalculaSimbolo();
    ASSERT_NE(dib, nullptr) << c.tipo << " " << TCacheBMP::Global().Error().c_str();
    EXPECT_EQ(dib->Width(), c.lado) << c.tipo;
    EXPECT_EQ(g.CalculaSimbolo(), dib);
    EXPECT_NE(g.GetIcon(indice, icono), nullptr);
  }

  // Home and an ordinary place on one spot, a place outside the view, and the one without symbol.
  TListaGeoCodes lista;
  auto* casa = new TGeoCode;
  casa->tipo = TGeoCode::kTipoCasa;
  // Two metres off the centre is 0.04 pixel at 50 m per pixel, which keeps the place clear of a
  // pixel border and inside pixel (100, 100).
  casa->posicion = elements_test::Utm(kX0 + 2.0, kY0 - 2.0);
  auto* favorito = new TGeoCode(*casa);
  favorito->tipo = TGeoCode::kTipoOrdinario;
  favorito->Vacia();
  // Set again after Vacia, so that both places stand on one spot whatever Vacia clears.
  favorito->posicion = casa->posicion;
  auto* lejos = new TGeoCode(*favorito);
  // 30002 / 50 is about 600 pixels from the centre, while the view reaches 100.
  lejos->posicion = elements_test::Utm(kX0 + 30002.0, kY0 - 2.0);
  lista.geocodes.Insert(casa);
  lista.geocodes.Insert(favorito);
  lista.geocodes.Insert(lejos);
  lista.geocodes.Insert(sin);

  Lienzo lienzo(kLado, kLado);
  elements_test::Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  lienzo.Fill(kBlanco);
  // Symbols are drawn at 50 m per pixel and no longer at 51, so the two views stand on either side
  // of the limit.
  dc.Plano(kX0, kY0, 1.0f / 51.0f);
  lista.Pinta(dc);
  EXPECT_EQ(lienzo.Cuenta(kBlanco), kLado * kLado) << "drawn at 51 m per pixel";

  dc.Plano(kX0, kY0, 0.02f);
  ASSERT_FLOAT_EQ(dc.UnitsPerPixel(), 50.0f);
  ASSERT_TRUE(dc.visible_area.Is_Valid());
  EXPECT_FALSE(dc.visible_area.Contains(lejos->posicion));
  lista.Pinta(dc);
  EXPECT_EQ(lienzo.At(100, 100), kAzul) << "the first place lies on top";
  // The 36 pixels of the home picture less its transparent corner make 35, so nothing else covers
  // it.
  EXPECT_EQ(lienzo.Cuenta(kAzul), 6 * 6 - 1);
  // The larger ordinary symbol shows around the home one.
  EXPECT_GT(lienzo.Cuenta(kRojo), 6);
  // The bound is 14: the 7 x 7 picture has 49 - 36 = 13 pixels outside the home one. Its own
  // transparent corner may take one away, and the home picture's corner may let one show through.
  EXPECT_LT(lienzo.Cuenta(kRojo), 7 * 7 - 6 * 6 + 1);
  EXPECT_EQ(lienzo.Cuenta(kVerde), 0);
}

}  // namespace
