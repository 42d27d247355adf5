#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window_surface.h"
#include "tests/support/servidor_x.h"
#include "tests/support/test_env.h"

namespace {

// The style words read back as they were set; only GWL_STYLE and GWL_EXSTYLE exist.
TEST(WindowStyles, WordsReadBackAsSet) {
  std::string error;
  HWND w = plat::CreateSurfaceWindow("styles", 32, 24, error);
  ASSERT_NE(w, nullptr) << error;
  EXPECT_EQ(plat::GetWindowLongW(w, GWL_STYLE), WS_VISIBLE);
  EXPECT_EQ(plat::GetWindowLongW(w, GWL_EXSTYLE), 0u);
  EXPECT_EQ(plat::SetWindowLongW(w, GWL_STYLE, WS_POPUP | WS_VISIBLE), WS_VISIBLE);
  EXPECT_EQ(plat::SetWindowLongW(w, GWL_EXSTYLE, WS_EX_CAPTIONOKBTN), 0u);
  EXPECT_EQ(plat::GetWindowLongW(w, GWL_STYLE), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(plat::GetWindowLongW(w, GWL_EXSTYLE), WS_EX_CAPTIONOKBTN);
  EXPECT_EQ(plat::SetWindowLongW(w, -21, 5), 0u);
  EXPECT_EQ(plat::GetWindowLongW(w, -21), 0u);
  EXPECT_EQ(plat::GetWindowLongW(nullptr, GWL_STYLE), 0u);
  // Where the system has no screen keyboard the input panel's calls change nothing.
  EXPECT_TRUE(plat::SipShowIM(SIPF_ON));
  EXPECT_TRUE(plat::SipShowIM(SIPF_OFF));
  plat::DestroySurfaceWindow(w);
}

std::string Salida(std::string const& orden) {
  std::string const fichero = quorv_test::TempDir() + "/x.txt";
  if (quorv_test::RunCommand(orden + " > " + fichero + " 2>&1") != 0) return "";
  return quorv_test::ReadFileBytes(fichero);
}

// Waits until the program's output holds `texto` (the window system takes the change in its own
// time); the last output when it never does.
std::string Espera(std::string const& orden, std::string const& texto) {
  std::string visto;
  for (int i = 0; i < 100; ++i) {
    visto = Salida(orden);
    if (visto.find(texto) != std::string::npos) return texto;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return visto;
}

// What the X server says of the window: WS_POPUP takes its decorations away (the Motif hints' second
// field), WS_VISIBLE maps it, its absence unmaps it.
TEST(WindowStyles, TheXServerSeesBorderAndVisibility) {
  ASSERT_TRUE(quorv_test::HavePeer("Xvfb"));
  ASSERT_TRUE(quorv_test::HavePeer("xprop"));
  ASSERT_TRUE(quorv_test::HavePeer("xwininfo"));
  quorv_test::ServidorX x(64, 48);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  std::string error;
  HWND w = plat::CreateSurfaceWindow("styles", 64, 48, error);
  ASSERT_NE(w, nullptr) << error;
  std::string const id = std::to_string(reinterpret_cast<uintptr_t>(plat::NativeWindowHandle(w)));
  std::string const hints = "xprop -display " + x.display() + " -id " + id + " _MOTIF_WM_HINTS";
  std::string const mapa = "xwininfo -display " + x.display() + " -id " + id;
  EXPECT_EQ(Espera(mapa, "IsViewable"), "IsViewable");
  // A window manager would have made the hints' atom; without one SDL finds no atom to set. Made
  // while SDL holds its connection, since the server forgets its atoms when its last client leaves.
  ASSERT_EQ(quorv_test::RunCommand("xprop -display " + x.display() + " -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0"),
            0);

  plat::SetWindowLongW(w, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(Espera(hints, "= 0x2, 0x0, 0x0"), "= 0x2, 0x0, 0x0");
  EXPECT_EQ(Espera(mapa, "IsViewable"), "IsViewable");
  plat::SetWindowLongW(w, GWL_STYLE, WS_POPUP);
  EXPECT_EQ(Espera(mapa, "IsUnMapped"), "IsUnMapped");
  plat::SetWindowLongW(w, GWL_STYLE, WS_VISIBLE);
  EXPECT_EQ(Espera(mapa, "IsViewable"), "IsViewable");
  EXPECT_EQ(Espera(hints, "= 0x2, 0x0, 0x1"), "= 0x2, 0x0, 0x1");
  plat::DestroySurfaceWindow(w);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace
