#pragma once

#include <cstdint>
#include <cstring>
#include <exception>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/elements/callback_message_box.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/wintypes.h"

class TBaliza;
class TDibIG;
class TListaGeoCodes;
class TRegistraGPS;
class TUnidades;
class TVectorComandas;

// The one class through which the application makes, starts and stops the engine. The application
// holds it by value and compiles `Inicializa` itself, so that a library built from another
// declaration is refused before anything runs. Every operation runs on the application's UI thread.
class QUORV_API TQuorvGPSEngineInterface {
 public:
  TQuorvGPSEngineInterface();
  TQuorvGPSEngineInterface(TQuorvGPSEngineInterface const&) = delete;
  TQuorvGPSEngineInterface& operator=(TQuorvGPSEngineInterface const&) = delete;
  ~TQuorvGPSEngineInterface();

  // Phase 0, before the application's window exists.
  void Inicializa0();
  void Inicializa2_hWnd(HWND principal, HINSTANCE instancia, HWND ventana);
  // The agreement check, compiled by the application: its own record sizes, mask and version against
  // the library's; then phase 1.
  bool Inicializa(DString& error) {
    int32_t const propios[kRecordSizes] = {
        static_cast<int32_t>(sizeof(TDatos_QuorvGPS)), static_cast<int32_t>(sizeof(TVisor_QuorvGPSPocket)),
        static_cast<int32_t>(sizeof(TQuorvGPSEngineInterface)), static_cast<int32_t>(sizeof(TTempsUTC)),
        static_cast<int32_t>(sizeof(TConfig))};
    char const* const etiquetas[kRecordSizes] = {"datos: ", "visor: ", "engineinterface: ", "temps utc: ",
                                                 "config: "};
    DString linea("Error sizeof dll ");
    bool distinto = false;
    for (int i = 0; i < kRecordSizes; ++i) {
      if (record_sizes[i] == propios[i]) continue;
      distinto = true;
      linea << etiquetas[i];
      linea.strcatnum(record_sizes[i]);
      linea << ":";
      linea.strcatnum(propios[i]);
    }
    int const mascara = CalcMaskDefineC();
    if (mascara != kMaskDefineC) {
      distinto = true;
      linea << "mask 1:";
      linea.strcatnum(kMaskDefineC);
      linea << " 2: ";
      linea.strcatnum(mascara);
    }
    if (distinto) {
      Log_Line(linea.c_str());
      error = "sizeof error dll";
      return false;
    }
    if (std::strcmp(GetVersionAppDll(), kVersionAppDll) != 0) {
      error = "Incorrect dll-exe versions";
      return false;
    }
    return Inicializa1(error);
  }
  bool Inicializa2(DString& error);
  void InitPlugIns();
  // The argument is not used.
  void Close(bool cerrar = true);

  // ---- Callback registration: each replaces the previous pair.
  void SetCallbackMessageBox(TFuncMessageBox funcion, void* usuario);
  void SetCallbackProperties(TVisor_QuorvGPSPocket::TCallbackProperties funcion, void* usuario);
  void SetCallbackListas(TVisor_QuorvGPSPocket::TCallbackListas funcion, void* usuario);
  void SetCallbackFileOpen(TCallbackFileOpen funcion, void* usuario);
  void SetCallbackInputText(TVisor_QuorvGPS_Comun::TCallbackInputText funcion, void* usuario);
  void SetCallbackAskRadio(TVisor_QuorvGPSPocket::TCallbackAskRadio funcion, void* usuario);
  void SetCallbackAskGeoCode(TVisor_QuorvGPSPocket::TCallbackAskGeoCode funcion, void* usuario);
  void SetCallbackActuChecks(TVisor_QuorvGPS_Comun::TCallbackVoid funcion, void* usuario);
  void SetCallbackActuScreen(TVisor_QuorvGPS_Comun::TCallbackVoid funcion, void* usuario);
  void SetCallbackInvalidate(IDC_DiroduRUD::FuncionRepinta funcion, void* usuario);
  void SetCallbackDatosModif(TVisor_QuorvGPSPocket::TCallbackDatosModif funcion, void* usuario);
  void SetCallbackQuit(TVisor_QuorvGPS_Comun::TCallbackVoid funcion, void* usuario);
  void SetCallbackClosePage(TVisor_QuorvGPS_Comun::TCallbackClosePage funcion, void* usuario);
  void SetCallbackFotoViews(TVisor_QuorvGPSPocket::TCallbackFotoViews funcion, void* usuario);
  void SetCallbackSkinChanged(TVisor_QuorvGPS_Comun::TCallbackVoid funcion, void* usuario);
  void SetCallbackLanguageChanged(TVisor_QuorvGPS_Comun::TCallbackVoid funcion, void* usuario);
  void SetCallbackGetUIEngineMemoryUsed(TVisor_QuorvGPSPocket::TCallbackGetMemoryUsed funcion, void* usuario);
  void SetCallBackCPU100mode(TVisor_QuorvGPSPocket::TCallbackCPU100mode funcion, void* usuario);

  // ---- Sounds, through the engine's sound thread.
  // Queues the file with its kind, without repeat; true.
  bool PlaySoundW(char const* file, TEnumTipoWav kind);
  // The master volume in percent: the sound output's own with "Volumen_Hardware", else "Volumen".
  int32_t GetSoundVolume();
  void SetSoundVolume(int32_t volume);
  // "Vistas" "Volumen_Mute".
  bool GetSoundMute();
  void SetSoundMute(bool mute);

  // A tap: wakes a display the engine switched off; true when it was off.
  bool WakeUpClick();

  // Reads the five command lists again from their files, the key list last.
  void ReloadMenus();

  // ---- Answers of the application's pages (quorv_gps_engine_interface_respuestas.cpp) ----
  // Each goes unchanged to the viewer, which acts on its pending request.
  void EndMessageBox(int32_t boton);
  void EndProperties(TElementoGPS* elemento, int32_t resultado);
  void EndLists(TElementoGPS* lista, int32_t resultado, TElementoGPS* elegido);
  void EndInputText(int32_t resultado, char const* texto);
  void EndAskRadio(int32_t resultado, int32_t elegido);
  void EndAskGeoCode(int32_t resultado, TGeoCode& lugar);
  // A non-zero result is an accepted page.
  void EndFileOpen(int32_t resultado, char const* fichero, int32_t indice_filtro);

  // ---- Places, addresses and favourites (quorv_gps_engine_interface_lugares.cpp) ----
  // The kinds of place GetGeocode fills: the current position, home, the navigation destination.
  enum TGeoCodeKind : int32_t { kGeoCodePosicion = 0, kGeoCodeCasa = 5, kGeoCodeDestino = 6 };
  // 1: the itinerary; any other: the favourites.
  enum ETypeFavorites : int32_t { kFavoritos = 0, kItinerario = 1 };
  int32_t Geocode_a_Coords(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t maximo,
                           DString& siguientes);
  bool Coords_a_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& lugar, int32_t flags, uint16_t opciones,
                        float escala, float rumbo);
  bool HayMapasGeocodes() const;
  void ClearGeocodeCache();
  int32_t GetAdvGeocodingCaps();
  // UTF-16 keyboard layouts.
  char16_t const* GetCountryKeyboard();
  char16_t const* GetCountryMapKeyboard();
  bool GetCountryList(Vector<DString>& nombres, int32_t& actual);
  int32_t GetIdioma_IsRightToLeft();
  bool SetDefaultCountry(DString& pais);
  // Points of interest near a place, of a layer (or, without one, the categories).
  bool GetProximityPOIS(int32_t flags, TElementoGPS* capa, int32_t tipo_fuente, TGeoCode& centro, char const* nombre,
                        VectorP<TElementoGPS>& encontrados, Vector<TGeoCode>& lugares);
  // The same with a category given by its layer number: searched with a layer of that number made
  // for the search alone.
  bool GetProximityPOIS(int32_t flags, int32_t numero, int32_t tipo_fuente, TGeoCode& centro, char const* nombre,
                        VectorP<TElementoGPS>& encontrados, Vector<TGeoCode>& lugares);
  // The place takes the kind first; false for a kind without a place, and for the current position
  // when it is not plausible.
  bool GetGeocode(TGeoCode& lugar, TGeoCodeKind kind);
  TGeoCode* GetHomeGeocode();
  void SetHomePosition(TGeoCode const& lugar, bool avisa);
  bool ReCalcula_Coord_Geocode(TGeoCode& lugar);
  TListaGeoCodes* GetListaBalizasHistorics();
  TListaGeoCodes* GetMyDestinations(ETypeFavorites tipo);
  bool SaveMyDestinations(ETypeFavorites tipo, DString& error);
  // The user waypoint file, made when none is loaded.
  TElementoGPS& GetWaypointsUser();

  // ---- Map view, moving map and navigation (quorv_gps_engine_interface_vista.cpp) ----
  void Actu_Pantalla();
  bool IsOkToRepaint();
  void ZoomWheel(int32_t pasos, TPointIG& punto);
  void CursorFlechas_KeyUp(int32_t tecla);
  // A tap at the map cursor while it is shown.
  void CursorFlechas_Click();
  // The ground position of the last stylus-down point; false when it cannot be converted.
  bool GetLastCoordClick(TPuntoCoord& posicion);
  double GetEscalaMPix();
  void SetPixelPosMobile(TPointIG& pixel, TPointIG& alternativo);
  void PauseMovingMapCentering(bool pausa);
  int32_t Get3DMode();
  bool IsReal3DPosible() const;
  void Set3DMode(int32_t modo);
  bool RequieresOpenGL();
  void Moving_Map_Goto_Geocode(TGeoCode const& lugar);
  void Moving_Map_Goto_Waypoint(TBaliza& baliza);
  // True when a route came out.
  bool Simulate(TGeoCode& inicio, TGeoCode& destino);
  bool GetLastSimulateGeocodes(TGeoCode& inicio, TGeoCode& destino);
  void RecalculaRutaRouting();
  bool Carga_Mapa_Vectorial_Routing(int32_t tipo, char const* fichero);
  bool HayMapasRutablesOnRoad();
  bool Navegacion_Activada();
  bool ControlFlota_EsActivo();
  // The current shown position in degrees.
  void GetCoords(float& longitud, float& latitud);
  void GetStringCoords(DString& sistema, DString& etiqueta_1, DString& etiqueta_2, DString& valor_1,
                       DString& valor_2);
  bool GetStaticNavigation();
  // Static navigation follows the profile's setting alone: nothing changes, false.
  bool SetStaticNavigation(bool activa);
  // With a position source set the viewer's link starts again; whether one is set.
  bool ReconnectGPS();
  TDibIG* GetDibLaneInfoChar(char caracter);

  // Tests: the mask and version text the library answers to the agreement check (0 and null: its own).
  static void Set_Agreement_For_Testing(int mascara, char const* version);

  static constexpr int kRecordSizes = 5;
  static constexpr int kMenus = 5;
  static constexpr int kMaskDefineC = 282;
  static constexpr char kVersionAppDll[] = "_Version__2.1.6";

  // ---- Fields, in order.
  // Owned; null until phase 1 makes them.
  TVisor_QuorvGPSPocket* visor = nullptr;
  TDatos_QuorvGPS_Pocket* datos = nullptr;
  // Engine-wide singletons.
  TConfig* config = nullptr;
  TRegistraGPS* registro = nullptr;
  TVectorComandas* menus[kMenus] = {};
  TUnidades* unidades = nullptr;
  // The sizes of TDatos_QuorvGPS, TVisor_QuorvGPSPocket, TQuorvGPSEngineInterface, TTempsUTC and
  // TConfig as the library was built.
  int32_t record_sizes[kRecordSizes] = {};
  bool screen_off = false;
  HWND hWnd = nullptr;

 private:
  // Runs one exported operation: an exception an owner let pass stops here, is logged with the
  // operation's name and answered as the refusal; crossing into the application it would end it.
  template <class R, class F>
  R Protegida(char const* operacion, R rechazo, F&& cuerpo) noexcept {
    try {
      return cuerpo();
    } catch (std::exception const& e) {
      Log_Exception(operacion, e.what());
    } catch (...) {
      Log_Exception(operacion, nullptr);
    }
    return rechazo;
  }
  void Log_Exception(char const* operacion, char const* motivo) noexcept;

  bool Inicializa1(DString& error);
  int CalcMaskDefineC();
  char const* GetVersionAppDll();
  // The engine log, with the time.
  void Log_Line(char const* texto);
};

// The facade alive, null before its constructor and after its destructor; for engine code that has
// no facade reference.
QUORV_API TQuorvGPSEngineInterface* Engine_Interface();
// The resources library's module handle, null until phase 1 loads it.
QUORV_API void* Resources_Module();
