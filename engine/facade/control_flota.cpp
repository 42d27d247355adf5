#include "engine/facade/control_flota.h"

#include "engine/navigation/datos_movil_moving_map.h"

TControlFlota::TControlFlota(TElementoGPS* padre) : TElementoGPS(TipoObj_ControlFlota, padre), moviles(0, 4, true) {}

TControlFlota::~TControlFlota() = default;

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
