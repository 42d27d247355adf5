#pragma once

#include "engine/base/export.h"
#include "engine/gps/protocolo.h"
#include "platform/wintypes.h"

// The event target of the document: workers reach the application window through it by posting
// messages to the window's queue (safe from any thread).
class QUORV_API TEventoGPShWin : public TEventoGPS {
 public:
  explicit TEventoGPShWin(HWND ventana) : hWnd(ventana) {}

  void Post(uint32_t message, WPARAM w_param, LPARAM l_param) override;
  // Posts nothing while a message of that number waits in the window's queue.
  void Post_Once(uint32_t message, WPARAM w_param, LPARAM l_param) override;

  HWND hWnd;
};
