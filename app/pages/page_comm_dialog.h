#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"

class TCommDialogHost;
class TDialogoComm;
class TTarvikApp;

// The progress of a transfer with a GPS device: the operation's caption, its status, port, progress,
// estimate, title and notice lines, the bar, and the cancel button, all as the transfer's controller
// holds them. Modeless: the controller's loop keeps running below it and hides it when the transfer
// has ended.
class TPageCommDialog : public TPDAUIEngineElementPage {
 public:
  // The dialog and the host outlive the page's time on the stack; the host hides the page before the
  // dialog goes.
  TPageCommDialog(TTarvikApp* app, TCommDialogHost* host, TDialogoComm* dialog);
  // A page that leaves the stack while its transfer still runs (every page closed on quit) presses
  // cancel, so that no transfer goes on without its dialog.
  ~TPageCommDialog() override;

  // Built from the skin page "pageCommDialog" when shown; a node or a compiled stream builds it as any
  // page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // "cancel" is the dialog's cancel button; "load" and everything else are left unhandled.
  void OnCommand(TPDAUIEngineCommand* command) override;

  // Copies the controller's state into the page and redraws it.
  void Refresh();
  // The page no longer reads the dialog.
  void Release();

  // The controller's items shown as lines, in their order; the bar's item shows or hides the bar.
  static constexpr int32_t kLineItems[] = {1006, 1002, 1003, 1004, 1005, 1094};
  static constexpr int kLines = 6;

  // Not owned.
  TTarvikApp* application;
  TCommDialogHost* host;
  TDialogoComm* dialog;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* lines[kLines] = {};
  TPDAUIEngineElement* pgbProgress = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
};
