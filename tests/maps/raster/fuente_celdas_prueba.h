#pragma once

// A raster source and a cached viewer for the cell cache's tests: pixels that are a function of the
// cell, counted calls, loads that wait for the test to open them, failures and throws on demand; a
// clock the test moves; reports collected.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/base/var_config.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"
#include "platform/tick_count.h"

namespace celdas_prueba {

inline std::atomic<uint32_t> reloj{1000000};
inline std::atomic<bool> reloj_falso{false};
inline uint32_t Tick() { return reloj_falso.load() ? reloj.load() : plat::TickCount(); }
// The test's clock moves by what is slept; the thread still yields so that loaders run.
inline void Sleep(uint32_t ms) {
  if (reloj_falso.load()) reloj.fetch_add(ms);
  plat::SleepMs(1);
}

inline std::mutex informes_mutex;
inline std::vector<std::pair<int32_t, std::string>> informes;
inline void Informe(int32_t codigo, char const* texto) {
  std::lock_guard<std::mutex> l(informes_mutex);
  informes.emplace_back(codigo, texto);
}
inline void Limpia_Informes() {
  std::lock_guard<std::mutex> l(informes_mutex);
  informes.clear();
}
inline int Cuenta_Informes(int32_t codigo) {
  std::lock_guard<std::mutex> l(informes_mutex);
  int n = 0;
  for (auto& i : informes) n += i.first == codigo ? 1 : 0;
  return n;
}

// The value of pixel (x, y) of the cell whose source rectangle starts at (left, top).
inline uint16_t Valor(int left, int top, int x, int y) {
  return static_cast<uint16_t>((left * 3 + top * 5 + x + 7 * y) & 0x7FFF);
}

class FuentePrueba : public TVisorGrandesBitmaps {
 public:
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
  int Get_Bits_Per_Pixel() override { return 16; }

  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override {
    std::pair<int, int> clave(origen.left, origen.top);
    {
      std::unique_lock<std::mutex> l(m);
      llamadas.push_back(clave);
      ++cargando;
      cv.notify_all();
      // A blocked load waits for the test, for a cancellation, or gives up after 20 s.
      auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (bloquea && !abiertas.count(clave) &&
             !(params.monitor != nullptr && params.monitor->HayStop()) && std::chrono::steady_clock::now() < fin) {
        cv.wait_for(l, std::chrono::milliseconds(5));
      }
      --cargando;
      cv.notify_all();
      if (lanza.count(clave)) throw 1;
      auto f = fallos.find(clave);
      if (f != fallos.end()) {
        params.texto = f->second.c_str();
        return false;
      }
      if (params.monitor != nullptr && params.monitor->HayStop()) return false;
    }
    int w = destino.Width() - alto_menos;
    int h = destino.Height();
    if (!params.dib->Crea(w, abajo_arriba ? h : -h, 16)) return false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) params.dib->SetPixel(x, y, Valor(origen.left, origen.top, x, abajo_arriba ? h - 1 - y : y));
    }
    params.escala_tile = 2.5;
    return true;
  }

  void Reinicia() {
    std::lock_guard<std::mutex> l(m);
    bloquea = false;
    abiertas.clear();
    fallos.clear();
    lanza.clear();
    llamadas.clear();
  }
  void Abre(int left, int top) {
    std::lock_guard<std::mutex> l(m);
    abiertas.insert({{left, top}, 1});
    cv.notify_all();
  }
  void Abre_Todas() {
    std::lock_guard<std::mutex> l(m);
    bloquea = false;
    cv.notify_all();
  }
  // Waits (at most 10 s) until `n` loads are waiting inside the source.
  bool Espera_Cargando(int n) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::seconds(10), [&] { return cargando >= n; });
  }
  int Llamadas() {
    std::lock_guard<std::mutex> l(m);
    return static_cast<int>(llamadas.size());
  }
  std::vector<std::pair<int, int>> Orden() {
    std::lock_guard<std::mutex> l(m);
    return llamadas;
  }

  std::mutex m;
  std::condition_variable cv;
  bool bloquea = false;
  std::map<std::pair<int, int>, int> abiertas;
  std::map<std::pair<int, int>, std::string> fallos;
  std::map<std::pair<int, int>, int> lanza;
  std::vector<std::pair<int, int>> llamadas;
  int cargando = 0;
  bool abajo_arriba = false;
  // Makes the cells narrower than the step.
  int alto_menos = 0;
};

// The test source at a size, with the level count it asks for.
class FuenteTam : public FuentePrueba {
 public:
  FuenteTam(int w, int h, int niveles = -1) : w_(w), h_(h), niveles_(niveles) {}
  bool Open(TStringNomFitx const&, DString& error, int, char const*) override {
    if (falla_open) {
      error = "no such raster";
      return false;
    }
    width = w_;
    height = h_;
    return true;
  }
  int Get_Source_Value() override { return niveles_; }
  bool Is_Preferred_Layer(int) override { return preferida; }
  bool falla_open = false;
  bool preferida = false;

 private:
  int w_, h_, niveles_;
};

class VisorPrueba : public TVisorQuorvGPSFormat_BASE {
 public:
  VisorPrueba(TCacheCeldas_BASE* cache, TVisorGrandesBitmaps* fuente, int celda, bool hilos, int limite_hilos) {
    cell_width = cell_height = cell_step_x = cell_step_y = celda;
    Update_Cell_Shifts();
    source = fuente;
    CacheCeldas = cache;
    threaded = hilos ? 1 : 0;
    cell_thread_limit = limite_hilos;
    bits_per_pixel = 16;
    width = 4096;
    height = -4096;
    file_name = "C:\\maps\\prueba.rmap";
  }
  ~VisorPrueba() override { source = nullptr; }
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
};

// Levels 0 .. n-1 of the viewer, linked finer to coarser, `celdas` cells across and down at level 0.
inline std::vector<std::unique_ptr<TLevelRaster_BASE>> Niveles(VisorPrueba& visor, int n, int celdas) {
  std::vector<std::unique_ptr<TLevelRaster_BASE>> v;
  for (int i = 0; i < n; ++i) {
    auto l = std::make_unique<TLevelRaster_BASE>(&visor);
    l->level_index = static_cast<float>(i);
    l->scale = static_cast<float>(1 << i);
    l->cells_across = l->cells_down = std::max(1, celdas >> i);
    if (!v.empty()) {
      v.back()->coarser = l.get();
      l->finer = v.back().get();
    }
    v.push_back(std::move(l));
  }
  return v;
}

// Hooks installed for one test and taken away after it.
class Ganchos {
 public:
  explicit Ganchos(bool falso) {
    reloj_falso.store(falso);
    Limpia_Informes();
    Espera_Sincrona(0);
    Bind_Cell_Cache_Setting(&megas);
  }
  void Espera_Sincrona(uint32_t ms) {
    TRasterCacheHooks h;
    h.tick = &Tick;
    h.sleep = &Sleep;
    h.sync_wait_ms = ms;
    h.report = &Informe;
    Set_Raster_Cache_Hooks(h);
  }
  ~Ganchos() {
    Bind_Cell_Cache_Setting(nullptr);
    Set_Raster_Cache_Hooks(TRasterCacheHooks());
    reloj_falso.store(false);
  }
  TintConfig megas{6};
};

// Waits (at most 10 s) for a condition that loader threads make true.
template <class F>
bool Espera(F condicion) {
  auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    plat::SleepMs(2);
  }
  return true;
}

}  // namespace celdas_prueba
