/*
 * Compares the reported memory figures with /proc/meminfo, then swaps in fixed figures and checks
 * that they last only until the hook is cleared. The message box tests cover both ways a call can
 * be answered: by an installed hook, or, with no display, by a default answer and a line on
 * standard error. Both hooks outlive the call that sets them, so each test that installs one
 * clears it with a null pointer before it ends.
 */
#include "platform/memory_status.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/message_box.h"

namespace {

// Reads name, number and the rest of the line in turn, so "MemTotal: 2048 kB" gives 2048 * 1024 =
// 2097152 bytes. A name that is not listed gives 0.
uint64_t MemInfo(char const* nombre) {
  std::ifstream f("/proc/meminfo");
  std::string clave;
  unsigned long long kb = 0;
  std::string unidad;
  while (f >> clave >> kb) {
    std::getline(f, unidad);
    if (clave == std::string(nombre) + ":") return kb * 1024ull;
  }
  return 0;
}

TEST(MemoryStatus, SystemValuesAreBoundedByMeminfo) {
  plat::MemoryStatus s;
  ASSERT_TRUE(plat::GlobalMemoryStatus(s));
  EXPECT_GT(s.avail_phys, 0u);
  EXPECT_LE(s.avail_phys, MemInfo("MemTotal"));
  EXPECT_GT(s.process_used, 0u);
  rlimit l{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &l), 0);
  // A finite address space limit can pull the virtual figure below the physical one, so these
  // bounds are checked only without one.
  if (l.rlim_cur == RLIM_INFINITY) {
    // Free swap only adds to what is physically available.
    EXPECT_GE(s.avail_virtual, s.avail_phys);
    EXPECT_LE(s.avail_virtual, MemInfo("MemTotal") + MemInfo("SwapTotal"));
  }
}

TEST(MemoryStatus, HookGivesFixedValuesUntilCleared) {
  plat::MemoryStatus fijo{40ull << 20, 100ull << 20, 7};
  plat::Set_Memory_Status_For_Testing(&fijo);
  plat::MemoryStatus s;
  ASSERT_TRUE(plat::GlobalMemoryStatus(s));
  EXPECT_EQ(s.avail_phys, 40ull << 20);
  EXPECT_EQ(s.avail_virtual, 100ull << 20);
  EXPECT_EQ(s.process_used, 7u);
  plat::Set_Memory_Status_For_Testing(nullptr);
  ASSERT_TRUE(plat::GlobalMemoryStatus(s));
  EXPECT_NE(s.process_used, 7u);
}

struct Registro {
  int llamadas = 0;
  std::string texto, titulo;
  uint32_t estilo = 0;
};

int Gancho(void* user, std::string const& text, std::string const& caption, uint32_t style) {
  auto* r = static_cast<Registro*>(user);
  ++r->llamadas;
  r->texto = text;
  r->titulo = caption;
  r->estilo = style;
  return plat::kIDNO;
}

TEST(MessageBox, HookRecordsTheCallAndAnswers) {
  Registro r;
  plat::Set_Message_Box_Hook(Gancho, &r);
  EXPECT_EQ(plat::MessageBoxW("Plug-in failed", "GPS", plat::kMB_YESNO | plat::kMB_ICONHAND), plat::kIDNO);
  plat::Set_Message_Box_Hook(nullptr, nullptr);
  EXPECT_EQ(r.llamadas, 1);
  EXPECT_EQ(r.texto, "Plug-in failed");
  EXPECT_EQ(r.titulo, "GPS");
  // The two flags arrive combined: 4 for the buttons plus 16 for the icon.
  EXPECT_EQ(r.estilo, 20u);
}

// The tests run on SDL's offscreen driver: no box can be shown, so the text goes to the standard error
// and the answer is OK whatever the buttons.
TEST(MessageBox, WithoutDisplayAnswersOk) {
  // A developer's desktop must not get a box to click.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  for (uint32_t estilo : {plat::kMB_OK, plat::kMB_OKCANCEL, plat::kMB_YESNO, plat::kMB_YESNOCANCEL}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::MessageBoxW("No display here", "GPS", estilo | plat::kMB_ICONHAND), plat::kIDOK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GPS: No display here"), std::string::npos) << err;
  }
}

}  // namespace
