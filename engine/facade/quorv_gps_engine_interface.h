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
  bool PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind);
  // The master volume in percent: the sound output's own with "Volumen_Hardware", else "Volumen".
  int32_t GetSoundVolume();
  void SetSoundVolume(int32_t volume);
  // "Vistas" "Volumen_Mute".
  bool GetSoundMute();
  void SetSoundMute(bool mute);

  // A tap: wakes a display the keep-alive switched off; true when it was off. False while the
  // application keeps the screen off (SetVideoPower).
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

  // ---- Menus, fields and data (quorv_gps_engine_interface_datos.cpp) ----
  // The viewer's context menu of the element (null: the map) into `menu`.
  void GetContextMenuMapa(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, TElementoGPS* elemento);
  // The context menu of the application's data box of the field.
  void GetContextMenuPolivData(TVectorComandas& menu, TEnumCampo campo);
  // The field's value as the viewer's element answers it; false when the field has none now.
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad);
  // Opens the files through the viewer, the drop point (may be null) taken to the ground; whether they
  // opened.
  bool Abre_Archivos(Vector<TStringNomFitx>& ficheros, TPointIG* soltado, bool ajustar);
  // The sibling one step away (wrapping), and the "index/count" text of the element among its
  // siblings; null and false for a null element.
  TElementoGPS* ElementoGPS_Siguiente_Elem(TElementoGPS* elemento, int32_t paso);
  bool ElementoGPS_Siguientes_Info(TElementoGPS* elemento, DString& texto, bool& hay_anterior, bool& hay_siguiente);
  // The bitmap of the cache entry of the image file, loaded on first use; null when it cannot be.
  TDibIG* CacheBMP_Carga_DIB_nomfitx(TStringNomFitx const& fichero);
  // The fleet's field alarms, tested now.
  void Comprobar_Alarmas();
  // One line into the engine log, with the time when `con_hora`.
  void Log(char const* texto, bool con_hora);
  void RegistraGPS2(DString texto, bool con_hora);
  // Appends "OS " and the system's name and version when the hardware library tells them.
  void GetExtraVersionInfo(DString& texto);

  // ---- Sound, display and power (quorv_gps_engine_interface_sonido.cpp) ----
  // The hardware's brightness when it tells one, else "Brightness".
  int32_t GetBrightness();
  // Clamped to 0..100, handed to the hardware and stored in "Brightness".
  void SetBrightness(int32_t brillo);
  // Remembers whether the engine switched the screen off, then switches the video on or off.
  void SetVideoPower(bool encendido, bool pantalla_apagada);
  // True at once while the engine keeps the screen off; else whether the hardware switched a video
  // that was off on.
  bool SetVideoPowerOnIfOff();
  // Asks the system to sleep, with the answer in the log.
  void GoToSleep();
  // Nothing to do on this platform.
  void RegisterPowerOff(int32_t);
  void CancelPowerOff(int32_t, int32_t);

  // ---- Language (quorv_gps_engine_interface_idioma.cpp) ----
  // Replaces the language references ("{R212}") of the text by the texts of the current language.
  void Sustituye_Id_Idioma(DString& texto);
  // The configured language's two-letter code.
  char const* NomCurtIdioma2() const;
  // Line n of the moving-map section, or of the engine's own section; "" when it has none.
  char const* Get_Idioma_Movingmap(int32_t n);
  char const* Get_Idioma_GPS(int32_t n);
  // The engine's text code page, as phase 0 took it from the settings.
  int32_t GetIdioma_Codepage();
  // Non-zero for a code page written right to left.
  int32_t IsCodePage_RigtToLeft(int32_t codepage);

  // ---- The beat, the scale bar, field changes and storage cards (quorv_gps_engine_interface_algoritmos.cpp) ----
  // The application's timer beat: the play step while the viewer plays, the USB function off on the
  // first beat, and every 128 beats the memory line once free memory has been low.
  void OnTimerBeat();
  // The ground length between the two screen points (metres, out) and a rounded bar length in the
  // user's unit: its text, and b moved along the bar to span it, b.y kept. False, metres 0, when the
  // points lie 0.1 mm or less apart or cannot be put on the ground.
  bool DatosEscala(TPointIG& a, TPointIG& b, DString& texto, double& metros);
  // The file-name fields rename the element's file (a type-52 element's parent's); every other field
  // goes to the element's own change. False with the error text when refused.
  bool Modifica_Campo_Global3(TElementoGPS* elemento, TEnumCampo campo, TValCampo& valor, DString& error);
  // Fills the request with the data file kinds of the field; false, the request as it was, when the
  // kind offers none.
  bool GetOpenDataCampo(TEnumCampo campo, TOpenFileNameQuorv& peticion);
  // A storage card went (`retirada`) or came: the file lists are rescanned; the catalogue, the files
  // gone and the viewer after a removal; the data folders and the map index after an arrival.
  void SD_Changed(bool retirada);

  // Free memory below this (KB) starts the memory line of the beat.
  static constexpr uint64_t kKbMemoriaBaja = 6000;
  static constexpr uint32_t kBeatsMemoria = 128;
  // An arrived card is given this long to settle before its folders are looked at.
  static constexpr uint32_t kEsperaTarjetaMs = 1000;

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
  // ---- The beat's state (quorv_gps_engine_interface_algoritmos.cpp): UI thread only.
  uint32_t contador_beats = 0;
  bool memoria_baja = false;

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
