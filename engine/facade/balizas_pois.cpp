/*
 * Widens a waypoint file's element search with its layer, matched by address before the base class
 * searches the rest.
 */
#include "engine/facade/balizas_pois.h"

#include "engine/maps/layers/capa_polilineas.h"

TBalizasPOIs::TBalizasPOIs(TElementoGPS* padre) : TBalizas(padre) {}

TBalizasPOIs::~TBalizasPOIs() = default;

bool TBalizasPOIs::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (capa != nullptr && &elemento == static_cast<TElementoGPS const*>(capa)) return true;
  return TBalizas::Busca_Elemento_GPS(elemento);
}
