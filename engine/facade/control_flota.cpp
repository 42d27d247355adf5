#include "engine/facade/control_flota.h"

#include "engine/facade/config.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

TControlFlota::TControlFlota(TElementoGPS* padre) : TElementoGPS(TipoObj_ControlFlota, padre), moviles(0, 4, true) {}

TControlFlota::~TControlFlota() { Stop_Source(-1); }

void TControlFlota::Set_GPS_Fix(TDatosGPSActual const& fix) {
  TCriticalSectionLock lock(&seccion_fix_, true);
  fleet_fix_ = fix;
}

bool TControlFlota::Fix_Valid(TDatosGPSActual const& fix) {
  return fix.Position_Valid && fix.Status != 0 && fix.Time.year >= 2008;
}

bool TControlFlota::New_Fix(int32_t /*source_id*/, TDatosGPSActual const& fix) {
  TTempsUTC ahora;
  ahora.Set_Ahora();
  {
    TCriticalSectionLock lock(&seccion_fix_, true);
    last_data_time_ = ahora;
  }
  (void)Fix_Valid(fix);
  return false;
}

TDatosGPSActual TControlFlota::Get_GPS_Fix() {
  TCriticalSectionLock lock(&seccion_fix_, true);
  return fleet_fix_;
}

TTempsUTC TControlFlota::Last_Data_Time() {
  TCriticalSectionLock lock(&seccion_fix_, true);
  return last_data_time_;
}

void TControlFlota::Start_Reader(int32_t kind, TEventoGPS* target) {
  TConfig::Global().Refresh_Link_Settings();
  Event_Target = target;
  Last_Started_Kind = kind;
  Stop_Source(kind);
  int32_t const s = Slot(kind);
  readers_[s] = new TThreadTiempoReal(kind, this);
  readers_[s]->Start(target);
}

void TControlFlota::Stop_Source(int32_t kind) {
  {
    TCriticalSectionLock lock(&seccion_fix_, true);
    fleet_fix_.Status = 0;
  }
  for (int32_t s = 0; s < kReaders; ++s) {
    if (kind >= 0 && s != Slot(kind)) continue;
    TThreadTiempoReal* lector = readers_[s];
    if (lector == nullptr) continue;
    lector->Stop();
    readers_[s] = nullptr;
    delete lector;
  }
  // A reading that ended while the reader was waited for may have handed a fix since.
  TCriticalSectionLock lock(&seccion_fix_, true);
  fleet_fix_.Status = 0;
}

bool TControlFlota::Has_Source(int32_t kind) {
  if (kind < 0) return Is_Active();
  if (kind > 2) return false;
  return readers_[kind] != nullptr;
}

bool TControlFlota::Is_Active() {
  for (TThreadTiempoReal* lector : readers_) {
    if (lector != nullptr) return true;
  }
  return false;
}

TThreadTiempoReal* TControlFlota::Reader(int32_t kind) { return kind >= 0 ? readers_[Slot(kind)] : nullptr; }

TDatosMovilMovingMap* TControlFlota::Get_Current_Mobile() { return actual_; }

TDatosMovilMovingMap* TControlFlota::Anyade_Movil(TDatosMovilMovingMap* movil) {
  if (movil == nullptr) return nullptr;
  moviles.Insert(movil);
  if (actual_ == nullptr) actual_ = movil;
  return movil;
}

void TControlFlota::Elimina_Movil(TDatosMovilMovingMap* movil) {
  if (movil == actual_) actual_ = nullptr;
  moviles.Remove_Item(movil);
}

void TControlFlota::Set_Current_Mobile(TDatosMovilMovingMap* movil) {
  actual_ = movil != nullptr && moviles.Find(movil) >= 0 ? movil : nullptr;
}

void TControlFlota::Forget_Element(TElementoGPS const* elemento) {
  if (elemento == nullptr) return;
  for (int32_t i = moviles.Base() + moviles.Count() - 1; i >= moviles.Base(); --i) {
    if (!moviles.Exists(i)) continue;
    TDatosMovilMovingMap& m = moviles[i];
    TThreadBlockElem bloqueo(&m, BlockElem_Escritura);
    if (static_cast<TElementoGPS const*>(m.track) == elemento) m.track = nullptr;
    if (static_cast<TElementoGPS const*>(m.ruta) == elemento) m.ruta = nullptr;
  }
}
