#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"

namespace {

// Painters on loader threads ask one layer at different zoom shifts at once: each answer is the one
// of its own shift, never a mix of another shift's cached thresholds.
TEST(CapasPolilineasThreads, LevelTestsOnSeveralShiftsAtOnce) {
  TCapaPolilineas capa(nullptr, 0);
  capa.escala_maxima = 4.0f;
  capa.escala_minima = 0.5f;
  capa.Update_Scale_Limits();
  std::atomic<int> errores{0};
  std::vector<std::thread> hilos;
  for (int t = 0; t < 4; ++t) {
    hilos.emplace_back([&capa, &errores, t] {
      int const k = 8 + t * 2;
      int32_t const minimo = (1 << k) / 4;  // 2^k / maximum scale
      int32_t const maximo = (1 << k) * 2;  // 2^k / minimum scale
      for (int i = 0; i < 20000; ++i) {
        bool const ok = capa.Visible_At_Level(minimo, k) && !capa.Visible_At_Level(minimo - 1, k) &&
                        capa.Visible_At_Level(maximo, k) && !capa.Visible_At_Level(maximo + 1, k);
        if (!ok) errores.fetch_add(1);
      }
    });
  }
  for (std::thread& h : hilos) h.join();
  EXPECT_EQ(errores.load(), 0);
}

// Maps opened on the start thread and the interface thread list and release shared sets at once.
TEST(CapasPolilineasThreads, SharedListUnderConcurrentUse) {
  TListaCapasCompartidas lista;
  std::atomic<int> duplicados{0};
  std::vector<std::thread> hilos;
  for (int t = 0; t < 4; ++t) {
    hilos.emplace_back([&lista, &duplicados, t] {
      for (int i = 0; i < 200; ++i) {
        TStringNomFitx nombre("comun.qlayb");
        TCapasPolilineasMain* set = lista.Take(nombre);
        if (set == nullptr) {
          auto* nuevo = new TCapasPolilineasMain;
          nuevo->nombre_compartido = nombre;
          nuevo->Add_Layer("Shared", true, 0, nullptr, nullptr, 1.0f, t + 1);
          set = lista.Add_Or_Take(nuevo);
          if (set != nuevo) delete nuevo;
        }
        if (lista.Count() != 1) duplicados.fetch_add(1);
        Release_Shared_Layer(lista, set);
        Prune_Shared_Layers(lista);
      }
    });
  }
  for (std::thread& h : hilos) h.join();
  Prune_Shared_Layers(lista);
  EXPECT_EQ(lista.Count(), 0);
  // The file is never listed twice.
  EXPECT_EQ(duplicados.load(), 0);
}

}  // namespace
