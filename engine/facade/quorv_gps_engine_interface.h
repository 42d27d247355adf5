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
