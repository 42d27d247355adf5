/*
 * Runs Describe_File_Kind, which fills a file dialog's type list, filter text, default extension
 * and start folder for a numbered kind of request, against tables of expected results. Add_Subtipo
 * is tested on its own for the table entries behind those lists, and plug-ins are then loaded to
 * see where their types land. Expected filters are written with language keys in braces and go
 * through Con_Textos before they are compared. The tests share global state, namely the maps
 * folders in TConfig, the last folder remembered per kind and the plug-in list, so a case has to
 * set that state before it calls Describe.
 */
#include "engine/facade/datos_subtipo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/facade/tipos_fichero_prueba.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Con_Textos;

// Keeps list order and repeated ids, so comparing the result checks both. An id of -1 is the
// combined entry that gathers the patterns of the types after it, as in -1, 700, 705 for opening
// kind 4.
std::vector<int32_t> Ids(TVecDatosSubtipo const& lista) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < lista.Count(); ++i) ids.push_back(lista[i].subtipo);
  return ids;
}

// Extensions come without the "*." and in the case of the pattern: "*.KMZ;*.KML" gives KMZ and
// KML, while "*.qjt" gives qjt. A type without a pattern gives an empty vector.
std::vector<std::string> Extensiones(TDatosSubtipo const& tipo) {
  std::vector<std::string> e;
  for (int32_t i = 0; i < tipo.Count(); ++i) e.push_back(tipo[i].c_str());
  return e;
}

// Collects the outputs of one call. The members that start with odd values tell an output left
// alone from one written as empty; those that start empty cannot show that, so a test that needs
// it fills them first.
struct Descrito {
  bool conocido = false;
  DString filtro;
  DString extension;
  DString carpeta;
  DString extra{"(untouched)"};
  int32_t preseleccion = -7;
  TVecDatosSubtipo lista;
};

// Pass a fresh Descrito for each call, since Add_Subtipo appends to the list and the filter it is
// given. The name matters as well: kind 0 answers the extension "TRK" for an empty name but "igc"
// for "\x\a.igc".
void Describe(int32_t tipo, bool guardar, char const* nombre, Descrito& d) {
  // The result is stored rather than asserted here, so the caller can stop its own test; an ASSERT
  // in a helper would only return from the helper.
  d.conocido = Describe_File_Kind(tipo, d.filtro, d.extension, d.carpeta, d.extra, guardar, TStringNomFitx(nombre),
                                  d.lista, d.preseleccion);
}

using TiposFichero = quorv_test::AjustesTiposFichero;

// Filters of the file types the rows below share.
#define TRK "{I0^} (*.TRK)|*.TRK"
// These macros are plain string literals that the compiler joins with their neighbours. None
// begins or ends with "|", so the separator has to be written wherever two of them meet.
#define IGC "{I0^} (*.IGC)|*.IGC"
#define GPX "{E178}|*.GPX"
#define TRACKS_LEER \
  TRK "|" IGC "|{I0^} (*.BTRK)|*.BTRK|" GPX "|Google Earth Track Files (*.kmz)|*.KMZ;*.KML|{I85}|*.PLT|{I92}|*.CMP|" \
      "{E83}|*.TXT|APRS logs (*.APRS)|*.APRS|Magellan Tracklogs (*.log)|*.LOG|NMEA logs (*.NMEA)|*.NMEA"
// Must follow the order of the types in TRACKS_LEER. There are twelve patterns for eleven types,
// because the Google Earth type brings both KMZ and KML.
#define PATRONES_TRACKS "*.TRK;*.IGC;*.BTRK;*.GPX;*.KMZ;*.KML;*.PLT;*.CMP;*.TXT;*.APRS;*.LOG;*.NMEA"
#define RUTAS_LEER "{J0}|*.RTE|{I165}|*.OLC|{E83}|*.TXT|" GPX
// Saving offers only ids 800 and 803 of the four route types that opening offers, so the OLC and
// TXT entries drop out.
#define RUTAS_GUARDAR "{J0}|*.RTE|" GPX
#define IMAGENES "{K3} (*.BMP)|*.BMP|{K3} (*.JPG)|*.JPG|{K3} (*.PNG)|*.PNG"
#define DEM "QuorvGPS DEM (*.qdem)|*.QDEM"

// The combined entry joins its types' patterns in list order and keeps repeats. Opening kind 2
// lists id 192 twice, so "*.MPVF;*.VMAP" stands twice in its pattern; saving kind 56 has "*.GPX"
// twice, from ids 803 and 10.
TEST_F(TiposFichero, EveryKindOffersItsFileTypesFiltersAndFolders) {
  struct Fila {
    int32_t tipo;
    bool guardar;
    char const* nombre;
    // Empty for kinds whose filter is a fixed text with no entries in the list, such as kind 3.
    std::vector<int32_t> ids;
    std::string filtro;
    std::string extension;
    // May hold several folders joined by ";": kind 14 gets both maps folders, while kinds 2 and 25
    // get only the first.
    std::string carpeta;
  };
  // Depends on where the test program lies, so it is worked out at run time instead of being
  // written into the row.
  std::string const scripts = std::string(TStringNomFitx::Ret_Path_Exe().c_str()) + "\\scripts";
  Fila const filas[] = {
      {0, true, "", {0, 1, 10}, TRK "|" IGC "|" GPX, "TRK", "\\datos"},
      {0, false, "\\x\\a.igc", {-1, 0, 1, 13, 10, 12, 3, 5, 6, 7, 11, 8},
       "{E299}|" PATRONES_TRACKS "|" TRACKS_LEER, "igc", "\\datos"},
      {1, false, "", {9, 1000}, "Text Format Tracks (*.txt)|*.TXT|All files (*.*)|*.*", "", ""},
      {2, true, "", {193, 192, 502},
       "{K2} (*.IMP)|*.IMP|QuorvGPS Fast Vector Maps (*.MPVF,*.VMAP)|*.MPVF;*.VMAP|" DEM, "", "\\mapas1"},
      {2, false, "", {-1, 193, 192, 202, 210, 192, 197, 502},
       "{E299}|*.IMP;*.MPVF;*.VMAP;*.RMAP;*.RTMAP;*.HMAP;*.MPVF;*.VMAP;*.ECW;*.QDEM|{K2} (*.IMP)|*.IMP|"
       "QuorvGPS Fast Vector Maps (*.MPVF,*.VMAP)|*.MPVF;*.VMAP|QuorvGPS RASTER maps (*.RMAP)|*.RMAP;*.RTMAP|"
       "QuorvGPS HyperMaps (*.HMAP)|*.HMAP|QuorvGPS Fast Vector Maps (*.MPVF,*.VMAP)|*.MPVF;*.VMAP|{K28}|*.ECW|" DEM,
       "", "\\mapas1"},
      {3, false, "", {}, "{K3}(*.BMP)|*.bmp", "BMP", ""},
      {4, true, "", {700, 705}, "{L0}|*.WPT|" GPX, "WPT", "\\datos"},
      {4, false, "", {-1, 700, 705}, "Waypoints (*.wpt,*.gpx)|*.WPT;*.GPX|{L0}|*.WPT|" GPX, "WPT", "\\datos"},
      {5, true, "", {800, 803}, RUTAS_GUARDAR, "RTE", "\\datos"},
      {5, false, "", {800, 801, 802, 803}, RUTAS_LEER, "RTE", "\\datos"},
      {8, false, "", {}, "{G33}|*.txt", "TXT", ""},
      {11, true, "", {}, "{E15}|*.html", "HTML", ""},
      {13, true, "", {1200, 1201, 1202}, "{E0}|*.qjt|" GPX "|Google Earth Files (*.kmz)|*.KMZ;*.KML", "QJT",
       "\\mapas1;\\mapas2"},
      {13, false, "", {-1, 1200, 1201, 1202},
       "{H27} (*.qjt,*.gpx,*.kmz,*.kml)|*.qjt;*.GPX;*.KMZ;*.KML|{E0}|*.qjt|" GPX
       "|Google Earth Files (*.kmz)|*.KMZ;*.KML",
       "QJT", "\\mapas1;\\mapas2"},
      // One file type: nothing to combine.
      {14, false, "", {502}, DEM, "QDEM", "\\mapas1;\\mapas2"},
      {16, false, "", {502}, DEM, "", "\\mapas1;\\mapas2"},
      {22, true, "", {502}, DEM, "", "\\mapas1;\\mapas2"},
      {25, true, "", {}, "{K2}(*.IMP)|*.imp", "IMP", "\\mapas1"},
      {30, true, "", {15, 16, 17}, IMAGENES, "", ""},
      {30, false, "", {-1, 15, 16, 17, 25},
       "{K3} (*.bmp,*.jpg,*.png,*.gif)|*.BMP;*.JPG;*.PNG;*.GIF|" IMAGENES "|{K3} (*.GIF)|*.GIF", "", ""},
      {31, false, "", {15, 16, 17, 18, 27, 202},
       IMAGENES "|{K3} (*.ECW)|*.ECW|{K3}jpeg2000 (*.JP2)|*.JP2|QuorvGPS RASTER maps (*.RMAP)|*.RMAP;*.RTMAP", "BMP",
       "\\mapas1"},
      {32, false, "", {}, "", "", "\\mapas1"},
      {33, false, "", {202}, "QuorvGPS RASTER maps (*.RMAP)|*.RMAP;*.RTMAP", "", ""},
      {40, false, "", {}, "{E125}|*.WAV|Executable files (*.EXE)|*.EXE", "WAV", ""},
      {41, false, "", {}, "Executable files (*.EXE)|*.EXE", "EXE", ""},
      {43, false, "", {-1, 602, 1200, 600, 700, 709, 800, 502},
       "{E299}|*.IMP;*.MAP;*.ECW;*.RMAP;*.RTMAP;*.MPVF;*.VMAP;*.qjt;*.TRK;*.IGC;*.PLT;*.BTRK;*.GPX;*.WPT;*.LOC;"
       "*.RTE;*.QDEM|{K2} (*.imp,*.map,*.mpvf,*.vmap)|*.IMP;*.MAP;*.ECW;*.RMAP;*.RTMAP;*.MPVF;*.VMAP|{E0}|*.qjt|"
       "{I0} (*.trk,*.igc,*.plt,*.gpx)|*.TRK;*.IGC;*.PLT;*.BTRK;*.GPX|{L0}|*.WPT|Geocaching Waypoints (*.LOC)|*.LOC|"
       "{J0}|*.RTE|" DEM,
       "", "\\datos;\\mapas1;\\mapas2"},
      {45, false, "", {}, "All files (*.*)|*.*", "", "\\datos"},
      {46, true, "", {}, "All files (*.*)|*.*", "", ""},
      {48, false, "", {}, "{E125}|*.WAV", "", "\\datos"},
      {50, false, "", {704, 1000}, "Text Format Waypoints (*.txt)|*.TXT|All files (*.*)|*.*", "", ""},
      {51, false, "", {1100}, "QuorvGPS Script file (*.qgs)|*.QGS", "", scripts},
      {52, false, "", {16}, "{K3} (*.JPG)|*.JPG", "PHOTO", "\\fotos"},
      {56, true, "", {-1, 800, 803, 0, 1, 10}, "{E299}|*.RTE;*.GPX;*.TRK;*.IGC;*.GPX|" RUTAS_GUARDAR "|" TRK "|" IGC "|" GPX,
       "RTE", "\\datos"},
      {56, false, "", {-1, 800, 801, 802, 803, 0, 1, 13, 10, 12, 3, 5, 6, 7, 11, 8},
       "{E299}|*.RTE;*.OLC;*.TXT;*.GPX;" PATRONES_TRACKS "|" RUTAS_LEER "|" TRACKS_LEER, "RTE", "\\datos"},
  };
  // A loaded plug-in would add its own entries and lengthen the combined patterns, and the exact
  // comparisons below would then fail for a reason unrelated to the rows.
  ASSERT_EQ(TListaMapasPlugIn::Global().plugins.Count(), 0);
  for (Fila const& f : filas) {
    SCOPED_TRACE(testing::Message() << "kind " << f.tipo << (f.guardar ? " saving" : " opening"));
    Descrito d;
    Describe(f.tipo, f.guardar, f.nombre, d);
    // Ends the whole test, not just this row, so the rows after an unknown kind are not checked.
    ASSERT_TRUE(d.conocido);
    EXPECT_EQ(Ids(d.lista), f.ids);
    EXPECT_EQ(std::string(d.filtro.c_str()), Con_Textos(f.filtro));
    EXPECT_EQ(std::string(d.extension.c_str()), f.extension);
    EXPECT_EQ(std::string(d.carpeta.c_str()), f.carpeta);
    // Only the track kind has an extra text, and only the kind of every format a preselection.
    EXPECT_EQ(std::string(d.extra.c_str()), f.tipo == 0 ? "\\datos\\ultimo.trk" : "(untouched)");
    EXPECT_EQ(d.preseleccion, f.tipo == 43 ? 2 : -7);
  }
}

// Covers gaps between the known kinds as well as numbers outside them, such as -1 and 1001.
TEST_F(TiposFichero, KindsWithoutFileTypesLeaveEveryOutputAsItWas) {
  for (int32_t tipo : {6, 7, 9, 10, 12, 15, 17, 21, 23, 24, 26, 42, 44, 47, 49, 53, 55, 57, 59, -1, 1001}) {
    DString filtro("F|*.f");
    DString extension("E");
    DString carpeta("\\c");
    DString extra("X");
    int32_t preseleccion = 9;
    TVecDatosSubtipo lista;
    // Starts from a list and a filter that already hold something, so that both clearing and
    // appending would show. The filter becomes "F|*.f", a "|" and then the text of entry 700.
    lista.Add_Subtipo(700, filtro);
    EXPECT_FALSE(Describe_File_Kind(tipo, filtro, extension, carpeta, extra, false, TStringNomFitx("a.wpt"), lista,
                                    preseleccion))
        << tipo;
    EXPECT_EQ(std::string(filtro.c_str()), Con_Textos("F|*.f|{L0}|*.WPT")) << tipo;
    // Joins three outputs into one comparison: "E", "\c" and "X" give "E\cX", and a change to one
    // of them breaks it.
    EXPECT_EQ(std::string(extension.c_str()) + carpeta.c_str() + extra.c_str(), "E\\cX") << tipo;
    EXPECT_EQ(preseleccion, 9);
    EXPECT_EQ(Ids(lista), std::vector<int32_t>{700});
  }
}

// Adds one entry at a time to an empty list and filter, which is why the expected filters have no
// leading "|".
TEST_F(TiposFichero, FileTypesOfTheTableCarryTheirExtensionsAndFolders) {
  struct Fila {
    int32_t id;
    std::string filtro;
    std::vector<std::string> extensiones;
    std::string carpeta;
  };
  std::string const scripts = std::string(TStringNomFitx::Ret_Path_Exe().c_str()) + "\\scripts";
  Fila const filas[] = {
      {12, "Google Earth Track Files (*.kmz)|*.KMZ;*.KML", {"KMZ", "KML"}, ""},
      {14, "{I0^} (*.TCX)|*.TCX;*.CRS", {"TCX", "CRS"}, ""},
      {27, "{K3}jpeg2000 (*.JP2)|*.JP2", {"JP2"}, ""},
      {304, "{K71}(*.E00)|*.E00", {"E00"}, ""},
      {501, "{E46}(*.3DR)|*.3DR", {"3DR"}, ""},
      {502, DEM, {"QDEM"}, "\\mapas1;\\mapas2"},
      {600, "{I0} (*.trk,*.igc,*.plt,*.gpx)|*.TRK;*.IGC;*.PLT;*.BTRK;*.GPX", {"TRK", "IGC", "PLT", "BTRK", "GPX"},
       "\\datos"},
      {604, "{N85} (*.hdr,*.qdem)|*.HDR;*.QDEM", {"HDR", "QDEM"}, "\\mapas1;\\mapas2"},
      {710, "Waypoints BWPT (*.BWPT)|*.BWPT", {"BWPT"}, "\\datos"},
      {804, "Magellan Routes  RTE (*.RTE)|*.RTE", {"RTE"}, "\\datos"},
      {1000, "All files (*.*)|*.*", {"*"}, ""},
      {1100, "QuorvGPS Script file (*.qgs)|*.QGS", {"QGS"}, scripts},
      {1200, "{E0}|*.qjt", {"qjt"}, "\\mapas1;\\mapas2"},
      {1300, "{W27} (*.JPG)|*.JPG", {"JPG"}, ""},
      {1500, "QuorvGPS Hipsometric colors (*.hipcolrs)|*.hipcolrs", {"hipcolrs"}, ""},
      // The separator of a file list: no description, no pattern.
      {902, "|", {}, ""},
  };
  for (Fila const& f : filas) {
    TVecDatosSubtipo lista;
    DString filtro;
    lista.Add_Subtipo(f.id, filtro);
    // Has to stop the test here, because the checks below read element 0.
    ASSERT_EQ(lista.Count(), 1) << f.id;
    EXPECT_EQ(lista[0].subtipo, f.id);
    EXPECT_EQ(std::string(filtro.c_str()), Con_Textos(f.filtro)) << f.id;
    EXPECT_EQ(Extensiones(lista[0]), f.extensiones) << f.id;
    EXPECT_EQ(std::string(lista[0].carpeta.c_str()), f.carpeta) << f.id;
  }
  // Ids the table lacks change nothing; a second entry follows a "|".
  TVecDatosSubtipo lista;
  DString filtro("A|*.a");
  // The combined entry's id, -1, is among these: it is no row of the table, so it cannot be added
  // by id.
  for (int32_t id : {23, 1001, -1, 99999}) lista.Add_Subtipo(id, filtro);
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_STREQ(filtro.c_str(), "A|*.a");
  lista.Add_Subtipo(902, filtro);
  // Traced: "A|*.a" gets the joining "|", then the entry's own text, which is a lone "|" between
  // an empty description and an empty pattern.
  EXPECT_STREQ(filtro.c_str(), "A|*.a||");
  // The language lines of the descriptions are in the shipped file.
  for (char const* linea : {"{I0}", "{I85}", "{E178}", "{K2}", "{K3}", "{N85}", "{L0}", "{J0}", "{W27}", "{H27}"}) {
    EXPECT_FALSE(Con_Textos(linea).empty()) << linea;
  }
}

// A remembered folder wins even where the kind has no folder of its own, as with kind 3, or where
// no maps folder is set, as with kind 25.
TEST_F(TiposFichero, StartFolderIsTheLastChosenElseTheKindsOwn) {
  struct Fila {
    int32_t tipo;
    char const* mapas;
    char const* recordada;
    std::string carpeta;
  };
  Fila const filas[] = {
      {4, "\\m", "", "\\datos"},
      {4, "\\m", "\\elegida", "\\elegida"},
      {25, "\\m1;\\m2", "", "\\m1"},
      // No maps folder: nothing to fall back on.
      {25, "", "", ""},
      {2, "", "", ""},
      {25, "", "\\elegida", "\\elegida"},
      {3, "\\m", "", ""},
      {3, "\\m", "\\elegida", "\\elegida"},
  };
  for (Fila const& f : filas) {
    // Both settings are global and are read during the call, so they must be in place before
    // Describe runs.
    TConfig::Global().Maps2 = f.mapas;
    Set_Last_Open_Folder(f.tipo, f.recordada);
    Descrito d;
    // Filled beforehand so that an expected "" proves the folder was emptied, not merely left
    // alone.
    d.carpeta = "\\antes";
    Describe(f.tipo, false, "", d);
    EXPECT_EQ(std::string(d.carpeta.c_str()), f.carpeta) << f.tipo << " " << f.mapas << " " << f.recordada;
    // Forgets the choice again so that it does not reach later cases of the same kind.
    Set_Last_Open_Folder(f.tipo, "");
  }
  // The last folder of one kind is not another's.
  Set_Last_Open_Folder(5, "\\rutas");
  Descrito d;
  Describe(4, false, "", d);
  EXPECT_STREQ(d.carpeta.c_str(), "\\datos");
}

// The last folders are the run's own: a new run of the program starts with none, whatever this one
// chose. The check is a child run of this program.
TEST_F(TiposFichero, LastFoldersStartEmptyInEveryRun) {
  // Sets a folder for all kinds in this process first; if they were stored outside it, the child
  // would find them and fail.
  for (int32_t t = 0; t < kTiposPeticionFichero; ++t) Set_Last_Open_Folder(t, "\\elegida");
  char self[4096];
  // readlink does not end the text with a zero, so one byte is held back for the terminator
  // written below.
  ssize_t const n = readlink("/proc/self/exe", self, sizeof self - 1);
  // On failure readlink gives -1, which would make the terminator land before the start of the
  // buffer.
  ASSERT_GT(n, 0);
  self[n] = 0;
  // The variable tells the child test that it was started from here, and the quotes keep a path
  // with spaces in one piece. The child is disabled in normal runs, hence the extra flag, and the
  // filter spells out its full name, so the two must be renamed together.
  std::string const orden = std::string("env QUORV_LAST_FOLDERS_CHILD=1 '") + self +
                            "' --gtest_also_run_disabled_tests --gtest_filter=TiposFicheroHijo.DISABLED_LastFoldersChild";
  EXPECT_EQ(quorv_test::RunCommand(orden), 0);
}

// Without the fixture, which would empty the folders itself.
TEST(TiposFicheroHijo, DISABLED_LastFoldersChild) {
  ASSERT_NE(std::getenv("QUORV_LAST_FOLDERS_CHILD"), nullptr) << "run by LastFoldersStartEmptyInEveryRun only";
  for (int32_t t = 0; t < kTiposPeticionFichero; ++t) {
    EXPECT_STREQ(Get_Last_Open_Folder(t).c_str(), "") << t;
  }
}

TEST_F(TiposFichero, PlugInsAddTheirTypesInPlugInOrder) {
  std::string const carpeta = quorv_test::NewTempSubdir("tipos_plugins");
  TListaMapasPlugIn& plugins = TListaMapasPlugIn::Global();
  DString error;
  // Load_PlugIn answers the plug-in's position, 0 and then 1. The order of loading decides the
  // order of the entries expected below.
  ASSERT_EQ(plugins.Load_PlugIn(quorv_test::Copia_PlugIn("tiposa", carpeta), error), 0) << error.c_str();
  ASSERT_EQ(plugins.Load_PlugIn(quorv_test::Copia_PlugIn("tiposb", carpeta), error), 1) << error.c_str();
  struct Fila {
    int32_t tipo;
    bool guardar;
    // The plug-ins' entries after the kind's own, by extension.
    std::vector<std::string> extensiones;
    // The filter text after the last of the kind's own.
    std::string cola;
  };
  Fila const filas[] = {
      {0, false, {"atrk", "btrk"}, "|Alpha track (*.atrk)|*.atrk|Beta track (*.btrk)|*.btrk"},
      {0, true, {}, ""},
      {4, false, {"awpt", "bwpt"}, "|Alpha waypoints (*.awpt)|*.awpt|Beta waypoints (*.bwpt)|*.bwpt"},
      // Saving offers what the plug-ins can write.
      {4, true, {"bwpt"}, "|Beta waypoints (*.bwpt)|*.bwpt"},
      {2, true, {"acal", "amap", "bmap"},
       "|Alpha calibration (*.acal)|*.acal|Alpha map (*.amap)|*.amap|Beta map (*.bmap)|*.bmap|"},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(testing::Message() << "kind " << f.tipo << (f.guardar ? " saving" : " opening"));
    Descrito d;
    Describe(f.tipo, f.guardar, "", d);
    std::vector<std::string> de_plugins;
    for (int32_t i = 0; i < d.lista.Count(); ++i) {
      // Plug-in types share the one id 20000, so they can only be told apart by their first
      // extension.
      if (d.lista[i].subtipo == 20000) de_plugins.push_back(d.lista[i][0].c_str());
    }
    EXPECT_EQ(de_plugins, f.extensiones);
    // An empty text would be found in any filter, so a row without a tail skips the search and
    // relies on the empty list above.
    if (!f.cola.empty()) {
      EXPECT_NE(std::string(d.filtro.c_str()).find(f.cola), std::string::npos) << d.filtro.c_str();
    }
  }
  // The tracks' combined entry covers the plug-ins' tracks too.
  Descrito d;
  Describe(0, false, "", d);
  // The leading ";" ties the plug-ins' patterns to the end of the built-in ones, and the closing
  // "|" shows that nothing follows them in the combined entry.
  EXPECT_NE(std::string(d.filtro.c_str()).find(";*.NMEA;*.atrk;*.btrk|"), std::string::npos);
  // The list is global, and the test of the built-in types requires it to be empty.
  plugins.Reset();
}

}  // namespace
