/*
 * Checks that the map catalogue survives a trip through its index file and answers lookups from
 * what it holds. The fixture lays out a small set of map, elevation and vector files; most tests
 * scan them with Load_Or_Scan, which also writes indexmap.dat, and then load that file into a
 * second catalogue or damage it first. Index_In_Step tells whether the file on disk matches the
 * catalogue in memory. The later tests query a scanned catalogue by file, image, country and
 * identifier, and follow its entries into a document double.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/maps/catalogue/catalogo_fixture.h"
#include "tests/support/documento_doble.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using namespace catalogo_test;

// The vector maps of the tests: each file named "pais*.mpvf" covers Andorra and Spain.
void Paises_Dobles(quorv_test::TMapaVectorialDoble& v) {
  TPuntoCoord a;
  a.Set_Grados(TPuntoGrados(1.4, 42.4));
  TPuntoCoord b;
  b.Set_Grados(TPuntoGrados(1.8, 42.7));
  // The box is emptied first because Extend only grows it: the two corners then leave exactly 1.4
  // to 1.8 degrees of longitude and 42.4 to 42.7 of latitude.
  v.extension.Clear();
  v.extension.Extend(a);
  v.extension.Extend(b);
  v.Pon_Paises({"ANDORRA", "ESPAÑA"}, {"Andorra", "España"}, 7, 9);
}

// The tests address entries by position, so the files made here fix their indices: a 0, b 1, c 2,
// dos/igual 3, uno/igual 4, pais 5, x.hmap 6. Another file added here can shift them and changes
// the expected lists.
class IndexFile : public Catalogo {
 protected:
  void SetUp() override {
    Catalogo::SetUp();
    TCreadorDoble_ = std::make_unique<quorv_test::TCreadorDoble>();
    // Set before any scan, so that the vector maps the double creates get their countries from
    // Paises_Dobles and not from the placeholder text in pais.mpvf.
    quorv_test::TCreadorDoble::al_crear = Paises_Dobles;
    Imp_Con_Bmp("a", 400000, 4600000, 10);
    Ozi_Con_Bmp("b", 401000, 4600000, 10);
    Rmap("c", 402000, 4600000, 10);
    Qdem("d", 20, 30.0);
    // The folder x.hmap stands for one map: the catalogue is expected to list the folder and not
    // the mainfile inside it.
    Imp_Con_Bmp("x.hmap/mainfile", 403000, 4600000, 10);
    Escribe_Bytes(Mapa("pais.mpvf"), "vector map read by the double");
    Imp_Con_Bmp("uno/igual", 404000, 4600000, 10);
    Imp_Con_Bmp("dos/igual", 405000, 4600000, 10);
  }
  // The main application path is static, so a test that sets it would otherwise leave it to the
  // tests that follow.
  void TearDown() override { TStringNomFitx::Set_Path_Main_App(""); }
  std::unique_ptr<quorv_test::TCreadorDoble> TCreadorDoble_;
};

TEST_F(IndexFile, SavedAndLoadedGivesTheSameCatalogue) {
  // Must come before the scan that writes the index: names below this folder are then saved with
  // the $(QuorvGPSApp) mark, which the search in the bytes confirms.
  TStringNomFitx::Set_Path_Main_App(N(dir).c_str());
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  // The order goes by file name without its folder, and by full path between equal names: both
  // igual.imp come after c.rmap and before pais.mpvf, dos ahead of uno.
  std::vector<std::string> const esperados = {
      Interno("a.imp"), Interno("b.map"), Interno("c.rmap"), Interno("dos/igual.imp"),
      Interno("uno/igual.imp"), Interno("pais.mpvf"), Interno("x.hmap")};
  EXPECT_EQ(Nombres(c), esperados);
  EXPECT_EQ(Nombres_Dem(c), std::vector<std::string>{Interno("d.qdem")});
  ASSERT_EQ(c.Country_Count(), 2);
  EXPECT_EQ(c.Index_In_Step.load(), 1);
  std::string const bytes = quorv_test::ReadFileBytes(Programa("indexmap.dat"));
  EXPECT_NE(bytes.find("$(QuorvGPSApp)"), std::string::npos);

  // This catalogue never scans, so whatever it holds was read from the index. Its Index_File is
  // therefore set by hand.
  TIndiceMapas d(nullptr);
  d.Index_File = N(Programa("indexmap.dat"));
  DString error;
  ASSERT_TRUE(d.Load_Index(error)) << Texto(error);
  EXPECT_EQ(Nombres(d), esperados);
  EXPECT_EQ(Nombres_Dem(d), Nombres_Dem(c));
  for (int32_t i = 0; i < c.Maps.Count(); ++i) {
    EXPECT_TRUE(c.Maps[i].Time_Stamp == d.Maps[i].Time_Stamp) << i;
    EXPECT_FALSE(d.Maps[i].Time_Stamp.Is_Null());
    EXPECT_EQ(d.Maps[i].Seen, 0);
    EXPECT_EQ(d.Maps[i].Get_Kind_Flags(), c.Maps[i].Get_Kind_Flags()) << i;
    EXPECT_EQ(d.Maps[i].Bitmap_Width, c.Maps[i].Bitmap_Width) << i;
  }
  EXPECT_EQ(d.Dems[0].Rows, c.Dems[0].Rows);
  EXPECT_EQ(d.Dems[0].Cell_Size_Metres, c.Dems[0].Cell_Size_Metres);
  ASSERT_EQ(d.Country_Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Texto(d.Countries[i].Name), Texto(c.Countries[i].Name));
    EXPECT_EQ(Texto(d.Countries[i].Shown_Name), Texto(c.Countries[i].Shown_Name));
    EXPECT_EQ(Texto(d.Countries[i].File), Interno("pais.mpvf"));
    EXPECT_EQ(d.Countries[i].Id_A, 7);
    EXPECT_EQ(d.Countries[i].Id_B, 9);
  }
}

TEST_F(IndexFile, ALoadFailsForAnotherLanguageOrVersionOrBorders) {
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  std::string const indice = Programa("indexmap.dat");
  std::string const original = quorv_test::ReadFileBytes(indice);
  // Each call loads into a new catalogue, so nothing from an earlier attempt can affect the
  // result.
  auto carga = [&](DString& error) {
    TIndiceMapas d(nullptr);
    d.Index_File = N(indice);
    return d.Load_Index(error);
  };
  DString error;
  EXPECT_TRUE(carga(error));

  // Another language.
  TintConfig& idioma = Num_Idioma_Setting();
  // idioma refers to the global setting itself, so the old value is kept as a plain integer and
  // put back; otherwise the later loads would fail for the language and hide what they test.
  int32_t const antes = idioma;
  idioma = 1;
  EXPECT_FALSE(carga(error));
  idioma = antes;
  EXPECT_TRUE(carga(error));

  // Version 12.
  std::string v12 = original;
  v12[0] = 12;
  Escribe_Bytes(indice, v12);
  EXPECT_FALSE(carga(error));
  Escribe_Bytes(indice, original);

  // "borders.dat" moved: 60 seconds are the same date, 61 are not, either way.
  struct Caso {
    int segundos;
    bool carga;
  };
  for (Caso caso : {Caso{60, true}, Caso{-60, true}, Caso{61, false}, Caso{-61, false}}) {
    auto const fecha = fs::last_write_time(Programa("borders.dat"));
    Mueve_Fecha(Programa("borders.dat"), caso.segundos);
    EXPECT_EQ(carga(error), caso.carga) << caso.segundos;
    // The shifts must not add up. Without this, -60 after 60 would bring the file back to its
    // first date, and -61 after 61 would load when it should fail.
    fs::last_write_time(Programa("borders.dat"), fecha);
  }

  // Missing.
  fs::remove(indice);
  // Earlier failures share this string; emptied, it can only hold the message of the load below.
  error.Empty();
  EXPECT_FALSE(carga(error));
  EXPECT_EQ(Texto(error), "Error opening index file");
}

TEST_F(IndexFile, TooManyCountriesDeleteTheIndex) {
  // 500 is the last count accepted. Both sizes are saved without complaint; it is the load that
  // refuses 501 and removes the file.
  for (int32_t n : {500, 501}) {
    TIndiceMapas c(nullptr);
    c.Index_File = N(Programa("indexmap.dat"));
    for (int32_t i = 0; i < n; ++i) {
      TPaisIndice p;
      p.Name = "P";
      c.Countries.Add(&p);
    }
    c.Save_Index();
    ASSERT_TRUE(fs::exists(Programa("indexmap.dat")));
    TIndiceMapas d(nullptr);
    d.Index_File = c.Index_File;
    DString error;
    EXPECT_EQ(d.Load_Index(error), n == 500);
    EXPECT_EQ(fs::exists(Programa("indexmap.dat")), n == 500);
  }
}

TEST_F(IndexFile, ARecordThatCannotBeWrittenDeletesTheIndex) {
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  ASSERT_TRUE(fs::exists(Programa("indexmap.dat")));
  TRegistra registro(Programa("engine.log").c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  // A hypermap whose sub-map slot is empty has no record.
  c.Maps[0].Hyper_Layers = new THyperMapLayers;
  c.Maps[0].Hyper_Layers->sub_mapas.Add_Slots(1);
  c.Save_Index();
  EXPECT_FALSE(fs::exists(Programa("indexmap.dat")));
  EXPECT_FALSE(fs::exists(Programa("indexmap.dat.$$$")));
  EXPECT_EQ(c.Index_In_Step.load(), 0);
  // The pointer is cleared together with the delete because the entry stays in the catalogue and
  // is saved again at once.
  delete c.Maps[0].Hyper_Layers;
  c.Maps[0].Hyper_Layers = nullptr;
  c.Save_Index();
  EXPECT_TRUE(fs::exists(Programa("indexmap.dat")));
  EXPECT_EQ(c.Index_In_Step.load(), 1);
  // The shared log is detached before registro, a local object, is destroyed.
  TRegistra::Set_Comun(nullptr);
  EXPECT_NE(quorv_test::ReadFileBytes(Programa("engine.log")).find("Guarda_Fichero_Indice-6"), std::string::npos);
}

TEST_F(IndexFile, TruncatedOrCorruptedIndexFailsAndTheNextStartScans) {
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  std::string const indice = Programa("indexmap.dat");
  std::string const original = quorv_test::ReadFileBytes(indice);
  // Guarantees that the count fields up to byte 18 exist and that the loop tries at least 29
  // lengths, 0 to 196 in steps of 7. The full length is never among them.
  ASSERT_GT(original.size(), 200u);
  for (size_t largo = 0; largo < original.size(); largo += 7) {
    Escribe_Bytes(indice, original.substr(0, largo));
    TIndiceMapas d(nullptr);
    d.Index_File = N(indice);
    DString error;
    EXPECT_FALSE(d.Load_Index(error)) << largo;
  }
  // Counts as large as they come.
  for (size_t pos : {size_t{7}, size_t{11}, size_t{15}}) {
    std::string roto = original;
    // Four bytes of 0x7F make 2139062143, still positive as a signed 32-bit number, so a check for
    // negative counts alone would not stop it.
    for (size_t i = pos; i < pos + 4; ++i) roto[i] = static_cast<char>(0x7F);
    Escribe_Bytes(indice, roto);
    TIndiceMapas d(nullptr);
    d.Index_File = N(indice);
    DString error;
    EXPECT_FALSE(d.Load_Index(error)) << pos;
  }
  Escribe_Bytes(indice, original.substr(0, original.size() / 2));
  TIndiceMapas e(nullptr);
  // Half an index cannot be loaded, so names equal to those of c can only come from a new scan,
  // which also writes the index again.
  e.Load_Or_Scan(nullptr, false);
  EXPECT_EQ(Nombres(e), Nombres(c));
  EXPECT_EQ(e.Index_In_Step.load(), 1);
}

TEST_F(IndexFile, LookupsByFileImageAndBareName) {
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  // Both maps of the same name, ordered by full path; the bare name finds the first.
  TStringNomFitx nombre("igual.imp");
  ASSERT_TRUE(c.Find_File_Path(nombre));
  EXPECT_EQ(Texto(nombre), Interno("dos/igual.imp"));
  // Find_File_Path replaces its argument with the full path it finds, so the name is set anew
  // before each query. Case does not matter, and an image name such as b.bmp leads to its map,
  // b.map.
  nombre = "IGUAL.IMP";
  EXPECT_TRUE(c.Find_File_Path(nombre));
  nombre = "b.bmp";
  ASSERT_TRUE(c.Find_File_Path(nombre));
  EXPECT_EQ(Texto(nombre), Interno("b.map"));
  nombre = "nada.imp";
  EXPECT_FALSE(c.Find_File_Path(nombre));

  EXPECT_EQ(c.Find_Map_By_File(N(Mapa("uno/igual.imp"))), &c.Maps[4]);
  // A search by file compares the full path: an igual.imp in a folder without one is not found,
  // though the bare name exists twice.
  EXPECT_EQ(c.Find_Map_By_File(N(Mapa("tres/igual.imp"))), nullptr);
  ASSERT_NE(c.Find_Dem_By_File(N(Mapa("d.qdem"))), nullptr);
  EXPECT_EQ(c.Find_Dem_By_File(N(Mapa("e.qdem"))), nullptr);

  TChartIndex* a = c.Find_Map_By_File(N(Mapa("a.imp")));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(c.Find_Map_By_Image(TStringNomFitx(a->Image_File)), a);
  EXPECT_EQ(c.Find_Map_By_Image(N(Mapa("c.rmap"))), c.Find_Map_By_File(N(Mapa("c.rmap"))));
  // An image named by its bare name is found by any path that ends in it.
  TChartIndex* b = c.Find_Map_By_File(N(Mapa("b.map")));
  DString const imagen_b = b->Image_File;
  b->Image_File = "solo.bmp";
  EXPECT_EQ(c.Find_Map_By_Image(N(dir + "/otra/solo.bmp")), b);
  // Put back because the duplicates check below relies on b.bmp being the image of b.map.
  b->Image_File = imagen_b;
  EXPECT_EQ(c.Find_Map_By_Image(TStringNomFitx("z.bmp")), nullptr);

  Vector<DString> lista(4, 4);
  for (char const* n : {"a.imp", "b.map", "\\otra\\A.IMP", "", "nada.imp", "b.bmp"}) {
    DString d(n);
    lista.Add(&d);
  }
  // An asterisk overwrites the first character of a repeated entry, so b.bmp becomes *.bmp. The
  // first mention stays as it is; \otra\A.IMP repeats a.imp whatever its folder and case, and
  // b.bmp repeats b.map as its image. Empty and unknown names are left alone.
  c.Mark_Duplicates(lista);
  std::vector<std::string> marcados;
  for (int32_t i = 0; i < lista.Count(); ++i) marcados.emplace_back(lista[i].c_str());
  EXPECT_EQ(marcados, (std::vector<std::string>{"a.imp", "b.map", "*otra\\A.IMP", "", "nada.imp", "*.bmp"}));

  EXPECT_TRUE(c.Busca_Elemento_GPS(c.Maps[2]));
  EXPECT_TRUE(c.Busca_Elemento_GPS(c.Dems[0]));
  EXPECT_FALSE(c.Busca_Elemento_GPS(c));
  EXPECT_EQ(c.Memory_Use() >= 304, true);
}

TEST_F(IndexFile, Countries) {
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  TStringNomFitx fichero;
  // Added once per file.
  ASSERT_EQ(c.Country_Count(), 2);
  quorv_test::TMapaVectorialDoble otra(nullptr);
  Paises_Dobles(otra);
  // The scan already took the countries of pais.mpvf, so offering them again under the same file
  // adds nothing.
  c.Add_Countries_From(otra, N(Mapa("pais.mpvf")));
  EXPECT_EQ(c.Country_Count(), 2);
  // With no list of shown names, the country's own name is shown instead.
  otra.Pon_Paises({"ZAMBIA", "ÀUSTRIA"}, {}, 1, 2);
  c.Add_Countries_From(otra, N(Mapa("otro.mpvf")));
  ASSERT_EQ(c.Country_Count(), 4);
  EXPECT_EQ(Texto(c.Countries[3].Shown_Name), "ÀUSTRIA");

  struct Caso {
    char const* texto;
    bool encontrado;
    std::string fichero;
  };
  for (Caso const& caso : {Caso{"andorra", true, Interno("pais.mpvf")}, Caso{"España", true, Interno("pais.mpvf")},
                           Caso{"ESPAÑA", true, Interno("pais.mpvf")}, Caso{"españa", true, Interno("pais.mpvf")},
                           Caso{"àustria", true, Interno("otro.mpvf")}, Caso{"Francia", false, ""}}) {
    // Emptied on each round, or the Francia case would still hold the path found for the country
    // before it.
    fichero.Empty();
    DString texto(caso.texto);
    // 65001 is the code page number of UTF-8, the encoding of the accented letters whose case must
    // be ignored here, as in àustria and ÀUSTRIA.
    texto.SetCodepage(65001);
    EXPECT_EQ(c.Find_Country_File(texto, fichero), caso.encontrado) << caso.texto;
    EXPECT_EQ(Texto(fichero), caso.fichero) << caso.texto;
  }
  EXPECT_TRUE(c.Find_Country_File_By_Ids(1, 2, fichero));
  EXPECT_EQ(Texto(fichero), Interno("otro.mpvf"));
  // The two identifiers are an ordered pair: 1, 2 finds the file and 2, 1 does not.
  EXPECT_FALSE(c.Find_Country_File_By_Ids(2, 1, fichero));

  Vector<DString> nombres(2, 2);
  // An old element shows that Country_Names replaces the contents of the list and does not append
  // to them.
  DString viejo("viejo");
  nombres.Add(&viejo);
  c.Country_Names(nombres);
  std::vector<std::string> v;
  for (int32_t i = 0; i < nombres.Count(); ++i) v.emplace_back(nombres[i].c_str());
  EXPECT_EQ(v, (std::vector<std::string>{"Andorra", "España", "ZAMBIA", "ÀUSTRIA"}));
}

TEST_F(IndexFile, EntriesShowTheirFileAndLoadThroughTheDocument) {
  // Declared before the catalogue that receives its address, so it is destroyed after it.
  quorv_test::TDocumentoDoble documento;
  TIndiceMapas c(&documento);
  c.Load_Or_Scan(nullptr, true);
  TChartIndex* a = c.Find_Map_By_File(N(Mapa("a.imp")));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Tipo_Obj(), 21);
  EXPECT_EQ(c.Dems[0].Tipo_Obj(), 21);
  EXPECT_EQ(a->flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_TRUE(a->Is_Catalogue_Entry());
  EXPECT_TRUE(c.Dems[0].Is_Catalogue_Entry());
  DString nombre;
  // A different display name shows that the element's name and hint come from the file name
  // without its extension.
  a->Display_Name = "Shown";
  a->Nom__Elemento(nombre);
  EXPECT_EQ(Texto(nombre), "a");
  a->Hint_Elemento(nombre, TTemps64_UTC(), nullptr, TTemps64_UTC());
  EXPECT_EQ(Texto(nombre), "a");
  c.Dems[0].Nom__Elemento(nombre);
  EXPECT_EQ(Texto(nombre), "d");

  // Making an entry visible asks the document to load its file; the entry's own visible flag stays
  // clear.
  a->Modifica_Visible(true);
  c.Dems[0].Modifica_Visible(true);
  EXPECT_EQ(documento.cargados, (std::vector<std::string>{Interno("a.imp"), Interno("d.qdem")}));
  EXPECT_EQ(a->flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_EQ(c.Dems[0].flags & TElementoGPS::kFlagVisible, 0u);

  TVectorComandas menu;
  ASSERT_TRUE(a->SetMenuPopup(menu, 0, 0));
  ASSERT_EQ(menu.Count(), 2);
  EXPECT_EQ(menu[0].comanda, 361);
  // The label is built from the same language table as the menu, so the check does not depend on
  // the language in use.
  EXPECT_EQ(Texto(menu[0].nombre), Texto(TIdiomaDefGPS::Texto('K', 104)) + ": \"a.imp\"");
  EXPECT_EQ(menu[1].comanda, 329);
  TVectorComandas solo;
  ASSERT_TRUE(c.Dems[0].SetMenuPopup(solo, 2, 0));
  ASSERT_EQ(solo.Count(), 1);
  EXPECT_EQ(solo[0].comanda, 343);
}

}  // namespace
