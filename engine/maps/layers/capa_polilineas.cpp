#include "engine/maps/layers/capa_polilineas.h"

#include <atomic>

#include "engine/facade/config.h"
#include "engine/maps/layers/capas_polilineas.h"

namespace {

// -1 while the setting has not been read.
std::atomic<int> g_vision_nocturna{-1};

}  // namespace

TCapaPolilineas::TCapaPolilineas(TCapasPolilineas* padre, int) : TElementoGPS(TipoObj_Capa, padre) {}

TCapaPolilineas::~TCapaPolilineas() { delete subcapas; }

bool TCapaPolilineas::Vision_Nocturna() {
  int v = g_vision_nocturna.load(std::memory_order_acquire);
  if (v < 0) {
    TConfig& config = TConfig::Global();
    {
      TCriticalSectionLock cerrojo(config.Seccion_Lecturas(), true);
      v = static_cast<int>(config.Vision_Nocturna) != 0 ? 1 : 0;
    }
    g_vision_nocturna.store(v, std::memory_order_release);
  }
  return v != 0;
}

void TCapaPolilineas::Reset_Vision_Nocturna() { g_vision_nocturna.store(-1, std::memory_order_release); }

TEstiloCapa& TCapaPolilineas::Current_Style() { return Vision_Nocturna() ? estilo_noche : estilo_dia; }
