#include "engine/vectormaps/mapa_vectorial.h"

#include "engine/elements/tipo_objeto_gps.h"

// ---- TMapaVectorialBase ----

TMapaVectorialBase::TMapaVectorialBase(TElementoGPS* padre)
    : TElementoGPS(TipoObj_MapaVectorial, padre),
      datum(-1),
      tipo_mapa(0),
      indice_busqueda(nullptr),
      doble_cabecera(0.0),
      tiene_3d(0),
      id_red(0),
      valor_red(0),
      nombres(10, 10),
      nombres_idiomas(4, 4),
      nombres_localizados(10, 10),
      idioma_seleccionado(0),
      atributo(0),
      necesita_marco(0),
      paises(4, 4),
      paises_mostrados(4, 4) {}

// The search index's own class comes with the address search; until then the member stays null.
TMapaVectorialBase::~TMapaVectorialBase() = default;

void TMapaVectorialBase::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord*, TTemps64_UTC) { texto.Empty(); }
bool TMapaVectorialBase::Incre_Extremos(TRectCoord&) { return false; }
void TMapaVectorialBase::Cambia_Datums_Todo(int32_t, int32_t) {}
char const* TMapaVectorialBase::GetPathIcons() { return path_iconos.IsEmpty() ? nullptr : path_iconos.c_str(); }
void TMapaVectorialBase::ObtenHijos(VectorP<TElementoGPS>&) {}
int32_t TMapaVectorialBase::TieneHijos() const { return 0; }
bool TMapaVectorialBase::Busca_Elemento_GPS(TElementoGPS const&) const { return false; }

bool TMapaVectorialBase::Open_Map_File(TStringNomFitx const&, DString&, TMonitorProc*, TPolilineaCoords*, bool) {
  return false;
}

void TMapaVectorialBase::Paint_Levels(IDCcoord&, uint32_t) {}
TCapasPolilineas* TMapaVectorialBase::Get_Layer_Styles(int32_t) { return nullptr; }

bool TMapaVectorialBase::Load_Layer_Styles(TStringNomFitx const&, DString&) { return false; }

float TMapaVectorialBase::Get_Min_Scale() { return -1.0f; }
float TMapaVectorialBase::Get_Detail_Factor() { return 0.0f; }
TProyeccion* TMapaVectorialBase::Get_Projection() { return nullptr; }
int64_t TMapaVectorialBase::Memory_Size(bool) { return 0; }
bool TMapaVectorialBase::Has_Road_Network() { return false; }

bool TMapaVectorialBase::Reverse_Geocode(TPuntoCoord const&, DString& texto) {
  texto.Empty();
  return false;
}

bool TMapaVectorialBase::Search_Address(char const*, VectorP<TElementoGPS>&, DString&) { return false; }
bool TMapaVectorialBase::Has_Own_Scale(float&) { return false; }
bool TMapaVectorialBase::Styles_After_Open() { return false; }
bool TMapaVectorialBase::Scale_For_File() { return false; }
bool TMapaVectorialBase::Contains_Coord(TPuntoCoord const&) { return false; }
bool TMapaVectorialBase::Prepare_Data(TProyeccion const&, int32_t, DString&) { return true; }
bool TMapaVectorialBase::Change_Datum(int32_t) { return false; }
void TMapaVectorialBase::Close_Search_Index() {}
bool TMapaVectorialBase::Find_Feature_At(TPuntoCoord const&, TVectorHitQuery&, int32_t, float) { return false; }

bool TMapaVectorialBase::Select_Language() {
  idioma_seleccionado = 0;
  return false;
}

bool TMapaVectorialBase::Has_Vector_Data() { return false; }
bool TMapaVectorialBase::Has_Address_Index() { return false; }
bool TMapaVectorialBase::Has_POI_Index() { return false; }
bool TMapaVectorialBase::Search_POI(char const*, TPuntoCoord const&, VectorP<TElementoGPS>&) { return false; }
TRedMapa* TMapaVectorialBase::Get_Road_Network(TPuntoCoord const&, float) { return nullptr; }

// ---- TMapaVectorialFast ----

TMapaVectorialFast::TMapaVectorialFast(TElementoGPS* padre) : TMapaVectorialBase(padre) {}

TMapaVectorialFast::~TMapaVectorialFast() = default;

bool TMapaVectorialFast::Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc*, TPolilineaCoords*,
                                       bool) {
  error = "Format not supported: ";
  error += nombre.nom_fitx_ext();
  return false;
}

bool TMapaVectorialFast::Incre_Extremos(TRectCoord& rect) {
  if (!extension.Is_Valid()) return false;
  return rect.Extend_By_Rect(extension);
}

bool TMapaVectorialFast::Has_Own_Scale(float&) { return false; }
