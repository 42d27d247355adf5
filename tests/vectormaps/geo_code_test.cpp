/*
 * Checks an address record: the display texts made from its parts, the "key=value" text it reads,
 * the one-line form with "|" between fields, and copying, merging, clearing and comparing. Most
 * tests start from one complete address or fill in just the fields a case needs. Line tests write
 * a record, read it back and compare the fields the line carries. The code page of coordinate
 * texts is shared state, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/elements/baliza.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/rect_coord.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

// Raw words whose cell middles print as the texts below (the writer prints the middle of the cell of
// a word, so that reading the text back gives the word again): latitude 42.5 and longitude 1.5 degrees
// truncated to words.
TPuntoCoord Andorra() {
  TPuntoCoord p;
  // Longitude comes first. A word is degrees / 360 x 2^31: 1.5 degrees gives 8947848.5 and 42.5
  // gives 253522375.1, both cut to whole numbers.
  p.Set_Raw(8947848, 253522375);
  return p;
}

TGeoCode Direccion() {
  TGeoCode g;
  g.posicion = Andorra();
  g.pais = "Andorra";
  g.ciudad = "Canillo";
  g.prefijo = "CARRER";
  g.calle_corta = "MAJOR";
  // Equal to the prefix and the short name joined by a blank, so a written line can leave the
  // street field empty and reading can rebuild it. Tests that need a street kept as it stands
  // change this field.
  g.calle = "CARRER MAJOR";
  g.codigo_postal = "AD100";
  g.nombre_lugar = "Hotel";
  g.numero_carretera = "CG2";
  g.numero_portal = 5;
  g.nombre = "Casa";
  return g;
}

// The fields a ".gwpt" line carries.
void Espera_Campos_Linea(TGeoCode const& a, TGeoCode const& b, std::string const& caso) {
  // Altitude, kilometre, ranges and other fields that do not travel in the line are left out on
  // purpose; the copy test compares those separately.
  EXPECT_TRUE(a.posicion.Same_Position(b.posicion)) << caso;
  EXPECT_EQ(a.posicion.Rellenado(), b.posicion.Rellenado()) << caso;
  EXPECT_EQ(a.tipo, b.tipo) << caso;
  for (auto campo : {&TGeoCode::pais, &TGeoCode::ciudad, &TGeoCode::calle, &TGeoCode::prefijo, &TGeoCode::calle_corta,
                     &TGeoCode::sufijo, &TGeoCode::codigo_postal, &TGeoCode::nombre_lugar,
                     &TGeoCode::numero_carretera, &TGeoCode::nombre}) {
    EXPECT_STREQ((a.*campo).c_str(), (b.*campo).c_str()) << caso;
  }
  EXPECT_EQ(a.numero_portal, b.numero_portal) << caso;
}

class GeoCode : public geo_test::ConDatums {
 protected:
  void TearDown() override {
    // Runs after a failed assertion too, so a test that switched to 1252 cannot change the
    // coordinate texts of the next one.
    Set_Coord_Text_Codepage(65001);
    geo_test::ConDatums::TearDown();
  }
};

TEST_F(GeoCode, FullTextJoinsThePartsThatArePresent) {
  struct Caso {
    char const* nombre;
    // A plain function pointer is enough, since none of the lambdas in the table captures
    // anything.
    void (*prepara)(TGeoCode&);
    bool rangos;
    // Every part is followed by two blanks, the last one included. A place name adds one blank
    // before itself if something precedes it, hence the three in "Canillo   Hotel". A house number
    // hides the range, a kilometre shows only with a street, and the record's own name only when
    // there is nothing else.
    char const* esperado;
  };
  std::vector<Caso> const casos = {
      {"address", [](TGeoCode& g) {
         g.pais = "Andorra";
         g.ciudad = "Canillo";
         g.calle = "CARRER MAJOR";
         g.numero_portal = 5;
       }, false, "Andorra  Canillo  CARRER MAJOR  5  "},
      {"address with ranges asked", [](TGeoCode& g) {
         g.ciudad = "Canillo";
         g.calle = "CARRER MAJOR";
         g.numero_portal = 5;
         g.rango_primero = 2;
         g.rango_ultimo = 20;
       }, true, "Canillo  CARRER MAJOR  5  "},
      {"range without number", [](TGeoCode& g) {
         g.calle = "CARRER MAJOR";
         g.rango_primero = 2;
         g.rango_ultimo = 20;
       }, true, "CARRER MAJOR  [2-20]  "},
      {"range not asked", [](TGeoCode& g) {
         g.calle = "CARRER MAJOR";
         g.rango_primero = 2;
         g.rango_ultimo = 20;
       }, false, "CARRER MAJOR  "},
      {"kilometre with a street", [](TGeoCode& g) {
         g.calle = "CG2";
         g.kilometro = 12;
         g.metros_km = 45.0f;
       }, false, "CG2  12+045  "},
      {"kilometre without a street", [](TGeoCode& g) {
         g.ciudad = "Canillo";
         g.kilometro = 12;
         g.metros_km = 45.0f;
       }, false, "Canillo  "},
      {"street from its parts", [](TGeoCode& g) {
         g.prefijo = "AVINGUDA";
         g.calle_corta = "MERITXELL";
       }, false, "AVINGUDA MERITXELL  "},
      {"place name after one blank", [](TGeoCode& g) {
         g.ciudad = "Canillo";
         g.nombre_lugar = "Hotel";
       }, false, "Canillo   Hotel"},
      {"place name alone", [](TGeoCode& g) { g.nombre_lugar = "Hotel"; }, false, "Hotel"},
      {"the name when nothing else", [](TGeoCode& g) { g.nombre = "Work"; }, false, "Work"},
  };
  for (Caso const& c : casos) {
    TGeoCode g;
    c.prepara(g);
    DString texto;
    EXPECT_TRUE(g.A_StrTot(texto, c.rangos)) << c.nombre;
    EXPECT_STREQ(texto.c_str(), c.esperado) << c.nombre;
    // The short form takes no ranges, so it can be compared only with cases that did not ask for
    // them.
    if (!c.rangos) {
      DString corto;
      g.A_StrCurt(corto);
      EXPECT_STREQ(corto.c_str(), c.esperado) << c.nombre;
    }
  }
}

TEST_F(GeoCode, FullTextFallsBackToThePositionThenToNothing) {
  TGeoCode g;
  // Starting from "x" shows that a failed call empties the text and does not leave the old one.
  DString texto("x");
  EXPECT_FALSE(g.A_StrTot(texto, true));
  EXPECT_TRUE(texto.IsEmpty());
  g.posicion = Punto(1.5, 42.5);
  ASSERT_TRUE(g.A_StrTot(texto, false));
  DString posicion;
  // The expected text comes from the position itself, so the test does not depend on how
  // coordinates are formatted.
  g.posicion.Coord_a_String(posicion, false);
  EXPECT_FALSE(posicion.IsEmpty());
  EXPECT_STREQ(texto.c_str(), posicion.c_str());
}

TEST_F(GeoCode, KilometreText) {
  struct Caso {
    int32_t km;
    float metros;
    bool ok;
    char const* esperado;
  };
  // With a kilometre above 0 the metres follow in three digits, 45 as "045", and unknown metres
  // count as 0. Without one, the metres alone are given in kilometres: 2500 becomes "2.5". With
  // neither, the call fails.
  for (Caso const& c : std::vector<Caso>{{12, 45.0f, true, "12+045"},
                                          {12, -1.0f, true, "12+000"},
                                          {3, 999.0f, true, "3+999"},
                                          {-1, 2500.0f, true, "2.5"},
                                          {0, 2500.0f, true, "2.5"},
                                          {-1, -1.0f, false, ""},
                                          {0, 0.0f, false, ""}}) {
    TGeoCode g;
    g.kilometro = c.km;
    g.metros_km = c.metros;
    DString texto("x");
    EXPECT_EQ(g.A_StrPk(texto), c.ok) << c.km << " " << c.metros;
    EXPECT_STREQ(texto.c_str(), c.esperado) << c.km << " " << c.metros;
  }
}

TEST_F(GeoCode, CompleteStreet) {
  struct Caso {
    char const* calle;
    char const* prefijo;
    char const* corta;
    char const* sufijo;
    char const* esperado;
  };
  // A street that is already given wins over its parts. The parts are joined by blanks, except
  // after an apostrophe, and without the short name the result is empty even if prefix and suffix
  // are set.
  for (Caso const& c : std::vector<Caso>{{"", "CARRER", "MAJOR", "", "CARRER MAJOR"},
                                          {"", "", "MAJOR", "", "MAJOR"},
                                          {"", "", "MAJOR", "NORD", "MAJOR NORD"},
                                          {"", "RUE", "DE LA PAIX", "BIS", "RUE DE LA PAIX BIS"},
                                          {"", "CARRER D'", "ENGOLASTERS", "", "CARRER D'ENGOLASTERS"},
                                          {"AS GIVEN", "CARRER", "MAJOR", "", "AS GIVEN"},
                                          {"", "CARRER", "", "NORD", ""}}) {
    TGeoCode g;
    g.calle = c.calle;
    g.prefijo = c.prefijo;
    g.calle_corta = c.corta;
    g.sufijo = c.sufijo;
    DString texto("x");
    g.GetCompleteStreet(texto);
    EXPECT_STREQ(texto.c_str(), c.esperado) << c.prefijo << "|" << c.corta;
  }
}

TEST_F(GeoCode, ParametersText) {
  TGeoCode g;
  g.nombre = "old";
  // Semicolons and both kinds of line end separate the pairs. The unknown key "colour" is passed
  // over, and "12.9" gives kilometre 12.
  DString p("country=Andorra;city=Canillo\r\npostcode=AD100\nstreet=CARRER MAJOR;prefix=CARRER;street_short=MAJOR;"
            "suffix=NORD;pk=12.9;colour=red;streetnum=7");
  g.Lee_StrParams(p);
  EXPECT_STREQ(g.pais.c_str(), "Andorra");
  EXPECT_STREQ(g.ciudad.c_str(), "Canillo");
  EXPECT_STREQ(g.codigo_postal.c_str(), "AD100");
  EXPECT_STREQ(g.calle.c_str(), "CARRER MAJOR");
  EXPECT_STREQ(g.prefijo.c_str(), "CARRER");
  EXPECT_STREQ(g.calle_corta.c_str(), "MAJOR");
  EXPECT_STREQ(g.sufijo.c_str(), "NORD");
  EXPECT_EQ(g.kilometro, 12);
  EXPECT_EQ(g.numero_portal, 7);
  // The old name is gone although no key mentions it: reading replaces the record and does not add
  // to it.
  EXPECT_TRUE(g.nombre.IsEmpty());

  DString sin("city=Ordino");
  g.Lee_StrParams(sin);
  // A missing house number reads as 0 here, whereas Vacia leaves -1.
  EXPECT_EQ(g.numero_portal, 0);
  EXPECT_EQ(g.kilometro, -1);
  EXPECT_TRUE(g.pais.IsEmpty());
}

TEST_F(GeoCode, LineOfAReferencePlace) {
  TGeoCode const g = Direccion();
  // In order: kind, country, city, street, prefix, short name, suffix, postcode, place name, road
  // number, house number and name. The street is empty because its parts already give it.
  std::string const resto = "|1|Andorra|Canillo||CARRER|MAJOR||AD100|Hotel|CG2|5|Casa|";
  DString linea;
  Set_Coord_Text_Codepage(1252);
  g.Guarda_Str_wptg(linea);
  // The degree sign is one byte in code page 1252 and two in UTF-8. The literal is split before
  // "E" because E is a hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(std::string(linea.c_str()), "A 42.50000007\xBAN 1.49999999\xBA" "E" + resto);
  Set_Coord_Text_Codepage(65001);
  g.Guarda_Str_wptg(linea);
  EXPECT_EQ(std::string(linea.c_str()), "A 42.50000007\xC2\xBAN 1.49999999\xC2\xBA" "E" + resto);
}

TEST_F(GeoCode, LineRoundTripsEveryField) {
  std::vector<TGeoCode> casos;
  for (int32_t tipo = 0; tipo <= 10; ++tipo) {
    TGeoCode g = Direccion();
    g.tipo = tipo;
    casos.push_back(g);
  }
  TGeoCode negativo = Direccion();
  negativo.numero_portal = -3;
  casos.push_back(negativo);
  TGeoCode sin_posicion = Direccion();
  sin_posicion.posicion = TPuntoCoord();
  casos.push_back(sin_posicion);
  TGeoCode raros = Direccion();
  // The separator, the line ends and "%" itself must survive. The literal "%7C" has to come back
  // as three characters and not as a "|".
  raros.nombre = "a|b%c\r\nd%7C";
  raros.pais = "%";
  raros.ciudad = "|";
  raros.nombre_lugar = "100%|\n";
  raros.calle = "x\r";
  casos.push_back(raros);
  // A street its parts do not give (an older blank after the apostrophe) is kept as it stands.
  TGeoCode apostrofo = Direccion();
  apostrofo.prefijo = "CARRER D'";
  apostrofo.calle_corta = "ENGOLASTERS";
  apostrofo.calle = "CARRER D' ENGOLASTERS";
  casos.push_back(apostrofo);
  // This time the street equals what its parts give, without a blank after the apostrophe, so the
  // rebuilt text must match it as well.
  apostrofo.calle = "CARRER D'ENGOLASTERS";
  casos.push_back(apostrofo);
  TGeoCode sur = Direccion();
  sur.posicion = Punto(-70.125, -12.25);
  casos.push_back(sur);
  for (size_t i = 0; i < casos.size(); ++i) {
    DString linea;
    casos[i].Guarda_Str_wptg(linea);
    // One place takes one line, so a line end inside a field must not reach the output unescaped.
    EXPECT_EQ(linea.strchr('\r'), -1);
    EXPECT_EQ(linea.strchr('\n'), -1);
    TGeoCode leido;
    ASSERT_TRUE(leido.Lee_Str_wptg(linea.c_str())) << linea.c_str();
    Espera_Campos_Linea(casos[i], leido, "case " + std::to_string(i) + ": " + linea.c_str());
  }
}

TEST_F(GeoCode, ReadingOldAndShortLines) {
  TGeoCode g;
  // An empty street with a prefix and a street short: rebuilt with the blank.
  ASSERT_TRUE(g.Lee_Str_wptg("A 42.5\xC2\xBAN 1.5\xC2\xBA" "E|1|Andorra|Canillo||AVINGUDA|MERITXELL||AD100||||Name|"));
  EXPECT_STREQ(g.calle.c_str(), "AVINGUDA MERITXELL");
  EXPECT_TRUE(g.posicion.Rellenado());
  // No trailing "|", a literal "%" that is no escape, a kind and a number that are no numbers.
  ASSERT_TRUE(g.Lee_Str_wptg("|x|A|B|S|P|C|X|PC|50% off|N|y|Name%"));
  EXPECT_FALSE(g.posicion.Rellenado());
  // Kind "x" and house number "y" are not numbers; both read as 0 and the line is still accepted.
  EXPECT_EQ(g.tipo, 0);
  EXPECT_EQ(g.numero_portal, 0);
  EXPECT_STREQ(g.nombre_lugar.c_str(), "50% off");
  EXPECT_STREQ(g.nombre.c_str(), "Name%");
  ASSERT_TRUE(g.Lee_Str_wptg("|1|%41%7c|%00|%4|%G1|||||||N%25%"));
  // Hexadecimal digits work in either case. "%00" stays as text, so no zero byte cuts the field
  // short, and the incomplete "%4" and the invalid "%G1" stay as they are too.
  EXPECT_STREQ(g.pais.c_str(), "A|");
  EXPECT_STREQ(g.ciudad.c_str(), "%00");
  EXPECT_STREQ(g.calle.c_str(), "%4");
  EXPECT_STREQ(g.prefijo.c_str(), "%G1");
  EXPECT_STREQ(g.nombre.c_str(), "N%%");
  // An unreadable position is an unset one; the line stays a place.
  ASSERT_TRUE(g.Lee_Str_wptg("garbage|4|||||||||||H|"));
  EXPECT_FALSE(g.posicion.Rellenado());
  EXPECT_EQ(g.tipo, 4);

  TGeoCode const antes = Direccion();
  g = antes;
  // This line ends after the house number, so the name field is missing and it is refused. Like
  // the empty and the null line, it must leave the record exactly as it was.
  EXPECT_FALSE(g.Lee_Str_wptg("A 42.5\xC2\xBAN 1.5\xC2\xBA" "E|1|Andorra|Canillo||AVINGUDA|MERITXELL||AD100|||5|"));
  EXPECT_FALSE(g.Lee_Str_wptg(""));
  EXPECT_FALSE(g.Lee_Str_wptg(nullptr));
  Espera_Campos_Linea(antes, g, "unchanged");
}

TEST_F(GeoCode, CopiesClearingAndEquality) {
  TGeoCode a = Direccion();
  a.ruta_area = "Andorra > Canillo";
  a.barrio = "El Tarter";
  a.mapa_origen = "andorra.mpvf";
  a.nombre_capa = "Hotels";
  a.calle_cruce = "CARRER NOU";
  a.id_enlace = 7;
  a.indice_area = 3;
  a.kilometro = 12;
  a.rango_primero = 2;
  a.rango_ultimo = 20;
  a.metros_km = 45.0f;
  a.distancia = 120.5;
  a.velocidad_limite = 13.9;
  a.valor_carretera = 1.25f;
  a.id_capa = 9;
  a.numero_lugares = 2;
  a.flags_geo[1] = 1;
  a.flags_geo[2] = 0xFF;
  a.posicion.altitud = 1200.0f;
  TBaliza enlazada;
  // The linked element is the one field set here that a copy must not take over; the checks expect
  // null in both copies.
  a.elemento_enlazado = &enlazada;

  auto espera_igual = [&a](TGeoCode const& b, char const* caso) {
    Espera_Campos_Linea(a, b, caso);
    EXPECT_FLOAT_EQ(b.posicion.altitud, 1200.0f) << caso;
    for (auto campo : {&TGeoCode::ruta_area, &TGeoCode::barrio, &TGeoCode::mapa_origen, &TGeoCode::nombre_capa,
                       &TGeoCode::calle_cruce}) {
      EXPECT_STREQ((b.*campo).c_str(), (a.*campo).c_str()) << caso;
    }
    for (auto campo : {&TGeoCode::id_enlace, &TGeoCode::indice_area, &TGeoCode::kilometro, &TGeoCode::rango_primero,
                       &TGeoCode::rango_ultimo, &TGeoCode::id_capa, &TGeoCode::numero_lugares}) {
      EXPECT_EQ(b.*campo, a.*campo) << caso;
    }
    EXPECT_EQ(b.metros_km, a.metros_km) << caso;
    EXPECT_EQ(b.distancia, a.distancia) << caso;
    EXPECT_EQ(b.velocidad_limite, a.velocidad_limite) << caso;
    EXPECT_EQ(b.valor_carretera, a.valor_carretera) << caso;
    EXPECT_EQ(b.flags_geo[1], 1) << caso;
    EXPECT_EQ(b.flags_geo[2], 0xFF) << caso;
    EXPECT_EQ(b.elemento_enlazado, nullptr) << caso;
  };
  TGeoCode copia(a);
  espera_igual(copia, "copy");
  TGeoCode asignada;
  // Assignment is tested apart from the copy constructor, as each could miss a field on its own.
  asignada = a;
  espera_igual(asignada, "assignment");

  TGeoCode otra_altura = a;
  otra_altura.posicion.altitud = 5.0f;
  otra_altura.nombre = "different";
  // Equality looks at latitude and longitude only: another altitude and name make no difference,
  // while a single raw unit of longitude does.
  EXPECT_TRUE(otra_altura == a);
  otra_altura.posicion.lon += 1;
  EXPECT_FALSE(otra_altura == a);

  a.Vacia();
  // Clearing unsets the position through a special latitude value but keeps the altitude, the
  // postcode and the road number. A caller that reuses a record has to empty those itself.
  EXPECT_FALSE(a.posicion.Rellenado());
  EXPECT_EQ(a.posicion.lat, TPuntoCoord::kLatNoRellenado);
  EXPECT_EQ(a.posicion.lon, 0);
  EXPECT_FLOAT_EQ(a.posicion.altitud, 1200.0f);
  EXPECT_EQ(a.tipo, 1);
  EXPECT_STREQ(a.codigo_postal.c_str(), "AD100");
  EXPECT_STREQ(a.numero_carretera.c_str(), "CG2");
  EXPECT_TRUE(a.pais.IsEmpty());
  EXPECT_TRUE(a.calle.IsEmpty());
  EXPECT_TRUE(a.nombre.IsEmpty());
  EXPECT_EQ(a.numero_portal, -1);
  EXPECT_EQ(a.rango_primero, 0);
  EXPECT_EQ(a.metros_km, -1.0f);
  EXPECT_EQ(a.distancia, -1.0);
  EXPECT_EQ(a.flags_geo[2], 0);
  EXPECT_EQ(a.elemento_enlazado, nullptr);
  EXPECT_NE(a.flags & TElementoGPS::kFlagVacio, 0u);
}

TEST_F(GeoCode, MergeTakesOnlyWhatTheNewOneKnows) {
  TGeoCode viejo = Direccion();
  viejo.id_enlace = 7;
  viejo.kilometro = 3;
  TGeoCode nuevo;
  nuevo.ciudad = "Encamp";
  nuevo.nombre_capa = "Fuel";
  // An id of 0 and a kilometre of -1 mean unknown, as does an empty text, so the old values 7 and
  // 3 have to survive the merge.
  nuevo.id_enlace = 0;
  nuevo.indice_area = 4;
  nuevo.kilometro = -1;
  nuevo.numero_portal = 9;
  nuevo.codigo_postal.Vacia();
  nuevo.numero_carretera.Vacia();
  viejo.Merge_From(nuevo);
  EXPECT_STREQ(viejo.ciudad.c_str(), "Encamp");
  EXPECT_STREQ(viejo.nombre_capa.c_str(), "Fuel");
  EXPECT_STREQ(viejo.pais.c_str(), "Andorra");
  EXPECT_STREQ(viejo.calle.c_str(), "CARRER MAJOR");
  EXPECT_STREQ(viejo.codigo_postal.c_str(), "AD100");
  EXPECT_STREQ(viejo.nombre.c_str(), "Casa");
  EXPECT_EQ(viejo.id_enlace, 7);
  EXPECT_EQ(viejo.indice_area, 4);
  EXPECT_EQ(viejo.kilometro, 3);
  EXPECT_EQ(viejo.numero_portal, 9);
}

TEST_F(GeoCode, ElementSlots) {
  TGeoCode g = Direccion();
  EXPECT_EQ(g.Tipo_Obj(), TipoObj_Generico);
  EXPECT_EQ(g.GetPadre(), nullptr);
  DString nombre;
  g.Nom__Elemento(nombre);
  EXPECT_STREQ(nombre.c_str(), "Casa");
  g.tipo = TGeoCode::kTipoCasa;
  g.Nom__Elemento(nombre);
  // A record of this kind shows a fixed text in place of its own name, which is still "Casa".
  EXPECT_STREQ(nombre.c_str(), TGeoCode::Texto_Casa().c_str());
  TRectCoord r;
  // A rectangle without any point yet becomes valid by taking in the record's position.
  EXPECT_TRUE(g.Incre_Extremos(r));
  EXPECT_TRUE(r.Is_Valid());
  EXPECT_TRUE(r.Contains(g.posicion));
}

}  // namespace
