/*
 * Checks that the device document turns a window into an event target whose posts land in that
 * window's message queue, and that its message box callback reaches the element layer. Tests post
 * numbered messages and then drain the queue, comparing count and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/elements/callback_message_box.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/evento_gps_hwin.h"
#include "platform/window_surface.h"

namespace {

// Both numbers lie in the range that starts at WM_APP, so they do not meet system messages.
constexpr uint32_t kMensaje = 0x8000 + 71;
constexpr uint32_t kOtro = 0x8000 + 72;

class EventoGPShWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    w_ = plat::CreateSurfaceWindow("evento", 64, 48, error);
    ASSERT_NE(w_, nullptr) << error;
  }
  void TearDown() override { plat::DestroySurfaceWindow(w_); }
  // The queued messages of one number, taken out.
  int Saca(uint32_t numero) {
    // Each message must carry the next number from 1, so this checks order as well as count.
    // Callers therefore restart their numbering at 1 after each drain.
    int n = 0;
    MSG m{};
    while (plat::PeekMessageW(&m, w_, numero, numero, PM_REMOVE)) {
      EXPECT_EQ(m.wParam, static_cast<WPARAM>(n + 1));
      ++n;
    }
    return n;
  }
  HWND w_ = nullptr;
};

TEST_F(EventoGPShWinTest, PostQueuesAndPostOnceOnlyWhenNoneWaits) {
  TDatos_QuorvGPS_Pocket documento;
  EXPECT_EQ(documento.visor, nullptr);
  documento.Set_Window(w_);
  ASSERT_NE(documento.evento, nullptr);
  EXPECT_EQ(documento.hWnd, w_);
  TEventoGPS& evento = *documento.evento;
  evento.Post(kMensaje, 1, 0);
  evento.Post(kMensaje, 2, 0);
  // One of that number waits: nothing more; another number goes in.
  evento.Post_Once(kMensaje, 9, 0);
  evento.Post_Once(kOtro, 1, 0);
  EXPECT_EQ(Saca(kMensaje), 2);
  EXPECT_EQ(Saca(kOtro), 1);
  evento.Post_Once(kMensaje, 1, 0);
  EXPECT_EQ(Saca(kMensaje), 1);
  // A second window replaces the target (the first is freed: LeakSanitizer).
  documento.Set_Window(w_);
  EXPECT_NE(documento.evento, nullptr);
}

TEST_F(EventoGPShWinTest, MessageBoxCallbackReachesTheElementLayer) {
  TDatos_QuorvGPS_Pocket documento;
  int llamadas = 0;
  // The lambda captures nothing so that it converts to a plain function pointer; the counter
  // travels through the user pointer.
  auto funcion = [](void* u, char const*, char const*, uint32_t, int32_t) -> int32_t {
    ++*static_cast<int*>(u);
    return 7;
  };
  documento.Set_MessageBox_Callback(funcion, &llamadas);
  EXPECT_EQ(documento.usuario_message_box, &llamadas);
  EXPECT_EQ(TCallbackMessageBox::Global().usuario, &llamadas);
  EXPECT_EQ(Show_Message_Box(TCallbackMessageBox::Global(), "t", "c", 0), 7);
  EXPECT_EQ(llamadas, 1);
  // The callback is global and points at a local counter, so it is removed before the test ends.
  documento.Set_MessageBox_Callback(nullptr, nullptr);
  EXPECT_EQ(TCallbackMessageBox::Global().funcion, nullptr);
}

class EventoGPShWinThreads : public EventoGPShWinTest {};

// Readers post from their own threads while the window's thread takes the messages out.
TEST_F(EventoGPShWinThreads, PostsFromAnotherThreadArrive) {
  TEventoGPShWin evento(w_);
  std::thread lector([&] {
    for (int i = 1; i <= 100; ++i) evento.Post(kMensaje, static_cast<WPARAM>(i), 0);
    evento.Post_Once(kOtro, 1, 0);
  });
  // Joining before the drain makes both counts exact.
  lector.join();
  EXPECT_EQ(Saca(kMensaje), 100);
  EXPECT_EQ(Saca(kOtro), 1);
}

}  // namespace
