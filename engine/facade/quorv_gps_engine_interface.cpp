#include "engine/facade/quorv_gps_engine_interface.h"

#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/code_pages.h"
#include "engine/base/color_ig.h"
#include "engine/base/dstring_pool.h"
#include "engine/base/dustring.h"
#include "engine/base/device_id.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/unidades.h"
#include "engine/facade/coords_manager.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/display_power.h"
#include "engine/facade/engine_globals.h"
#include "engine/facade/flash_card.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/datum.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/graphics/idc.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/sun_position.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocol_list.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/navigation/polar.h"
#include "engine/vectormaps/etiquetas_vect.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"

namespace {

TQuorvGPSEngineInterface* g_facade = nullptr;
void* g_resources = nullptr;
HWND g_main_window = nullptr;
HWND g_main_window2 = nullptr;
HINSTANCE g_instance = nullptr;
// Tests only: what the agreement check is answered in place of the library's own values.
int g_mascara_prueba = 0;
char const* g_version_prueba = nullptr;

// What the raster cache leaves to everything else, MB.
constexpr int64_t kMegasReservados = 18;
constexpr int64_t kMinimoMegasCache = 3;

std::string En_Programa(char const* nombre) {
  std::string fichero = plat::ProgramFolder();
  fichero += plat::kDirSep;
  fichero += nombre;
  return fichero;
}

// The automatic night colours: on after sunset at the last known position. A clock of 2008 or earlier
// has never been set, so no sun is computed from it.
void Colores_Nocturnos_Auto(TConfig& config) {
  if (static_cast<int>(config.Vision_Nocturna__Auto) == 0) return;
  TTempsUTC ahora;
  ahora.Set_Ahora();
  if (ahora.year <= 2008) {
    if (static_cast<int>(config.Vision_Nocturna) != 0) config.Vision_Nocturna = 0;
    return;
  }
  // Written by the link's worker: read through the text calls.
  DString posicion;
  if (!config.GetPrivateProfileString2(posicion, "TiempoReal", "LastGPSPosition") || posicion.IsEmpty()) return;
  TPuntoCoord punto;
  if (!punto.String_a_Coord(posicion.c_str(), ",", TPuntoCoordE::kTipoGeografico)) return;
  TSunPosition sol;
  sol.calcSun(punto, ahora);
  config.Vision_Nocturna = sol.IsSunOn(ahora) ? 0 : 1;
}

}  // namespace

TQuorvGPSEngineInterface* Engine_Interface() { return g_facade; }
void* Resources_Module() { return g_resources; }

TQuorvGPSEngineInterface::TQuorvGPSEngineInterface() {
  config = &TConfig::Global();
  registro = &Registro_GPS();
  static_assert(kMenus == engine_globals::kMenus);
  TVectorComandas* const* globales = engine_globals::Menus();
  for (int i = 0; i < kMenus; ++i) menus[i] = globales[i];
  unidades = &Unidades_Engine();
  record_sizes[0] = sizeof(TDatos_QuorvGPS);
  record_sizes[1] = sizeof(TVisor_QuorvGPSPocket);
  record_sizes[2] = sizeof(TQuorvGPSEngineInterface);
  record_sizes[3] = sizeof(TTempsUTC);
  record_sizes[4] = sizeof(TConfig);
  g_facade = this;
  TArchivoMultipleReadR::CreateGlobals();
  TThreadPitidos::Create_Global();
}

TQuorvGPSEngineInterface::~TQuorvGPSEngineInterface() {
  // Start-up undone in order, each step only for what exists. Process-wide objects that a worker still
  // ending may reach (the settings, language tables, logs, lists) live on and are not deleted here.
  if (visor != nullptr) visor->Shutdown();
  delete datos;
  datos = nullptr;
  delete visor;
  visor = nullptr;
  Delete_Default_Polar();
  // The viewer's and the document's workers, which queue sounds, have ended.
  TThreadPitidos::Delete_Global();
  TArchivoMultipleReadR::DeleteGlobals();
  // No subsystem reads the settings through a seam once the facade has let them go; their pending
  // changes are written.
  if (config != nullptr) {
    config->Bind_Settings(false);
    config->Flush();
  }
  // The process-wide objects the run filled go back to their state of the library's load; they are freed
  // only when the library is unloaded, so a worker still ending and a later facade find them valid.
  engine_globals::End_Facade();
  // The day's file is closed; the log object lives on for writers still ending.
  TDailyEventLog::Global()->Enable(false);
  TStringNomFitx::DeleteGlobals();
  // The maps have gone with the document: the shared overlay layer sets none uses any more go too.
  Prune_Shared_Layers(TListaCapasCompartidas::Global());
  DStringPool::Global().Clear();
  IDC::DeleteGlobals();
  Release_Label_Font();
  TCoordsManager::Delete_Shared();
  DeviceId_DeleteGlobals();
  if (g_resources != nullptr) {
    plat::FreeLibrary(g_resources);
    g_resources = nullptr;
  }
  if (g_facade == this) g_facade = nullptr;
}

int TQuorvGPSEngineInterface::CalcMaskDefineC() { return g_mascara_prueba != 0 ? g_mascara_prueba : kMaskDefineC; }

char const* TQuorvGPSEngineInterface::GetVersionAppDll() {
  return g_version_prueba != nullptr ? g_version_prueba : kVersionAppDll;
}

void TQuorvGPSEngineInterface::Set_Agreement_For_Testing(int mascara, char const* version) {
  g_mascara_prueba = mascara;
  g_version_prueba = version;
}

void TQuorvGPSEngineInterface::Log_Line(char const* texto) { registro->Write(texto, true); }

void TQuorvGPSEngineInterface::Log_Exception(char const* operacion, char const* motivo) noexcept {
  try {
    DString linea("UEx: ");
    linea << operacion;
    if (motivo != nullptr) {
      linea << ": ";
      linea << motivo;
    }
    if (registro != nullptr) Log_Line(linea.c_str());
  } catch (...) {
    // Nothing more can be told when the log itself fails; the refusal still reaches the caller.
  }
}

void TQuorvGPSEngineInterface::Inicializa0() {
  DUString::default_codepage = config->Code_Page;
  // Names under the program folder are stored with its macro, so that profiles and lists still name
  // their files after the program moved.
  TStringNomFitx::Set_Path_Main_App(TStringNomFitx::Ret_Path_Exe().c_str());
  registro->Start();
  if (!config->Defaults_Applied) {
    // The INI store was prepared when the settings object was made; the registry store needs nothing.
    config->Registro.Init();
    config->Server_Name_Tracking = config->GPRS_Server_Host.c_str();
    config->Server_Name_Packets = config->GPRS_Server_Host.c_str();
    config->Log_NMEA = false;
    config->Maps2.Resplit();
    config->Puertos.Load();
    TColoresIG::Lee_Predeterminados(config->Basic__Colors.c_str());
    config->Precision_Display = 0;
    config->Flush();
    config->Defaults_Applied = true;
  }
  // Bound at every start: the facade's destructor gave the subsystems back their own settings.
  config->Bind_Settings();
  config->HardwareOSupdate = false;
  config->Flush();
  Colores_Nocturnos_Auto(*config);
  config->Flush();
  Log_Line("Inicializa0-fin");
}

void TQuorvGPSEngineInterface::Inicializa2_hWnd(HWND principal, HINSTANCE instancia, HWND ventana) {
  g_main_window = principal;
  g_instance = instancia;
  hWnd = ventana;
  TIdiomaDef::Set_hWnd(principal);
  Log_Line("Inicializa2_hWnd-1");
}

bool TQuorvGPSEngineInterface::Inicializa1(DString& error) {
  if (!engine_globals::Check(error)) {
    Log_Line(error.c_str());
    return false;
  }
  Log_Line("Inicializa1-1");
  if (static_cast<int>(config->num_idioma) < 0) config->num_idioma = 0;
  int const idioma = config->num_idioma;
  TCodePages::Global().Load_Folder();
  if (!Bind_Hardware_Library(QuorvHAL_Global(), error)) return false;
  if (!TIdiomaDefGPS::Global().Init2(idioma, error)) {
    Log_Line(error.c_str());
    return false;
  }
  if (!Datums_Engine().Load(error)) {
    Log_Line(error.c_str());
    return false;
  }
  if (!Proyecciones_Engine().Load(error)) {
    Log_Line(error.c_str());
    return false;
  }
  config->Setup_Folders();
  TColoresIG::Lee_Predeterminados(config->Basic__Colors.c_str());
  if (!Inicia_Time_Zone(error)) return false;

  visor = new TVisor_QuorvGPSPocket();
  datos = new TDatos_QuorvGPS_Pocket(&visor->elemento);
  visor->Bind_Document(datos);
  datos->visor = visor;
  datos->Set_Collection_Names();
  config->Path_EXE = plat::ModuleFileName().c_str();

  std::string motivo;
  g_resources = plat::LoadLibrary(plat::SystemName(En_Programa("QuorvResources.so").c_str()).c_str(), motivo);
  if (g_resources == nullptr) {
    error = "Error loading QuorvResources.dll";
    return false;
  }
  Log_Line("Inicializa1-2");
  return true;
}

bool TQuorvGPSEngineInterface::Inicializa2(DString& error) {
  Log_Line("Inicializa2-1");
  if (datos != nullptr) datos->Set_Window(g_main_window);
  if (visor != nullptr) visor->Set_Window(hWnd);
  g_main_window2 = g_main_window;
  Hypsometric_Colors().Load_At_Start();
  DString linea("dir temp: ");
  linea << config->Temporal.c_str();
  Log_Line(linea.c_str());
  InitPlugIns();
  Protocol_List().Fill();
  if (!TListaMapasPlugIn::Global().Has_PNG_Reader()) {
    error = "Error: QuorvPlugIn_PNG file not loaded";
    return false;
  }
  plat::MemoryStatus memoria;
  plat::GlobalMemoryStatus(memoria);
  uint64_t menor = memoria.avail_phys < memoria.avail_virtual ? memoria.avail_phys : memoria.avail_virtual;
  int64_t megas = static_cast<int64_t>(menor >> 20);
  int64_t cache = megas - kMegasReservados;
  DString memoria_linea;
  memoria_linea.Dsprintf("Memory: %lldMb  [%llu,%llu] raster cache=%lld", static_cast<long long>(megas),
                         static_cast<unsigned long long>(memoria.avail_virtual),
                         static_cast<unsigned long long>(memoria.avail_phys), static_cast<long long>(cache));
  registro->Write(memoria_linea.c_str(), false);
  if (cache >= kMinimoMegasCache) config->Maximum_MegaRAM_Cache_Maps_v25 = static_cast<int32_t>(cache);
  return true;
}

void TQuorvGPSEngineInterface::InitPlugIns() {
  DString error;
  TListaMapasPlugIn::Global().Load_All(error);
  if (!error.IsEmpty()) plat::MessageBoxW(error.c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(), plat::kMB_ICONHAND);
}

void TQuorvGPSEngineInterface::Close(bool) {
  TDisplayPower::Global().Hold_Backlight(false);
  TListaMapasPlugIn::Global().Reset();
  Unload_Hardware_Library(QuorvHAL_Global());
}

void TQuorvGPSEngineInterface::SetCallbackMessageBox(TFuncMessageBox funcion, void* usuario) {
  if (datos != nullptr) datos->Set_MessageBox_Callback(funcion, usuario);
}

void TQuorvGPSEngineInterface::SetCallbackFileOpen(TCallbackFileOpen funcion, void* usuario) {
  if (visor != nullptr) {
    visor->callback_file_open = funcion;
    visor->callback_file_open_user = usuario;
  }
  TOpenFileNameQuorv::Set_Callback(funcion, usuario);
}

void TQuorvGPSEngineInterface::SetCallbackInvalidate(IDC_DiroduRUD::FuncionRepinta funcion, void* usuario) {
  if (visor != nullptr) visor->idc.SetRepaintCallback(funcion, usuario);
}

// Every other pair lives in the viewer; the application registers them after phase 2.
#define QUORV_VIEWER_CALLBACK(operacion, tipo, campo)                          \
  void TQuorvGPSEngineInterface::operacion(tipo funcion, void* usuario) {      \
    if (visor == nullptr) return;                                              \
    visor->campo = funcion;                                                    \
    visor->campo##_user = usuario;                                             \
  }

QUORV_VIEWER_CALLBACK(SetCallbackProperties, TVisor_QuorvGPSPocket::TCallbackProperties, callback_properties)
QUORV_VIEWER_CALLBACK(SetCallbackListas, TVisor_QuorvGPSPocket::TCallbackListas, callback_listas)
QUORV_VIEWER_CALLBACK(SetCallbackInputText, TVisor_QuorvGPS_Comun::TCallbackInputText, callback_input_text)
QUORV_VIEWER_CALLBACK(SetCallbackAskRadio, TVisor_QuorvGPSPocket::TCallbackAskRadio, callback_ask_radio)
QUORV_VIEWER_CALLBACK(SetCallbackAskGeoCode, TVisor_QuorvGPSPocket::TCallbackAskGeoCode, callback_ask_geocode)
QUORV_VIEWER_CALLBACK(SetCallbackActuChecks, TVisor_QuorvGPS_Comun::TCallbackVoid, callback_actu_checks)
QUORV_VIEWER_CALLBACK(SetCallbackActuScreen, TVisor_QuorvGPS_Comun::TCallbackVoid, callback_actu_screen)
QUORV_VIEWER_CALLBACK(SetCallbackDatosModif, TVisor_QuorvGPSPocket::TCallbackDatosModif, callback_datos_modif)
QUORV_VIEWER_CALLBACK(SetCallbackQuit, TVisor_QuorvGPS_Comun::TCallbackVoid, callback_quit)
QUORV_VIEWER_CALLBACK(SetCallbackClosePage, TVisor_QuorvGPS_Comun::TCallbackClosePage, callback_close_page)
QUORV_VIEWER_CALLBACK(SetCallbackFotoViews, TVisor_QuorvGPSPocket::TCallbackFotoViews, callback_foto_views)
QUORV_VIEWER_CALLBACK(SetCallbackSkinChanged, TVisor_QuorvGPS_Comun::TCallbackVoid, callback_skin_changed)
QUORV_VIEWER_CALLBACK(SetCallbackLanguageChanged, TVisor_QuorvGPS_Comun::TCallbackVoid, callback_language_changed)
QUORV_VIEWER_CALLBACK(SetCallbackGetUIEngineMemoryUsed, TVisor_QuorvGPSPocket::TCallbackGetMemoryUsed,
                      callback_memory_used)
QUORV_VIEWER_CALLBACK(SetCallBackCPU100mode, TVisor_QuorvGPSPocket::TCallbackCPU100mode, callback_cpu100)

#undef QUORV_VIEWER_CALLBACK
