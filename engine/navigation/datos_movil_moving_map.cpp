#include "engine/navigation/datos_movil_moving_map.h"

TDatosMovilMovingMap::TDatosMovilMovingMap(TElementoGPS* padre) : TElementoGPS(TipoObj_Movil, padre) {}

TDatosMovilMovingMap::~TDatosMovilMovingMap() = default;

TPuntoCoord TDatosMovilMovingMap::Current_Position(TPuntoCoord& punto, int32_t, bool, bool) {
  punto = ultima_posicion;
  return punto;
}
