#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"

class TElementoGPS;
class TMonitorProc;

// The application's message box: (user pointer, text, caption, flags, 0) → the button pressed (1 OK,
// 6 yes, 7 no). Flags are the Windows message-box flags (16: error icon with an OK button).
using TFuncMessageBox = int32_t (*)(void* usuario, char const* texto, char const* titulo, uint32_t flags,
                                    int32_t reservado);

// The holder of the application's message-box function, through which the engine asks every question
// of the user. One engine-wide holder exists (`Global`), filled by the facade.
class QUORV_API TCallbackMessageBox {
 public:
  static constexpr uint32_t kFlagsError = 16;

  TCallbackMessageBox() = default;
  TCallbackMessageBox(TCallbackMessageBox const&) = delete;
  TCallbackMessageBox& operator=(TCallbackMessageBox const&) = delete;

  void Set(TFuncMessageBox funcion, void* usuario);
  static TCallbackMessageBox& Global();

  TFuncMessageBox funcion = nullptr;
  void* usuario = nullptr;
  // Set while the engine's own box is open.
  bool reentrada = false;
};

// Asks the user. Without an application function the engine has no window of its own to show a box
// on: the text goes to the common log and the answer is 1 (OK); a request while such an answer is
// being given is answered 1 at once.
QUORV_API int32_t Show_Message_Box(TCallbackMessageBox& cajas, char const* texto, char const* titulo,
                                   uint32_t flags);

// The open and save routines of every element. The work runs as a slow process while the application
// shows its progress page; errors are shown in the application's message box; a save marks the element
// saved. A failure always carries a text (a built-in one when the element gave none).
//
// Where the callers of other subsystems describe these routines otherwise, this is the form they
// adapt to: `Load_Element_File` answers success (the caller keeps the element it passed) and does not
// consult the memory limit, which map loading asks itself (`TMemoryLimit`); `Save_Element_File` takes
// the name before the element; `TMemoryLimit::Allows` counts no usage (`Allows_With_Usage` does).

// Saves an element under a name as a slow process. A subtype adds "/subtipo=n" to the options. On
// failure the error is shown and the element's save-without-asking flag is cleared.
QUORV_API bool Save_Element_File(TCallbackMessageBox& cajas, TStringNomFitx const& nombre, TElementoGPS& elemento,
                                 char const* opciones, int32_t const* subtipo);
// Loads a file into an element: as a slow process without a monitor (on the worker when `en_thread`),
// else at once on this thread with the monitor. Web addresses ("http://") are not loaded. The error
// text receives the reason of a failure.
QUORV_API bool Load_Element_File(TElementoGPS& elemento, TStringNomFitx const& nombre, DString& error, int64_t tam,
                                 bool en_thread, char const* opciones, TMonitorProc* monitor);
// Load_Element_File, showing the error on failure.
QUORV_API bool Load_Element(TCallbackMessageBox& cajas, TElementoGPS& elemento, TStringNomFitx const& nombre,
                            int64_t tam, bool en_thread, char const* opciones);
// Nothing to do for an empty element; under its own name when it has one and is not marked empty;
// else through Save As.
QUORV_API bool Save_Element(TCallbackMessageBox& cajas, TElementoGPS& elemento);
// Asks for a name and saves; the element keeps its old name when the save fails or when it is not named
// after its file. False when the user cancelled.
QUORV_API bool Save_Element_As(TCallbackMessageBox& cajas, TElementoGPS& elemento, int32_t tipo_dialogo);
// The Save As question: a kind of -1 and an empty title take the element's own; the proposed name is
// the element's. Confirmed: `antiguo` receives the element's current name and `nombre` the chosen one.
QUORV_API bool Ask_Save_Name(TElementoGPS& elemento, TStringNomFitx& antiguo, TStringNomFitx& nombre,
                             int32_t tipo_dialogo, char const* titulo, int32_t* subtipo);
