#pragma once

#include <cstdint>

#include "engine/gps/dialogo_comm.h"

class TPageCommDialog;
class TTarvikApp;

// The application's side of the transfers with a GPS device: it shows the transfer's progress as a
// page, asks the transfer's questions with the application's own pages (message box, option page),
// and lets the toolkit run between the transfer's messages. Every call comes on the UI thread from the
// transfer's loop; the host holds no lock while a page runs.
class TCommDialogHost : public TDialogoCommHost {
 public:
  explicit TCommDialogHost(TTarvikApp* app);
  // Hides a page still shown.
  ~TCommDialogHost() override;
  TCommDialogHost(TCommDialogHost const&) = delete;
  TCommDialogHost& operator=(TCommDialogHost const&) = delete;

  void Show(TDialogoComm& dialog) override;
  void Refresh(TDialogoComm& dialog) override;
  void Hide(TDialogoComm& dialog) override;
  void Message_Box(char const* text, char const* caption, bool stop_icon) override;
  int32_t Choose_Track(Vector<DString> const& texts) override;
  bool Track_Name(char const* caption, char const* label, char const* option1_text, bool& option1,
                  char const* option2_text, bool& option2) override;
  void Pump() override;

  // The page shown for the open dialog, or none.
  TPageCommDialog* Page() const { return page_; }
  // The page tells that it is gone.
  void PageGone(TPageCommDialog* page);

  // Window messages taken in one pass at most, so that a flood cannot hold the transfer's loop.
  static constexpr int kMessagesPerPass = 64;

 protected:
  // One pass of the toolkit's message loop that does not wait: the window's waiting messages, its
  // timer, input and painting.
  virtual void PumpOnce();

  // Not owned.
  TTarvikApp* application_;

 private:
  TPageCommDialog* page_ = nullptr;
};
