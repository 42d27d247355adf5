#include "engine/facade/balizas_pois.h"

TBalizasPOIs::TBalizasPOIs(TElementoGPS* padre) : TBalizas(padre) {}

TBalizasPOIs::~TBalizasPOIs() = default;
