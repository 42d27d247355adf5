#include "engine/tracks/ruta_on_road.h"

void TRutaOnRoad::Add_Point(int32_t nodo, int32_t carretera, float longitud, float velocidad, float factor_tiempo) {
  TPuntRutaOnRoad& p = puntos.New_Item();
  p = TPuntRutaOnRoad();
  p.nodo = nodo;
  p.nodo_previo = Count() >= 2 ? puntos[Count() - 2].nodo : -1;
  p.carretera = carretera;
  p.longitud = longitud;
  p.velocidad = velocidad < kVelocidadMinima ? kVelocidadMinima : velocidad;
  p.tiempo = p.longitud / p.velocidad * factor_tiempo;
  p.rapido = p.velocidad > kVelocidadRapida ? 1 : 0;
}

void TRutaOnRoad::Clear() {
  puntos.Clear(true);
  Detailed_Up_To = 0;
}
