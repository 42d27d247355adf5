#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/facade/open_file_name_quorv.h"

class IDC_QuorvGPS;
class TElementoGPS;

// The part of the map viewer shared by every build: the drawing context it paints through and the
// application callbacks that any build's pages use. Each callback is a function with the user pointer
// as its first argument; an absent one (null) is never called.
class QUORV_API TVisor_QuorvGPS_Comun {
 public:
  using TCallbackInputText = int32_t (*)(void* usuario, char const* titulo, char const* texto,
                                         char const* defecto, int32_t flags);
  using TCallbackVoid = void (*)(void* usuario);
  using TCallbackClosePage = void (*)(void* usuario, int32_t pagina);

  // The drawing context is not owned.
  explicit TVisor_QuorvGPS_Comun(IDC_QuorvGPS* idc) : dc(idc) {}
  TVisor_QuorvGPS_Comun(TVisor_QuorvGPS_Comun const&) = delete;
  TVisor_QuorvGPS_Comun& operator=(TVisor_QuorvGPS_Comun const&) = delete;
  virtual ~TVisor_QuorvGPS_Comun() = default;

  // The command executor (slot 11): runs a command of the catalogue with the element it refers to
  // (may be null), the parameter text of its menu item or key (may be null) and the milliseconds since
  // the previous repetition (0 for a single press). True when the id is known here; false lets the
  // caller try its own handling. No command is common to every build yet.
  virtual bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) {
    (void)id;
    (void)elemento;
    (void)parametro;
    (void)milisegundos;
    return false;
  }

  IDC_QuorvGPS* dc;

  TCallbackFileOpen callback_file_open = nullptr;
  void* callback_file_open_user = nullptr;
  TCallbackInputText callback_input_text = nullptr;
  void* callback_input_text_user = nullptr;
  TCallbackVoid callback_quit = nullptr;
  void* callback_quit_user = nullptr;
  TCallbackClosePage callback_close_page = nullptr;
  void* callback_close_page_user = nullptr;
  TCallbackVoid callback_skin_changed = nullptr;
  void* callback_skin_changed_user = nullptr;
  TCallbackVoid callback_language_changed = nullptr;
  void* callback_language_changed_user = nullptr;
};
