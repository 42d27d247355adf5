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

TCapaPolilineas* TCapaPolilineas::Parent_Layer() const {
  TElementoGPS const* conjunto = padre;
  if (conjunto == nullptr || conjunto->Tipo_Obj() != TipoObj_Capas) return nullptr;
  TElementoGPS* capa = const_cast<TElementoGPS*>(conjunto)->GetPadre();
  if (capa == nullptr || capa->Tipo_Obj() != TipoObj_Capa) return nullptr;
  return static_cast<TCapaPolilineas*>(capa);
}

bool TCapaPolilineas::Visible_At_Scale(float escala, int desplazamiento) const {
  if ((flags & kFlagVisible) == 0) return false;
  auto const k = static_cast<uint8_t>(desplazamiento);
  float const f = k == 0 ? 1.0f : (k < 32 ? static_cast<float>(uint64_t{1} << k) : 0.0f);
  for (TCapaPolilineas const* c = this; c != nullptr; c = c->Parent_Layer()) {
    if (c->encendida == 0 || (c->flags & kFlagVisible) == 0) return false;
    if (c->hay_maximo != 0 && escala > f * c->escala_maxima) return false;
    if (c->hay_minimo != 0 && escala < f * c->escala_minima) return false;
  }
  return true;
}
