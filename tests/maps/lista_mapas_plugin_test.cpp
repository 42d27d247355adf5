/*
 * Loads plug-in libraries into a TListaMapasPlugIn and checks what it refuses, what it records and
 * which plug-in it picks for a file name. Loading tests copy prepared library variants into a
 * temporary folder and go through Load_PlugIn or Scan_Folder; lookup and dialog tests insert
 * records built from a declaration text alone. In both, the declared types end up in one list per
 * kind, and the lookups go through the plug-ins in list order, so an index returned by a Find
 * method is a position in plugins. The callback for the maps folder is shared by the whole class
 * and is set and cleared around its use.
 */
#include "engine/maps/lista_mapas_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/facade/datos_subtipo.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/test_env.h"

using quorv_test::Copia_PlugIn;
using quorv_test::NewTempSubdir;
using quorv_test::Patron;

namespace {

// A record with a declaration but no library, as the lists see it.
TFormatMapaPlugIn* Declarado(char const* declaracion, char const* nombre = "QuorvPlugIn_X.so") {
  // The lookups by kind go by extension and not by library name, so several records in a list can
  // share the default name.
  auto* p = new TFormatMapaPlugIn();
  p->nom_libreria = nombre;
  p->Declara_Tipos(declaracion);
  return p;
}

}  // namespace

TEST(ListaMapasPlugIn, RefusedLibrariesGiveTheirTexts) {
  struct Caso {
    char const* variante;
    char const* texto;
  };
  std::string const carpeta = NewTempSubdir("refused");
  for (Caso c : {Caso{"v3", "Error: This PlugIn is compatible with an older version of QuorvGPS."},
                 Caso{"v5", "Error: This PlugIn is compatible with an older version of QuorvGPS."},
                 Caso{"noversion", "Error: Function QuorvPlugIn_Version not found."},
                 Caso{"noinit", "Error: Function Ptr_QuorvPlugIn_Init not found."},
                 Caso{"initzero", "Error Initializing."}, Caso{"initthrows", "Exception loading the plug-in"},
                 Caso{"notipos", "Error: Function Ptr_QuorvPlugIn_GetTipoArchivos not found."},
                 Caso{"nulldecl", "Error in function Ptr_QuorvPlugIn_GetTipoArchivos."},
                 Caso{"nocierra", "Error: Raster functions not found."}}) {
    // List and error text are new for each variant, so the message and the count of 0 belong to
    // this library alone.
    TListaMapasPlugIn lista;
    DString error;
    EXPECT_EQ(lista.Load_PlugIn(Copia_PlugIn(c.variante, carpeta), error), -1) << c.variante;
    EXPECT_EQ(error, c.texto) << c.variante;
    EXPECT_EQ(lista.plugins.Count(), 0);
  }
}

TEST(ListaMapasPlugIn, LoaderReasonsForFilesThatAreNoLibrary) {
  std::string const carpeta = NewTempSubdir("nolib");
  TListaMapasPlugIn lista;
  DString error;
  // A library that needs a symbol nobody provides is refused when loaded, not at its first call.
  TStringNomFitx indefinida = Copia_PlugIn("undefined", carpeta);
  EXPECT_EQ(lista.Load_PlugIn(indefinida, error), -1);
  // 21 is the length of the prefix with its final blank; the loader's own words follow it and
  // differ from system to system.
  EXPECT_EQ(error.strncmp("Error in LoadLibrary ", 21), 0) << error.c_str();
  EXPECT_NE(std::string(error.c_str()).find("quorv_symbol_nobody_defines"), std::string::npos) << error.c_str();
  EXPECT_NE(std::string(error.c_str()).find(std::string(" ") + indefinida.c_str()), std::string::npos);

  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/QuorvPlugIn_Text.so", "not a library\n"));
  TStringNomFitx texto;
  // The list works with the program's own form of file names, so the system path is converted
  // first.
  texto.Set_Nombre_Sistema(plat::InternalName((carpeta + "/QuorvPlugIn_Text.so").c_str()).c_str());
  error = "";
  EXPECT_EQ(lista.Load_PlugIn(texto, error), -1);
  std::string const e(error.c_str());
  EXPECT_EQ(e.rfind("Error in LoadLibrary ", 0), 0u) << e;
  EXPECT_NE(e.find("QuorvPlugIn_Text.so"), std::string::npos) << e;
  // Prefix, file name and two blanks alone would give exactly the length on the right. A longer
  // text means that the loader's reason is in it as well.
  EXPECT_GT(e.size(), std::string("Error in LoadLibrary  ").size() + std::string(texto.c_str()).size()) << e;
}

TEST(ListaMapasPlugIn, LoadedLibraryKeepsWhatItSaysOfItself) {
  std::string const carpeta = NewTempSubdir("loaded");
  TListaMapasPlugIn lista;
  DString error;
  ASSERT_EQ(lista.Load_PlugIn(Copia_PlugIn("ok", carpeta), error), 0) << error.c_str();
  TFormatMapaPlugIn& p = lista.plugins[0];
  EXPECT_EQ(p.nom_libreria, "QuorvPlugIn_Test_ok.so");
  EXPECT_EQ(p.version, "Test plug-in 1.0");
  EXPECT_EQ(p.version_priv, 77);
  EXPECT_EQ(p.valor_init, 5);
  EXPECT_EQ(p.raster.Count(), 1);
  EXPECT_EQ(p.calibracion.Count(), 1);
  EXPECT_NE(p.entradas.Abre_Raster, nullptr);
  // An entry point the library lacks is left null and does not stop the load, as long as no
  // declared type needs it.
  EXPECT_EQ(p.entradas.GPS_Close, nullptr);
  // The plug-in was handed a private temporary folder.
  ASSERT_FALSE(p.carpeta_temporal.IsEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(plat::SystemName(p.carpeta_temporal.Nombre_Sistema().c_str())));

  // Without a raster type the raster entries are not needed.
  ASSERT_EQ(lista.Load_PlugIn(Copia_PlugIn("noraster", carpeta), error), 1) << error.c_str();
  // The variant "nocierra" above is refused for lacking raster functions; this one declares
  // waypoints and no raster type, so it loads with the raster entry null.
  EXPECT_EQ(lista.plugins[1].entradas.Abre_Raster, nullptr);
  EXPECT_EQ(lista.plugins[1].balizas.Count(), 1);

  // Texts that declare nothing still load.
  for (char const* v : {"declbar", "decltwo", "declempty"}) {
    int32_t const i = lista.Load_PlugIn(Copia_PlugIn(v, carpeta), error);
    ASSERT_GE(i, 0) << v << " " << error.c_str();
    TFormatMapaPlugIn& d = lista.plugins[i];
    EXPECT_EQ(d.raster.Count() + d.calibracion.Count() + d.gps.Count() + d.balizas.Count(), 0) << v;
  }
  // This empties the list, so the references p and d taken from it must not be used from here on.
  lista.Unload_All();
  EXPECT_EQ(lista.plugins.Count(), 0);
}

TEST(ListaMapasPlugIn, ScanReportsFailuresGoesOnAndSkipsLoadedNames) {
  std::string const carpeta = NewTempSubdir("scan");
  Copia_PlugIn("ok", carpeta);
  Copia_PlugIn("v3", carpeta);
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/QuorvPlugIn_Broken.so", "text"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/Other.so", "text"));
  TListaMapasPlugIn lista;
  DString error;
  // The result counts the files that fit the pattern, loaded or not: ok, v3 and Broken make 3.
  // Other.so does not fit and is neither counted nor reported.
  EXPECT_EQ(lista.Scan_Folder(Patron(carpeta), error), 3);
  ASSERT_EQ(lista.plugins.Count(), 1);
  std::string const e(error.c_str());
  EXPECT_NE(e.find("Error reading plugin: QuorvPlugIn_Test_v3.so Error: This PlugIn is compatible with an older "
                   "version of QuorvGPS.\r\n"),
            std::string::npos)
      << e;
  // The files are taken in name order: "Broken" sorts before "Test", so its message opens the text
  // although its file was written last.
  EXPECT_EQ(e.rfind("Error reading plugin: QuorvPlugIn_Broken.so Error in LoadLibrary ", 0), 0u) << e;

  // The same library under another case of its name is not loaded twice.
  std::string const otra = NewTempSubdir("scan_case");
  // A second folder keeps the two spellings apart. The scan still counts the file, but it finds
  // the name already listed, ignoring case, and loads nothing and reports nothing.
  Copia_PlugIn("ok", otra, "QUORVPLUGIN_TEST_OK.SO");
  error = "";
  EXPECT_EQ(lista.Scan_Folder(Patron(otra), error), 1);
  EXPECT_EQ(lista.plugins.Count(), 1);
  EXPECT_TRUE(error.IsEmpty()) << error.c_str();
  EXPECT_EQ(lista.Find_By_File_Name("quorvplugin_test_OK.so"), 0);
  EXPECT_EQ(lista.Find_By_File_Name("QuorvPlugIn_Test_v3.so"), -1);
}

TEST(ListaMapasPlugIn, ExtensionDeclaredTwiceIsServedByTheFirstInNameOrder) {
  std::string const carpeta = NewTempSubdir("dup");
  Copia_PlugIn("ok", carpeta);
  Copia_PlugIn("dup", carpeta);
  TListaMapasPlugIn lista;
  DString error;
  ASSERT_EQ(lista.Scan_Folder(Patron(carpeta), error), 2);
  ASSERT_EQ(lista.plugins.Count(), 2);
  // The ok library was copied first, yet dup stands at index 0: the order comes from the names,
  // not from the copying. Both serve the same raster extension, so the lower index answers.
  EXPECT_EQ(lista.plugins[0].nom_libreria, "QuorvPlugIn_Test_dup.so");
  EXPECT_EQ(lista.Find_Raster_Type(TStringNomFitx("m.TST")), 0);
  EXPECT_EQ(lista.Find_Calibration_Type(TStringNomFitx("m.tcal")), 1);
}

TEST(ListaMapasPlugIn, DeclarationTexts) {
  TFormatMapaPlugIn p;
  // A declaration is a row of triples: code, description, extension. 1001 is kind 1 with 1000
  // added as the flag; 2 is a calibration type without the flag and 10 a GPS protocol.
  p.Declara_Tipos("1001|Photo|jpg|2|Calibration|cal|10|My receiver|myrcv");
  ASSERT_EQ(p.raster.Count(), 1);
  EXPECT_EQ(p.raster[0].descripcion, "Photo");
  EXPECT_EQ(p.raster[0].extension, "jpg");
  EXPECT_EQ(p.raster[0].flag, 1);
  ASSERT_EQ(p.calibracion.Count(), 1);
  EXPECT_EQ(p.calibracion[0].flag, 0);
  ASSERT_EQ(p.gps.Count(), 1);
  EXPECT_EQ(p.gps[0].descripcion, "My receiver");
  EXPECT_EQ(p.gps[0].extension, "myrcv");
  Vector<DString> protocolos(0, 5);
  p.List_GPS_Protocols(protocolos);
  ASSERT_EQ(protocolos.Count(), 1);
  EXPECT_EQ(protocolos[0], "My receiver|myrcv");

  struct Caso {
    char const* texto;
    int32_t raster, calibracion, relieve, elevacion, vectorial, mapa, track, balizas, gps;
    int32_t flags;  // flagged entries in all lists
  };
  // A triple that is incomplete, or whose code is no number or no known kind, is dropped and
  // reading goes on with the next. In the fourth text 1002 gives a flagged calibration type, while
  // 2001 gives kind 1 without the flag: thousands other than 1 do not set it. In the last text
  // "x", 7 and the lone 1 at the end add nothing, and the six triples between them fill one list
  // each.
  for (Caso c : {Caso{"|", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Caso{"1|two", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 Caso{"", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 Caso{"1002|Flagged calibration|fc|2001|Not flagged|r", 1, 1, 0, 0, 0, 0, 0, 0, 0, 1},
                 Caso{"x|Bad code|bad|7|Unknown kind|u|3|R|r|12|E|e|6|V|v|11|M|m|8|T|t|9|W|w|1", 0, 0, 1, 1, 1, 1, 1, 1, 0,
                      0}}) {
    TFormatMapaPlugIn d;
    d.Declara_Tipos(c.texto);
    EXPECT_EQ(d.raster.Count(), c.raster) << c.texto;
    EXPECT_EQ(d.calibracion.Count(), c.calibracion) << c.texto;
    EXPECT_EQ(d.relieve.Count(), c.relieve) << c.texto;
    EXPECT_EQ(d.elevacion.Count(), c.elevacion) << c.texto;
    EXPECT_EQ(d.vectoriales.Count(), c.vectorial) << c.texto;
    EXPECT_EQ(d.mapas.Count(), c.mapa) << c.texto;
    EXPECT_EQ(d.tracks.Count(), c.track) << c.texto;
    EXPECT_EQ(d.balizas.Count(), c.balizas) << c.texto;
    EXPECT_EQ(d.gps.Count(), c.gps) << c.texto;
    int32_t flags = 0;
    // These are the nine kinds that have a list. The result of Lista_Tipo is dereferenced
    // unchecked, so only known kinds belong here.
    for (int32_t k : {1, 2, 3, 6, 8, 9, 10, 11, 12}) {
      Vector<TTipotFitxPlugIn>& l = *d.Lista_Tipo(k);
      for (int32_t i = 0; i < l.Count(); ++i) flags += l[i].flag;
    }
    EXPECT_EQ(flags, c.flags) << c.texto;
  }
}

TEST(ListaMapasPlugIn, LookupsByKindAndTheFlagRequest) {
  TListaMapasPlugIn lista;
  lista.plugins.Insert(Declarado("1|Plain|jpg|1001|Flagged|jpg|12|Elevation|hgt|2|Cal|cal"));
  lista.plugins.Insert(Declarado("1001|Photo|JPG|1|Png|png|8|Track|trk|11|Map|mfl|6|Vector|vmp|3|Relief|rlf"));
  TStringNomFitx const jpg("d\\photo.Jpg");
  EXPECT_EQ(lista.Find_Raster_Type(jpg, false), 0);
  // The first plug-in's first "jpg" entry has no flag, so the flag request passes it over.
  EXPECT_EQ(lista.Find_Raster_Type(jpg, true), 1);
  // Elevation files count as images too: "hgt" is declared under kind 12 and not as a raster type.
  // Calibration files do not.
  EXPECT_TRUE(lista.Can_Read_Image(TStringNomFitx("x.hgt")));
  EXPECT_FALSE(lista.Can_Read_Image(TStringNomFitx("x.cal")));
  EXPECT_TRUE(lista.Has_PNG_Reader());
  EXPECT_EQ(lista.Find_Track_Type(TStringNomFitx("a.trk")), 1);
  EXPECT_EQ(lista.Find_Map_File_Type(TStringNomFitx("a.mfl")), 1);
  EXPECT_EQ(lista.Find_Vector_Map_Type(TStringNomFitx("a.vmp")), 1);
  EXPECT_EQ(lista.Find_Relief_Type(TStringNomFitx("a.rlf")), 1);
  EXPECT_EQ(lista.Find_Elevation_Type(TStringNomFitx("a.hgt")), 0);
  EXPECT_FALSE(lista.Can_Read_Calibration(TStringNomFitx("noextension")));
  EXPECT_FALSE(lista.Can_Read_Waypoints(TStringNomFitx("a.trk")));
  // A plug-in out of service stays in the list but is passed over. "jpg" moves on to the second
  // plug-in, and "hgt", declared by the first alone, has no reader left.
  lista.plugins[0].fuera_de_servicio = true;
  EXPECT_EQ(lista.Find_Raster_Type(jpg, false), 1);
  EXPECT_FALSE(lista.Can_Read_Elevation(TStringNomFitx("x.hgt")));
}

TEST(ListaMapasPlugIn, GpsProtocolsInPlugInOrder) {
  TListaMapasPlugIn lista;
  lista.plugins.Insert(Declarado("10|My receiver|myrcv|10|Other|oth"));
  lista.plugins.Insert(Declarado("10|Second|MYRCV"));
  Vector<DString> protocolos(0, 5);
  lista.List_GPS_Protocols(protocolos);
  // "myrcv" and "MYRCV" are both listed: identifiers that differ in case are two protocols, unlike
  // extensions, where case is ignored.
  ASSERT_EQ(protocolos.Count(), 3);
  EXPECT_EQ(protocolos[0], "My receiver|myrcv");
  EXPECT_EQ(protocolos[2], "Second|MYRCV");
  EXPECT_EQ(lista.Find_GPS_Protocol("myrcv"), &lista.plugins[0]);
  // Identifiers compare with case.
  EXPECT_EQ(lista.Find_GPS_Protocol("MYRCV"), &lista.plugins[1]);
  EXPECT_EQ(lista.Find_GPS_Protocol("none"), nullptr);
}

namespace {
DString Carpeta_Mapas() { return DString("C:\\maps"); }
}  // namespace

TEST(ListaMapasPlugIn, DialogLists) {
  TListaMapasPlugIn lista;
  // A description that starts with "$" keeps its type out of the dialogs: neither hidden entry
  // appears in the filters expected below.
  lista.plugins.Insert(Declarado(
      "1|$Hidden raster|hid|1|Raster|ras|1001|Flagged raster|fras|2|Calibration|cal|2|$Hidden calibration|hcal|"
      "11|Map file|mfl|8|Track|trk8|1008|Flagged track|ftrk|9|Waypoints|wp9|1009|Flagged waypoints|fwp|"
      "10|My receiver|myrcv"));
  struct Caso {
    int modo;  // 0 raster, 1 map, 2 track, 3 waypoints
    // When true, only types declared with the 1000 flag are offered. The map list has no such
    // argument.
    bool restringido;
    char const* filtro;
  };
  for (Caso c : {Caso{0, true, "Old|*.old|Flagged raster (*.fras)|*.fras"},
                 Caso{0, false, "Old|*.old|Raster (*.ras)|*.ras|Flagged raster (*.fras)|*.fras"},
                 Caso{1, false, "Old|*.old|Calibration (*.cal)|*.cal|Map file (*.mfl)|*.mfl"},
                 Caso{2, true, "Old|*.old|Flagged track (*.ftrk)|*.ftrk"},
                 Caso{2, false, "Old|*.old|Track (*.trk8)|*.trk8|Flagged track (*.ftrk)|*.ftrk"},
                 Caso{3, true, "Old|*.old|Flagged waypoints (*.fwp)|*.fwp"},
                 Caso{3, false, "Old|*.old|Waypoints (*.wp9)|*.wp9|Flagged waypoints (*.fwp)|*.fwp"}}) {
    // The callback is static and would stay set for other tests. No ASSERT stands between here and
    // the call that clears it, so a failed check cannot skip the clearing.
    TListaMapasPlugIn::Set_Lee_Carpeta_Mapas(Carpeta_Mapas);
    TVecDatosSubtipo subtipos;
    // Starts with an entry of its own to show that new ones are added behind it, after a "|", and
    // do not replace it.
    DString filtro("Old|*.old");
    switch (c.modo) {
      case 0: lista.Add_Raster_File_Types(subtipos, filtro, c.restringido); break;
      case 1: lista.Add_Map_File_Types(subtipos, filtro); break;
      case 2: lista.Add_Track_File_Types(subtipos, filtro, c.restringido); break;
      default: lista.Add_Waypoint_File_Types(subtipos, filtro, c.restringido); break;
    }
    TListaMapasPlugIn::Set_Lee_Carpeta_Mapas(nullptr);
    EXPECT_EQ(filtro, c.filtro) << c.modo << c.restringido;
    ASSERT_GE(subtipos.Count(), 1);
    for (int32_t i = 0; i < subtipos.Count(); ++i) {
      EXPECT_EQ(subtipos[i].subtipo, 20000);
      ASSERT_EQ(subtipos[i].Count(), 1);
      // The maps folder is filled in for the map types alone; the other three lists leave it
      // empty.
      EXPECT_EQ(subtipos[i].carpeta, c.modo == 1 ? "C:\\maps" : "");
    }
    // In map mode the calibration type comes first and the map file second, so "a.MFL" gives 1,
    // again without regard to case. The other modes look for an extension nobody declared.
    EXPECT_EQ(subtipos.Find_By_Extension(TStringNomFitx(c.modo == 1 ? "a.MFL" : "x.none")), c.modo == 1 ? 1 : -1);
  }
  // An empty filter text gets no leading "|".
  TVecDatosSubtipo subtipos;
  DString filtro;
  lista.Add_Track_File_Types(subtipos, filtro, true);
  EXPECT_EQ(filtro, "Flagged track (*.ftrk)|*.ftrk");
}
