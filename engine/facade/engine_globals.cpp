#include "engine/facade/engine_globals.h"

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/base/code_pages.h"
#include "engine/base/device_id.h"
#include "engine/base/dstring_pool.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/unidades.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/callback_message_box.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/display_power.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion.h"
#include "engine/gl3d/light3d.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/http_client.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/registros_garmin.h"
#include "engine/graphics/idc.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/navigation/red_cache.h"
#include "engine/tracks/simbolos_garmin.h"
#include "platform/api_socket.h"
#include "platform/process_end.h"

// Declared beside the language definition's class, whose header only files that ask for language
// lines include.
QUORV_API void Make_Language_Definition();

namespace engine_globals {

namespace {

constexpr char const* kFicherosMenus[kMenus] = {"ZqMenuPPC2_ONROAD.qgp", "ZqMenuPPC2_OFFROAD.qgp",
                                                "ZqMenuPPC_ONROAD.qgp", "ZqMenuPPC_OFFROAD.qgp", "ZqKeysPPC.qgp"};
// The kind of a command list bound to a menu or key file.
constexpr int32_t kTipoMenuFichero = 2;

TVectorComandas** Menus_Hechos() {
  // Never destroyed: the toolkit's pages may still hold items of them while the program ends.
  static TVectorComandas** menus = [] {
    auto** m = new TVectorComandas*[kMenus];
    for (int32_t i = 0; i < kMenus; ++i) {
      m[i] = new TVectorComandas();
      m[i]->fichero = TStringNomFitx(kFicherosMenus[i]);
      m[i]->tipo = kTipoMenuFichero;
    }
    return m;
  }();
  return menus;
}

// Makes one object at the load; false when it could not be made. Null for an object that its own file
// makes at the load or that is made on first use: only its presence is looked at.
using THacer = bool (*)();
// Whether the object is there for the facade.
using TExiste = bool (*)();

template <typename F>
bool Hecho(F&& f) {
  try {
    f();
    return true;
  } catch (...) {
    return false;
  }
}

bool Siempre() { return true; }

struct TFila {
  TEngineGlobal publica;
  THacer hacer;
  TExiste existe;
};

using C = TEngineGlobal::TClase;

// The heap objects in their order of creation, then the statics, then the records of zero memory.
TFila const kFilas[] = {
    {{"daily event log", "TDailyEventLog::Global()", "closed, no file yet",
      "closed by the facade's destructor; kept for writers still ending", C::kHeap},
     [] { return Hecho([] { TDailyEventLog::Global(); }); }, Siempre},
    {{"symbol and icon cache", "TCacheBMP::Global()", "empty", "kept: its images are the program's own files",
      C::kHeap},
     [] { return Hecho([] { TCacheBMP::Global(); }); }, Siempre},
    {{"run-time field registry", "Num_Registered_Fields() (engine/elements/campo_registrado.cpp)", "empty",
      "kept: elements still ending name their fields", C::kHeap},
     [] { return Hecho([] { Num_Registered_Fields(); }); }, Siempre},
    {{"global overlay layers", "TCapasPolilineasGlobal::Global()", "empty", "stays empty", C::kHeap},
     [] { return Hecho([] { TCapasPolilineasGlobal::Global(); }); }, Siempre},
    {{"document overlay layer sets", "TListaCapasCompartidas::Global()", "empty",
      "the sets no map uses any more are let go by the facade's destructor", C::kHeap},
     [] { return Hecho([] { TListaCapasCompartidas::Global(); }); }, Siempre},
    {{"hypsometric colour scale", "Hypsometric_Colors()", "default parameters; the colour file is read at start",
      "kept; read again at the next start", C::kHeap},
     [] { return Hecho([] { Hypsometric_Colors(); }); }, Siempre},
    {{"settings", "TConfig::Global() (made at the load, its file read on first use)", "every setting at its default",
      "unbound and flushed by the facade's destructor", C::kHeap},
     [] { return Hecho([] { TConfig::Create_Global(); }); }, [] { return TConfig::Made() != nullptr; }},
    {{"datum list", "Datums_Engine()", "empty; filled by the facade's start-up", "read again at the next start",
      C::kHeap},
     [] { return Hecho([] { Datums_Engine(); }); }, Siempre},
    {{"message-box callback", "TCallbackMessageBox::Global()", "no callback, no user pointer",
      "forgotten by the facade's destructor", C::kHeap},
     [] { return Hecho([] { TCallbackMessageBox::Global(); }); }, Siempre},
    {{"serial port descriptions", "TConfig::Puertos (the settings' port list)", "empty",
      "read again at the next start", C::kHeap},
     nullptr, Siempre},
    {{"Garmin symbol list", "Garmin_Symbol_Table()", "the built-in symbols, made on first use",
      "kept: a constant table", C::kHeap},
     nullptr, Siempre},
    {{"three flag bytes of the viewer", "engine_globals::Viewer_Flags()", "first true, second and third false",
      "set back by the facade's destructor", C::kHeap},
     [] { return Hecho([] { Viewer_Flags(); }); }, Siempre},
    {{"language definition", "TIdiomaDefGPS::Global()", "no language read yet",
      "kept: workers still ending ask their texts; read again at the next start", C::kHeap},
     [] { return Hecho([] { Make_Language_Definition(); }); }, Siempre},
    {{"protocol list", "Protocol_List()", "empty; filled once at start", "kept: filled once", C::kHeap},
     [] { return Hecho([] { Protocol_List(); }); }, Siempre},
    {{"projection list", "Proyecciones_Engine()", "empty", "read again at the next start", C::kHeap},
     [] { return Hecho([] { Proyecciones_Engine(); }); }, Siempre},
    {{"table of used projections", "TProyeccion::Used_Projections_Count()", "the built-in projections",
      "kept: stock projections are named by their index", C::kHeap},
     [] { return Hecho([] { TProyeccion::Used_Projections_Count(); }); }, Siempre},
    {{"vector-map cell cache list", "TCacheBloques::Global()", "empty", "kept", C::kHeap},
     [] { return Hecho([] { TCacheBloques::Global(); }); }, Siempre},
    {{"map plug-in manager", "TListaMapasPlugIn::Global()", "no plug-ins", "reset by Close and the destructor",
      C::kHeap},
     [] { return Hecho([] { TListaMapasPlugIn::Global(); }); }, Siempre},
    {{"raster cell cache", "Global_Cell_Cache()", "empty, no loader threads",
      "made again empty by the facade's destructor", C::kHeap},
     nullptr, [] { return Global_Cell_Cache() != nullptr; }},
    {{"GPS communication log", "Registro_GPS()", "closed", "kept for writers still ending", C::kHeap},
     [] { return Hecho([] { Registro_GPS(); }); }, Siempre},
    {{"sound thread", "TThreadPitidos::Global()", "not started, empty queue",
      "stopped and made again by the next use", C::kHeap},
     [] { return Hecho([] { TThreadPitidos::Create_Global(); }); }, Siempre},
    {{"units", "Unidades_Engine()", "two empty texts", "kept", C::kHeap},
     [] { return Hecho([] { Unidades_Engine(); }); }, Siempre},
    {{"standard command lists", "engine_globals::Menus()", "five empty lists of kind 2 bound to their files",
      "emptied by the facade's destructor", C::kHeap},
     [] { return Hecho([] { Menus_Hechos(); }); }, Siempre},
    {{"protocol capability list", "Garmin_Known_Products()", "empty", "kept", C::kHeap},
     [] { return Hecho([] { Garmin_Known_Products(); }); }, Siempre},
    {{"code-page tables", "TCodePages::Global()", "no table, both current-table indexes -1",
      "indexes forgotten by the facade's destructor; tables read again only when new", C::kHeap},
     [] { return Hecho([] { TCodePages::Global(); }); }, Siempre},
    {{"stock font list", "IDC::GetStockFont()", "empty", "deleted by the facade's destructor and the unload",
      C::kHeap},
     nullptr, Siempre},
    {{"texture delete queue of the OpenGL driver", "TextureDeleteQueue()", "no names",
      "emptied by the facade's destructor", C::kHeap},
     nullptr, [] { return TextureDeleteQueue() != nullptr; }},
    {{"open archive list", "TArchivoMultipleReadR::Num_Opened()", "empty",
      "emptied by the facade's destructor", C::kHeap},
     nullptr, Siempre},

    {{"remembered folders of the file kinds", "Get_Last_Open_Folder() (engine/facade/datos_subtipo.cpp)",
      "60 empty texts", "kept for the life of the program", C::kStatic},
     nullptr, Siempre},
    {{"fallback start folder of the file kinds", "engine/facade/datos_subtipo.cpp", "empty text", "kept",
      C::kStatic},
     nullptr, Siempre},
    {{"element lock", "engine/elements", "critical section", "kept", C::kStatic}, nullptr, Siempre},
    {{"shared property sub-page elements", "TContenedorManager, TElementoSubCampos, TManagerTramos",
      "made on first use", "kept", C::kStatic},
     nullptr, Siempre},
    {{"raster cell pin lock", "engine/maps/raster/cache_celdas.cpp", "critical section", "kept", C::kStatic},
     nullptr, Siempre},
    {{"route search table", "engine/navigation", "count 0, entries cleared", "kept", C::kStatic}, nullptr,
     Siempre},
    {{"backlight hold of the display power record", "TDisplayPower::Global()", "none",
      "released by Close, and at the unload when still held", C::kStatic},
     [] { return Hecho([] { TDisplayPower::Global(); }); }, Siempre},
    {{"display power lock", "engine/facade/display_power.cpp", "critical section", "kept", C::kStatic}, nullptr,
     Siempre},
    {{"external program interface transport", "ApiTransport::Global()", "its static state", "kept",
      C::kStatic},
     [] { return Hecho([] { plat::ApiTransport::Global(); }); }, Siempre},
    {{"static projection handle", "TProyeccion", "empty", "released at the unload", C::kStatic}, nullptr,
     Siempre},
    {{"default colour table", "engine/graphics", "128 entries of 0", "kept", C::kStatic}, nullptr, Siempre},
    {{"string buffer pool", "DStringPool::Global()", "empty, lock initialised",
      "emptied by the facade's destructor and at the unload", C::kStatic},
     [] { return Hecho([] { DStringPool::Global(); }); }, Siempre},
    {{"three stock fonts", "IDC", "none created", "deleted at the unload", C::kStatic}, nullptr, Siempre},
    {{"two text-extent tables", "IDC", "all 0", "kept", C::kStatic}, nullptr, Siempre},
    {{"shared data-connection state of the HTTP client", "TConnMgrLink::Global()",
      "use count 0, no connection, library not loaded", "a held connection released at the unload",
      C::kStatic},
     [] { return Hecho([] { TConnMgrLink::Global(); }); }, Siempre},
    {{"two texts of the device identifier", "engine/base/device_id.cpp", "empty",
      "freed by the facade's destructor and at the unload", C::kStatic},
     nullptr, Siempre},
    {{"progress monitor lock", "engine/base/monitor_proc.cpp", "critical section", "kept", C::kStatic}, nullptr,
     Siempre},
    {{"log lock and log text", "RegistraComun (engine/base/registra.cpp)", "critical section, empty text",
      "kept for writers still ending", C::kStatic},
     nullptr, Siempre},
    {{"program paths", "TStringNomFitx::Ret_Path_Exe() and the others", "empty texts",
      "freed by the facade's destructor and at the unload", C::kStatic},
     nullptr, Siempre},
    {{"bitmap memory lock", "engine/graphics", "critical section", "kept", C::kStatic}, nullptr, Siempre},
    {{"default 3D light", "Default_Light3D()", "set by InitDefaultLight3D", "kept", C::kStatic},
     [] { return Hecho([] { Default_Light3D(); }); }, Siempre},
    {{"static text of the protocol list", "engine/gps/protocol_list.cpp", "empty text", "kept", C::kStatic},
     nullptr, Siempre},

    {{"shell binding record", "engine/facade/pocket_shell.cpp", "empty, not bound", "kept", C::kZero}, nullptr,
     Siempre},
    {{"battery status cache", "Battery_Status() (engine/facade/pocket_shell.cpp)", "valid, 100 %, not asked yet",
      "kept", C::kZero},
     nullptr, Siempre},
};

constexpr int32_t kNumFilas = static_cast<int32_t>(sizeof(kFilas) / sizeof(kFilas[0]));

std::vector<TEngineGlobal> const& Publicas() {
  static std::vector<TEngineGlobal> const publicas = [] {
    std::vector<TEngineGlobal> v;
    for (TFila const& f : kFilas) v.push_back(f.publica);
    return v;
  }();
  return publicas;
}

// Written by the load only, before any other thread exists.
bool g_fallida[kNumFilas] = {};

// The unload's clean-ups, in their order of registration. A plain array: it must outlive every other
// object of the library, the pool of strings included.
constexpr int32_t kMaxLimpiezas = 32;
std::mutex g_cerrojo_limpiezas;
void (*g_limpiezas[kMaxLimpiezas])() = {};
int32_t g_num_limpiezas = 0;

void Suelta_Luz() {
  TDisplayPower& energia = TDisplayPower::Global();
  if (energia.Backlight_Held()) energia.Hold_Backlight(false);
}

// The plain test hook's target, for a program that opens the library by name.
void (*g_gancho_luz)(int) = nullptr;

void Avisa_Luz(bool held) {
  if (g_gancho_luz != nullptr) g_gancho_luz(held ? 1 : 0);
}

// Whether the calling thread is the process's only one: the unload then frees the heap objects. A
// process that ends with threads it never stopped leaves them to the system, since those threads may
// still reach them while the process goes.
bool Hilo_Unico() {
  DIR* tareas = opendir("/proc/self/task");
  if (tareas == nullptr) return false;
  int32_t hilos = 0;
  while (dirent* e = readdir(tareas)) {
    if (e->d_name[0] != '.') ++hilos;
  }
  closedir(tareas);
  return hilos == 1;
}

// The heap objects freed, the last made first. The pool of strings is not among them: strings in the
// library's static objects give their buffers back to it as they are destroyed.
void Libera_Objetos() {
  DeleteTextureCache();
  Release_Garmin_Known_Products();
  {
    TVectorComandas** menus = Menus_Hechos();
    for (int32_t i = 0; i < kMenus; ++i) delete menus[i];
    delete[] menus;
  }
  TThreadPitidos::Release_For_Unload();
  Release_Registro_GPS();
  Release_Raster_Globals();
  Release_Protocol_List();
  delete &Viewer_Flags();
  TConfig::Release_Global();
  Release_Hypsometric_Colors();
  TDisplayPower::Release_Global();
}

std::atomic<bool> g_descargado{false};

// The ending process leaves the heap objects to the system: a static object still to be destroyed or a
// thread the program did not stop may reach them. Only a library's close frees them.
bool Proceso_Terminando() { return plat::Process_Ending(); }

void Arma_Fin_Proceso() { plat::Arm_Process_End(); }

// The unload: the clean-ups in reverse order of registration, then the heap objects. Run once, by the
// first of the runtime's handlers that reaches it.
void Descarga() {
  if (g_descargado.exchange(true)) return;
  std::lock_guard<std::mutex> l(g_cerrojo_limpiezas);
  bool const libera = !Proceso_Terminando() && Hilo_Unico();
  for (int32_t i = g_num_limpiezas - 1; i >= 0; --i) {
    // Only the backlight's release is safe while the process ends or other threads run.
    if (libera || g_limpiezas[i] == &Suelta_Luz) g_limpiezas[i]();
  }
  g_num_limpiezas = 0;
  if (libera) Libera_Objetos();
}

// Made before every other object of the library, so that it is destroyed after all of them. It runs
// the unload when no facade has handed it to the runtime (the library loaded and closed again), and
// frees the pool of strings, once no static string gives a buffer back any more.
struct TDescargaMotor {
  ~TDescargaMotor() {
    bool const libera = !Proceso_Terminando() && Hilo_Unico();
    Descarga();
    if (libera) DStringPool::Release_Global();
  }
};

TDescargaMotor g_descarga __attribute__((init_priority(101)));

void Suelta_Fuentes() { IDC::DeleteGlobals(); }

// The library's load.
struct TCargaMotor {
  TCargaMotor() {
    char const* fallo = std::getenv(kVariableFallo);
    for (int32_t i = 0; i < kNumFilas; ++i) {
      TFila const& f = kFilas[i];
      if (fallo != nullptr && std::strcmp(fallo, f.publica.nombre) == 0) {
        // As a failed allocation: the pointer stays null and the load goes on with the next object.
        g_fallida[i] = true;
        continue;
      }
      if (f.hacer != nullptr && !f.hacer()) g_fallida[i] = true;
    }
    Arma_Fin_Proceso();
    // Undone in reverse: the backlight, registered first, is released last. The static texts and locks
    // are the library's own static objects, which the runtime has destroyed by then.
    Register_Unload(&Suelta_Luz);
    Register_Unload(&Suelta_Fuentes);
  }
};

TCargaMotor g_carga;

}  // namespace

TEngineGlobal const* Inventory() { return Publicas().data(); }
int32_t Inventory_Count() { return kNumFilas; }

bool Created(int32_t fila) {
  if (fila < 0 || fila >= kNumFilas) return false;
  return !g_fallida[fila] && kFilas[fila].existe();
}

bool Check(DString& error) {
  for (int32_t i = 0; i < kNumFilas; ++i) {
    if (Created(i)) continue;
    error = "Engine global not created: ";
    error += kFilas[i].publica.nombre;
    return false;
  }
  return true;
}

void Register_Unload(void (*limpieza)()) {
  if (limpieza == nullptr) return;
  std::lock_guard<std::mutex> l(g_cerrojo_limpiezas);
  if (g_num_limpiezas < kMaxLimpiezas) g_limpiezas[g_num_limpiezas++] = limpieza;
}

TViewerFlags& Viewer_Flags() {
  // Freed at the unload only.
  static TViewerFlags* banderas = new TViewerFlags();
  return *banderas;
}

TVectorComandas* const* Menus() { return Menus_Hechos(); }

void End_Facade() {
  Viewer_Flags() = TViewerFlags();
  for (int32_t i = 0; i < kMenus; ++i) Menus_Hechos()[i]->Vacia();
  TCallbackMessageBox::Global().Set(nullptr, nullptr);
  TListaMapasPlugIn::Global().Reset();
  TCodePages::Global().Forget_Current();
  if (TTextureDeleteQueue* cola = TextureDeleteQueue(); cola != nullptr) cola->Drop();
  Renew_Raster_Globals();
  // The unload is handed to the runtime after every static object the run made, so that at a library's
  // close it runs before they are destroyed: the objects' own destructors may still use them (the
  // log's last line reads the time zone). The end of the process is told to it first.
  std::atexit(&Descarga);
  Arma_Fin_Proceso();
}

}  // namespace engine_globals

void Quorv_Set_Backlight_Hook_For_Testing(void (*hook)(int held)) {
  engine_globals::g_gancho_luz = hook;
  TDisplayPower::Set_Backlight_Hook_For_Testing(hook != nullptr ? &engine_globals::Avisa_Luz : nullptr);
}

void Quorv_Hold_Backlight_For_Testing() { TDisplayPower::Global().Hold_Backlight(true); }
