// Places, addresses and favourites: the document's address services, the fleet control's positions,
// history and favourites, and the viewer's searches.

#include "engine/facade/quorv_gps_engine_interface.h"

#include "engine/elements/balizas.h"
#include "engine/facade/control_flota.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/layers/capa_polilineas.h"

int32_t TQuorvGPSEngineInterface::Geocode_a_Coords(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags,
                                                   int32_t maximo, DString& siguientes) {
  return Protegida("Geocode_a_Coords", int32_t{0},
                   [&] { return datos->Geocode_a_Coords(consulta, resultados, flags, maximo, siguientes); });
}

bool TQuorvGPSEngineInterface::Coords_a_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& lugar,
                                                int32_t flags, uint16_t opciones, float escala, float rumbo) {
  return Protegida("Coords_a_Geocode", false, [&] {
    return datos->Coords_a_Geocode(posicion, radio, lugar, flags, opciones, escala, rumbo);
  });
}

bool TQuorvGPSEngineInterface::HayMapasGeocodes() const {
  // Const to the application; the map set answers through the document the facade points to.
  auto* yo = const_cast<TQuorvGPSEngineInterface*>(this);
  return yo->Protegida("HayMapasGeocodes", false, [&] { return datos->maps.Has_Geocode_Maps(); });
}

void TQuorvGPSEngineInterface::ClearGeocodeCache() {
  Protegida("ClearGeocodeCache", false, [&] {
    datos->maps.Clear_Geocode_Cache();
    return true;
  });
}

int32_t TQuorvGPSEngineInterface::GetAdvGeocodingCaps() {
  return Protegida("GetAdvGeocodingCaps", int32_t{0}, [&] { return datos->GetAdvGeocodingCaps(); });
}

char16_t const* TQuorvGPSEngineInterface::GetCountryKeyboard() {
  return Protegida("GetCountryKeyboard", static_cast<char16_t const*>(u""),
                   [&] { return datos->GetCountryKeyboard(); });
}

char16_t const* TQuorvGPSEngineInterface::GetCountryMapKeyboard() {
  return Protegida("GetCountryMapKeyboard", static_cast<char16_t const*>(u""),
                   [&] { return datos->GetCountryMapKeyboard(); });
}

bool TQuorvGPSEngineInterface::GetCountryList(Vector<DString>& nombres, int32_t& actual) {
  return Protegida("GetCountryList", false, [&] { return datos->GetCountryList(nombres, actual); });
}

int32_t TQuorvGPSEngineInterface::GetIdioma_IsRightToLeft() {
  return Protegida("GetIdioma_IsRightToLeft", int32_t{0},
                   [&] { return static_cast<int32_t>(datos->GetIdioma_IsRightToLeft() ? 1 : 0); });
}

bool TQuorvGPSEngineInterface::SetDefaultCountry(DString& pais) {
  return Protegida("SetDefaultCountry", false, [&] { return visor->SetDefaultCountry(pais.c_str()); });
}

bool TQuorvGPSEngineInterface::GetProximityPOIS(int32_t flags, TElementoGPS* capa, int32_t tipo_fuente,
                                                TGeoCode& centro, char const* nombre,
                                                VectorP<TElementoGPS>& encontrados, Vector<TGeoCode>& lugares) {
  return Protegida("GetProximityPOIS", false, [&] {
    return visor->GetProximityPOIS(flags, capa, tipo_fuente, centro, nombre, encontrados, lugares);
  });
}

bool TQuorvGPSEngineInterface::GetProximityPOIS(int32_t flags, int32_t numero, int32_t tipo_fuente,
                                                TGeoCode& centro, char const* nombre,
                                                VectorP<TElementoGPS>& encontrados, Vector<TGeoCode>& lugares) {
  return Protegida("GetProximityPOIS", false, [&] {
    // The category is found by its layer number: a layer of that number, outside every map, stands
    // for it during the search and goes with it.
    TCapaPolilineas categoria(nullptr, 0);
    categoria.id = numero;
    return visor->GetProximityPOIS(flags, &categoria, tipo_fuente, centro, nombre, encontrados, lugares);
  });
}

bool TQuorvGPSEngineInterface::GetGeocode(TGeoCode& lugar, TGeoCodeKind kind) {
  lugar.tipo = kind;
  return Protegida("GetGeocode", false, [&] {
    switch (kind) {
      case kGeoCodePosicion:
        datos->flota.Get_Current_Position(lugar.posicion);
        return lugar.posicion.Is_Plausible();
      case kGeoCodeCasa:
        return visor->Get_Home_Geocode(lugar);
      case kGeoCodeDestino:
        return datos->flota.Get_Destination_Geocode(lugar);
    }
    return false;
  });
}

TGeoCode* TQuorvGPSEngineInterface::GetHomeGeocode() {
  return Protegida("GetHomeGeocode", static_cast<TGeoCode*>(nullptr), [&] { return datos->flota.GetHomeGeocode(); });
}

void TQuorvGPSEngineInterface::SetHomePosition(TGeoCode const& lugar, bool avisa) {
  Protegida("SetHomePosition", false, [&] {
    // The viewer recomputes the place's position into its own copy; the caller's stays as given.
    TGeoCode casa(lugar);
    return visor->SetHomePosition(casa, avisa);
  });
}

bool TQuorvGPSEngineInterface::ReCalcula_Coord_Geocode(TGeoCode& lugar) {
  return Protegida("ReCalcula_Coord_Geocode", false, [&] { return visor->ReCalcula_Coord_Geocode(lugar); });
}

TListaGeoCodes* TQuorvGPSEngineInterface::GetListaBalizasHistorics() {
  return Protegida("GetListaBalizasHistorics", static_cast<TListaGeoCodes*>(nullptr),
                   [&] { return datos->flota.GetListaBalizasHistorics(); });
}

TListaGeoCodes* TQuorvGPSEngineInterface::GetMyDestinations(ETypeFavorites tipo) {
  return Protegida("GetMyDestinations", static_cast<TListaGeoCodes*>(nullptr),
                   [&] { return datos->flota.GetMyDestinations(tipo); });
}

bool TQuorvGPSEngineInterface::SaveMyDestinations(ETypeFavorites tipo, DString& error) {
  return Protegida("SaveMyDestinations", false, [&] { return datos->flota.SaveMyDestinations(tipo, error); });
}

TElementoGPS& TQuorvGPSEngineInterface::GetWaypointsUser() {
  TElementoGPS* fichero = Protegida("GetWaypointsUser", static_cast<TElementoGPS*>(nullptr),
                                    [&]() -> TElementoGPS* { return &datos->Get_User_Waypoints(); });
  if (fichero != nullptr) return *fichero;
  // The document could not make the file: the caller still gets an empty waypoint file, which no
  // collection holds and nothing saves.
  // Made once and kept for the process: the caller may hold it for as long as it likes.
  static TBalizas* const sustituto = new TBalizas();
  return *sustituto;
}
