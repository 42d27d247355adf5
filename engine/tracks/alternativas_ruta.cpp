/*
 * Manages a reusable set of road continuations leaving a node: emptied between uses, offered to
 * the view as a fixed camera on the node, and given ground heights from the altitude server.
 */
#include "engine/tracks/alternativas_ruta.h"

#include "engine/viewer/alt_server.h"

TAlternativasRuta::TAlternativasRuta() : TElementoGPS(TipoObj_Generico, nullptr) {}

TAlternativasRuta::~TAlternativasRuta() = default;

void TAlternativasRuta::Vacia() {
  alternativas.Clear(true);
  num_enlaces = 0;
  indice_1 = indice_2 = indice_3 = -1;
  TElementoGPS::Vacia();
}

bool TAlternativasRuta::GetCoordsView(int32_t /*punto*/, TPuntoCoord& posicion, float& rumbo, bool& rota,
                                      float& velocidad, int32_t& tipo_camara, int32_t /*modo*/, float& /*escala*/) {
  // On false the output arguments keep what the caller put in them.
  if (!punto_referencia.Rellenado() || alternativas.Count() == 0) return false;
  posicion = punto_referencia;
  rumbo = -10.0f;
  rota = true;
  velocidad = -1.0f;
  tipo_camara = 2;
  return true;
}

void TAlternativasRuta::ApoyaSuelo(TAltServer& servidor) {
  if (alternativas.Count() == 0) return;
  for (int32_t i = 0; i < alternativas.Count(); ++i) {
    if (!alternativas.Exists(i)) continue;
    TAlternativaRuta& a = alternativas[i];
    a.geometria.Max_Ground_Altitude(servidor, a.altitud_maxima);
  }
  // Starts at the no-altitude value, so a call that leaves it untouched is recognised below and
  // the node keeps the altitude it had.
  int32_t altitud = static_cast<int32_t>(TPuntoCoord::kSinAltitud);
  // A height still loading (a positive answer) leaves the node's altitude for a later pass.
  if (servidor.Get_Altitude(punto_referencia, altitud) <= 0 && altitud != static_cast<int32_t>(TPuntoCoord::kSinAltitud)) {
    punto_referencia.altitud = static_cast<float>(altitud);
  }
}
