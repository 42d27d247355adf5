/*
 * Exercises the map catalogue on files written to disk: what a scan keeps, reads again, skips or
 * purges, when a load turns into a scan, and which map or grid is picked for a point. One fixture
 * scans folders directly, one leaves an index that lags behind its folder, and one scans
 * overlapping maps of different scales. Configuration, memory limit and common log are global
 * objects, so the tests set them just before the calls that depend on them. Results are read from
 * the catalogue's lists, from the index file through a second catalogue, or from the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/memory_limit.h"
#include "engine/facade/config.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "tests/maps/catalogue/catalogo_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using namespace catalogo_test;

// Calls Scan_Folders directly, so that neither the schedule nor the index file decides what is
// read.
class Scan : public Catalogo {
 protected:
  // The entries by full name, to tell an entry kept from one read again.
  static std::vector<TChartIndex*> Entradas(TIndiceMapas& c) {
    std::vector<TChartIndex*> v;
    for (int32_t i = 0; i < c.Maps.Count(); ++i) v.push_back(&c.Maps[i]);
    return v;
  }
  // Seen is cleared on every entry first because a scan sets it to 1 on those it meets; marks left
  // from the previous scan would hide which files are still there.
  static void Escanea(TIndiceMapas& c) {
    bool cambiado = false;
    Vector<DString> carpetas(4, 4);
    // The folder list is split from the configured text, which a test may just have replaced, so
    // it is split again before it is copied.
    TConfig::Global().Maps2.Resplit();
    carpetas = TConfig::Global().Maps2.Folders;
    for (int32_t i = 0; i < c.Maps.Count(); ++i) c.Maps[i].Seen = 0;
    for (int32_t i = 0; i < c.Dems.Count(); ++i) c.Dems[i].Seen = 0;
    c.Scan_Folders(nullptr, carpetas, cambiado);
  }
};

TEST_F(Scan, AnUnchangedTreeReadsNothingAgainAndDatesDecide) {
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  // Lies in a subfolder, so finding it shows that the scan descends.
  Ozi_Con_Bmp("sub/b", 401000, 4600000, 10);
  Qdem("d", 20, 30.0);
  TIndiceMapas c(nullptr);
  Escanea(c);
  ASSERT_EQ(c.Maps.Count(), 2);
  ASSERT_EQ(c.Dems.Count(), 1);
  TDemIndex* dem = &c.Dems[0];
  std::vector<TChartIndex*> const antes = Entradas(c);
  Escanea(c);
  // The same addresses in the same order mean that no entry was replaced, and Seen at 1 below that
  // each was nevertheless met.
  EXPECT_EQ(Entradas(c), antes);
  EXPECT_EQ(&c.Dems[0], dem);
  for (auto* e : antes) EXPECT_EQ(e->Seen, 1);

  // A date moved by more than a minute either way reads the file again.
  struct Caso {
    int segundos;
    bool leido;
  };
  // The cases sit one second either side of the limit of 60: at 59 the entry keeps its old stamp
  // and the difference is 0, at 61 it is read again and the difference is 61.
  for (Caso caso : {Caso{59, false}, Caso{-59, false}, Caso{61, true}, Caso{-61, true}}) {
    TChartIndex* a = c.Find_Map_By_File(N(Mapa("a.imp")));
    // Copied by value, since a scan that reads the file again deletes the entry and leaves the
    // pointer dangling.
    TTempsUTC const sello = a->Time_Stamp;
    fs::path const ruta = Mapa("a.imp");
    auto const fecha = fs::last_write_time(ruta);
    Mueve_Fecha(ruta, caso.segundos);
    bool cambiado = false;
    a->Seen = 0;
    // Called directly because Escanea keeps its change flag to itself.
    c.Scan_Folder(N(mapas), cambiado, nullptr);
    EXPECT_EQ(cambiado, caso.leido) << caso.segundos;
    // A re-read entry carries the file's new date; a kept one its old. (The entry's address says
    // nothing: a freed entry's block may come back for the new one.)
    TChartIndex* despues = c.Find_Map_By_File(N(Mapa("a.imp")));
    ASSERT_NE(despues, nullptr);
    double const movido = static_cast<double>(despues->Time_Stamp - sello);
    EXPECT_NEAR(movido, caso.leido ? caso.segundos : 0, 1.0) << caso.segundos;
    EXPECT_EQ(c.Maps.Count(), 2);
    // The date is put back and scanned again so that the next case is measured from the same
    // starting point.
    fs::last_write_time(ruta, fecha);
    Escanea(c);
  }
}

TEST_F(Scan, SkippedFoldersHiddenFoldersAndLinkLoops) {
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  Imp_Con_Bmp(".oculta/b", 400000, 4600000, 10);
  // The link leads back to the folder that holds it. Following it would find a.imp again as
  // bucle/a.imp, and so on without end.
  fs::create_directory_symlink(mapas, Mapa("bucle"));
  fs::create_directories(dir + "/0otra");
  Escribe_Bytes(dir + "/0otra/c.bmp", mapa_test::Bmp(100, 100, [](int, int) { return 0u; }));
  Escribe_Bytes(dir + "/0otra/c.imp", Imp("c.bmp", 100, 100, 400000, 4600000, 10));
  // An entry beginning with "0" is a folder switched off.
  TConfig::Global().Maps2 = (N(mapas) + ";0" + N(dir + "/0otra") + ";0").c_str();
  // The list has three entries: the map folder, the other folder with a "0" before its path, and a
  // bare "0". Only the first is scanned.
  TIndiceMapas c(nullptr);
  Escanea(c);
  EXPECT_EQ(Nombres(c), std::vector<std::string>{Interno("a.imp")});
  // A folder reached through a link that leads outside the tree is scanned.
  fs::create_directory_symlink(dir + "/0otra", Mapa("enlace"));
  // The target is switched off in the list and its own name begins with "0", but neither counts
  // when it is reached through the link. The entry is named by the link's path, not by the
  // target's.
  Escanea(c);
  EXPECT_EQ(Nombres(c), (std::vector<std::string>{Interno("a.imp"), Interno("enlace/c.imp")}));
}

TEST_F(Scan, ImagesCalibratedTwiceAndHypermaps) {
  Rmap("c", 402000, 4600000, 10);
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  // The map inside the folder is catalogued as one entry under the folder's name, x.hmap, and not
  // as a mainfile of its own.
  Imp_Con_Bmp("x.hmap/mainfile", 403000, 4600000, 10);
  TIndiceMapas c(nullptr);
  Escanea(c);
  EXPECT_EQ(Nombres(c), (std::vector<std::string>{Interno("a.imp"), Interno("c.rmap"), Interno("x.hmap")}));
  TChartIndex* hiper = c.Find_Map_By_File(N(Mapa("x.hmap")));
  ASSERT_NE(hiper, nullptr);
  // An IMP for the image catalogued by itself takes its place; a second calibration of another kind
  // for an image that has one is left out.
  Escribe_Bytes(Mapa("c.imp"), Imp("c.rmap", 100, 100, 402000, 4600000, 10));
  Escribe_Bytes(Mapa("a2.map"), mapa_test::Ozi_Utm("a.bmp", 100, 100, 400000, 4600000, 10));
  Escanea(c);
  EXPECT_EQ(Nombres(c), (std::vector<std::string>{Interno("a.imp"), Interno("c.imp"), Interno("x.hmap")}));
  // The hypermap is known by its folder from one scan to the next.
  EXPECT_EQ(c.Find_Map_By_File(N(Mapa("x.hmap"))), hiper);
  Escanea(c);
  EXPECT_EQ(c.Find_Map_By_File(N(Mapa("x.hmap"))), hiper);
  // And through the index file, which keeps its main file's date.
  c.Load_Or_Scan(nullptr, true);
  // The forced scan has just written the index and stamped the schedule, so this unforced load
  // takes its entries from the index.
  TIndiceMapas d(nullptr);
  d.Load_Or_Scan(nullptr, false);
  TChartIndex* cargado = d.Find_Map_By_File(N(Mapa("x.hmap")));
  ASSERT_NE(cargado, nullptr);
  // Dates decide whether a file is read again, so an entry loaded without one could not be
  // recognised as unchanged by the scans below.
  EXPECT_FALSE(cargado->Time_Stamp.Is_Null());
  bool cambiado = false;
  Escanea(d);
  d.Scan_Folder(N(mapas), cambiado, nullptr);
  EXPECT_EQ(d.Find_Map_By_File(N(Mapa("x.hmap"))), cargado);
}

TEST_F(Scan, VectorMapsGiveCountriesAndPurgeRemovesWhatVanished) {
  quorv_test::TCreadorDoble creador;
  quorv_test::TCreadorDoble::al_crear = [](quorv_test::TMapaVectorialDoble& v) {
    TPuntoCoord a;
    a.Set_Grados(TPuntoGrados(1.4, 42.4));
    TPuntoCoord b;
    b.Set_Grados(TPuntoGrados(1.8, 42.7));
    v.extension.Extend(a);
    v.extension.Extend(b);
    v.Pon_Paises({"ANDORRA", "FRANCE"}, {}, 3, 4);
  };
  // The content is only a placeholder: extent and countries come from the al_crear callback set
  // above.
  Escribe_Bytes(Mapa("pais.mpvf"), "double");
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  Qdem("d", 20, 30.0);
  TIndiceMapas c(nullptr);
  Escanea(c);
  ASSERT_EQ(c.Maps.Count(), 2);
  TChartIndex* v = c.Find_Map_By_File(N(Mapa("pais.mpvf")));
  ASSERT_NE(v, nullptr);
  // The scan takes the countries from the vector map but does not leave the map attached to the
  // entry.
  EXPECT_FALSE(v->Has_Vector_Map());
  EXPECT_EQ(quorv_test::TCreadorDoble::ultimo, nullptr);
  ASSERT_EQ(c.Country_Count(), 2);
  EXPECT_EQ(Texto(c.Countries[1].Shown_Name), "FRANCE");

  fs::remove(Mapa("pais.mpvf"));
  fs::remove(Mapa("d.qdem"));
  bool cambiado = false;
  Escanea(c);
  EXPECT_EQ(Nombres(c), std::vector<std::string>{Interno("a.imp")});
  EXPECT_EQ(c.Dems.Count(), 0);
  // The countries came from pais.mpvf alone, so they go when its entry is purged.
  EXPECT_EQ(c.Country_Count(), 0);
  (void)cambiado;
}

TEST_F(Scan, BitDepthsAreCompletedAndProgressCounts) {
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  // The last argument, which carries BitsPerPixel for other maps, is empty, and no foto.jpg is
  // written; the depth of 24 expected below is filled in during the load. Type=9 is 8 + 1, so it
  // has the bit that Has_Type1_Maps looks for.
  Escribe_Bytes(Mapa("foto.imp"), Imp("foto.jpg", 100, 100, 400000, 4600000, 10, "Type=9\r\n", ""));
  Ozi_Con_Bmp("b", 401000, 4600000, 10);
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  // A map of kind bit 1 is catalogued.
  EXPECT_TRUE(c.Has_Type1_Maps());
  TChartIndex* foto = c.Find_Map_By_File(N(Mapa("foto.imp")));
  ASSERT_NE(foto, nullptr);
  EXPECT_EQ(foto->Bits_Per_Pixel, 24);

  TIndiceMapas d(nullptr);
  Scan_Progress progreso;
  d.Load_Or_Scan(&progreso, true);
  // One count for each of a.imp, foto.imp and b.map.
  EXPECT_EQ(progreso.total.load(), 3);
  EXPECT_EQ(progreso.done.load(), 3);
  // The message trails the counter: it reads 2/3 although done has already reached 3.
  std::string const mensaje = Texto(progreso.Message());
  EXPECT_NE(mensaje.find("2/3 "), std::string::npos) << mensaje;
  // rfind with position 0 can match only at the start, so this tests that the message begins with
  // the translated text.
  EXPECT_EQ(mensaje.rfind(Texto(TIdiomaDefGPS::Texto('K', 54)), 0), 0u) << mensaje;
}

TEST_F(Scan, ACancelledScanWritesNothingAndKeepsTheSchedule) {
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  TConfig& config = TConfig::Global();
  // Set beforehand so that a cancelled scan which cleared it would be noticed.
  config.Scan_forMaps_NextTime = true;
  TTemps const antes = config.LastTime_Scan_forMaps;
  TIndiceMapas c(nullptr);
  Scan_Progress progreso;
  // Raised before the scan starts, so the scan is cancelled from the outset.
  progreso.cancel = true;
  c.Load_Or_Scan(&progreso, true);
  EXPECT_FALSE(fs::exists(Programa("indexmap.dat")));
  EXPECT_TRUE(static_cast<bool>(config.Scan_forMaps_NextTime));
  EXPECT_TRUE(static_cast<TTemps>(config.LastTime_Scan_forMaps) == antes);
  // The same progress object serves for a new scan once its flag is lowered.
  progreso.cancel = false;
  c.Load_Or_Scan(&progreso, true);
  EXPECT_TRUE(fs::exists(Programa("indexmap.dat")));
  EXPECT_FALSE(static_cast<bool>(config.Scan_forMaps_NextTime));
}

// Whether Load_Or_Scan scanned: the index holds "a.imp" and the folder "a.imp" and "b.imp".
class Schedule : public Catalogo {
 protected:
  // b.imp is written after the scan, which is what makes the index one map short of the folder.
  void SetUp() override {
    Catalogo::SetUp();
    Imp_Con_Bmp("a", 400000, 4600000, 10);
    TIndiceMapas c(nullptr);
    c.Load_Or_Scan(nullptr, true);
    Imp_Con_Bmp("b", 401000, 4600000, 10);
  }
  static bool Escanea(bool forzar) {
    TIndiceMapas c(nullptr);
    c.Load_Or_Scan(nullptr, forzar);
    // The catalogue is new, so the count tells the source: 2 after a scan, 1 from the index, 0
    // when there is neither index nor scan.
    return c.Maps.Count() == 2;
  }
};

TEST_F(Schedule, Cases) {
  TConfig& config = TConfig::Global();
  TTemps ahora;
  ahora.Set_Ahora();
  TTemps viejo = ahora;
  // Against an interval of 86400 seconds, 86401 is one second overdue and 86000 is 400 seconds
  // early.
  viejo -= 86401.0;
  TTemps reciente = ahora;
  reciente -= 86000.0;
  struct Caso {
    char const* nombre;
    bool forzar;
    bool sin_indice;
    double intervalo;
    bool siguiente;
    TTemps ultimo;
    bool escanea;
  };
  // The last two rows enclose a threshold: with the index missing, a recent scan is repeated if
  // the interval is 2.2894e7 seconds, about 265 days, but not if it is 2.2895e7. With an interval
  // of 0 a scan is due at every load.
  Caso const casos[] = {
      {"forced", true, false, 86400, false, reciente, true},
      {"recent", false, false, 86400, false, reciente, false},
      {"old", false, false, 86400, false, viejo, true},
      {"next time", false, false, 86400, true, reciente, true},
      {"interval 0", false, false, 0, false, reciente, true},
      {"no index, short interval", false, true, 2.2894e7, false, reciente, true},
      {"no index, long interval", false, true, 2.2895e7, false, reciente, false},
  };
  std::string const indice = quorv_test::ReadFileBytes(Programa("indexmap.dat"));
  for (Caso const& caso : casos) {
    // A case that scans rewrites the index with both maps. Without the saved bytes the next case
    // would count 2 even when it only loaded the index.
    Escribe_Bytes(Programa("indexmap.dat"), indice);
    if (caso.sin_indice) fs::remove(Programa("indexmap.dat"));
    config.Scan_forMaps_Interval = TDifTemps(caso.intervalo);
    config.Scan_forMaps_NextTime = caso.siguiente;
    config.LastTime_Scan_forMaps = caso.ultimo;
    EXPECT_EQ(Escanea(caso.forzar), caso.escanea) << caso.nombre;
    if (caso.escanea) {
      EXPECT_FALSE(static_cast<bool>(config.Scan_forMaps_NextTime)) << caso.nombre;
      // The time was taken once before the loop, so the margin covers the duration of the cases.
      EXPECT_LT(std::abs(static_cast<double>(static_cast<TTemps>(config.LastTime_Scan_forMaps) - ahora)), 60.0);
    }
  }
}

// The engine log tells where the index was looked for and how the load went.
TEST_F(Schedule, TheLoadIsLogged) {
  TRegistra registro(Programa("engine.log").c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, false);
  fs::remove(Programa("indexmap.dat"));
  TIndiceMapas d(nullptr);
  d.Load_Or_Scan(nullptr, false);
  // The log is a local object, so the common pointer must be cleared before it is destroyed.
  TRegistra::Set_Comun(nullptr);
  std::string const log = quorv_test::ReadFileBytes(Programa("engine.log"));
  std::string const indice = N(Programa("indexmap.dat")).c_str();
  EXPECT_NE(log.find(indice + "  ok"), std::string::npos) << log;
  EXPECT_NE(log.find(indice + "  false Error opening index file"), std::string::npos) << log;
  EXPECT_EQ(Texto(c.nom), N(mapas).c_str());
}

TEST_F(Schedule, AddedFilesAndSingleFolders) {
  TConfig& config = TConfig::Global();
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, false);
  // One map means that the index was loaded and the folder not scanned, since b.imp is already on
  // disk.
  ASSERT_EQ(c.Maps.Count(), 1);
  ASSERT_EQ(c.Index_In_Step.load(), 1);
  // Cleared so that the value checked after Add_File can only come from that call.
  config.Scan_forMaps_NextTime = false;
  c.Add_File(N(Mapa("b.imp")));
  EXPECT_EQ(c.Maps.Count(), 2);
  EXPECT_TRUE(static_cast<bool>(config.Scan_forMaps_NextTime));
  {
    TIndiceMapas d(nullptr);
    // Load_Index is called without Load_Or_Scan, so the path has to be supplied. Finding two maps
    // shows that Add_File has already saved the index.
    d.Index_File = c.Index_File;
    DString error;
    ASSERT_TRUE(d.Load_Index(error));
    EXPECT_EQ(d.Maps.Count(), 2);
  }
  // Added again: the entry is replaced, not doubled; a grid goes to the grid list.
  c.Add_File(N(Mapa("b.imp")));
  EXPECT_EQ(c.Maps.Count(), 2);
  c.Add_File(N(Qdem("g", 20, 30.0)));
  EXPECT_EQ(c.Dems.Count(), 1);
  // A file that does not exist adds no entry.
  c.Add_File(N(Mapa("nada.imp")));
  EXPECT_EQ(c.Maps.Count(), 2);
  c.Mark_Excluded(N(Mapa("b.imp")));
  EXPECT_EQ(c.Find_Map_By_File(N(Mapa("b.imp")))->Auto_Choice_Excluded, 1);
  c.Remove_Map(N(Mapa("b.imp")));
  EXPECT_EQ(c.Maps.Count(), 1);
  {
    TIndiceMapas d(nullptr);
    // The removal too must have reached the index on disk, not just the list in memory.
    d.Index_File = c.Index_File;
    DString error;
    ASSERT_TRUE(d.Load_Index(error));
    EXPECT_EQ(d.Maps.Count(), 1);
  }

  // A single folder: no index read or written.
  fs::remove(Programa("indexmap.dat"));
  TIndiceMapas s(nullptr);
  s.Single_Folder = N(mapas);
  s.Load_Or_Scan(nullptr, false);
  // Remove_Map dropped only the entry of b.imp; the file is still in the folder, so this scan
  // finds both maps.
  EXPECT_EQ(s.Maps.Count(), 2);
  EXPECT_EQ(s.Single_Folder_Scanned, 1);
  EXPECT_FALSE(fs::exists(Programa("indexmap.dat")));
}

// Three maps over one area, 1, 10 and 100 metres per pixel, and one elsewhere.
class Choice : public Catalogo {
 protected:
  // The corners move outwards as the pixels grow, so a point on ANDORRA_TOPO lies on medio and
  // grueso too. The last two maps share the corner and scale of grueso and differ from it in being
  // remote or in their memory use.
  void SetUp() override {
    Catalogo::SetUp();
    Imp_Con_Bmp("ANDORRA_TOPO", 400000, 4600000, 1);
    Imp_Con_Bmp("medio", 399500, 4600500, 10, "Type=256\r\n");
    Imp_Con_Bmp("grueso", 395000, 4605000, 100, "Type=256\r\n");
    Imp_Con_Bmp("lejos", 500000, 4700000, 10);
    Imp_Con_Bmp("remoto", 395000, 4605000, 100, "", "BitsPerPixel=24\r\nRemote=1\r\n");
    Imp_Con_Bmp("enorme", 395000, 4605000, 100, "", "BitsPerPixel=24\r\nMemoryUse=50000\r\n");
    c.Load_Or_Scan(nullptr, true);
    ASSERT_EQ(c.Maps.Count(), 6);
    fino = c.Find_Map_By_File(N(Mapa("ANDORRA_TOPO.imp")));
    medio = c.Find_Map_By_File(N(Mapa("medio.imp")));
    grueso = c.Find_Map_By_File(N(Mapa("grueso.imp")));
    ASSERT_TRUE(fino && medio && grueso);
    dentro = Punto(*fino, 50, 50);
    fuera = Punto(*c.Find_Map_By_File(N(Mapa("lejos.imp"))), 50, 50);
  }
  // The choosing methods return an index into Maps, negative when no map qualifies; that becomes
  // "-".
  std::string Elegido(int32_t i) { return i < 0 ? "-" : std::string(c.Maps[i].nom.nom_fitx_sinext().c_str()); }
  TIndiceMapas c{nullptr};
  TChartIndex* fino = nullptr;
  TChartIndex* medio = nullptr;
  TChartIndex* grueso = nullptr;
  TPuntoCoord dentro;
  TPuntoCoord fuera;
};

TEST_F(Choice, ChooseMapAt) {
  EXPECT_FALSE(c.Has_Type1_Maps());
  // A catalogue that has not been scanned answers true, while the scanned one above answers false
  // because none of its maps has the bit.
  EXPECT_TRUE(TIndiceMapas(nullptr).Has_Type1_Maps());
  float const s_fino = fino->Get_Detail_Level(&dentro);
  float const s_medio = medio->Get_Detail_Level(&dentro);
  float const s_grueso = grueso->Get_Detail_Level(&dentro);
  // A higher level means finer detail. The targets in the table are built from these three levels,
  // so their order must hold first.
  ASSERT_GT(s_fino, s_medio);
  ASSERT_GT(s_medio, s_grueso);
  TMemoryLimit& limite = TMemoryLimit::Global();
  int64_t const antes = limite.limite_interno;
  // Below the MemoryUse=50000 of enorme, which keeps that map out of the choices in the table.
  limite.limite_interno = 40000;
  struct Caso {
    int32_t modo;
    float objetivo;
    uint32_t mascara;
    std::string elegido;
  };
  // Mode 1 takes the finest map and mode 2 the one near the target: 1.2 times the level of medio
  // still gives medio. Modes 3 and 4 want a map strictly finer or strictly coarser, so mode 3 with
  // the finest level finds nothing, and mode 4 with that level gives medio, the next one down,
  // rather than grueso. Mask 0 does not filter, 256 leaves medio and grueso, and the unknown mode
  // 7 gives no map.
  Caso const casos[] = {
      {1, 0, 0, "ANDORRA_TOPO"},
      {2, s_medio * 1.2f, 0, "medio"},
      {2, s_grueso, 0, "grueso"},
      {3, s_medio, 0, "ANDORRA_TOPO"},
      {3, s_fino, 0, "-"},
      {4, s_fino, 0, "medio"},
      {4, s_medio, 0, "grueso"},
      {4, s_grueso, 0, "-"},
      {1, 0, 256, "medio"},
      {1, 0, 0x4000, "-"},
      {7, 0, 0, "-"},
  };
  for (Caso const& caso : casos) {
    EXPECT_EQ(Elegido(c.Choose_Map_At(dentro, true, caso.objetivo, caso.modo, caso.mascara)), caso.elegido)
        << caso.modo << " " << caso.objetivo << " " << caso.mascara;
  }
  // Only lejos covers this point, and it was written without Type=256, so the mask rejects it.
  EXPECT_EQ(Elegido(c.Choose_Map_At(fuera, true, 0, 1, 256)), "-");
  c.Mark_Excluded(fino->nom);
  // The second argument decides whether exclusions count: with true the excluded map gives way to
  // medio, with false it is chosen again.
  EXPECT_EQ(Elegido(c.Choose_Map_At(dentro, true, 0, 1, 0)), "medio");
  EXPECT_EQ(Elegido(c.Choose_Map_At(dentro, false, 0, 1, 0)), "ANDORRA_TOPO");
  // The map too big for the memory limit is chosen once the limit allows it.
  limite.limite_interno = 0;
  EXPECT_EQ(Elegido(c.Choose_Map_At(dentro, true, s_grueso * 0.5f, 2, 0)), "enorme");
  // The limit is global, so the value saved at the start is put back.
  limite.limite_interno = antes;

  TPuntoCoord const otro = Punto(*fino, 90, 90);
  // Lifted so that the exclusion made above does not carry over into the checks below.
  fino->Auto_Choice_Excluded = 0;
  EXPECT_EQ(Elegido(c.Best_Map_Containing(dentro, otro, true)), "ANDORRA_TOPO");
  // One map must contain both points. No map covers both areas, and a point without a position
  // also gives none.
  EXPECT_EQ(Elegido(c.Best_Map_Containing(dentro, fuera, true)), "-");
  EXPECT_EQ(Elegido(c.Best_Map_Containing(TPuntoCoord(), otro, true)), "-");
}

TEST_F(Choice, MapsAtWithFiltersAndDems) {
  struct Caso {
    char const* filtro;
    bool remotos;
    bool todos;
    uint32_t mascara;
    std::vector<std::string> mapas;
  };
  // The filter ignores case and accents, so "ándorra" finds ANDORRA_TOPO. The third value drops
  // the condition on position, which brings in lejos, but remoto still needs the second. The
  // results are in name order.
  std::vector<Caso> const casos = {
      {"", false, false, 0xFFFF, {"ANDORRA_TOPO", "enorme", "grueso", "medio"}},
      {"", true, false, 0xFFFF, {"ANDORRA_TOPO", "enorme", "grueso", "medio", "remoto"}},
      {"ándorra", false, false, 0xFFFF, {"ANDORRA_TOPO"}},
      {"Medi", false, false, 0xFFFF, {"medio"}},
      {"", false, true, 0xFFFF, {"ANDORRA_TOPO", "enorme", "grueso", "lejos", "medio"}},
      {"", false, false, 256, {"grueso", "medio"}},
  };
  for (Caso const& caso : casos) {
    TEntradasRetenidas retenidas;
    VectorP<TMapa> lista(4, 4, false);
    c.Maps_At(dentro, lista, caso.remotos, caso.filtro, caso.todos, caso.mascara, retenidas);
    // Each listed map is held once, which keeps it alive for as long as the list is used.
    EXPECT_EQ(retenidas.Count(), lista.Count());
    std::vector<std::string> v;
    for (int32_t i = 0; i < lista.Count(); ++i) v.emplace_back(lista[i].nom.nom_fitx_sinext().c_str());
    EXPECT_EQ(v, caso.mapas) << caso.filtro << caso.remotos << caso.todos;
  }

  // Grids of 30, 28, 30, 100 and 5000 m (projected) over the same point, then one elsewhere.
  for (auto [nombre, paso] : {std::pair{"g30a", 30.0}, {"g28", 28.0}, {"g30b", 30.0}, {"g100", 100.0}, {"g5000", 5000.0}})
    c.Add_Dem(N(Qdem(nombre, 20, paso, 400000.0 - 10 * paso)));
  c.Add_Dem(N(Qdem("glejos", 20, 30.0, 600000.0)));
  ASSERT_EQ(c.Dems.Count(), 6);
  TPuntoCoord const p = Punto(*fino, 0, 10);
  TEntradasRetenidas retenidas;
  VectorP<Tdem> lista(4, 4, false);
  c.Dems_At(p, lista, "", false, retenidas);
  std::vector<std::string> v;
  for (int32_t i = 0; i < lista.Count(); ++i) v.emplace_back(lista[i].nom.nom_fitx_sinext().c_str());
  // Finest first, with the two grids of 30 m in name order; glejos does not cover the point.
  EXPECT_EQ(v, (std::vector<std::string>{"g28", "g30a", "g30b", "g100", "g5000"}));
  VectorP<Tdem> filtrada(4, 4, false);
  c.Dems_At(p, filtrada, "G30", true, retenidas);
  EXPECT_EQ(filtrada.Count(), 2);
  // Dem_At returns an index into Dems, here that of the finest grid covering the point.
  int32_t const i = c.Dem_At(p);
  ASSERT_GE(i, 0);
  EXPECT_EQ(Texto(c.Dems[i].nom.nom_fitx_sinext()), "g28");
  // Once let go, the entries deleted below are no longer kept alive, so lista and filtrada must
  // not be read after this.
  retenidas.Suelta();
  // Only grids below 4500 m count.
  for (int32_t j = c.Dems.Count() - 1; j >= 0; --j)
    if (Texto(c.Dems[j].nom.nom_fitx_sinext()) != "g5000") c.Dems.Delete_At(j);
  ASSERT_EQ(c.Dems.Count(), 1);
  EXPECT_GE(c.Dems[0].Cell_Size_Metres, 4500.0f);
  // The grid covers the point and Dems_At listed it, but its cells are too coarse for Dem_At.
  EXPECT_EQ(c.Dem_At(p), -1);
}

}  // namespace
