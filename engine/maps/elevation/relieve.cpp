#include "engine/maps/elevation/relieve.h"

#include "engine/elements/tipo_objeto_gps.h"

TRelieve::TRelieve(TElementoGPS* padre) : TMapa(padre) { tipo_obj = static_cast<uint8_t>(TipoObj_Relieve); }

TRelieve::~TRelieve() = default;
