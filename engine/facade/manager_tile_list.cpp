#include "engine/facade/manager_tile_list.h"

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/maps/mapa.h"

TManagerTileList::TManagerTileList(TMapa* mapa, int32_t fuente, float escala)
    : TElementoGPS(TipoObj_Generico, mapa), fuente(fuente), escala(escala), tiles(50, 50, true), tiles_hechos(0) {}

TManagerTileList::~TManagerTileList() = default;

void TManagerTileList::Nom__Elemento(DString& nombre) { nombre = TIdiomaDefGPS::Texto('H', 173); }

TMapa* TManagerTileList::Mapa() const { return static_cast<TMapa*>(const_cast<TElementoGPS*>(padre)); }
