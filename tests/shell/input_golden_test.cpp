// What the shipped text editor and device-transfer dialog leave on the screen of the toolkit's own
// window binding (SDL's offscreen driver), over the fixture skin's bitmap font so that the picture is
// the same on every machine: the editor with its keyboard and the dialog with its bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/comm_dialog_host.h"
#include "app/pages/page_comm_dialog.h"
#include "app/pages/page_input_box.h"
#include "engine/base/dstring.h"
#include "engine/elements/balizas.h"
#include "engine/gps/dialogo_comm.h"
#include "engine/gps/thread_comm.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/app/golden.h"
#include "tests/support/app/pages_on_screen.h"
#include "platform/window_surface.h"

namespace {

class InputsOnScreen : public quorv_test::PagesOnScreen {
 protected:
  InputsOnScreen() : PagesOnScreen("inputs_on_screen", {"pageInputBox", "pageCommDialog"}, 24) {}
  TRectIG rect_;
};

TEST_F(InputsOnScreen, TheEditorWithItsKeyboardIsTheGoldenImage) {
  auto* page = new TPageInputBox(&app_, "Name", "", "Ann", nullptr, TPageInputBox::kModeLetters);
  Screen().ShowPage(page, nullptr);
  EXPECT_EQ(OffGolden("input_box_keyboard.png"), 0);
  Screen().ClosePage(page, true);
}

TEST_F(InputsOnScreen, TheTransferDialogWithItsBarIsTheGoldenImage) {
  TBalizas waypoints;
  TDialogoComm dialog(nullptr, comm_op::kUploadWaypoints, &waypoints, 0);
  dialog.Init_Dialog();
  dialog.Handle(kMensajeEstadoConexion, reinterpret_cast<WPARAM>(new DString("Double GPS 1.0")), 0);
  dialog.Handle(kMensajeCuentaItems, 10, 0);
  dialog.Handle(kMensajePasoItems, 2, 4);
  dialog.Caption = "Transfer";
  auto* page = new TPageCommDialog(&app_, nullptr, &dialog);
  Screen().ShowPage(page, nullptr);
  // The lines from the language file and the port settings are fixed, so that the picture does not
  // depend on which language or port an earlier test of the program set.
  page->lines[0]->label = "Send waypoints";
  page->lines[2]->label = "Protocol NMEA COM1";
  page->lines[3]->label = "4 of 10";
  page->btnCancel->label = "Cancel";
  Screen().Invalidate(1);
  EXPECT_EQ(OffGolden("comm_dialog_bar.png"), 0);
  page->Release();
  Screen().ClosePage(page, true);
}

// Texts longer than their lines end within the page: what lies outside the page is the same as with
// short texts.
TEST_F(InputsOnScreen, LongTransferTextsStayInsideThePage) {
  auto shot = [this](char const* status) {
    TBalizas waypoints;
    TDialogoComm dialog(nullptr, comm_op::kUploadWaypoints, &waypoints, 0);
    dialog.Init_Dialog();
    dialog.Handle(kMensajeEstadoConexion, reinterpret_cast<WPARAM>(new DString(status)), 0);
    auto* page = new TPageCommDialog(&app_, nullptr, &dialog);
    Screen().ShowPage(page, nullptr);
    Screen().Invalidate(1);
    TDibIG dib;
    std::vector<uint8_t> rgb;
    if (Screen().dc.SavePaintDBuffer(dib, true)) rgb = quorv_test::Pixels(dib);
    rect_ = TRectIG(page->left, page->top, page->left + page->width, page->top + page->height);
    page->Release();
    Screen().ClosePage(page, true);
    return rgb;
  };
  std::vector<uint8_t> const shortText = shot("GPS");
  std::string const long_(400, 'W');
  std::vector<uint8_t> const longText = shot(long_.c_str());
  ASSERT_EQ(shortText.size(), 240u * 320u * 3u);
  ASSERT_EQ(longText.size(), shortText.size());
  ASSERT_LT(rect_.right, 240);
  int outside = 0;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom) continue;
      size_t const at = (static_cast<size_t>(y) * 240 + x) * 3;
      for (int c = 0; c < 3; ++c) outside += shortText[at + c] != longText[at + c] ? 1 : 0;
    }
  }
  EXPECT_EQ(outside, 0);
}

// One pass of the host's pump takes the window's waiting messages without waiting for more: a message
// that stands for the dialog's cancel reaches the page, and a pass with nothing waiting returns.
TEST_F(InputsOnScreen, ThePumpDeliversTheWaitingMessagesWithoutWaiting) {
  TBalizas waypoints;
  TDialogoComm dialog(nullptr, comm_op::kUploadWaypoints, &waypoints, 0);
  dialog.Init_Dialog();
  TCommDialogHost host(&app_);
  host.Show(dialog);
  ASSERT_NE(host.Page(), nullptr);
  EXPECT_EQ(Screen().pages.back(), host.Page());
  constexpr int kCancelMessage = 0x8123;
  Screen().AddNativeMessageCommand(kCancelMessage, "cancel", host.Page());
  host.Pump();
  host.Pump();
  EXPECT_FALSE(dialog.Ended());
  ASSERT_TRUE(plat::PostMessageW(Screen().window, kCancelMessage, 0, 0));
  host.Pump();
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(dialog.Result(), 2);
  Screen().RemoveNativeMessageCommand(kCancelMessage, host.Page());
  host.Hide(dialog);
  EXPECT_EQ(host.Page(), nullptr);
  EXPECT_EQ(Screen().pages.size(), 1u);
}

}  // namespace
