#include "engine/tracks/ruta.h"

#include "engine/elements/tipo_objeto_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/rect_coord.h"

TRuta::TRuta(TElementoGPS* padre) : TTrackRutaBase(TipoObj_Ruta, padre) {}

TRuta::~TRuta() = default;

void TRuta::Vacia() {
  TTrackRutaBase::Vacia();
  on_road_.reset();
  Reset_Search_Cache();
}

void TRuta::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  TTrackRutaBase::Cambia_Datums_Todo(datum_desde, datum_hacia);
}

void TRuta::Set_On_Road(TRutaOnRoad* datos) { on_road_.reset(datos); }

TTempsUTC TRuta::Start_Time() {
  int32_t const n = lista_puntos->Numero();
  if (n < 1 || !lista_puntos->Existe(0)) return TTempsUTC();
  return TTempsUTC(TTemps64_UTC(lista_puntos->Waypoint(0).tiempo));
}

TTempsUTC TRuta::End_Time() {
  int32_t const n = lista_puntos->Numero();
  if (n < 1 || !lista_puntos->Existe(n - 1)) return TTempsUTC();
  return TTempsUTC(TTemps64_UTC(lista_puntos->Waypoint(n - 1).tiempo));
}

bool TRuta::Nearest_Point(int32_t i, TPuntoCoord const& posicion, TVectorHitQuery& consulta) {
  if (i < 0 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i)) return false;
  TPolilineaCoords* tramo = lista_puntos->Waypoint(i).polilinea;
  return tramo != nullptr && tramo->Nearest_Point(posicion, consulta);
}

bool TRuta::Extend_Range(TRectCoord& rect, int32_t primero, int32_t ultimo) {
  int32_t const n = lista_puntos->Numero();
  if (primero < 0) primero = 0;
  if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
  for (int32_t i = primero; i <= ultimo; ++i) {
    if (!lista_puntos->Existe(i)) continue;
    TBaliza& b = lista_puntos->Waypoint(i);
    rect.Extend(b.posicion);
    if (b.polilinea != nullptr) b.polilinea->Incre_Extremos(rect);
  }
  return rect.Is_Valid();
}
