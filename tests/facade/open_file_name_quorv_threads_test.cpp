#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/open_file_name_quorv.h"

namespace {

// Two file pages that count the requests they get and cancel them.
std::atomic<int32_t> g_pagina_a{0};
std::atomic<int32_t> g_pagina_b{0};

int32_t Pagina_A(void* usuario, TOpenFileNameQuorv& peticion) {
  EXPECT_EQ(usuario, &g_pagina_a);
  g_pagina_a.fetch_add(1);
  peticion.aceptado = false;
  return 0;
}

int32_t Pagina_B(void* usuario, TOpenFileNameQuorv& peticion) {
  EXPECT_EQ(usuario, &g_pagina_b);
  g_pagina_b.fetch_add(1);
  peticion.aceptado = false;
  return 0;
}

TEST(PeticionFicheroThreads, FilePageReplacedWhileTheUIThreadAsks) {
  constexpr int32_t kPeticiones = 400;
  TOpenFileNameQuorv::Set_Callback(&Pagina_A, &g_pagina_a);
  std::atomic<bool> fin{false};
  std::atomic<int32_t> cambios{0};
  std::thread otro([&] {
    while (!fin.load()) {
      bool const a = (cambios.fetch_add(1) % 2) == 0;
      if (a) {
        TOpenFileNameQuorv::Set_Callback(&Pagina_B, &g_pagina_b);
      } else {
        TOpenFileNameQuorv::Set_Callback(&Pagina_A, &g_pagina_a);
      }
    }
  });
  // The asks overlap the changes: the other thread has begun before the first one.
  while (cambios.load() == 0) std::this_thread::yield();
  for (int32_t i = 0; i < kPeticiones; ++i) {
    TStringNomFitx nombre("\\datos\\a.wpt");
    EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 3, "Save", nullptr, nullptr, 0, 0));
  }
  fin = true;
  otro.join();
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
  // Every request reached one of the two pages, with that page's own user data.
  EXPECT_EQ(g_pagina_a.load() + g_pagina_b.load(), kPeticiones);
}

}  // namespace
