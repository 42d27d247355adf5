// Opening files: every file that reaches the engine goes through Abre_Archivo, which hands it to the
// loader of its kind; lists open as one slow process; job files bring back a set of files and its
// view; the routing map; the view fitting that follows an opening.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/xml_document.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/balizas.h"
#include "engine/elements/callback_message_box.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/facade/session_profile.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/file_system.h"

namespace {

constexpr uint32_t kFlagsError = 16;
// Yes, no and cancel, question mark, system-modal.
constexpr uint32_t kFlagsGuardarCambios = 4131;
// The file-open request's kind of job files.
constexpr int32_t kTipoFicheroTrabajo = 13;
// The map-type masks of the catalogue: road maps, any vector map.
constexpr uint32_t kMascaraCarretera = 1;
// The two masks are alternatives: Carga_Mapa_Vectorial_Routing passes one or the other to
// Choose_Map_At, never both. Road mode 1 or a true `tipo` selects the road mask; otherwise the
// wider vector mask is used.
constexpr uint32_t kMascaraVectorial = 512;
// Steps the monitor of a list gives to each file.
constexpr int32_t kPasosPorFichero = 1000;
// More TIF files than this, opened together, are read as tiles.
constexpr int32_t kMaxTifSinTeselas = 5;
// The smallest extent a fit shows (metres), and the scales below which an element's own is not used.
constexpr double kTamMinimoAjuste = 10.0;
// Both limits are in pixels per metre, the unit Zoom_To_Element works in: 1e-5 is one pixel for
// 100 km, 1e-6 one pixel for 1000 km. The -1.0 that stands for "no scale" lies below both, so the
// same comparisons reject it.
constexpr double kEscalaUtil = 1e-5;
constexpr double kEscalaMinima = 1e-6;
// A flight takes a target rotation only when it is above -0.5, so -10 reads as "no rotation asked
// for". Any replacement has to stay below that limit.
constexpr float kRotacionSinCambio = -10.0f;


DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

void Add_To_Recent_Files(DString const& nombre) { TConfig::Global().Recent.Add_File(nombre.c_str()); }

bool Contiene(char const* texto, char const* buscado) {
  return texto != nullptr && std::strstr(texto, buscado) != nullptr;
}

// Programs and libraries are never started nor loaded by opening a file: a job file, the recent list,
// a downloaded package or the program interface could otherwise run code.
bool Es_Programa(TStringNomFitx const& fichero) {
  return fichero.es_extension("exe") || fichero.es_extension("dll") || fichero.es_extension("so");
}

// A file name with a call text after it: "name" text. A closing quote before the fourth character (no
// name of two characters between the quotes) or none at all leaves the name as it stands.
void Separa_Comillas(DString const& nombre, DString& fichero, DString& llamada) {
  // The outputs are set to the unquoted case first, so each early return leaves the whole name and
  // an empty call text. For "C:\a.gpx" hi the closing quote is at index 9: the file becomes the 8
  // characters C:\a.gpx, and the call text is " hi" with its leading space.
  fichero = nombre;
  llamada.Empty();
  char const* texto = nombre.c_str();
  if (texto[0] != '"') return;
  char const* cierre = std::strchr(texto + 1, '"');
  if (cierre == nullptr || cierre - texto < 3) return;
  fichero = nombre.Mid(1, static_cast<int>(cierre - texto - 1));
  llamada = cierre + 1;
}

// The folder with the name when the name has no absolute path.
TStringNomFitx En_Carpeta(DString const& nombre, DString const& carpeta) {
  TStringNomFitx fichero(nombre.c_str());
  // With no folder configured a relative name is returned as given, rather than being joined to an
  // empty path.
  if (fichero.Path_Absoluto() || carpeta.IsEmpty()) return fichero;
  TStringNomFitx completo;
  completo.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
  return completo;
}

// The state of a list opened as one slow process.
struct TAperturaLista {
  // The pointers are borrowed from Abre_Archivos, whose stack holds both the list and this state.
  // `extension` is the only result: it grows with each opened element when `ajustar` is set, and
  // stays as constructed when nothing opened.
  TVisor_QuorvGPS_Comun* visor;
  Vector<TStringNomFitx> const* ficheros;
  bool ajustar;
  TRectCoord extension;
};

// Runs as the body of the slow process. A file that fails to open does not stop the others, and a
// stop by the user ends the loop but still answers true, so the caller goes on to refresh and fit
// whatever was opened until then.
bool Abre_Lista(void* datos, DString& /*error*/, TMonitorProc* monitor) {
  auto* lista = static_cast<TAperturaLista*>(datos);
  Vector<TStringNomFitx> const& ficheros = *lista->ficheros;
  int32_t const base = ficheros.Base();
  int32_t const n = ficheros.Count();
  // The total is the number of files times the steps of each: three files make 3000. Every file
  // then gets a child monitor worth 1000 steps, so a loader can report its own progress without
  // knowing about the rest of the list.
  if (monitor != nullptr) monitor->Start(n * kPasosPorFichero);
  char const* opciones = nullptr;
  // Only the first file's extension is looked at, and the option then goes to every file in the
  // list. Six files starting with a TIF get it; five do not.
  if (n > kMaxTifSinTeselas && ficheros.Exists(base) && ficheros[base].es_extension("tif")) opciones = "/forcetiles";
  for (int32_t i = base; i < base + n; ++i) {
    if (monitor != nullptr && monitor->HayStop()) break;
    if (!ficheros.Exists(i) || ficheros[i].IsEmpty()) continue;
    TStringNomFitx const& fichero = ficheros[i];
    if (monitor != nullptr) monitor->Set_Texto_Proceso(fichero.nom_fitx_ext());
    TMonitorProcHijo parte(monitor, kPasosPorFichero);
    parte.Start(kPasosPorFichero);
    // Opened as not interactive and, when there is a monitor, with the child one. That monitor
    // tells Abre_Archivo that it is part of a larger process, which turns off its own refresh for
    // elevations and the threaded map reading.
    TElementoGPS* elemento = lista->visor->Abre_Archivo(fichero, false, monitor != nullptr ? &parte : nullptr, opciones);
    if (elemento != nullptr && lista->ajustar) elemento->Incre_Extremos(lista->extension);
  }
  return true;
}

// The exchange file read as a slow process into new elements.
struct TLecturaIntercambio {
  TStringNomFitx nombre;
  VectorP<TElementoGPS>* elementos;
};

// Fills the caller's vector and touches neither the document nor the view; Import_Exchange_File
// does that once this has ended. Formats other than KMZ are read directly from the named file.
bool Lee_Intercambio(void* datos, DString& error, TMonitorProc* monitor) {
  auto* lectura = static_cast<TLecturaIntercambio*>(datos);
  TXMLDocument documento;
  if (!lectura->nombre.es_extension("kmz")) {
    return Read_XML_Elements(documento, lectura->nombre, *lectura->elementos, error, monitor);
  }
  // A KMZ is a zip whose first KML document holds the content: it is read from a private folder
  // that goes afterwards, under a name of our own (never one the archive chooses).
  std::string const carpeta = plat::MakeTempFolder();
  if (carpeta.empty()) {
    error = "Cannot make a temporary folder for ";
    error += lectura->nombre;
    return false;
  }
  TStringNomFitx kml;
  kml.Set_Path_y_Fitx(carpeta.c_str(), "doc.kml");
  // The reading starts only if the extraction worked, and the result is kept instead of returned
  // at once so that the temporary file and then its folder are removed on success and on failure
  // alike.
  bool const ok = Zip_Extract_To_File(lectura->nombre, TStringNomFitx("doc.kml"), kml, true, &error) &&
                  Read_XML_Elements(documento, kml, *lectura->elementos, error, monitor);
  plat::DeleteFile(kml.c_str());
  plat::RemoveFolder(carpeta.c_str());
  return ok;
}

// Whether the vector map lists the country under one of its names or second names.
bool Lista_Pais(TMapaVectorialBase& mapa, char const* pais) {
  // Names in the map may use different code pages, so a fresh copy of the wanted name is converted
  // to the code page of each candidate before the bytes are compared. The match is exact, upper
  // and lower case included. Empty names are skipped, so they cannot match.
  DString buscado(pais);
  buscado.ChangeCodepage(65001);
  auto igual = [&](DString const& nombre) {
    if (nombre.IsEmpty()) return false;
    DString en_mapa(buscado);
    en_mapa.ChangeCodepage(nombre.GetCodepage());
    return std::strcmp(en_mapa.c_str(), nombre.c_str()) == 0;
  };
  // Each index is tested in both lists separately, since either may lack an entry there. The count
  // comes from the first list, so second names beyond its end are not looked at.
  for (int32_t k = 0; k < mapa.nombres.Count(); ++k) {
    if (mapa.nombres.Exists(k) && igual(mapa.nombres[k])) return true;
    if (mapa.nombres_localizados.Exists(k) && igual(mapa.nombres_localizados[k])) return true;
  }
  return false;
}

// The kinds of attached documents that are shown by the system's program for them; any other kind
// (programs, scripts, archives) could run code and is refused.
constexpr char const* kDocumentosMostrables[] = {"wav", "ogg", "mp3", "jpg", "jpeg", "png", "bmp",
                                                 "gif", "txt", "htm", "html", "pdf"};

bool Es_Mostrable(TStringNomFitx const& fichero) {
  for (char const* ext : kDocumentosMostrables) {
    if (fichero.es_extension(ext)) return true;
  }
  return false;
}

// The last component of a member name, whichever separator it uses; empty for "." and "..".
DString Un_Componente(DString const& nombre) {
  char const* texto = nombre.c_str();
  char const* ultimo = texto;
  for (char const* c = texto; *c != 0; ++c) {
    // Both separators count, whatever the platform, because the name comes from a file that may
    // have been written elsewhere. "fotos/dia1\a.jpg" gives "a.jpg"; a name ending in a separator
    // gives an empty string, which the caller takes as no usable name.
    if (*c == '/' || *c == '\\') ultimo = c + 1;
  }
  DString hoja(ultimo);
  if (hoja == "." || hoja == "..") hoja.Empty();
  return hoja;
}

}  // namespace

// ---- One file ----

TElementoGPS* TVisor_QuorvGPS_Comun::Abre_Archivo(DString const& nombre, bool interactivo, TMonitorProc* monitor,
                                                  char const* opciones) {
  if (nombre.IsEmpty()) return nullptr;
  DString linea;
  linea.Dsprintf("---> Abre Archivo : %s", nombre.c_str());
  RegistraComun(linea.c_str(), true);
  // The name goes into the recent list as it was given, quotes and call text included, so that
  // opening it from there passes through the same splitting again.
  Add_To_Recent_Files(nombre);
  DString texto_fichero, llamada;
  Separa_Comillas(nombre, texto_fichero, llamada);
  TStringNomFitx const fichero(texto_fichero.c_str());
  if (Es_Programa(fichero)) {
    // The call text reaches nothing: nothing is started or loaded.
    DString aviso("This file is a program and is not opened: ");
    aviso += fichero;
    Show_Error(aviso.c_str());
    return nullptr;
  }
  // The loader is chosen from the extension alone. A null `monitor` means that this file is opened
  // by itself, so the loader may start its own thread or progress; with a monitor the work stays
  // inside the caller's process. Unknown kinds answer null without a message.
  switch (static_cast<int32_t>(Element_Type_From_Extension(fichero))) {
    case TipoObj_Mapa:
      return Open_Map(fichero, interactivo ? 2 : 1, monitor == nullptr, monitor, opciones);
    case TipoObj_Balizas:
      return Open_Waypoint_File(fichero, interactivo);
    case TipoObj_Ruta:
      return Open_Route(fichero, interactivo);
    case TipoObj_Track:
      return Open_Track(fichero, monitor);
    case TipoObj_Perfil:
      // A job brings back many elements and has no single one to return, so the answer is null
      // whether or not it loaded.
      Load_Job(fichero, interactivo, monitor, true);
      return nullptr;
    case TipoObj_Intercambio:
      return Import_Exchange_File(fichero, true, monitor == nullptr ? true : interactivo);
    case TipoObj_Relieve: {
      TElementoGPS* relieve = Open_Elevation(fichero, opciones, monitor);
      // Inside a list the refresh is left to Abre_Archivos, which does it once after the last
      // file.
      if (monitor == nullptr) Refresh_View(false, nullptr);
      return relieve;
    }
    case TipoObj_Modelo3D:
      return Open_Other(fichero);
    default:
      return nullptr;
  }
}

// ---- Lists ----

bool TVisor_QuorvGPS_Comun::Abre_Archivos(Vector<TStringNomFitx> const& ficheros, TPuntoCoord const* /*referencia*/,
                                          bool ajustar) {
  int32_t const n = ficheros.Count();
  if (n == 0) return false;
  // A single file takes the interactive route, outside the list's slow process: its loader can
  // show its own messages and progress, and the fit is on the element itself, which allows the
  // element's own scale to be used. The -1.0 passed means that no scale is imposed.
  if (n == 1) {
    int32_t const i = ficheros.Base();
    if (!ficheros.Exists(i) || ficheros[i].IsEmpty()) return false;
    TElementoGPS* elemento = Abre_Archivo(ficheros[i], true, nullptr, nullptr);
    if (elemento != nullptr && ajustar) Zoom_To_Element(elemento, -1.0, kMargenApertura, false);
    return elemento != nullptr;
  }
  TAperturaLista lista{this, &ficheros, ajustar, TRectCoord()};
  DString error;
  // While this is set, the waypoint, track and exchange loaders skip their view refresh. It must
  // be cleared as soon as the process returns, before the error exit, or later single openings
  // would stop refreshing the view.
  abriendo_archivos = true;
  bool const ok = Ejecuta_Proceso_Lento(&Abre_Lista, &lista, error, Titulo().c_str(), "Opening Files...", false,
                                        nullptr, false, false, nullptr);
  abriendo_archivos = false;
  if (!ok) {
    if (!error.IsEmpty()) Show_Error(error.c_str());
    return false;
  }
  Refresh_View(false, nullptr);
  // The extent is valid only if some element added to it. When nothing could be opened, or the
  // opened elements have no extent, the view stays where it was.
  if (ajustar && lista.extension.Is_Valid()) Zoom_To_Rect(lista.extension, kMargenApertura, true);
  return true;
}

// ---- Job files ----

bool TVisor_QuorvGPS_Comun::Load_Job(TStringNomFitx const& fichero, bool informar, TMonitorProc* /*monitor*/,
                                     bool preguntar_cerrar) {
  // Exchange files are added to what is already open: nothing is closed and nobody is asked. The
  // answer is true only if at least one element entered the document.
  if (fichero.es_extension("gpx") || fichero.es_extension("kmz") || fichero.es_extension("kml")) {
    return Import_Exchange_File(fichero, informar, true) != nullptr;
  }
  // The open set is closed before the job is read, and a refusal to close ends the loading with
  // everything still in place. Callers that pass false for `preguntar_cerrar` keep the open
  // elements and the job's files are added to them.
  if (preguntar_cerrar && !Close_All(false)) return false;
  TSessionProfile perfil;
  DString error;
  if (!perfil.Load(fichero, error)) {
    if (!error.IsEmpty() && informar) Show_Error(error.c_str());
    return false;
  }
  return Apply_Job(perfil);
}

// Gathers the job's names into one list, opens them together and then restores the view. Files
// that fail to open do not change the answer, which is always true.
bool TVisor_QuorvGPS_Comun::Apply_Job(TSessionProfile& perfil) {
  TConfig& config = TConfig::Global();
  DString const datos_carpeta = config.Get_Data_Folder();
  DString const mapas_carpeta = config.Get_Maps_Folder();
  Vector<TStringNomFitx> ficheros(10, 10);
  auto anyade = [&](DString const& nombre, DString const& carpeta, bool con_extension) {
    if (nombre.IsEmpty()) return;
    TStringNomFitx fichero = En_Carpeta(nombre, carpeta);
    // Applied to waypoint names only: one without an extension is left out, while the other kinds
    // are passed on as they are.
    if (con_extension && DString(fichero.extension()).IsEmpty()) return;
    ficheros.Insert(new TStringNomFitx(fichero));
  };
  auto lista = [&](VectorP<TStringNomFitx> const& nombres, DString const& carpeta, bool con_extension) {
    for (int32_t i = nombres.Base(); i < nombres.Base() + nombres.Count(); ++i) {
      if (nombres.Exists(i)) anyade(nombres[i], carpeta, con_extension);
    }
  };
  // The order of these calls is the order of opening. Maps are looked for under the maps folder,
  // and all other kinds under the data folder; absolute names ignore both.
  lista(perfil.tracks, datos_carpeta, false);
  lista(perfil.relieves, datos_carpeta, false);
  lista(perfil.rutas, datos_carpeta, false);
  for (int32_t i = perfil.mapas.Base(); i < perfil.mapas.Base() + perfil.mapas.Count(); ++i) {
    if (perfil.mapas.Exists(i)) anyade(perfil.mapas[i].nombre, mapas_carpeta, false);
  }
  lista(perfil.balizas, datos_carpeta, true);
  if (ficheros.Count() > 0) Abre_Archivos(ficheros, nullptr, false);
  // The view comes last because opening a map rebuilds the view, which would undo a view restored
  // earlier. No fit was asked of Abre_Archivos for the same reason.
  Restore_View(perfil);
  return true;
}

void TVisor_QuorvGPS_Comun::Open_Job_Dialog() {
  Reserved_54(0, 0);
  TStringNomFitx nombre;
  if (!TOpenFileNameQuorv::Ask_Host(kTipoFicheroTrabajo, nombre, 0, TIdiomaDefGPS::Texto('H', 25).c_str(),
                                    nullptr, nullptr, 0, 0)) {
    return;
  }
  // The set is closed only after a file was chosen, so cancelling the dialog loses nothing.
  if (nombre.IsEmpty() || !Close_All(false)) return;
  Abre_Archivo(nombre, true, nullptr, nullptr);
  Update_Checks();
}

void TVisor_QuorvGPS_Comun::Open_Files_Dialog() {
  TStringNomFitx nombre;
  if (!TOpenFileNameQuorv::Ask_Host(-1, nombre, 0, nullptr, nullptr, nullptr, 0, 0) || nombre.IsEmpty()) return;
  // The host answers several files as one name per line.
  Vector<TStringNomFitx> ficheros(10, 10);
  char const* texto = nombre.c_str();
  while (*texto != 0) {
    char const* fin = std::strpbrk(texto, "\r\n");
    int32_t const largo = fin != nullptr ? static_cast<int32_t>(fin - texto) : static_cast<int32_t>(std::strlen(texto));
    // A CR LF pair leaves an empty piece between its two characters, which is dropped here:
    // "a.gpx\r\nb.gpx" gives exactly two names. The last name needs no line end.
    if (largo > 0) {
      DString linea;
      linea.strncpy(texto, largo);
      ficheros.Insert(new TStringNomFitx(linea));
    }
    if (fin == nullptr) break;
    texto = fin + 1;
  }
  Abre_Archivos(ficheros, nullptr, true);
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Recent(int32_t n) {
  TConfigRecentFiles& recientes = TConfig::Global().Recent;
  // The list is read again first, so that `n`, which counts from 1, refers to the stored entries
  // as they are now. The name is copied out before opening because Abre_Archivo adds to the same
  // list while it runs.
  recientes.ReadRecents();
  if (n < 1 || n > recientes.Numero()) return nullptr;
  DString const nombre = recientes[n - 1];
  if (nombre.IsEmpty()) return nullptr;
  TElementoGPS* elemento = Abre_Archivo(nombre, true, nullptr, nullptr);
  Add_To_Recent_Files(nombre);
  return elemento;
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Element_Map(TElementoGPS* elemento) {
  if (elemento == nullptr || elemento->nom.IsEmpty()) return nullptr;
  TStringNomFitx const nombre(elemento->nom);
  TElementoGPS* mapa = Open_Map(nombre, 2, true, nullptr, nullptr);
  Add_To_Recent_Files(nombre);
  return mapa;
}

// ---- The loaders ----

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Map(TStringNomFitx const& nombre, int32_t modo, bool en_thread,
                                              TMonitorProc* monitor, char const* opciones) {
  if (datos == nullptr || nombre.IsEmpty()) return nullptr;
  TSessionProfile captura;
  // The view and the "nothing loaded" state have to be taken before the map is added, as they
  // decide at the end whether the user keeps the present view. The first element of an empty
  // document gets a new view; later maps leave the camera where it was.
  bool const capturada = Capture_View(captura);
  bool const nada_antes = datos->Nothing_Loaded();
  TCjtoCharts& mapas = datos->maps;
  TMapa* mapa = mapas.Find_Loaded_By_File_Name(nombre);
  if (mapa != nullptr) {
    // A map that is already loaded is not read a second time; it becomes the primary map and is
    // returned like a new one.
    mapas.Make_Primary_Map(mapa);
  } else {
    // A separate reading thread is used only if the caller allows it, no monitor ties the work to
    // a running process, the options do not forbid it and the fleet is not active.
    bool const hilo = en_thread && monitor == nullptr && !Contiene(opciones, "/nothread") && !datos->flota.Is_Active();
    auto* nuevo = new TMapa(&mapas);
    DString error;
    // The map set's change lock is not held while the file is read: a routing thread goes on with
    // the maps it has; Add_Map takes the lock to put the map in.
    bool leido = Load_Element_File(*nuevo, nombre, error, 0, hilo, opciones, monitor);
    bool falta = false;
    // The map set takes ownership only when Add_Map succeeds. After a failed read or a refused map
    // the object is still ours and is deleted below, before another attempt.
    if (leido && !mapas.Add_Map(nuevo, 0, error, &falta, nullptr, opciones)) leido = false;
    if (!leido) {
      delete nuevo;
      TStringNomFitx otro(nombre.nom_fitx_ext());
      // A file that cannot be opened where the caller said is looked up by its bare name in the
      // catalogue, and the path found there is tried. The comparison with the failed path ends the
      // recursion: the second attempt finds the same path again and stops.
      if (datos->indice != nullptr && datos->indice->Find_File_Path(otro) && !(otro == nombre)) {
        return Open_Map(otro, modo, en_thread, monitor, opciones);
      }
      // Only mode 2 shows the failure; with mode 1, as used in lists and for documents, the null
      // answer is all the caller gets. The message carries the name of the last path tried.
      if (modo == 2) {
        DString texto;
        texto.Dsprintf(TIdiomaDefGPS::Formato('K', 208, "s", "Cannot load map %s"),
                       nombre.nom_fitx_ext());
        Show_Error(texto.c_str());
      }
      return nullptr;
    }
    mapa = nuevo;
  }
  if (nada_antes || !capturada) {
    Rebuild_View(false, nullptr);
  } else {
    Rebuild_View(true, &captura);
  }
  return mapa;
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Waypoint_File(TStringNomFitx const& nombre, bool interactivo) {
  (void)interactivo;
  if (datos == nullptr || nombre.IsEmpty()) return nullptr;
  TElementoGPS* abierto = nullptr;
  // Two ways of working: with multiple files allowed, each file becomes a collection of its own;
  // otherwise the file is loaded into the single user collection, which the document owns and
  // which must therefore not be deleted when loading fails.
  if (TConfig::Global().Multiples_WaypointFiles) {
    TVecBalizas& coleccion = datos->balizas;
    int32_t const i = coleccion.Find_By_Name(nombre.c_str());
    if (i >= 0) {
      TElementoGPS& previo = coleccion.hijos[i];
      // Unsaved changes are never thrown away by opening the file again.
      if (previo.Modificado()) return nullptr;
      // The fleet and both selections, the document's and the viewer's, may point to the old
      // collection. They have to let go of it before Delete_At, or they would keep a pointer to an
      // element that is gone.
      datos->flota.Forget_Element(&previo);
      if (datos->seleccionado == &previo) datos->seleccionado = nullptr;
      if (seleccionado == &previo) seleccionado = nullptr;
      coleccion.hijos.Delete_At(i);
    }
    auto* fichero = new TBalizas(&coleccion);
    // Add_Waypoint_File runs only after a successful load, and until it accepts the collection
    // this method still owns it.
    if (!Load_Element(TCallbackMessageBox::Global(), *fichero, nombre, 0, false, nullptr) ||
        !datos->Add_Waypoint_File(fichero)) {
      delete fichero;
      return nullptr;
    }
    abierto = fichero;
  } else {
    TBalizas& usuario = datos->Get_User_Waypoints();
    if (usuario.Modificado()) {
      // The file opens once the changes were saved or given up: the question's answer runs the entry.
      auto* entrada = new TElemPilaDlgStats;
      entrada->tipo = kPendienteAbrirFichero;
      entrada->texto = nombre;
      // The entry is stored before the question is asked, so that it is already waiting when the
      // answer arrives. The null returned here means "not yet", not that the file is bad.
      pila_dialogos.Insert(entrada);
      Ask_Save_Changes(&usuario);
      return nullptr;
    }
    if (!Load_Element(TCallbackMessageBox::Global(), usuario, nombre, 0, false, nullptr)) return nullptr;
    abierto = &usuario;
  }
  // A list being opened refreshes the view once, at its end.
  if (!abriendo_archivos) Refresh_View(false, nullptr);
  return abierto;
}

void TVisor_QuorvGPS_Comun::Ask_Save_Changes(TElementoGPS* elemento) {
  if (elemento == nullptr || datos == nullptr) return;
  DString texto;
  texto.Dsprintf(TIdiomaDefGPS::Formato('E', 52, "s", "Save changes to %s?"),
                 elemento->nom.nom_fitx_ext());
  texto += " ";
  texto += TIdiomaDefGPS::Texto('E', 8);
  // The message box carries no reference to the element, so the kind of question and its subject
  // are noted here first, ready for whoever handles the answer. Only one such question is
  // remembered: a second call overwrites the first.
  tipo_pendiente = kPendienteGuardarCambios;
  sujeto_pendiente = elemento;
  datos->MessageBox(texto.c_str(), Titulo().c_str(), kFlagsGuardarCambios, 0);
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Route(TStringNomFitx const& nombre, bool /*interactivo*/) {
  if (datos == nullptr) return nullptr;
  return datos->Find_Or_Load_Route(nombre.c_str());
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Track(TStringNomFitx const& nombre, TMonitorProc* monitor) {
  if (datos == nullptr || nombre.IsEmpty()) return nullptr;
  auto* track = new TVolGPS(&datos->tracks);
  bool leido = false;
  if (monitor != nullptr) {
    DString error;
    // With a monitor the file is read within the caller's process and the error text is shown
    // here. Without one Load_Element does the reading and gets the message box callback for its
    // own reports.
    leido = Load_Element_File(*track, nombre, error, 0, false, nullptr, monitor);
    if (!leido) Show_Error(error.c_str());
  } else {
    leido = Load_Element(TCallbackMessageBox::Global(), *track, nombre, 0, true, nullptr);
  }
  if (!leido || !Add_Track(track)) {
    delete track;
    return nullptr;
  }
  return track;
}

// True means that the document has taken the track. False leaves it with the caller, as Open_Track
// relies on when it deletes it, except for a track that was already in the collection: that one
// still belongs there and must not be deleted by the caller.
bool TVisor_QuorvGPS_Comun::Add_Track(TVolGPS* track) {
  if (datos == nullptr || track == nullptr) return false;
  Reserved_45();
  if (datos->tracks.hijos.Find(track) >= 0) return false;
  if (!datos->Add_Element(track)) return false;
  // A list being opened refreshes the view once, at its end.
  if (!abriendo_archivos) Refresh_View(false, nullptr);
  return true;
}

TElementoGPS* TVisor_QuorvGPS_Comun::Import_Exchange_File(TStringNomFitx const& nombre, bool informar,
                                                          bool progreso) {
  if (datos == nullptr || nombre.IsEmpty()) return nullptr;
  // The vector only carries the pointers from the reading to the loop below, where each element is
  // either given to the document or deleted. No exit may be added between the two without freeing
  // the elements.
  VectorP<TElementoGPS> elementos(10, 10, false);
  TLecturaIntercambio lectura{nombre, &elementos};
  DString error;
  DString texto;
  texto.Dsprintf("Loading %s", nombre.nom_fitx_ext());
  bool const ok = Ejecuta_Proceso_Lento(&Lee_Intercambio, &lectura, error, Titulo().c_str(), texto.c_str(), progreso,
                                        nullptr, false, false, nullptr);
  TElementoGPS* primero = nullptr;
  DString const base = nombre.nom_fitx_sinext();
  int32_t numero = 0;
  for (int32_t i = elementos.Base(); i < elementos.Base() + elementos.Count(); ++i) {
    if (!elementos.Exists(i)) continue;
    TElementoGPS* elemento = &elementos[i];
    // A failed reading may have produced some elements already; they are deleted, so a broken file
    // adds nothing to the document.
    if (!ok) {
      delete elemento;
      continue;
    }
    if (elemento->nom.IsEmpty() && elemento->tipo_obj == TipoObj_Balizas) {
      // The file's one list of waypoints is the file's own.
      elemento->nom = base;
    } else if (elemento->nom.IsEmpty()) {
      // Only unnamed elements advance the counter. For trip.gpx with an unnamed track, a named one
      // and another unnamed track, the names are "trip 1", the file's own, and "trip 2".
      ++numero;
      DString propio(base);
      propio += " ";
      propio.strcatnum(numero);
      elemento->nom = propio;
    }
    if (!datos->Add_Element(elemento)) {
      delete elemento;
      continue;
    }
    // The first element the document accepted is the answer, which gives the caller something to
    // zoom to. It stays null if all were refused, even though the file was read well.
    if (primero == nullptr) primero = elemento;
  }
  if (!ok) {
    if (informar && !error.IsEmpty()) Show_Error(error.c_str());
    return nullptr;
  }
  // A list being opened refreshes the view once, at its end.
  if (!abriendo_archivos) Refresh_View(false, nullptr);
  return primero;
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Elevation(TStringNomFitx const& nombre, char const* opciones,
                                                    TMonitorProc* monitor) {
  if (datos == nullptr || nombre.IsEmpty()) return nullptr;
  // The document shows its own failure text; inside a caller's slow process no second one starts.
  return datos->Load_DEM(nombre.c_str(), 0, false, opciones, monitor != nullptr);
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_Other(TStringNomFitx const& nombre) {
  if (datos == nullptr) return nullptr;
  return datos->Open_Other_File(nombre.c_str());
}

TElementoGPS* TVisor_QuorvGPS_Comun::Open_For_Document(char const* nombre) {
  if (nombre == nullptr || nombre[0] == 0) return nullptr;
  // A local monitor that nobody watches is passed on purpose: its presence keeps Open_Map from
  // reading in another thread, and mode 1 keeps it silent on failure.
  TMonitorProc monitor;
  return Open_Map(TStringNomFitx(nombre), 1, false, &monitor, nullptr);
}

// ---- Attachments ----

bool TVisor_QuorvGPS_Comun::Open_Attachment(TContenedor* contenedor, int32_t seleccion, int32_t indice) {
  if (contenedor == nullptr) return false;
  // The attached file as a path that exists: beside its carrier, else taken out of the carrier's
  // archive into a private folder under its own name alone (never a path the archive chooses).
  auto disponible = [&](TFitxCont const& adjunto, TStringNomFitx& path) {
    path = adjunto.nom;
    contenedor->Resolve_Path(path);
    if (path.Verifica_Existencia_Archivo()) return true;
    // Only the last component of the attachment's name is used, both to look inside the archive
    // and to name the extracted file, so a name with folders or ".." cannot lead outside the
    // private folder.
    DString const hoja = Un_Componente(adjunto.nom);
    // The archive is the file of the nearest ancestor that has a name; unnamed ones on the way up
    // are passed over. Without such an ancestor there is nothing to extract from.
    TElementoGPS const* portador = contenedor->GetPadre();
    while (portador != nullptr && portador->nom.IsEmpty()) portador = portador->GetPadre();
    if (hoja.IsEmpty() || portador == nullptr) return false;
    std::string const carpeta = plat::MakeTempFolder();
    if (carpeta.empty()) return false;
    TStringNomFitx salida;
    salida.Set_Path_y_Fitx(carpeta.c_str(), hoja.c_str());
    if (!Zip_Extract_To_File(portador->nom, TStringNomFitx(hoja.c_str()), salida, false, nullptr)) {
      plat::RemoveFolder(carpeta.c_str());
      return false;
    }
    // From here the path points into the temporary folder, so the folder has to remain: the sound
    // player, photo view or system program gets that path. It is removed only when the extraction
    // fails.
    path = salida;
    return true;
  };
  auto muestra = [&](TStringNomFitx const& path) {
    if (Es_Mostrable(path)) return Shell_Open(path);
    DString aviso("This attachment is not opened: ");
    aviso += path;
    Show_Error(aviso.c_str());
    return false;
  };
  auto foto = [&](TStringNomFitx const& path) {
    DString error;
    bool const ok = Show_Photo(path, error);
    if (!ok && !error.IsEmpty()) Show_Error(error.c_str());
    return ok;
  };
  VectorP<TFitxCont>& ficheros = contenedor->ficheros;
  bool hecho = false;
  // A negative index means all attachments, and -2 the same without the sounds. Missing files are
  // passed over silently here, and the answer is true if at least one was played or shown; a
  // chosen attachment that is missing gives a message instead.
  if (indice < 0) {
    for (int32_t i = ficheros.Base(); i < ficheros.Base() + ficheros.Count(); ++i) {
      if (!ficheros.Exists(i)) continue;
      TFitxCont& adjunto = ficheros[i];
      // The kind stored with the attachment has priority; the extension decides only when it was
      // never classified.
      int32_t const tipo = adjunto.tipo != TFitxCont::kSinClasificar ? adjunto.tipo : adjunto.Kind_By_Extension();
      TStringNomFitx path;
      if (tipo == TFitxCont::kSonido) {
        if (indice == -2 || !disponible(adjunto, path)) continue;
        TThreadPitidos::Global().Play_Wav(path.c_str(), false, kWavGeneral);
        hecho = true;
      } else if (seleccion != TFitxCont::kDocumento && (tipo == TFitxCont::kFoto || tipo == TFitxCont::kImagen)) {
        if (disponible(adjunto, path)) hecho |= foto(path);
      } else if (seleccion != TFitxCont::kDocumento && (tipo == TFitxCont::kVideo || tipo == TFitxCont::kDocumento)) {
        if (disponible(adjunto, path)) hecho |= muestra(path);
      }
    }
    return hecho;
  }
  if (!ficheros.Exists(indice)) return false;
  TStringNomFitx path;
  if (!disponible(ficheros[indice], path)) {
    DString aviso("Cannot find the attachment: ");
    aviso += ficheros[indice].nom;
    Show_Error(aviso.c_str());
    return false;
  }
  // A single attachment is handled by its extension, not by its stored kind. Extensions outside
  // these two tests go to `muestra`, which opens the kinds on the list of showable documents and
  // refuses the rest.
  if (path.es_extension("wav")) {
    TThreadPitidos::Global().Play_Wav(path.c_str(), false, kWavGeneral);
    return true;
  }
  if (path.es_extension("jpg") || path.es_extension("bmp") || path.es_extension("png")) return foto(path);
  return muestra(path);
}

// ---- The routing map ----

bool TVisor_QuorvGPS_Comun::Carga_Mapa_Vectorial_Routing(bool informar, bool tipo, TMonitorProc* monitor,
                                                         char const* nombre_mapa) {
  // Reads the view centre and the fleet position here and passes them as values, so the longer
  // overload needs neither the view nor the fleet. Either may remain unfilled; the other then
  // serves as the place to look for a map.
  TPuntoCoord centro;
  if (dc != nullptr && dc->GetProjection() != nullptr) centro = dc->GetCenterCoord();
  TPuntoCoord posicion;
  if (datos != nullptr) datos->flota.Get_Current_Position(posicion);
  return Carga_Mapa_Vectorial_Routing(informar, tipo, monitor, nombre_mapa, TConfig::Global().OffRoadOnRoadMode,
                                      posicion, centro);
}

bool TVisor_QuorvGPS_Comun::Carga_Mapa_Vectorial_Routing(bool informar, bool tipo, TMonitorProc* monitor,
                                                         char const* nombre_mapa, int32_t modo_carretera,
                                                         TPuntoCoord const& posicion_actual,
                                                         TPuntoCoord const& centro_vista) {
  if (datos == nullptr) return false;
  TCjtoCharts& mapas = datos->maps;
  bool const en_ui = mapas.On_Ui_Thread();
  // A worker reads the map set under its shared hold, which the hand-over lets go while the
  // user-interface thread adds the map.
  std::optional<TCjtoCharts::TBloqueoCompartido> compartido;
  if (!en_ui) compartido.emplace(mapas);
  // On the user-interface thread the map opens here; a worker hands the opening over to it.
  auto abre = [&](TStringNomFitx const& fichero) {
    if (en_ui) return Open_Map(fichero, monitor != nullptr ? 1 : 2, false, monitor, nullptr) != nullptr;
    return mapas.Load_Map_By_Name(fichero, monitor) != 0;
  };
  // The fleet's position as the caller read it: a worker never walks the fleet's list.
  TPuntoCoord posicion = posicion_actual;
  uint32_t const mascara = modo_carretera == 1 || tipo ? kMascaraCarretera : kMascaraVectorial;
  bool const con_nombre = nombre_mapa != nullptr && nombre_mapa[0] != 0;
  bool hecho = false;
  if (con_nombre) {
    // "/routingmap" is a request rather than a file name: if no loaded map answers to it, it is
    // not searched for in the catalogue, and the choice falls to the position below.
    bool const cualquiera = std::strcmp(nombre_mapa, "/routingmap") == 0;
    TMapa* mapa = mapas.Find_Map_By_Name(nombre_mapa);
    if (mapa == nullptr && !cualquiera) {
      TStringNomFitx fichero(nombre_mapa);
      if (datos->indice != nullptr && datos->indice->Find_File_Path(fichero) && abre(fichero)) {
        mapa = mapas.Find_Loaded_By_File_Name(fichero);
      }
    }
    if (mapa != nullptr) {
      TRectCoord extension;
      // The centre of the named map replaces the fleet's position, so the catalogue is asked for a
      // map covering that area and not the place where the fleet is. With `tipo` set, finding the
      // named map is already enough.
      if (mapa->Incre_Extremos(extension)) extension.Center(posicion);
      if (tipo) return true;
    }
  } else if (mapas.Vector_Map_Capability(0) != 0) {
    return true;
  }
  // The view centre is the last resort, used when neither a named map nor the fleet gave a
  // position. If it is unfilled too, no map is chosen and the result is a failure.
  if (!posicion.Rellenado()) posicion = centro_vista;
  if (!hecho && posicion.Rellenado() && datos->indice != nullptr && (monitor == nullptr || !monitor->HayStop())) {
    int32_t const elegido = datos->indice->Choose_Map_At(posicion, true, -1.0f, 1, mascara);
    if (elegido >= 0) {
      TStringNomFitx const fichero(datos->indice->Maps[elegido].nom);
      abre(fichero);
    }
    // Success is judged by what the map set can do afterwards, not by whether the chosen file
    // opened.
    hecho = mapas.Has_Geocode_Maps();
  }
  if (!hecho && informar) Show_Error(TIdiomaDefGPS::Texto('R', 105).c_str());
  return hecho;
}

bool TVisor_QuorvGPS_Comun::SetDefaultCountry(char const* pais) {
  if (datos == nullptr || pais == nullptr || pais[0] == 0) return false;
  TConfig& config = TConfig::Global();
  // Does nothing when the country is already the default, so listeners are notified only of real
  // changes. It is called after a suitable map is known to be loaded; a country without one leaves
  // the setting as it was.
  auto guarda = [&] {
    if (config.DefaultCountry == pais) return;
    config.DefaultCountry = pais;
    Notify_Data_Modified(nullptr);
  };
  if (TMapaVectorialBase* routing = datos->maps.Get_Routing_Vector_Map();
      routing != nullptr && Lista_Pais(*routing, pais)) {
    guarda();
    return true;
  }
  TStringNomFitx fichero;
  if (datos->indice == nullptr || !datos->indice->Find_Country_File(DString(pais), fichero)) return false;
  if (Open_Map(fichero, 2, true, nullptr, nullptr) == nullptr) return false;
  guarda();
  return true;
}

// ---- View fitting ----

double TVisor_QuorvGPS_Comun::Fit_Scale(TRectCoord const& area, double minimo) {
  // The result is in metres per pixel, and callers invert it to get the view's pixels per metre.
  // The tiny value returned without a usable client area is still positive, so that inversion
  // never divides by zero.
  if (dc == nullptr) return 1e-7;
  TRectIG const cliente = dc->GetMapRect();
  double const ancho_px = cliente.right - cliente.left;
  double const alto_px = cliente.bottom - cliente.top;
  if (!(ancho_px > 0.0) || !(alto_px > 0.0)) return 1e-7;
  double ancho = std::max(area.Width_Metres(), 0.0);
  double alto = std::max(area.Height_Metres(), 0.0);
  ancho = std::max(ancho, minimo);
  alto = std::max(alto, minimo);
  // The larger ratio wins, so both sides fit. An area of 2000 by 500 m in 1000 by 500 pixels gives
  // max(2, 1) = 2 metres per pixel. A single point with a minimum of 10 m gives max(0.01, 0.02) =
  // 0.02.
  return std::max(ancho / ancho_px, alto / alto_px);
}

bool TVisor_QuorvGPS_Comun::Fly_To(TPuntoCoord const& posicion, double escala, double rotacion) {
  TPuntoCoord destino(posicion);
  destino.altitud = datos != nullptr ? datos->Get_Altitude(posicion, -9999.0f) : -9999.0f;
  // The transition becomes the view's driver only once the flight has started. On false the driver
  // is unchanged, and the callers place the view directly instead.
  if (!Start_Flight(destino, escala, rotacion)) return false;
  if (dc != nullptr) dc->change_flags = 0;
  Set_View_Driver(&transicionador, false);
  return true;
}

void TVisor_QuorvGPS_Comun::Zoom_To_Rect(TRectCoord const& area_dada, double margen, bool animado) {
  if (dc == nullptr || !area_dada.Is_Valid()) return;
  if (margen < 0.0) margen = 1000.0;
  TRectCoord area(area_dada);
  // `margen` matters only here: an extent under 0.1 m, such as a single point, is widened by it so
  // that there is an area to show. A negative margin counts as 1000 m. Larger extents are shown
  // without it.
  if (area.Max_Side_Metres() < 0.1) area.Inflate(static_cast<float>(margen));
  if (animado) {
    TPuntoCoord centro;
    double const escala = Fit_Scale(area, kTamMinimoAjuste);
    if (area.Center(centro) && Fly_To(centro, 1.0 / escala, kRotacionSinCambio)) return;
  }
  dc->ZoomToRect(area, true);
  dc->Repaint(nullptr);
}

void TVisor_QuorvGPS_Comun::Zoom_To_All(bool marca, bool animado) {
  if (dc == nullptr || datos == nullptr) return;
  Reserved_54(0, 0);
  Reserved_40();
  dc->changed = 1;
  TRectCoord area;
  if (!datos->Incre_Extremos(area, false) || !area.Is_Valid()) return;
  if (animado) {
    TPuntoCoord centro;
    if (area.Center(centro) && Fly_To(centro, 1.0 / Fit_Scale(area, kTamMinimoAjuste), kRotacionSinCambio)) return;
  }
  // Without a flight the view goes back to no rotation and no tilt before the fit, so the fit is
  // made for a plain view from above. A flight that starts leaves before this point.
  dc->SetRotation(0.0f);
  dc->tilt = 0.0f;
  dc->ZoomToRect(area, true);
  if (marca) dc->MarkChanged(3);
  dc->Repaint(nullptr);
}

void TVisor_QuorvGPS_Comun::Zoom_To_Element(TElementoGPS* elemento, double escala, double margen, bool animado) {
  if (dc == nullptr || elemento == nullptr) return;
  TRectCoord area;
  if (!elemento->Incre_Extremos(area) || !area.Is_Valid()) return;
  TRectIG const cliente = dc->GetMapRect();
  double const ancho_px = cliente.right - cliente.left;
  // A scale at which the extent's width does not fit the client width is given up.
  if (escala > kEscalaUtil && area.Width_Metres() * escala > ancho_px) escala = -1.0;
  double const propia = elemento->GetScaleMPixZooms();
  // The element's own scale, if usable, replaces even a scale the caller gave that passed the
  // width test. The fit is the last choice, made only when neither source left a scale.
  if (propia > kEscalaUtil) escala = propia;
  if (escala < kEscalaMinima) {
    double const ajuste = Fit_Scale(area, kTamMinimoAjuste);
    escala = ajuste > 0.0 ? 1.0 / ajuste : -1.0;
  }
  TPuntoCoord centro;
  if (escala > kEscalaMinima && area.Center(centro)) {
    // The direct jump covers both cases, no animation wanted and a flight that did not start, so
    // the element ends up in view either way.
    if (!animado || !Fly_To(centro, escala, kRotacionSinCambio)) dc->CenterOn(centro, static_cast<float>(escala));
  } else {
    Zoom_To_Rect(area, margen, animado);
  }
  dc->Repaint(nullptr);
  dc->MarkChanged(3);
}

void TVisor_QuorvGPS_Comun::Reset_Camera_Mode() {
  TConfig& config = TConfig::Global();
  // Only mode 0 is changed, to 2; any other centring mode the user chose is kept.
  if (config.CenterMode_MovingMap == 0) {
    config.CenterMode_MovingMap = 2;
    Update_Checks();
  }
  if (dc != nullptr) {
    // A pan in progress and the pending change flags are cleared before the driver is set again,
    // so that they do not carry over into the view it drives.
    dc->pan_running = false;
    dc->change_flags = 0;
  }
  if (config.Smooth_Camera_Pannings) {
    // During a flight the flight's target is driven again, at once.
    bool const en_vuelo = conductor_vista == &transicionador;
    Set_View_Driver(conductor_vista, !en_vuelo);
  }
  if (dc != nullptr) dc->Repaint(nullptr);
  Update_Checks();
}


void TVisor_QuorvGPS_Comun::Show_Error(char const* texto) {
  // Messages go through the document, so without one they are dropped silently. Callers need not
  // check for it first.
  if (datos == nullptr || texto == nullptr) return;
  datos->MessageBox(texto, Titulo().c_str(), kFlagsError, 0);
}
