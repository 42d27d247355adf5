/*
 * Answers each vector map call from fields the test sets and, for most calls, first appends the
 * operation's name to `llamadas`, so a test can check both the result and the order of calls.
 * Doubles reach the engine through TCreadorDoble, which installs Crea_Doble as the vector map
 * creator while it lives. Each double made becomes the static `ultimo` and passes through the
 * `al_crear` hook before the engine gets it. Both statics are shared by the whole process.
 */
#include "tests/support/mapa_vectorial_doble.h"

#include <algorithm>

#include "engine/vectormaps/geo_code.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/vector_hit_query.h"

namespace quorv_test {

TMapaVectorialDoble::~TMapaVectorialDoble() {
  // Only the newest double clears the pointer: destroying an older one leaves `ultimo` on the one
  // made after it.
  if (TCreadorDoble::ultimo == this) TCreadorDoble::ultimo = nullptr;
}

bool TMapaVectorialDoble::Incre_Extremos(TRectCoord& rect) {
  llamadas.emplace_back("Incre_Extremos");
  // With no valid extent set, `rect` stays as it was and the answer is false.
  if (!extension.Is_Valid()) return false;
  return rect.Extend_By_Rect(extension);
}

void TMapaVectorialDoble::Cambia_Datums_Todo(int32_t, int32_t) { llamadas.emplace_back("Cambia_Datums_Todo"); }

void TMapaVectorialDoble::ObtenHijos(VectorP<TElementoGPS>& lista) {
  llamadas.emplace_back("ObtenHijos");
  for (int32_t i = 0; i < hijos.Count(); ++i) {
    // Slots can be empty, so each index is tested before it is dereferenced.
    if (hijos.Exists(i)) lista.Insert(&hijos[i]);
  }
}

bool TMapaVectorialDoble::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  for (int32_t i = 0; i < hijos.Count(); ++i) {
    // Identity counts, not content: an equal copy of a child is not found. The method is const and
    // leaves no entry in `llamadas`.
    if (hijos.Exists(i) && &hijos[i] == &elemento) return true;
  }
  return false;
}

void TMapaVectorialDoble::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord*, TTemps64_UTC) {
  llamadas.emplace_back("Hint_Elemento");
  texto = pista;
}

bool TMapaVectorialDoble::Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc*,
                                        TPolilineaCoords*, bool) {
  llamadas.emplace_back("Open_Map_File");
  if (!abre) error = "refused by the test";
  else nom = nombre;
  return abre;
}

TCapasPolilineas* TMapaVectorialDoble::Get_Layer_Styles(int32_t) { return estilos; }

float TMapaVectorialDoble::Get_Detail_Factor() {
  llamadas.emplace_back("Get_Detail_Factor");
  return metros_por_pixel;
}

TProyeccion* TMapaVectorialDoble::Get_Projection() { return proyeccion.Is_Empty() ? nullptr : &proyeccion; }

bool TMapaVectorialDoble::Has_Road_Network() {
  llamadas.emplace_back("Has_Road_Network");
  return red;
}

bool TMapaVectorialDoble::Contains_Coord(TPuntoCoord const&) {
  llamadas.emplace_back("Contains_Coord");
  return contiene;
}

bool TMapaVectorialDoble::Change_Datum(int32_t nuevo) {
  llamadas.emplace_back("Change_Datum");
  datum = nuevo;
  return true;
}

bool TMapaVectorialDoble::Llamado(std::string const& operacion) const {
  // The whole entry must match. Searches log their arguments too, so after a search for "bar" it
  // is "Search_POI bar" that is found, not "Search_POI".
  return std::find(llamadas.begin(), llamadas.end(), operacion) != llamadas.end();
}

void TMapaVectorialDoble::Pon_Paises(std::vector<std::string> const& paises, std::vector<std::string> const& mostrados,
                                     int32_t id_a, int32_t id_b) {
  // Both lists are emptied first, so a second call replaces the countries instead of adding to
  // them.
  nombres.Clear(true);
  nombres_localizados.Clear(true);
  // The tests write their names in UTF-8; a vector map's names carry their code page.
  for (auto const& p : paises) {
    DString d(p.c_str());
    d.SetCodepage(65001);
    nombres.Add(&d);
  }
  for (auto const& p : mostrados) {
    DString d(p.c_str());
    d.SetCodepage(65001);
    nombres_localizados.Add(&d);
  }
  id_red = id_a;
  valor_red = id_b;
}

TMapaVectorialDoble* TCreadorDoble::ultimo = nullptr;
std::function<void(TMapaVectorialDoble&)> TCreadorDoble::al_crear;

namespace {

TMapaVectorialBase* Crea_Doble(TMapa& mapa) {
  TCreadorDoble::ultimo = new TMapaVectorialDoble(&mapa);
  // `ultimo` is already set here, so the hook may use it as well as its argument.
  if (TCreadorDoble::al_crear) TCreadorDoble::al_crear(*TCreadorDoble::ultimo);
  return TCreadorDoble::ultimo;
}

}  // namespace

TCreadorDoble::TCreadorDoble() : anterior_(Set_Vector_Map_Creator(Crea_Doble)) {}

TCreadorDoble::~TCreadorDoble() {
  Set_Vector_Map_Creator(anterior_);
  // The hook is dropped so that it can't run on doubles of a later creator. Set `al_crear` anew
  // for each TCreadorDoble.
  al_crear = nullptr;
}

bool TMapaVectorialDoble::Find_Feature_At(TPuntoCoord const&, TVectorHitQuery& consulta, int32_t escala_x10,
                                          float escala) {
  // std::to_string writes floats with six decimals: a scale of 2.5 is logged as "2.500000".
  llamadas.emplace_back("Find_Feature_At " + std::to_string(escala_x10) + " " + std::to_string(escala) + " " +
                        std::to_string(consulta.clase_escala) + " " + std::to_string(consulta.opciones[1]));
  consulta.indices[0] = nivel_rasgo;
  consulta.indices[1] = indice_rasgo;
  // One index other than -1 is enough for a hit: level 0 with feature -1 returns true.
  return nivel_rasgo != -1 || indice_rasgo != -1;
}

bool TMapaVectorialDoble::Reverse_Geocode(TPuntoCoord const&, DString& texto) {
  llamadas.emplace_back("Reverse_Geocode");
  if (direccion.empty()) return false;
  texto = direccion.c_str();
  return true;
}

int32_t TMapaVectorialDoble::Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t, int32_t,
                                            DString&, TPuntoCoord const&) {
  llamadas.emplace_back(std::string("Search_Address ") + consulta.calle.c_str());
  for (int32_t i = 0; i < encontradas; ++i) {
    auto* r = new TGeoCode();
    r->calle = consulta.calle;
    resultados.Insert(r);
  }
  return encontradas;
}

bool TMapaVectorialDoble::Search_POI(char const* texto, TPuntoCoord const&, VectorP<TElementoGPS>& resultados) {
  // A null text is logged as empty, since a std::string can't be built from a null pointer.
  llamadas.emplace_back(std::string("Search_POI ") + (texto != nullptr ? texto : ""));
  auto* r = new TElementoGPS(static_cast<TTipoObjetoGPS>(0), nullptr);
  // The single result bears the map's own file name, not the searched text, which shows which map
  // answered.
  r->nom = nom.nom_fitx_ext();
  resultados.Insert(r);
  return true;
}

}  // namespace quorv_test
