/*
 * Checks how a waypoint is filled from a geocoder place and then validated. From_GeoCode builds
 * the name and copies the position, altitude included, and Valida then decides on that position.
 */
#include <gtest/gtest.h>

#include "engine/elements/baliza.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/geo/entorno_geo.h"

namespace {

class BalizaGeoCode : public geo_test::ConDatums {};

TEST_F(BalizaGeoCode, TakesThePlacesShortTextAndPosition) {
  TGeoCode g;
  g.posicion = geo_test::Punto(1.5, 42.5, 1500.0f);
  g.ciudad = "Canillo";
  g.calle = "CARRER MAJOR";
  g.numero_portal = 5;
  g.rango_primero = 2;
  g.rango_ultimo = 20;
  g.nombre = "Casa";
  TBaliza b;
  b.From_GeoCode(g);
  // Each part ends in two spaces. The house number 5 wins over the range 2 to 20, and "Casa" is
  // left out.
  EXPECT_STREQ(b.nom.c_str(), "Canillo  CARRER MAJOR  5  ");
  EXPECT_TRUE(b.posicion.Same_Position(g.posicion));
  EXPECT_FLOAT_EQ(b.posicion.altitud, 1500.0f);
  DString error;
  EXPECT_TRUE(b.Valida(error)) << error.c_str();

  // A place that knows nothing gives no name, and its unset position fails validation.
  TGeoCode vacio;
  TBaliza sin;
  sin.From_GeoCode(vacio);
  EXPECT_FALSE(sin.posicion.Rellenado());
  EXPECT_FALSE(sin.Valida(error));
  EXPECT_STREQ(error.c_str(), "Error in Coordinates");
}

}  // namespace
