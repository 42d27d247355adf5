// Places, addresses and favourites through the facade: the kinds of place it fills, the fleet
// control's lists and home, the document's address services and the viewer's searches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "tests/facade/fachada_dobles.h"

namespace {

using quorv_test::Movil_En;
using Lineas = std::vector<std::string>;

// Compares what the facade answers about places with what the fleet control and the document hold.
// The tests lay out the fleet, the home and the destination directly on datos_, ask through
// motor_, and expect the same objects or equal values back. Each test builds its own state on the
// empty fleet the base fixture leaves, and the table test clears it again before each row.
class LugaresFachada : public quorv_test::FachadaConDobles {};

// Longitude comes first, then latitude. Expected and stored positions both go through this
// conversion, which is what lets them be compared exactly.
TPuntoCoord En_Grados(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, 0.0f));
  return p;
}

// Exact comparison without tolerance: it suits positions copied, or built by En_Grados from the
// same degrees, not ones computed another way.
bool Misma_Posicion(TPuntoCoord const& a, TPuntoCoord const& b) { return a.lon == b.lon && a.lat == b.lat; }

// The place always takes the kind asked; whether it was filled depends on what the owner knows.
TEST_F(LugaresFachada, GeocodeKindsFillThePlaceFromTheirOwner) {
  using M = TQuorvGPSEngineInterface;
  // Declared outside the loop, so the address given to Go_To_Waypoint stays valid through all the
  // rows. It lies at (1.55, 42.55), away from the mobile at (1.5, 42.5), so a destination can't be
  // mistaken for the current position.
  TBaliza meta;
  meta.nom = "Meta";
  meta.posicion = En_Grados(1.55, 42.55);
  TGeoCode casa;
  casa.nombre = "Casa";
  casa.posicion = En_Grados(1.60, 42.45);
  struct Caso {
    char const* nombre;
    // A plain number instead of the enumeration, so that a row can ask for 7, a kind without a
    // place.
    int32_t tipo;
    // 0 no mobile, 1 a mobile at a plausible position, 2 a mobile at (0, 0), 3 a mobile heading for the
    // waypoint; and whether home is set.
    int movil;
    bool con_casa;
    // The expected answer; when it is false, the position and name of the row are not looked at.
    bool lleno;
    TPuntoCoord posicion;
    // Null means the name is taken from the fleet control's home at checking time instead of being
    // fixed here.
    char const* nombre_lugar;
  };
  Caso const casos[] = {
      {"current position without a fix", M::kGeoCodePosicion, 0, false, false, TPuntoCoord(), ""},
      {"current position", M::kGeoCodePosicion, 1, false, true, En_Grados(1.5, 42.5), ""},
      {"current position at 0, 0 is no fix", M::kGeoCodePosicion, 2, false, false, TPuntoCoord(), ""},
      {"home not set", M::kGeoCodeCasa, 1, false, false, TPuntoCoord(), ""},
      {"home, named as the fleet control names it", M::kGeoCodeCasa, 0, true, true, En_Grados(1.60, 42.45), nullptr},
      {"destination without navigation", M::kGeoCodeDestino, 1, false, false, TPuntoCoord(), ""},
      {"destination of the current mobile", M::kGeoCodeDestino, 3, false, true, En_Grados(1.55, 42.55), "Meta"},
      {"a kind without a place", 7, 1, true, false, TPuntoCoord(), ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    datos_->flota.Close(false);
    // The home is blanked in place because an earlier row may have set it: "destination without
    // navigation" runs right after the row that does.
    if (TGeoCode* h = datos_->flota.GetHomeGeocode(); h != nullptr) *h = TGeoCode();
    if (c.con_casa) datos_->flota.Set_Home(casa);
    if (c.movil != 0) {
      // Codes 1 and 3 both put the mobile at (1.5, 42.5); only code 2 puts it at (0, 0), which
      // must count as having no fix.
      TDatosMovilMovingMap* m = Movil_En(datos_->flota, c.movil == 2 ? En_Grados(0.0, 0.0) : En_Grados(1.5, 42.5));
      m->activo = true;
      // Navigation starts once the mobile is in the fleet and active, since the destination asked
      // for is the current mobile's.
      if (c.movil == 3) datos_->flota.Go_To_Waypoint(&meta);
    }
    TGeoCode lugar;
    // 99 is none of the kinds asked for, so the check on tipo proves that the call wrote it, even
    // when it answers false.
    lugar.tipo = 99;
    bool const lleno = motor_->GetGeocode(lugar, static_cast<M::TGeoCodeKind>(c.tipo));
    EXPECT_EQ(lleno, c.lleno);
    EXPECT_EQ(lugar.tipo, c.tipo);
    if (c.lleno) {
      EXPECT_TRUE(Misma_Posicion(lugar.posicion, c.posicion));
      EXPECT_STREQ(lugar.nombre.c_str(),
                   c.nombre_lugar != nullptr ? c.nombre_lugar : datos_->flota.GetHomeGeocode()->nombre.c_str());
    }
  }
}

// Addresses are compared, not contents: the facade must hand out the owners' own objects, so that
// a change made through it reaches them.
TEST_F(LugaresFachada, HomeFavouritesHistoryAndUserWaypointsAreTheOwnersOwn) {
  EXPECT_EQ(motor_->GetHomeGeocode(), datos_->flota.GetHomeGeocode());
  TListaGeoCodes* favoritos = motor_->GetMyDestinations(TQuorvGPSEngineInterface::kFavoritos);
  TListaGeoCodes* itinerario = motor_->GetMyDestinations(TQuorvGPSEngineInterface::kItinerario);
  ASSERT_NE(favoritos, nullptr);
  ASSERT_NE(itinerario, nullptr);
  EXPECT_NE(favoritos, itinerario);
  // The facade's two named lists are the fleet control's lists 0 and 1; swapping them would pass
  // the check above but fail here.
  EXPECT_EQ(favoritos, datos_->flota.GetMyDestinations(0));
  EXPECT_EQ(itinerario, datos_->flota.GetMyDestinations(1));
  EXPECT_EQ(motor_->GetListaBalizasHistorics(), datos_->flota.GetListaBalizasHistorics());
  DString error;
  EXPECT_TRUE(motor_->SaveMyDestinations(TQuorvGPSEngineInterface::kFavoritos, error)) << error.c_str();

  TElementoGPS& usuario = motor_->GetWaypointsUser();
  // The cast brings the document's object to the base type the facade returns, so that both
  // addresses refer to the same part of the object.
  EXPECT_EQ(&usuario, static_cast<TElementoGPS*>(&datos_->Get_User_Waypoints()));
  EXPECT_EQ(&motor_->GetWaypointsUser(), &usuario) << "made once, then the loaded file";
}

// Home is stored from the caller's place, which stays as given; with the notice the document's box
// tells it.
TEST_F(LugaresFachada, HomeIsSetFromTheCallersPlace) {
  TGeoCode lugar;
  lugar.nombre = "Nueva casa";
  lugar.posicion = En_Grados(1.52, 42.51);
  motor_->SetHomePosition(lugar, true);
  TGeoCode* casa = motor_->GetHomeGeocode();
  ASSERT_NE(casa, nullptr);
  EXPECT_TRUE(Misma_Posicion(casa->posicion, lugar.posicion));
  Lineas const lineas = grabacion_.Toma();
  ASSERT_EQ(lineas.size(), 1u);
  // Only the start of the line is fixed; the text, title and flags that follow are left free.
  EXPECT_EQ(lineas[0].rfind("MessageBox ", 0), 0u) << lineas[0];

  // A name alone does not make a home: the position set above, (1.52, 42.51), must survive this
  // call.
  TGeoCode sin_posicion;
  sin_posicion.nombre = "Nowhere";
  motor_->SetHomePosition(sin_posicion, false);
  EXPECT_TRUE(Misma_Posicion(motor_->GetHomeGeocode()->posicion, lugar.posicion)) << "no position: home kept";
}

// The document's address services and the viewer's searches, on a document without maps.
TEST_F(LugaresFachada, AddressServicesAnswerAsTheirOwners) {
  // The query below carries no address, and its single result is expected at this mobile's
  // position.
  Movil_En(datos_->flota, En_Grados(1.5, 42.5))->activo = true;
  TGeoCode consulta;
  consulta.tipo = 0;
  VectorP<TGeoCode> resultados(0, 4, true);
  DString siguientes;
  EXPECT_EQ(motor_->Geocode_a_Coords(consulta, resultados, 0, 10, siguientes), 1);
  ASSERT_EQ(resultados.Count(), 1);
  // The first index is asked of the vector instead of being taken as 0.
  EXPECT_TRUE(Misma_Posicion(resultados[resultados.Base()].posicion, En_Grados(1.5, 42.5)));

  TGeoCode inverso;
  EXPECT_FALSE(motor_->Coords_a_Geocode(En_Grados(1.5, 42.5), 0.0f, inverso, 16, 0, 0.0f, -1.0f));
  // From here to the country list the expected value is the document's own answer, so the checks
  // hold whatever the settings are.
  EXPECT_EQ(motor_->HayMapasGeocodes(), datos_->maps.Has_Geocode_Maps());
  EXPECT_EQ(motor_->GetAdvGeocodingCaps(), datos_->GetAdvGeocodingCaps());
  EXPECT_EQ(motor_->GetIdioma_IsRightToLeft(), datos_->GetIdioma_IsRightToLeft() ? 1 : 0);
  EXPECT_EQ(motor_->GetCountryKeyboard(), datos_->GetCountryKeyboard());
  Vector<DString> paises(0, 4);
  int32_t actual = 5;
  // Only the two returned values are compared; what the calls leave in the list and in actual is
  // not checked.
  EXPECT_EQ(motor_->GetCountryList(paises, actual), datos_->GetCountryList(paises, actual));
  DString pais("Atlantis");
  EXPECT_FALSE(motor_->SetDefaultCountry(pais));
  motor_->ClearGeocodeCache();

  // Categories by layer and by layer number, searched at once.
  TGeoCode centro;
  centro.posicion = En_Grados(1.5, 42.5);
  VectorP<TElementoGPS> encontrados(0, 4, false);
  Vector<TGeoCode> lugares(0, 4);
  // True does not mean that something was found: both searches answer true and the list of places
  // stays empty.
  EXPECT_TRUE(motor_->GetProximityPOIS(4, 4321, 2, centro, "", encontrados, lugares));
  // The cast gives the null a type and so picks the form that takes an element instead of a layer
  // number.
  EXPECT_TRUE(motor_->GetProximityPOIS(4, static_cast<TElementoGPS*>(nullptr), 2, centro, "", encontrados, lugares));
  EXPECT_EQ(lugares.Count(), 0);
}

}  // namespace
