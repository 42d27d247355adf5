#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_dirodu_rud.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/wintypes.h"

class TDatos_QuorvGPS;
class TStringNomFitx;

// The map viewer of the device build: the common viewer over its own drawing context bound to the
// application window, with an element part (the parent of the document's collections) and the
// callbacks of the device pages.
class QUORV_API TVisor_QuorvGPSPocket : public TVisor_QuorvGPS_Comun {
 public:
  using TCallbackProperties = int32_t (*)(void* usuario, TElementoGPS* elemento, int32_t pagina);
  using TCallbackListas = int32_t (*)(void* usuario, TElementoGPS* elemento, int32_t modo,
                                      TTipoObjetoGPS const* tipos, EFlagsContextMenuElemGPS flags,
                                      char const* titulo);
  using TCallbackAskRadio = int32_t (*)(void* usuario, char const* titulo, char const* texto,
                                        Vector<DString>& opciones, int32_t elegida);
  using TCallbackAskGeoCode = int32_t (*)(void* usuario, char const* titulo, int32_t modo, char const* texto);
  using TCallbackDatosModif = void (*)(void* usuario, TElementoGPS* elemento);
  using TCallbackGetMemoryUsed = int32_t (*)(void* usuario);
  using TCallbackCPU100mode = void (*)(void* usuario, bool activo);
  using TCallbackFotoViews = bool (*)(void* usuario, TStringNomFitx& fichero, char const* titulo, int32_t modo);

  TVisor_QuorvGPSPocket();
  ~TVisor_QuorvGPSPocket() override;

  // Stores the document the viewer shows and clears its selected element.
  void Bind_Document(TDatos_QuorvGPS* documento);
  // Stores the window and attaches it to the drawing context.
  void Set_Window(HWND ventana);
  // Asks the embedded context to repaint (default options: the window is invalidated).
  void Request_Repaint(TRepaintOptions const* opciones = nullptr);
  // Stops the viewer's own workers before the document and the viewer are deleted; none run yet
  // before the viewer's start thread exists.
  void Shutdown();

  // The device's command executor: logs "command:" and the id, counts the command as the user's
  // activity, runs the ids of the device (141: the display off) and passes every other id on to the
  // common executor. An exception of a handler is logged as "UEx: EC-" and the id, and passed on.
  bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) override;

  // The second start step, on the user-interface thread after the facade's start-up; the language
  // question's answer runs it again. While [Windows] "Preguntar_Idiomas_Inicio" (default true) asks
  // for the language question the step stops there; otherwise it puts the voice of the selected
  // language in place (`Update_Current_Sound`).
  void Carga_AutoOpen2();

  // Sounds go to the engine's sound thread. Queues the file with its kind, without repeat.
  void PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind);
  // The variometer's rate and values, passed on unchanged.
  void PlayVarioStart(double rate, int32_t value1, int32_t value2);
  void PlayVarioStop();

  // Stamped at the start of every command, with the user-activity flag.
  TTempsUTC ultimo_comando;
  bool actividad_usuario = false;

  // The element part: type 24, no parent.
  TElementoGPS elemento;
  IDC_DiroduRUD idc;
  HWND hWnd = nullptr;
  // Not owned: the device code's copy of the document pointer.
  TDatos_QuorvGPS* datos_pocket = nullptr;

  TCallbackProperties callback_properties = nullptr;
  void* callback_properties_user = nullptr;
  TCallbackListas callback_listas = nullptr;
  void* callback_listas_user = nullptr;
  TCallbackAskRadio callback_ask_radio = nullptr;
  void* callback_ask_radio_user = nullptr;
  TCallbackAskGeoCode callback_ask_geocode = nullptr;
  void* callback_ask_geocode_user = nullptr;
  TCallbackVoid callback_actu_checks = nullptr;
  void* callback_actu_checks_user = nullptr;
  TCallbackVoid callback_actu_screen = nullptr;
  void* callback_actu_screen_user = nullptr;
  TCallbackDatosModif callback_datos_modif = nullptr;
  void* callback_datos_modif_user = nullptr;
  TCallbackGetMemoryUsed callback_memory_used = nullptr;
  void* callback_memory_used_user = nullptr;
  TCallbackCPU100mode callback_cpu100 = nullptr;
  void* callback_cpu100_user = nullptr;
  TCallbackFotoViews callback_foto_views = nullptr;
  void* callback_foto_views_user = nullptr;
};
