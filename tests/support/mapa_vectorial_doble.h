#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace quorv_test {

// A vector map whose answers the test sets and which records the operations asked of it, by name,
// in order.
class TMapaVectorialDoble : public TMapaVectorialBase {
 public:
  explicit TMapaVectorialDoble(TElementoGPS* padre) : TMapaVectorialBase(padre) {}
  ~TMapaVectorialDoble() override;

  bool Incre_Extremos(TRectCoord& rect) override;
  void Cambia_Datums_Todo(int32_t desde, int32_t hacia) override;
  void ObtenHijos(VectorP<TElementoGPS>& lista) override;
  int32_t TieneHijos() const override { return hijos.Count(); }
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  bool Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* borde,
                     bool solo_catalogo) override;
  TCapasPolilineas* Get_Layer_Styles(int32_t flags) override;
  float Get_Detail_Factor() override;
  TProyeccion* Get_Projection() override;
  bool Has_Road_Network() override;
  bool Contains_Coord(TPuntoCoord const& punto) override;
  bool Change_Datum(int32_t nuevo) override;
  bool Find_Feature_At(TPuntoCoord const& posicion, TVectorHitQuery& consulta, int32_t escala_x10,
                       float escala) override;
  bool Has_Vector_Data() override { return true; }
  bool Has_POI_Index() override { return pois; }
  bool Has_Address_Index() override { return direcciones; }
  bool Reverse_Geocode(TPuntoCoord const& posicion, DString& texto) override;
  // Adds `encontradas` results named after the text searched.
  int32_t Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                         DString& siguientes, TPuntoCoord const& referencia) override;
  bool Search_POI(char const* texto, TPuntoCoord const& posicion, VectorP<TElementoGPS>& resultados) override;
  void Close_Search_Index() override { llamadas.emplace_back("Close_Search_Index"); }
  TRedesMapa* Get_Road_Network(TPuntoCoord const&, float) override { return redes_prueba; }
  bool Select_Language() override {
    llamadas.emplace_back("Select_Language");
    return true;
  }

  // Whether the operation was asked at least once.
  bool Llamado(std::string const& operacion) const;

  TRectCoord extension;
  float metros_por_pixel = 0.0f;
  bool red = false;
  bool contiene = false;
  bool abre = true;
  bool pois = false;
  bool direcciones = false;
  // The level and feature index a feature search answers; -1, -1 finds nothing.
  int32_t nivel_rasgo = -1;
  int32_t indice_rasgo = -1;
  // The address a reverse geocode answers; empty finds none.
  std::string direccion;
  int32_t encontradas = 0;
  // The test's road networks, handed out as the map's; not owned.
  TRedesMapa* redes_prueba = nullptr;
  TProyeccion proyeccion;
  // Styles and children are the test's; the double only hands them out.
  TCapasPolilineas* estilos = nullptr;
  VectorP<TElementoGPS> hijos{4, 4, false};
  DString pista;
  std::vector<std::string> llamadas;

  // What the map catalogue takes from a vector map: its countries (`nombres`, and `nombres_localizados`
  // as their display names) and its two identifiers (`id_red`, `valor_red`), set from these.
  void Pon_Paises(std::vector<std::string> const& nombres, std::vector<std::string> const& mostrados,
                  int32_t id_a, int32_t id_b);
};

// Makes the map element's vector maps as doubles while it lives; `ultimo` is the last one made.
class TCreadorDoble {
 public:
  TCreadorDoble();
  ~TCreadorDoble();
  TCreadorDoble(TCreadorDoble const&) = delete;
  TCreadorDoble& operator=(TCreadorDoble const&) = delete;

  static TMapaVectorialDoble* ultimo;
  // Runs on every double made, before the map reads it: a test gives its doubles their country
  // names, display names and identifiers here.
  static std::function<void(TMapaVectorialDoble&)> al_crear;

 private:
  TCreadorMapaVectorial anterior_;
};

}  // namespace quorv_test
