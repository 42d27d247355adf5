#include "engine/navigation/red_mapa.h"

#include <initializer_list>

#include "engine/base/fichero_zkv.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/geo/punto_coord.h"

namespace {

constexpr char kErrorRed[] = "Error reading routing info";

}  // namespace

// ---- TRedMapa ----

TRedMapa::TRedMapa(bool es_primaria) : TElementoGPS(TipoObj_Generico, nullptr), primaria(es_primaria ? 1 : 0) {}

TRedMapa::~TRedMapa() = default;

void TRedMapa::Vacia() {
  version_formato = kVersionVacia;
  peajes_validos = 1;
  codificacion_bloques = 0;
  num_nodos = 0;
  segundo_contador = 0;
  num_bloques = 0;
  tolerancia = kTolerancia;
  tolerancia2 = kTolerancia * kTolerancia;
  metros_seg_paso = kPasoVelocidad;
  fichero = nullptr;
  ultimo_bloque = -1;
  pos_cabeceras = 0;
}

void TRedMapa::Cambia_Datums_Todo(int32_t, int32_t datum_hacia) { datum_actual = datum_hacia; }

bool TRedMapa::Get_Link_Geometry(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPolilineaCoords&, int32_t) {
  return false;
}

bool TRedMapa::Snap_To_Road(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPuntoCoord const&, double&, int32_t&,
                            TPuntoCoord&) {
  return false;
}

// Nodes and links live in the blocks, which this form never decodes: it holds none.
bool TRedMapa::Link_End_Nodes(uint32_t, int32_t& nodo_inicio, int32_t& nodo_fin) {
  nodo_inicio = nodo_fin = -1;
  return false;
}

bool TRedMapa::Node_Coordinate(int32_t, TPuntoCoord& punto) {
  punto = TPuntoCoord();
  return false;
}

int64_t TRedMapa::Memory_Size(bool) const { return 0; }

// ---- TRedesMapa ----

TRedesMapa::TRedesMapa() : TRedesMapa(new TRedMapa(true), new TRedMapa(false)) {}

TRedesMapa::TRedesMapa(TRedMapa* p, TRedMapa* s) : TElementoGPS(TipoObj_Generico, nullptr), primera(p), segunda(s) {
  primera->lector_extra = &lector_extra;
  segunda->lector_extra = &lector_extra;
}

TRedesMapa::~TRedesMapa() {
  delete primera;
  delete segunda;
}

void TRedesMapa::Vacia() {
  primera->Vacia();
  segunda->Vacia();
  lector_extra = TLectorTablaExtra();
}

void TRedesMapa::Cambia_Datums_Todo(int32_t desde, int32_t hacia) {
  primera->Cambia_Datums_Todo(desde, hacia);
  segunda->Cambia_Datums_Todo(desde, hacia);
}

bool TRedesMapa::Read_Networks(TFicheroZKV& f, bool, int32_t datum, TMonitorProc*, DString& error) {
  Vacia();
  for (TRedMapa* r : {primera, segunda}) r->datum_mapa = r->datum_actual = datum;
  int64_t p = f.PosActual64();
  int64_t tam = f.FileSize64();
  uint32_t magia = 0;
  int32_t version = 0, redes = 0;
  if (p < 0 || tam - p < 12 || !f.LeeBytes(&magia, 4) || !f.LeeBytes(&version, 4) || !f.LeeBytes(&redes, 4) ||
      magia != kMagia || version > kVersionMaxima || redes < 1) {
    error = kErrorRed;
    return false;
  }
  return true;
}

void TRedesMapa::Set_Identificacion(int32_t id, int32_t valor) {
  for (TRedMapa* r : {primera, segunda}) {
    r->id_red = id;
    r->valor_grupo = valor;
  }
}

void TRedesMapa::Set_Codepage(int32_t codepage) {
  primera->codepage = codepage;
  segunda->codepage = codepage;
}

int64_t TRedesMapa::Memory_Size(bool flag) const { return primera->Memory_Size(flag) + segunda->Memory_Size(flag); }
