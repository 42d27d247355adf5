// The map catalogue's folder scan, its schedule, and the choice of maps and grids at a point.

#include <atomic>
#include <cstring>

#include "engine/base/dstring_busca.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/iterador_fitx.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/elements/memory_limit.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "platform/file_system.h"

namespace {

// One scan at a time in the whole process, whichever thread asks.
std::atomic<bool> g_escaneando{false};

// Clears the scan flag on every way out of the scope that holds it. Load_Or_Scan has several
// returns, and a flag left set would make every later call return at once.
class TLiberaEscaneo {
 public:
  ~TLiberaEscaneo() { g_escaneando.store(false); }
};

constexpr char kNombreIndice[] = "indexmap.dat";
constexpr char kHipermapaPrincipal[] = "mainfile.imp";
// A grid coarser than this is never the grid at a point (metres).
constexpr float kPeorCeldaDem = 5000.0f;
// A grid replaces the chosen one only when its cells are this much finer.
constexpr float kMejoraCeldaDem = 0.9f;
// Mode 3 and 4 leave out maps whose detail equals the target within this margin.
constexpr float kMargenDetalle = 0.0001f;

// These extensions are taken without asking the plugins. Is_Map_File asks them only about files
// with another extension.
char const* const kExtensionesMapa[] = {"IMP", "MAP", "TIF", "ECW", "MPV", "MPR", "KAP", "DBX",
                                        "RMAP", "MPVF", "HMAP", "VMAP"};

// The difference is signed, so both sides are tested: a file replaced by a copy two minutes older
// counts as changed, just like a newer one. With a tolerance of 60 s, dates 45 s or exactly 60 s
// apart are the same and 61 s apart are not.
bool Misma_Fecha(TTemps const& a, TTemps const& b) {
  double const d = static_cast<double>(a - b);
  return d <= TIndiceMapas::kToleranciaFecha && d >= -TIndiceMapas::kToleranciaFecha;
}

// Settings are the user-interface thread's; the scan runs beside it.
void Pide_Escaneo() {
  // Load_Or_Scan reads and clears this flag under the same section, so it must be held here too.
  // The flag only takes effect at the next Load_Or_Scan.
  TConfig& config = TConfig::Global();
  TCriticalSectionLock lock(config.Seccion_Lecturas(), true);
  config.Scan_forMaps_NextTime = true;
}

// The filter of the name lookups: upper case with its accents folded, as the search compares.
DString Prepara_Filtro(char const* filtro) {
  // A null filter becomes the empty text, which Pasa_Filtro lets every name through.
  DString f(filtro != nullptr ? filtro : "");
  // Typed text arrives in UTF-8 when it holds letters beyond ASCII.
  f.IsUTF8();
  f.A_Mayusculas(true);
  f.SimplificaAcentosEnyesEtc();
  return f;
}

// The filter must come from Prepara_Filtro, which callers run once before their loop. Only the
// file name with its extension is searched, so a filter that matches a folder's name alone finds
// nothing.
bool Pasa_Filtro(TStringNomFitx const& nombre, DString const& filtro) {
  if (filtro.IsEmpty()) return true;
  DString const solo(nombre.nom_fitx_ext());
  return solo.strstrpos(filtro.c_str(), 0, false, true, true) >= 0;
}

}  // namespace

// ---- Files the scan takes ----

bool TIndiceMapas::Is_Map_File(TStringNomFitx const& nombre) {
  for (char const* ext : kExtensionesMapa) {
    if (nombre.es_extension(ext)) return true;
  }
  return TListaMapasPlugIn::Global().Can_Read_Calibration(nombre);
}

// Scan_Folder asks this only after Is_Map_File has said no, so a file that both would take is
// scanned as a map.
bool TIndiceMapas::Is_Grid_File(TStringNomFitx const& nombre) {
  if (nombre.es_extension("QDEM")) return true;
  TListaMapasPlugIn const& plugins = TListaMapasPlugIn::Global();
  return plugins.Can_Read_Relief(nombre) || plugins.Can_Read_Elevation(nombre);
}

// ---- Schedule ----

void TIndiceMapas::Load_Or_Scan(Scan_Progress* progreso, bool forzar) {
  // The exchange tests and sets in one step, so of two simultaneous calls exactly one goes on. The
  // loser must return before the releaser below exists, or its destructor would clear the winner's
  // flag.
  if (g_escaneando.exchange(true)) return;
  TLiberaEscaneo libera;
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Countries.Clear(true);
  }
  // The single-folder mode neither loads nor saves the index and leaves the schedule in the
  // settings as it was.
  if (!Single_Folder.IsEmpty()) {
    {
      TThreadBlockElem lock(this, BlockElem_Escritura);
      for (int32_t i = 0; i < Maps.Count(); ++i) Maps[i].Seen = 0;
    }
    Vector<DString> una(1, 1);
    una.Add(&Single_Folder);
    bool cambiado = false;
    Scan_Folders(progreso, una, cambiado);
    Single_Folder_Scanned = 1;
    return;
  }
  TConfig& config = TConfig::Global();
  Vector<DString> carpetas(4, 4);
  double intervalo = 0;
  bool siguiente = false;
  TTemps ultimo;
  {
    // The settings are copied out under their section, which is released before the slow work. The
    // loading and scanning below use only these copies.
    TCriticalSectionLock lock(config.Seccion_Lecturas(), true);
    config.Maps2.Resplit();
    carpetas = config.Maps2.Folders;
    intervalo = static_cast<TDifTemps>(config.Scan_forMaps_Interval).segundos;
    siguiente = config.Scan_forMaps_NextTime;
    ultimo = config.LastTime_Scan_forMaps;
  }
  nom = carpetas.Count() > 0 && carpetas.Exists(0) ? TStringNomFitx(carpetas[0]) : TStringNomFitx();
  Index_File = kNombreIndice;
  Index_File.Set_Path_AppData();
  DString error;
  bool const cargado = Load_Index(error);
  // Add_File and Remove_Map save the index only while this is set, so after a failed load they
  // leave the file alone until it is in step again.
  Index_In_Step = cargado ? 1 : 0;
  DString linea(Index_File.c_str());
  linea << " ";
  if (cargado) {
    linea << " ok";
  } else {
    linea << " false " << error.c_str();
  }
  RegistraComun(linea.c_str(), false);
  if (progreso != nullptr) {
    TThreadBlockElem lock(this, BlockElem_Lectura);
    progreso->done = 0;
    // The total is an estimate taken from the loaded entries: files new to the catalogue are
    // counted in done as well, so done can pass it.
    progreso->total = Maps.Count() + Dems.Count();
  }
  bool escanear = false;
  if (forzar) {
    // The cases are tried in order. A failed load forces a scan unless the interval is about nine
    // months or more. A pending request, or an interval under one second, always scans. Otherwise
    // the time since the last scan decides: with an interval of 86400 s, a scan made 90000 s ago
    // is repeated and one made 80000 s ago is not.
    escanear = true;
  } else if (!cargado && intervalo < kIntervaloSinReescaneo) {
    escanear = true;
  } else if (siguiente || intervalo < 1.0) {
    escanear = true;
  } else {
    TTemps ahora;
    ahora.Set_Ahora();
    escanear = intervalo > 0 && static_cast<double>(ahora - ultimo) > intervalo;
  }
  if (escanear) {
    bool cambiado = false;
    Scan_Folders(progreso, carpetas, cambiado);
    // After a cancelled scan the index is not written, and the request flag and last scan time
    // stay as they were, so the schedule still sees the scan as not done. Changes already made to
    // the lists remain in memory.
    if (progreso == nullptr || !progreso->cancel) {
      if (cambiado) Save_Index();
      TTemps ahora;
      ahora.Set_Ahora();
      // The scan time is recorded even when nothing changed, or the interval would go on counting
      // from an older scan.
      TCriticalSectionLock lock(config.Seccion_Lecturas(), true);
      config.Scan_forMaps_NextTime = false;
      config.LastTime_Scan_forMaps = ahora;
    }
  }
  TThreadBlockElem lock(this, BlockElem_Lectura);
  uint8_t tipo1 = 0;
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    // One map with this kind bit is enough. The result is gathered in a local and stored once, so
    // another thread asking meanwhile never sees a half-finished answer.
    if ((Maps[i].Get_Kind_Flags() & kTipoMapaSinRed) != 0) tipo1 = 1;
  }
  Has_Type1_Maps_Flag = tipo1;
}

// ---- Scan ----

void TIndiceMapas::Scan_Folders(Scan_Progress* progreso, Vector<DString> const& carpetas, bool& cambiado) {
  // One list of walked folders serves all the configured ones, so a folder named twice, or lying
  // inside another configured one, is walked once.
  Vector<TIdCarpeta> vistas(16, 16);
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Reindexa();
  }
  for (int32_t i = 0; i < carpetas.Count(); ++i) {
    // Texts of zero or one character are skipped, which also keeps a bare "/" from starting a walk
    // of the whole disk.
    if (!carpetas.Exists(i) || carpetas[i].strlen() <= 1) continue;
    Scan_Folder(TStringNomFitx(carpetas[i]), cambiado, progreso, vistas);
  }
  // A cancelled scan has not seen every file: purging would drop maps that are still there.
  if (progreso != nullptr && progreso->cancel) return;
  Purge_Unseen(cambiado);
  Complete_Bit_Depths(cambiado);
}

// This entry point walks one folder tree with a list of its own and does not purge: entries whose
// files have vanished stay until Scan_Folders or Purge_Unseen runs.
void TIndiceMapas::Scan_Folder(TStringNomFitx const& carpeta, bool& cambiado, Scan_Progress* progreso) {
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Reindexa();
  }
  Vector<TIdCarpeta> vistas(16, 16);
  Scan_Folder(carpeta, cambiado, progreso, vistas);
}

void TIndiceMapas::Scan_Folder(TStringNomFitx const& carpeta, bool& cambiado, Scan_Progress* progreso,
                               Vector<TIdCarpeta>& vistas) {
  if (carpeta.IsEmpty() || carpeta[0] == '0') return;
  if (progreso != nullptr && progreso->cancel) return;
  // Links may lead back into the tree: a folder already walked (by device and inode) is not entered
  // again, which also ends every loop.
  plat::FileInfo info;
  // When the system gives no information about the folder, it is still walked but not recorded, so
  // the protection against repeats does not cover it.
  if (plat::GetFileInfo(carpeta.Nombre_Sistema().c_str(), &info)) {
    for (int32_t i = 0; i < vistas.Count(); ++i) {
      if (vistas[i].dispositivo == info.device && vistas[i].inodo == info.inode) return;
    }
    TIdCarpeta id;
    id.dispositivo = info.device;
    id.inodo = info.inode;
    vistas.Add(&id);
  }
  TStringNomFitx patron;
  patron.Set_Path_y_Fitx(carpeta.c_str(), "*.*");
  TIteradorFitx it(patron);
  while (it.Siguiente()) {
    if (progreso != nullptr && progreso->cancel) return;
    TStringNomFitx const fitx(it.actual);
    if (it.es_carpeta) {
      // Names that begin with a dot are not entered, which leaves out hidden folders as well as
      // "." and "..".
      if (fitx.nom_fitx_ext()[0] != '.') Scan_Folder(fitx, cambiado, progreso, vistas);
      if (progreso != nullptr && progreso->cancel) return;
      continue;
    }
    bool contado = false;
    if (Is_Map_File(fitx)) {
      Scan_Map_File(fitx, cambiado, contado);
    } else if (Is_Grid_File(fitx)) {
      Scan_Grid_File(fitx, cambiado, contado);
    }
    if (progreso != nullptr) {
      DString texto = TIdiomaDefGPS::Texto('K', 54);
      texto << static_cast<int32_t>(progreso->done) << "/" << static_cast<int32_t>(progreso->total) << " "
            << fitx.nom_fitx_ext();
      progreso->Set_Message(texto);
      if (progreso->cancel) return;
      // The count rises after the message is set, so the text shows how many files were done
      // before this one. Files that gave no entry are not counted.
      if (contado) ++progreso->done;
    }
  }
}

// Decides what one file does to the catalogue: confirm its entry, replace it, add a new one or
// leave the file out. The cheap tests by name, image and date come first, because opening the file
// is the slow part. The new entry belongs to this method until Pon_Mapa takes it, so each earlier
// exit deletes it.
bool TIndiceMapas::Scan_Map_File(TStringNomFitx const& fitx, bool& cambiado, bool& contado) {
  // A hypermap is catalogued under its folder, so its main file is looked up by the folder too.
  bool const principal = Dstrcmpi(fitx.nom_fitx_ext(), kHipermapaPrincipal) == 0;
  TStringNomFitx const clave = principal ? fitx.npath() : fitx;
  TTemps fecha;
  bool const con_fecha = fitx.Obten_Fecha(fecha);
  if (TChartIndex* existente = Mapa_Por_Fichero(clave); existente != nullptr) {
    // An unchanged file only has its entry marked as seen, which keeps Purge_Unseen from removing
    // it. When the date can't be read the entry counts as changed and the file is read again.
    if (con_fecha && Misma_Fecha(fecha, existente->Time_Stamp)) {
      TThreadBlockElem lock(this, BlockElem_Escritura);
      existente->Seen = 1;
      contado = true;
      return true;
    }
    // A changed file loses its old entry before it is read. If the new content is refused, the map
    // stays out of the catalogue. The pointer must not be used after this call.
    Borra_Mapa(existente);
    // The file is the image of a map already catalogued, so it gets no entry of its own: once
    // photo.imp is in with photo.tif as its image, photo.tif is passed over here without being
    // opened.
    cambiado = true;
  } else if (Mapa_Por_Imagen(fitx) != nullptr) {
    return true;
  }
  if (con_fecha && Rechazado(clave, fecha)) return true;
  auto* mapa = new TChartIndex(this);
  bool leido = true;
  if (Open_Files != 0) {
    DString error;
    leido = mapa->LeeEx(fitx, error, nullptr, true, "/nocache");
  } else {
    mapa->nom = fitx;
  }
  // A refusal is remembered by name and date, so a file without a readable date can't be
  // remembered and is opened again at each scan.
  if (!leido && con_fecha) Rechaza(clave, fecha);
  // The name is looked up again because reading sets the entry's own name, which need not be the
  // one looked up before.
  if (!leido || Mapa_Por_Fichero(mapa->nom) != nullptr) {
    delete mapa;
    return true;
  }
  if (!mapa->Image_File.IsEmpty()) {
    TStringNomFitx const imagen = mapa->Resolve_File(mapa->Image_File);
    if (TChartIndex* otro = Mapa_Por_Imagen(imagen); otro != nullptr) {
      // An image catalogued by itself gives way to its own calibration file; any other second
      // calibration of an image is left out.
      if (otro->nom.es_extension(imagen.extension()) && fitx.es_extension("imp")) {
        Borra_Mapa(otro);
        cambiado = true;
      } else {
        delete mapa;
        return true;
      }
    }
  }
  // The countries are copied out first, because the vector map that lists them is freed here: the
  // entry keeps only the description.
  if (mapa->Vector_Map != nullptr) {
    Add_Countries_From(*mapa->Vector_Map, mapa->nom);
    delete mapa->Vector_Map;
    mapa->Vector_Map = nullptr;
  }
  // The folder becomes the entry's name so that the next scan, which looks a main file up by its
  // folder, finds it again.
  if (principal) mapa->nom = fitx.npath();
  // A new entry must be marked before the purge that ends the scan, or it would be removed at
  // once. The date stored next is the one the following scan compares with the file's.
  mapa->Seen = 1;
  mapa->Time_Stamp = TTempsUTC(fecha);
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Pon_Mapa(mapa);
  }
  cambiado = true;
  contado = true;
  return true;
}

void TIndiceMapas::Scan_Grid_File(TStringNomFitx const& fitx, bool& cambiado, bool& contado) {
  if (TDemIndex* existente = Find_Dem_By_File(fitx); existente != nullptr) {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    existente->Seen = 1;
    contado = true;
    return;
  }
  TTemps fecha;
  bool const con_fecha = fitx.Obten_Fecha(fecha);
  // Grid refusals share the maps' memory, under the file's own name.
  if (con_fecha && Rechazado(fitx, fecha)) return;
  auto* dem = new TDemIndex(this);
  bool leido = true;
  if (Open_Files != 0) {
    DString error;
    leido = dem->Open_Header(fitx, error);
  } else {
    dem->nom = fitx;
  }
  if (!leido) {
    if (con_fecha) Rechaza(fitx, fecha);
    delete dem;
    return;
  }
  dem->Seen = 1;
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Dems.Add(dem);
  }
  cambiado = true;
  contado = true;
}

// Removes what the scan did not mark as seen, so it is right only after a walk of all the folders.
// The whole purge runs under one write lock, and other threads see the lists either before it or
// after it.
void TIndiceMapas::Purge_Unseen(bool& cambiado) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  Olvida_Rechazos_No_Vistos();
  // The lists are walked from the end because taking an entry out shifts those after it: removing
  // entry 5 leaves 4 to 0, still to be visited, in their places.
  for (int32_t i = Maps.Count() - 1; i >= 0; --i) {
    if (Maps[i].Seen == 0) {
      Quita_Mapa(i);
      cambiado = true;
    }
  }
  for (int32_t i = Dems.Count() - 1; i >= 0; --i) {
    if (Dems[i].Seen == 0) {
      Quita_Dem(i);
      cambiado = true;
    }
  }
  for (int32_t i = Countries.Count() - 1; i >= 0; --i) {
    // The search writes the full name it finds into its argument, so it works on a copy and the
    // country's own text stays as it was. The maps are purged first, so that a country whose map
    // has just gone is dropped too.
    TStringNomFitx fichero(Countries[i].File);
    if (!Find_File_Path(fichero)) Countries.Delete_At(i);
  }
}

void TIndiceMapas::Complete_Bit_Depths(bool& cambiado) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    TChartIndex& mapa = Maps[i];
    // Entries whose depth is still unknown are tried again at each completed scan. Only a depth
    // that was found marks the catalogue as changed.
    if (mapa.Image_File.IsEmpty() || mapa.Bits_Per_Pixel > 0) continue;
    mapa.Update_Bits_Per_Pixel();
    if (mapa.Bits_Per_Pixel > 0) cambiado = true;
  }
}

void TIndiceMapas::Borra_Mapa(TChartIndex* mapa) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  // The entry is found by its address, and one that is no longer in the list is ignored.
  int32_t const i = Maps.Find(mapa);
  if (i >= 0) Quita_Mapa(i);
}

// ---- Single files ----

void TIndiceMapas::Add_File(TStringNomFitx const& nombre) {
  // The scan is requested before the file is read, so it stays requested even if the file is
  // refused.
  Pide_Escaneo();
  // Grids of every type the scan knows go to the grid list; a map reader would refuse them.
  if (nombre.es_extension("HDR") || Is_Grid_File(nombre)) {
    Add_Dem(nombre);
    return;
  }
  auto* mapa = new TChartIndex(this);
  DString error;
  if (!mapa->Lee(nombre, error, nullptr)) {
    delete mapa;
    return;
  }
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    // The old entry goes and the new one comes under a single hold of the lock, so no lookup finds
    // the map missing or listed twice. The file was read before taking the lock, which would
    // otherwise block the user interface.
    int32_t const i = Ultimo_Mapa(mapa->nom);
    if (i >= 0) Quita_Mapa(i);
    Pon_Mapa(mapa);
  }
  // The write lock has been released by now, so the index file is not written while this method
  // keeps lookups waiting.
  if (Index_In_Step != 0) Save_Index();
}

void TIndiceMapas::Add_Dem(TStringNomFitx const& nombre) {
  Pide_Escaneo();
  auto* dem = new TDemIndex(this);
  DString error;
  if (!dem->Lee(nombre, error, nullptr)) {
    delete dem;
    return;
  }
  TThreadBlockElem lock(this, BlockElem_Escritura);
  int32_t const i = Ultimo_Dem(dem->nom);
  if (i >= 0) Quita_Dem(i);
  Dems.Add(dem);
}

void TIndiceMapas::Remove_Map(TStringNomFitx const& nombre) {
  bool borrado = false;
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    int32_t const i = Ultimo_Mapa(nombre);
    if (i >= 0) {
      Quita_Mapa(i);
      borrado = true;
    }
  }
  if (borrado && Index_In_Step != 0) Save_Index();
}

void TIndiceMapas::Mark_Excluded(TStringNomFitx const& nombre) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    // The name must match exactly, case included. Maps are searched before grids and only the
    // first match is marked.
    if (std::strcmp(Maps[i].nom.c_str(), nombre.c_str()) == 0) {
      Maps[i].Auto_Choice_Excluded = 1;
      return;
    }
  }
  for (int32_t i = 0; i < Dems.Count(); ++i) {
    if (std::strcmp(Dems[i].nom.c_str(), nombre.c_str()) == 0) {
      Dems[i].Auto_Choice_Excluded = 1;
      return;
    }
  }
}

// ---- Choice ----

bool TIndiceMapas::Candidato(TMapa& mapa, bool salta_excluidos, uint32_t mascara) {
  if (salta_excluidos && mapa.Auto_Choice_Excluded != 0) return false;
  if (mascara != 0 && (mapa.Get_Kind_Flags() & mascara) == 0) return false;
  if (mapa.Remote != 0) return false;
  return TMemoryLimit::Global().Allows(mapa.Get_Memory_Estimate());
}

int32_t TIndiceMapas::Choose_Map_At(TPuntoCoord const& punto, bool salta_excluidos, float objetivo, int32_t modo,
                                    uint32_t mascara) {
  // The write lock: the tests fill the entries' cached polygons and estimates.
  TThreadBlockElem lock(this, BlockElem_Escritura);
  // The result is a position in Maps, or -1 when nothing qualifies, and it holds only while the
  // list is unchanged. On equal scores the earlier entry stays, since each mode replaces it only
  // on a strict improvement.
  int32_t elegido = -1;
  float mejor = 0.0f;
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    TChartIndex& mapa = Maps[i];
    if (!mapa.Contains_Coord(punto, 0) || !Candidato(mapa, salta_excluidos, mascara)) continue;
    float const s = mapa.Get_Detail_Level(&punto);
    switch (modo) {
      case 1:
        // The best starts at 0, so a map whose detail is 0 or less is never chosen in this mode.
        if (s > mejor) {
          elegido = i;
          mejor = s;
        }
        break;
      case 2: {
        float const d = objetivo > s ? objetivo - s : s - objetivo;
        if (elegido < 0 || d < mejor) {
          elegido = i;
          mejor = d;
        }
        break;
      }
      case 3: {
        // With a target of 2, maps of detail 3 and 5 give about 1 and 3, and the larger wins:
        // detail 5. A map at exactly 2 gives a negative value and is left out.
        float const d = (s - objetivo) - kMargenDetalle;
        if (d <= 0) break;
        if (elegido < 0 || d > mejor) {
          elegido = i;
          mejor = d;
        }
        break;
      }
      case 4: {
        // Here the smaller distance wins: with a target of 5, maps of detail 2 and 4 give about 3
        // and 1, so detail 4 is chosen.
        float const d = (objetivo - s) - kMargenDetalle;
        if (d <= 0) break;
        if (elegido < 0 || d < mejor) {
          elegido = i;
          mejor = d;
        }
        break;
      }
      default:
        break;
    }
  }
  return elegido;
}

int32_t TIndiceMapas::Best_Map_Containing(TPuntoCoord const& a, TPuntoCoord const& b, bool salta_excluidos) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  int32_t elegido = -1;
  float mejor = 0.0f;
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    TChartIndex& mapa = Maps[i];
    // Both points must lie in the same map. The detail is then asked for without a point, as
    // neither of the two stands for the whole.
    if (!mapa.Contains_Coord(b, 0) || !mapa.Contains_Coord(a, 0) || !Candidato(mapa, salta_excluidos, 0)) continue;
    float const s = mapa.Get_Detail_Level(nullptr);
    if (s > mejor) {
      elegido = i;
      mejor = s;
    }
  }
  return elegido;
}

void TIndiceMapas::Maps_At(TPuntoCoord const& punto, VectorP<TMapa>& lista, bool con_remotos, char const* filtro,
                           bool todos, uint32_t mascara, TEntradasRetenidas& retenidas) {
  DString const f = Prepara_Filtro(filtro);
  retenidas.Fija_Estado(estado_);
  TThreadBlockElem lock(this, BlockElem_Lectura);
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    TChartIndex& mapa = Maps[i];
    if (!con_remotos && mapa.Remote != 0) continue;
    if (!Pasa_Filtro(mapa.nom, f)) continue;
    if ((mapa.Get_Kind_Flags() & mascara) == 0) continue;
    if (!todos) {
      // The read lock lets several lookups run at once, yet the position test fills cached data in
      // the entry, so this section lets one thread test at a time. Listing everything skips both
      // the test and the section.
      TCriticalSectionLock cache(&cache_, true);
      if (!mapa.Contains_Coord(punto, 0)) continue;
    }
    {
      TCriticalSectionLock seccion(&estado_->seccion, true);
      // The entry is held before it goes into the list and while the read lock still keeps it in
      // the catalogue, so the caller never gets a pointer that a removal could have freed.
      retenidas.Retiene(&mapa);
    }
    lista.Insert(&mapa);
  }
}

int32_t TIndiceMapas::Dem_At(TPuntoCoord const& punto) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  int32_t elegido = -1;
  float mejor = kPeorCeldaDem;
  for (int32_t i = 0; i < Dems.Count(); ++i) {
    TDemIndex const& dem = Dems[i];
    if (dem.Auto_Choice_Excluded != 0) continue;
    // The extent is copied because Normalize changes it, and under the read lock the entry itself
    // must stay untouched.
    TRectCoord extension = dem.Geo_Extent;
    extension.Normalize();
    if (!extension.Contains(punto)) continue;
    // The ratio also applies to the starting value, so the first grid needs cells under 4500 m.
    // After a 30 m grid, one of 28 m (0.93) does not replace it and one of 25 m (0.83) does. Among
    // grids of similar size, the one listed first therefore stays.
    if (dem.Cell_Size_Metres / mejor < kMejoraCeldaDem) {
      elegido = i;
      mejor = dem.Cell_Size_Metres;
    }
  }
  return elegido;
}

void TIndiceMapas::Dems_At(TPuntoCoord const& punto, VectorP<Tdem>& lista, char const* filtro, bool todos,
                           TEntradasRetenidas& retenidas) {
  DString const f = Prepara_Filtro(filtro);
  retenidas.Fija_Estado(estado_);
  TThreadBlockElem lock(this, BlockElem_Lectura);
  for (int32_t i = 0; i < Dems.Count(); ++i) {
    TDemIndex& dem = Dems[i];
    if (!todos && !dem.Has_Data_At(punto, false, false)) continue;
    if (!Pasa_Filtro(dem.nom, f)) continue;
    double const resolucion = dem.Resolution();
    // A position of -1 means no listed grid has a lower resolution value, and the grid goes to the
    // end. The comparison is strict, so equal grids keep the order in which they were found.
    // Entries already in the caller's list take part in the ordering.
    int32_t pos = -1;
    for (int32_t j = 0; j < lista.Count(); ++j) {
      if (lista.Exists(j) && lista[j].Resolution() < resolucion) {
        pos = j;
        break;
      }
    }
    {
      TCriticalSectionLock seccion(&estado_->seccion, true);
      retenidas.Retiene(&dem);
    }
    lista.Insert(&dem, pos);
  }
}
