// The moving object as the viewer shows it: the heading to draw, the camera answer and the vehicle
// state string.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/peer.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/support/lienzo.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

// Half a turn in radians. The heading table adds it to build a route bearing that runs against the
// vehicle's own heading.
constexpr float kPi = 3.14159265358979323846f;

// Changes to ajustes are followed by Publica() throughout these tests, in SetUp as well as inside
// a test body. A new test that edits ajustes has to do the same before it reads a result that
// depends on the setting.
class Presentacion : public movil_prueba::Entorno {
 protected:
  // Turns the configuration file's name into a path with forward slashes, so "a\b.ini" becomes
  // "a/b.ini". It works on a copy, and interno must not be null because it goes straight into a
  // std::string.
  static std::string plat_linux(char const* interno) {
    std::string s = interno;
    for (char& c : s) {
      if (c == '\\') c = '/';
    }
    return s;
  }
  // The base SetUp runs first so that the change to ajustes lands on the state it prepared, and
  // Publica comes last so that the change is included.
  void SetUp() override {
    Entorno::SetUp();
    ajustes.AdjustClockWithGPS_p = false;
    Publica();
  }
};

// The rows walk down an order of precedence: a sensor heading first, then, in on-road mode only,
// the route bearing while the route is near enough, then the street bearing, and the plain heading
// when nothing else applies.
TEST_F(Presentacion, DisplayHeading) {
  // The route stays empty. Only its presence counts here, since the distance and bearing to it are
  // written straight into the fields of m.
  TRuta ruta(nullptr);
  struct Caso {
    char const* nombre;
    // -1 stands for no sensor heading, but other negative values do not: -0.1 is taken as a real
    // heading and returned unchanged.
    float sensor;
    float rumbo;
    int32_t en_carretera;
    bool con_ruta;
    // Measured against the limit of 20 set in the loop: 5 is within it, 25 is beyond it.
    float desde_ruta;
    float rumbo_ruta;
    // Says whether a street position is set. With false, rumbo_calle is ignored even when it holds
    // a usable value such as 0.8.
    bool calle;
    float rumbo_calle;
    float esperado;
  };
  // The off-road row sets a route and a street on purpose, to show that both are ignored. In the
  // last row the route bearing is 1.0 + 3.14 - 0.2 = 3.94, which is 2.94 radians from the heading
  // of 1.0 and so nearly opposite. The bearing is turned by half a circle, 3.94 - 3.14 = 0.8, and
  // the icon keeps pointing the way the vehicle moves.
  std::vector<Caso> const casos = {
      {"the heading", -1.0f, 1.0f, 0, false, 0.0f, -1.0f, false, -1.0f, 1.0f},
      {"a sensor heading wins", 0.5f, 1.0f, 0, false, 0.0f, -1.0f, false, -1.0f, 0.5f},
      {"-0.1 counts as a sensor heading", -0.1f, 1.0f, 0, false, 0.0f, -1.0f, false, -1.0f, -0.1f},
      {"off road keeps the heading", -1.0f, 1.0f, 0, true, 5.0f, 1.2f, true, 0.8f, 1.0f},
      {"the route bearing within the distance", -1.0f, 1.0f, 1, true, 5.0f, 1.2f, true, 0.8f, 1.2f},
      {"beyond it the street bearing", -1.0f, 1.0f, 1, true, 25.0f, 1.2f, true, 0.8f, 0.8f},
      {"no street: the heading", -1.0f, 1.0f, 1, false, 5.0f, 1.2f, false, 0.8f, 1.0f},
      {"the other direction of the road", -1.0f, 1.0f, 1, true, 5.0f, 1.0f + kPi - 0.2f, false, -1.0f, 0.8f},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ajustes.OffRoadOnRoadMode = c.en_carretera;
    ajustes.OnRoadMagnet_Bearing = 1;
    ajustes.OnRoadMagnet_RouteDist = 20;
    Publica();
    // A new object for each row, so that a street position or route set by one row cannot reach
    // the next.
    TDatosMovilMovingMap m;
    m.rumbo_sensor = c.sensor;
    m.rumbo = c.rumbo;
    m.ruta = c.con_ruta ? &ruta : nullptr;
    m.distancia_desde_ruta = c.desde_ruta;
    m.rumbo_ruta = c.rumbo_ruta;
    // The coordinates only make the street position count as set. The expected value comes from
    // rumbo_calle.
    if (c.calle) m.posicion_calle.Set_Grados(TPuntoGrados(2.0, 41.5));
    m.rumbo_calle = c.rumbo_calle;
    EXPECT_NEAR(m.Display_Heading(), c.esperado, 1e-5);
  }
}

// Terrain of one adjustable height everywhere. The camera test hands it to the moving object as
// its document and changes altura between calls.
class Suelo : public TDatos_QuorvGPS {
 public:
  float Get_Altitude(TPuntoCoord const&, float) override { return altura; }
  float altura = 50.0f;
};

// Follows the camera answer through its states: refused before the first fix, given while the
// object is active with a valid position, and refused again once the position is marked invalid.
TEST_F(Presentacion, CameraAnswer) {
  Suelo doc;
  TDatosMovilMovingMap m(nullptr, &doc);
  TPuntoCoord p;
  // The starting values of rumbo and v could not pass the checks below, so those checks prove that
  // the successful call wrote them.
  float rumbo = -10.0f;
  bool rota = true;
  float v = -1.0f;
  int32_t camara = 1;
  float escala = -1.0f;
  EXPECT_FALSE(m.GetCoordsView(0, p, rumbo, rota, v, camara, 1, escala));
  // The spacing of 10 matches a speed of 10 at one fix a second, so positions and fix speeds agree
  // until the last fix.
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 14);
  for (int i = 0; i < 13; ++i) m.Anyade(false, Fix(l[i], Base() + i, 10.0f, -5.0f));
  // The fix speed jumps: the 5-point history speed stays near 10.
  m.Anyade(false, Fix(l[13], Base() + 13, 10.5f, -5.0f));
  ASSERT_TRUE(m.Is_Active());
  m.Set_Viewed_Position(p);
  ASSERT_TRUE(m.GetCoordsView(0, p, rumbo, rota, v, camara, 1, escala));
  EXPECT_FLOAT_EQ(p.altitud, 0.0f);
  // The lower of the two speeds is reported. The last fix says 10.5 while the history says about
  // 10, so v has to stay near 10, within 0.05.
  EXPECT_NEAR(v, std::min(m.velocidad, 10.0f), 0.05f);
  EXPECT_LE(v, m.velocidad);
  // The rotation flag follows parado: it is true exactly when the object counts as stopped.
  EXPECT_EQ(rota, m.parado);
  EXPECT_FLOAT_EQ(rumbo, m.Display_Heading());
  // Set_Viewed_Position ran before the call, yet afterwards no viewed position may remain set.
  EXPECT_FALSE(m.hay_posicion_vista);
  // Kind 3 takes the terrain above the point, never below it.
  ASSERT_TRUE(m.GetCoordsView(0, p, rumbo, rota, v, camara, 3, escala));
  EXPECT_FLOAT_EQ(p.altitud, 50.0f);
  doc.altura = -100.0f;
  ASSERT_TRUE(m.GetCoordsView(0, p, rumbo, rota, v, camara, 3, escala));
  // With the terrain at -100 the altitude stays at 0, the same value that kind 1 gave above.
  EXPECT_FLOAT_EQ(p.altitud, 0.0f);
  // The object is still active at this point, so this shows that activity alone is not enough: the
  // last fix must have a valid position too.
  m.ultimo_fix.Position_Valid = false;
  EXPECT_FALSE(m.GetCoordsView(0, p, rumbo, rota, v, camara, 1, escala));
}

// Writes a vehicle's state with awkward characters in it, checks the exact string, has a separate
// INI reader confirm what reached the disk, then loads it into a second object. Values must come
// back unchanged except for folders, which are not stored.
TEST_F(Presentacion, StateStringRoundTrip) {
  TVolGPS track(nullptr);
  track.nom = "C:\\data\\van.trk";
  // 0x00AA33 is 43571 in decimal, the form in which item X906 carries it.
  track.color = TColorIG(0x00AA33);
  track.visible_listas = false;
  TDatosMovilMovingMap m;
  // Characters that mean something in an INI file are placed in the name, because the name is both
  // part of the stored string and the source of its key.
  m.nombre = "van [1]=x;y%";
  m.track = &track;
  // '*' ends an item and a line break would end the INI line, so both have to be escaped, and '%'
  // as well because it introduces an escape. They become %2A, %0D%0A and %25.
  m.nombre_mostrado = "Van * one\r\nsecond line 50%";
  m.texto_905 = "five";
  m.texto_907 = "seven";
  // The folder is cut off when the state is written, so only truck.bmp appears below. The track's
  // file name is shortened in the same way, to van.trk.
  m.fichero_icono = "icons\\truck.bmp";
  m.fichero_foto = "photo.jpg";
  m.texto_611 = "six one one";
  // Looks like an escape but is not a valid one. Writing it as %25zz lets the reader restore the
  // text exactly.
  m.texto_612 = "%zz stays";
  DString s;
  m.State_String(s);
  // The string is the letter A and the object's name, then items of the form X, field number, '='
  // and value, each part closed by '*'. The comparison is exact, so adding or reordering items
  // means changing it here.
  EXPECT_STREQ(s.c_str(),
               "Avan [1]=x;y%25*X904=Van %2A one%0D%0Asecond line 50%25*X905=five*X906=43571*X907=seven*"
               "X903=truck.bmp*X170=van.trk*X908=0*X87=photo.jpg*X611=six one one*X612=%25zz stays*");
  m.Save_State();
  // The file is read by another process next, so pending changes must be on disk first.
  ASSERT_TRUE(TConfig::Global().Flush());

  // Python's INI reader sees one key in section "Vehicles" holding the whole string.
  std::string const ini = plat_linux(TConfig::Global().Nombre().c_str());
  std::string salida;
  // Interpolation is off because the value is full of '%', and optionxform is replaced because the
  // parser would otherwise turn keys into lower case. Latin-1 gives a character to every byte, so
  // reading cannot fail on the encoding.
  ASSERT_TRUE(quorv_test::RunPython(
      "import configparser, sys\n"
      "c = configparser.RawConfigParser(strict=False, interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read(sys.argv[1] if len(sys.argv) > 1 else '" + ini + "', encoding='latin-1')\n"
      "for k, v in c.items('Vehicles'):\n"
      "    print(k + '|' + v)\n",
      "", salida, "python3"));
  // The key is asked from State_Key instead of being the bare name, since the name holds an '='
  // that would end the key early.
  EXPECT_NE(salida.find(std::string(TDatosMovilMovingMap::State_Key(m.nombre.c_str()).c_str()) + "|" + s.c_str()),
            std::string::npos)
      << salida;

  TVolGPS otro_track(nullptr);
  TDatosMovilMovingMap leido;
  // The name has to be set before Load_State, because it is what the stored entry is found by.
  leido.nombre = m.nombre;
  leido.track = &otro_track;
  leido.Load_State();
  EXPECT_STREQ(leido.nombre_mostrado.c_str(), m.nombre_mostrado.c_str());
  // The display name is also copied into the track's comment on loading.
  EXPECT_STREQ(otro_track.comentarios.c_str(), m.nombre_mostrado.c_str());
  EXPECT_STREQ(leido.texto_905.c_str(), "five");
  EXPECT_STREQ(leido.texto_907.c_str(), "seven");
  EXPECT_STREQ(leido.fichero_icono.c_str(), "truck.bmp");
  EXPECT_STREQ(leido.fichero_foto.c_str(), "photo.jpg");
  EXPECT_STREQ(leido.texto_611.c_str(), "six one one");
  EXPECT_STREQ(leido.texto_612.c_str(), "%zz stays");
  // Colour and list visibility belong to the track, not to the moving object, so a loading object
  // needs a track to receive them.
  EXPECT_EQ(otro_track.color.color, 0x00AA33u);
  EXPECT_FALSE(otro_track.visible_listas);

  // Unnamed objects save nothing.
  TDatosMovilMovingMap propio;
  propio.nombre_mostrado = "me";
  propio.Save_State();
  EXPECT_EQ(quorv_test::ReadFileBytes(ini).find("Ame*"), std::string::npos);
}

// State items can arrive inside a fix or from the program's own store, and the first kind is
// treated more strictly. Items that cannot be used leave the earlier value in place.
TEST_F(Presentacion, StateItemsFromAFixAndBadItems) {
  TVolGPS track(nullptr);
  TDatosMovilMovingMap m;
  m.track = &track;
  struct Caso {
    char const* item;
    // True for an item received with a fix. A value with a folder is then dropped whole, while the
    // same kind of value from elsewhere is kept, as with pics\b.jpg.
    bool desde_fix;
    char const* icono;
    char const* foto;
  };
  // The rows share one object, so each expectation is the state left by all rows so far. The three
  // last items are malformed in different ways, with no '=', a letter inside the number and a
  // wrong first letter, and change nothing.
  std::vector<Caso> const casos = {
      {"X903=car.bmp", true, "car.bmp", ""},
      {"X903=..\\..\\x.bmp", true, "car.bmp", ""},
      {"X87=C:\\secret.jpg", true, "car.bmp", ""},
      {"X87=/etc/passwd", true, "car.bmp", ""},
      {"X87=pic.jpg", true, "car.bmp", "pic.jpg"},
      {"X87=pics\\b.jpg", false, "car.bmp", "pics\\b.jpg"},
      {"X903", true, "car.bmp", "pics\\b.jpg"},
      {"X9x03=a", true, "car.bmp", "pics\\b.jpg"},
      {"Y903=a", true, "car.bmp", "pics\\b.jpg"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.item);
    m.Apply_State_Item(c.item, c.desde_fix);
    EXPECT_STREQ(m.fichero_icono.c_str(), c.icono);
    EXPECT_STREQ(m.fichero_foto.c_str(), c.foto);
  }
  // A recognisable colour, which the next items must not disturb: text that is no number, an empty
  // value and numbers outside the range.
  track.color = TColorIG(0x112233);
  m.Apply_State_Item("X906=abc", true);
  m.Apply_State_Item("X908=", true);
  // A number no colour word holds.
  m.Apply_State_Item("X906=1e300", true);
  // This is minus 2 to the power 32. Cutting it to 32 bits would give 0, a valid colour, so the
  // check would notice a conversion made without a range test.
  m.Apply_State_Item("X906=-4294967296", true);
  EXPECT_EQ(track.color.color, 0x112233u);
  TValCampo ancho;
  // 1e19 is more than a signed 64-bit integer can hold, so the range has to be tested on the
  // double, before any conversion. Unlike a state item, an edit reports the refusal through its
  // result and the error text.
  ancho.SetDouble(1e19);
  DString error;
  EXPECT_FALSE(m.Modifica_Campo_Global2(906, ancho, error));
  EXPECT_STREQ(error.c_str(), "Value out of range");
  EXPECT_EQ(track.color.color, 0x112233u);
  // -1 is accepted as the signed way to write the word with all bits set, and gives the same
  // colour as 4294967295.
  m.Apply_State_Item("X906=-1", true);
  EXPECT_EQ(track.color.color, 0xFFFFFFFFu);
  m.Apply_State_Item("X906=4294967295", true);
  EXPECT_EQ(track.color.color, 0xFFFFFFFFu);
  // Still true although "X908=" was applied earlier: an empty value is not read as 0.
  EXPECT_TRUE(track.visible_listas);
  m.Apply_State_Item("X906=255", true);
  m.Apply_State_Item("X908=0", true);
  EXPECT_EQ(track.color.color, 255u);
  EXPECT_FALSE(track.visible_listas);
  EXPECT_NE(Log().find("State item with a folder dropped"), std::string::npos);
  // An icon name that is only a folder leaves nothing to write.
  m.Apply_State_Item("X903=..\\..\\", false);
  DString estado;
  m.State_String(estado);
  // The item is left out altogether, not written with an empty value.
  EXPECT_EQ(std::string(estado.c_str()).find("X903"), std::string::npos) << estado.c_str();

  // A fix that carries the state string applies it while it is taken.
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 1);
  TDatosGPSActual f = Fix(l[0], Base());
  // The fix brings the item in its text field. No separate call applies it, so Anyade alone must
  // change texto_905.
  f.Text_20 = "X905=from the road";
  m.Anyade(false, f);
  EXPECT_STREQ(m.texto_905.c_str(), "from the road");
}

// Covers the two names of an object, the internal one and the one displayed, and then where its
// icon comes from. Much of this lives in the global configuration, so what is changed is put back
// along the way.
TEST_F(Presentacion, NamesAndIcons) {
  TConfig& c = TConfig::Global();
  c.GPRS_Sending_Nick = "";
  TElementoGPS flota(TipoObj_ControlFlota, nullptr);
  struct Caso {
    char const* nombre_caso;
    char const* nombre;
    char const* mostrado;
    int32_t tipo;
    bool flota;
    char const* nick;
    char const* nom;
    char const* display;
  };
  // Without a name the source type decides: 0 is the own receiver and 3 a simulation. The nickname
  // is appended after a colon for the own receiver. With a name, the display name replaces it in
  // both results when there is one.
  std::vector<Caso> const casos = {
      {"the own GPS", "", "", 0, false, "", "GPS", "DaDIZ"},
      {"the own GPS with a nickname", "", "", 0, true, "bob", "GPS", "DaDIZ:bob"},
      {"a simulation", "", "", 3, false, "", "GPS", "Sim"},
      {"a vehicle", "van", "", 5, false, "", "van", "van"},
      {"a vehicle with a display name", "van", "The van", 5, false, "", "The van", "The van"},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.nombre_caso);
    c.GPRS_Sending_Nick = k.nick;
    TDatosMovilMovingMap m(k.flota ? &flota : nullptr);
    TDatosMovilMovingMap otro(k.flota ? &flota : nullptr);
    m.nombre = k.nombre;
    m.nombre_mostrado = k.mostrado;
    m.tipo_fuente = k.tipo;
    DString nom;
    m.Nom__Elemento(nom);
    // A plain parent has no children of its own to count, so the fleet row's name is the own GPS's.
    EXPECT_STREQ(nom.c_str(), k.flota ? "GPS" : k.nom);
    EXPECT_STREQ(m.Display_Name().c_str(), k.display);
  }
  c.GPRS_Sending_Nick = "";

  // Icons: the profile's slot of the stored list, a simulation's own list, a vehicle's own file.
  TDatosMovilMovingMap m;
  // The own receiver takes its icon from the configuration, here the first entry of the stored
  // list.
  EXPECT_STREQ(m.Icon_Bitmap_Name().c_str(), "A1_red_walk.png");
  m.tipo_fuente = 3;
  EXPECT_STREQ(m.Icon_Bitmap_Name().c_str(), "A2_green.bmp");
  m.tipo_fuente = 5;
  m.nombre = "van";
  // The vehicle's own file is used now that it has a name. The lines below clear the name again to
  // return to the configured icon.
  m.fichero_icono = "truck.bmp";
  EXPECT_STREQ(m.Icon_Bitmap_Name().c_str(), "truck.bmp");
  m.nombre = "";
  m.tipo_fuente = 0;
  // Assigning sets the current slot and writes every slot, each followed by "|".
  c.Nom_Bitmap_MovingMap2 = "car.bmp";
  DString guardado;
  // Reads the stored text back: the first of the eight entries has changed and the other seven
  // keep their values.
  c.GetPrivateProfileString2(guardado, "TiempoReal", "Nom_Bitmap_MovingMap2");
  EXPECT_STREQ(guardado.c_str(),
               "car.bmp|A1_red_bike.png|A1_red.bmp|A1_red.bmp|A1_red_walk.png|A1_red_bike.png|A1_red.bmp|A1_red.bmp|");
  EXPECT_STREQ(m.Icon_Bitmap_Name().c_str(), "car.bmp");
  // A stored list with fewer than eight texts fills the rest with the first.
  c.Nom_Bitmap_MovingMap2.SetValorStr("a.bmp|b.bmp", false);
  EXPECT_STREQ(c.Nom_Bitmap_MovingMap2.c_str(), "a.bmp");
  EXPECT_STREQ(c.Nom_Bitmap_MovingMap2.valores[6].c_str(), "a.bmp");
  EXPECT_STREQ(c.Nom_Bitmap_MovingMap2.valores[1].c_str(), "b.bmp");
  // Puts the full list back after the short one. ResetValor must follow, and the next check
  // confirms that the current value is the walking icon again.
  c.Nom_Bitmap_MovingMap2.texto =
      "A1_red_walk.png|A1_red_bike.png|A1_red.bmp|A1_red.bmp|A1_red_walk.png|A1_red_bike.png|A1_red.bmp|A1_red.bmp";
  c.Nom_Bitmap_MovingMap2.ResetValor();
  EXPECT_STREQ(c.Nom_Bitmap_MovingMap2.c_str(), "A1_red_walk.png");
  c.Nom_3DIcon_MovingMap = "car.3ds";
  EXPECT_NE(std::string(m.Icon_3D_File().c_str()).find("car.3ds"), std::string::npos);
  c.Nom_3DIcon_MovingMap = "";
  EXPECT_EQ(m.Get_Played_Track(), nullptr);
  int32_t indice = 0;
  TStringNomFitx fichero;
  m.GetIcon(indice, fichero);
  // An index of -1 comes together with a file name, so here the caller has to use the file and not
  // the index.
  EXPECT_EQ(indice, -1);
  EXPECT_STREQ(fichero.c_str(), m.Icon_Bitmap_Name().c_str());
}

// Checks which fields the property page lists and in what order, which of them can be edited, and
// what an edit changes besides its own field.
TEST_F(Presentacion, PropertyPageAndEdits) {
  TDatosMovilMovingMap m;
  TCampos campos;
  m.Obten_Campos_Props(campos);
  std::vector<TEnumCampo> orden;
  for (int32_t i = 0; i < campos.Count(); ++i) orden.push_back(campos[i].campo);
  std::vector<TEnumCampo> const sin_nombre = {605, 904, 903, 907, 905, 906, 908, 46, 606, 19, 41, 65, 21, 306,
                                              72, 79, 84, 85, 83, 110, 111, 608, 609, 2609, 2601, 2602, 2603,
                                              2604, 2605, 2606, 2607, 2608, 170, 87, 611};
  // Order matters as well as content, because the page shows the fields in this sequence.
  EXPECT_EQ(orden, sin_nombre);
  TVolGPS delegado(nullptr);
  m.delegado = &delegado;
  m.nombre = "van";
  TCampos con;
  m.Obten_Campos_Props(con);
  // A named object gets 607 inserted at position 16, where the unnamed list has 84. That moves 609
  // from 22 to 23, and the delegate's fields begin right after it at 24.
  EXPECT_EQ(con[16].campo, 607);
  EXPECT_EQ(con[24].campo, 188);  // the delegate's first field after 609
  // From here on the answers must come from the object itself.
  m.delegado = nullptr;

  for (TEnumCampo c : {170, 87, 611, 903, 904, 906, 908, 612}) {
    EXPECT_TRUE(m.Campo_Global_Editable(c)) << c;
  }
  // 905 is fixed for a named vehicle and becomes editable once the name is cleared, as the checks
  // below show.
  EXPECT_FALSE(m.Campo_Global_Editable(905));
  EXPECT_FALSE(m.Campo_Global_Editable(21));
  m.nombre = "";
  EXPECT_TRUE(m.Campo_Global_Editable(905));
  EXPECT_TRUE(m.Campo_Global_Editable(907));

  TVolGPS track(nullptr);
  m.track = &track;
  m.nombre = "van";
  DString error;
  TValCampo v;
  v.SetString("The van");
  // One edit has several effects: the display name changes, the track's comment follows it, and
  // the state of the named vehicle is saved. The nickname in the configuration stays empty because
  // that belongs to the own receiver.
  ASSERT_TRUE(m.Modifica_Campo_Global2(904, v, error));
  EXPECT_STREQ(m.nombre_mostrado.c_str(), "The van");
  EXPECT_STREQ(track.comentarios.c_str(), "The van");
  EXPECT_STREQ(TConfig::Global().GPRS_Sending_Nick.c_str(), "");
  // The edit saved the state of the named vehicle.
  DString guardado;
  // A plain name such as "van" is used unchanged as the key in the Vehicles section.
  TConfig::Global().GetPrivateProfileString2(guardado, "Vehicles", "van");
  EXPECT_NE(std::string(guardado.c_str()).find("X904=The van*"), std::string::npos);
  TValCampo color;
  color.SetDouble(255.0);
  ASSERT_TRUE(m.Modifica_Campo_Global2(906, color, error));
  EXPECT_EQ(track.color.color, 255u);
  TValCampo cero;
  cero.SetDouble(0.0);
  ASSERT_TRUE(m.Modifica_Campo_Global2(908, cero, error));
  EXPECT_FALSE(track.visible_listas);
  // A missing picture keeps its name and no picture.
  TValCampo foto;
  foto.SetString("missing.png");
  // The edit succeeds although the file cannot be loaded. The name is kept and foto stays null, so
  // code that draws the picture has to test the pointer.
  ASSERT_TRUE(m.Modifica_Campo_Global2(87, foto, error));
  EXPECT_STREQ(m.fichero_foto.c_str(), "missing.png");
  EXPECT_EQ(m.foto, nullptr);
  // Field 21 is not editable, so the call refuses it.
  EXPECT_FALSE(m.Modifica_Campo_Global2(21, v, error));
  // The own GPS keeps its icon in the profile's setting.
  m.nombre = "";
  TValCampo icono;
  icono.SetString("car.bmp");
  // Without a name the edit goes to the global configuration instead of the object, which is why
  // the old icon is restored below.
  ASSERT_TRUE(m.Modifica_Campo_Global2(903, icono, error));
  EXPECT_STREQ(TConfig::Global().Nom_Bitmap_MovingMap2.c_str(), "car.bmp");
  TConfig::Global().Nom_Bitmap_MovingMap2 = "A1_red_walk.png";
}

// Reads data fields in several states: before a fix, after a run of fixes with the clock moved on,
// with a target and finally with the position marked invalid. A true result only means that the
// field is answered, since a field without a value returns true with the text "--".
TEST_F(Presentacion, DataFields) {
  // The setting is in km/h while speeds here are in m/s: 30 * 0.2777778 = 8.33. Field 99 gives
  // that figure and field 347 the excess over it, 10 - 8.33 = 1.67.
  ajustes.UserMaxSpeed = 30.0f;
  Publica();
  TVolGPS track(nullptr);
  TDatosMovilMovingMap m;
  m.track = &track;
  TValCampo v;
  // Inactive: only the counters and sensors of the early list.
  for (TEnumCampo c : {21, 22, 41, 99, 330, 605}) {
    EXPECT_FALSE(m.Retorna_Val_Campo_Global(c, v, false, false)) << c;
  }
  for (TEnumCampo c : {47, 64, 65, 74, 335, 360, 361, 362}) {
    EXPECT_TRUE(m.Retorna_Val_Campo_Global(c, v, false, false)) << c;
  }
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 12);
  for (int i = 0; i < 12; ++i) m.Anyade(false, Fix(l[i], Base() + i, 10.0f, -250.0f));
  // Puts the clock three days after the last fix, which is itself 11 seconds after the first. The
  // fields that measure time are told apart by this: 84 gives the 11 seconds between fixes, 85
  // counts from the first fix to now, and 607 from the last.
  movil_prueba::Ahora().store(Base() + 11 + 3 * 86400.0);
  struct Caso {
    TEnumCampo campo;
    double numero;  // NAN: not checked
    char const* texto;  // null: not checked
  };
  std::vector<Caso> const casos = {
      {21, 10.0, nullptr},
      {22, 90.0, nullptr},
      {41, NAN, "--"},
      {91, -250.0, nullptr},
      {99, 30.0 * 0.2777778, nullptr},
      {347, 10.0 - 30.0 * 0.2777778, nullptr},
      {313, -1000.0, nullptr},
      {311, NAN, "--"},
      {330, 5.0, nullptr},
      {363, 100.0, nullptr},  // 8 satellites of 6 is capped
      {607, NAN, nullptr},
      {77, NAN, "3.2v"},
      {70, NAN, " "},
      {906, static_cast<double>(track.color.color), nullptr},
      {302, NAN, "--"},
      {81, NAN, "Off"},
      {84, 11.0, nullptr},
      {85, 3 * 86400.0 + 11.0, nullptr},
      {337, NAN, "--"},
      {305, NAN, "--"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.campo);
    TValCampo r;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(c.campo, r, false, false));
    // NAN marks a number that is not checked. It compares unequal even to itself, so it has to be
    // found with isnan.
    if (!std::isnan(c.numero)) {
      EXPECT_NEAR(r.numero, c.numero, 1e-3);
    }
    if (c.texto != nullptr) {
      EXPECT_STREQ(r.texto.c_str(), c.texto);
    }
  }
  // From two days on the age is a count of days and the language's word for them.
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(607, v, false, false));
  // The word comes from the language table, so the check does not depend on the language in use.
  EXPECT_EQ(std::string(v.texto.c_str()), std::string("3 ") + TIdiomaDefGPS::Texto('R', 240).c_str());
  EXPECT_NEAR(v.numero, 3 * 86400.0, 1e-3);
  // The position in the display datum: ED50 differs from WGS 84, and no tab is left.
  TValCampo wgs;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(19, wgs, false, false));
  *Coord_Settings().datum_display = Datums_Engine().Find_Datum("European 1950");
  TValCampo ed50;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(19, ed50, false, false));
  *Coord_Settings().datum_display = 0;
  EXPECT_FALSE(wgs.texto.IsEmpty());
  // The same position is read twice with only the display datum changed between the readings, so a
  // difference in the text can only come from the datum shift.
  EXPECT_STRNE(wgs.texto.c_str(), ed50.texto.c_str());
  EXPECT_EQ(std::string(ed50.texto.c_str()).find('\t'), std::string::npos);
  // The target waypoint's texts.
  TBaliza objetivo(nullptr);
  objetivo.nom = "Depot";
  // Field 364 takes the description from the '#' onwards and field 318 takes all of it.
  objetivo.descripcion = "Gate 2 #north side";
  m.objetivo = &objetivo;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(308, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "Depot");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(364, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "#north side");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(318, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "Gate 2 #north side");
  m.objetivo = nullptr;
  // Times to go and the arrival clock time.
  m.tiempo_destino = 5400.0;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(303, v, false, false));
  EXPECT_EQ(v.numero, 5400.0);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(305, v, false, false));
  TTempsUTC llegada;
  llegada.Set_Unix_Seconds(movil_prueba::Ahora().load() + 5400.0);
  DString esperado;
  // The expected text goes through the same local time class, so the test holds in whatever time
  // zone it runs.
  TTempsLocal(llegada).Time_Text(esperado, true, true, false, false);
  EXPECT_STREQ(v.texto.c_str(), esperado.c_str());
  // The kinematics fields turn the computation on.
  m.cinematica.store(false);
  // Asking for the field is what switches the calculation on, so reading it has a side effect. The
  // returned value is not looked at.
  m.Retorna_Val_Campo_Global(39, v, false, false);
  EXPECT_TRUE(m.cinematica.load());
  // Without a fix quality: the GPS state 3, and the local time shows none.
  m.ultimo_fix.Position_Valid = false;
  // The same field gave 5 while the position was valid.
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(330, v, false, false));
  EXPECT_EQ(v.numero, 3.0);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(609, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--:--:--");
}

// Sunrise and sunset against PyEphem for the same place and date (the NOAA horizon: the centre of
// the sun 50 arc minutes below it, no refraction model).
TEST_F(Presentacion, SunriseAndSunsetAgainstEphem) {
  struct Caso {
    double lat;
    double lon;
    int mes;
    int dia;
  };
  // One place in each hemisphere and one far north close to the equinox, so that a mistake in the
  // sign of the latitude or the season would show.
  for (Caso const& c : {Caso{41.5, 2.0, 5, 1}, Caso{-33.9, 18.4, 12, 21}, Caso{60.2, 24.9, 3, 20}}) {
    SCOPED_TRACE(c.lat);
    TDatosMovilMovingMap m;
    // Fix and clock are both set to noon UTC of the day under test, so the object computes for
    // that date.
    TDatosGPSActual f = Fix(Lugar{c.lat, c.lon}, TTempsUTC(2026, c.mes, c.dia, 12, 0, 0).Unix_Seconds());
    movil_prueba::Ahora().store(f.Time.Unix_Seconds());
    m.Anyade(false, f);
    TValCampo salida;
    TValCampo puesta;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(340, salida, false, false));
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(341, puesta, false, false));
    char programa[1024];
    // The search starts at local midnight by the sun, not at midnight UTC: the longitude divided
    // by 360 is a part of a day, about 74 minutes for 18.4 degrees east. The next rising and
    // setting then fall on the same local day.
    std::snprintf(programa, sizeof programa,
                  "import ephem\n"
                  "o = ephem.Observer(); o.lat = '%.6f'; o.lon = '%.6f'; o.pressure = 0; o.horizon = '-0:50'\n"
                  "o.date = '2026/%d/%d 00:00:00'\n"
                  "s = ephem.Sun()\n"
                  "o.date = o.date - %.8f\n"
                  "r = o.next_rising(s, use_center=True).datetime(); p = o.next_setting(s, use_center=True).datetime()\n"
                  "print(r.hour * 3600 + r.minute * 60 + r.second + r.microsecond / 1e6, "
                  "p.hour * 3600 + p.minute * 60 + p.second + p.microsecond / 1e6)\n",
                  c.lat, c.lon, c.mes, c.dia, c.lon / 360.0);
    std::string resultado;
    ASSERT_TRUE(quorv_test::RunPython(programa, "", resultado, "python3-ephem"));
    double r = 0.0;
    double p = 0.0;
    ASSERT_EQ(std::sscanf(resultado.c_str(), "%lf %lf", &r, &p), 2) << resultado;
    // Ephem answers UTC: the field's local time less the zone's offset.
    TTempsLocal const cero(TTempsUTC(2026, c.mes, c.dia, 0, 0, 0));
    // The local time at midnight UTC. For a zone two hours ahead it is 7200, and for one five
    // hours behind it is 19 hours, a whole day too much, which diferencia takes out again.
    double const offset = (cero.hour * 3600.0 + cero.minute * 60.0);
    // Compares two times of day round the clock. Local 3600 less an offset of 7200 and UTC 82800
    // gives -86400, and adding one day makes the difference 0 instead of 24 hours.
    auto diferencia = [&](double local, double utc) {
      double d = local - offset - utc;
      while (d > 43200.0) d -= 86400.0;
      while (d < -43200.0) d += 86400.0;
      return std::fabs(d);
    };
    // Within one minute, with both values in seconds.
    EXPECT_LT(diferencia(salida.numero, r), 60.0) << resultado;
    EXPECT_LT(diferencia(puesta.numero, p), 60.0) << resultado;
  }
  // The polar night: no sunrise, no sunset.
  TDatosMovilMovingMap m;
  TDatosGPSActual f = Fix(Lugar{78.2, 15.6}, TTempsUTC(2026, 12, 21, 12, 0, 0).Unix_Seconds());
  movil_prueba::Ahora().store(f.Time.Unix_Seconds());
  m.Anyade(false, f);
  TValCampo v;
  // The field is still answered when the sun does not rise, so callers have to look at the text
  // and not just at the result.
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(340, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
}

// Throws an int rather than a standard exception, so a handler for std::exception alone would not
// stop it.
class DelegadoQueFalla : public TElementoGPS {
 public:
  DelegadoQueFalla() : TElementoGPS(TipoObj_Generico, nullptr) {}
  bool Retorna_Val_Campo_Global(TEnumCampo, TValCampo&, bool, bool) override { throw 1; }
};

TEST_F(Presentacion, AThrowingDelegateGivesTheErrorText) {
  TDatosMovilMovingMap m;
  DelegadoQueFalla d;
  m.delegado = &d;
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 1);
  // A fix is needed first, because an object without one answers only a small set of fields.
  m.Anyade(false, Fix(l[0], Base()));
  TValCampo v;
  // The object has no answer of its own for this number and asks the delegate. The exception must
  // not leave the method: the result is true and the error text becomes the field's value.
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(5555, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "Undef Error in TDatosMovilMovingMap::Retorna_Val_Campo_Global");
}

}  // namespace

namespace {

// A fleet control as the menu sees it: its vehicle count and its selected vehicle.
class TFlotaMenu : public TElementoGPS {
 public:
  TFlotaMenu() : TElementoGPS(TipoObj_ControlFlota, nullptr) {}
  int32_t TieneHijos() const override { return hijos; }
  // The object compares this pointer with itself to see whether it is the selected vehicle, so the
  // identity counts and not the name.
  TElementoGPS* ObtenHijoSelect() override { return seleccionado; }
  int32_t hijos = 0;
  TElementoGPS* seleccionado = nullptr;
};

// Puts a menu into one line that can be compared: the command numbers in order, separated by
// blanks, with '*' after the default one. An empty menu gives an empty string.
std::string Menu(TVectorComandas const& menu) {
  std::string s;
  for (int32_t i = 0; i < menu.Count(); ++i) {
    if (!s.empty()) s += " ";
    s += std::to_string(menu[i].comanda);
    if (menu[i].defecto) s += "*";
  }
  return s;
}

// Two independent rules build the menu. A fleet with more than one vehicle adds 280, 282 and 247,
// and a named object adds 286. The result is true when one of them added something.
TEST_F(Presentacion, ContextMenu) {
  TFlotaMenu flota;
  struct Caso {
    char const* nombre_caso;
    char const* nombre;
    int32_t padre;  // 0 none, 1 the fleet control
    int32_t hijos;
    bool seleccionado;
    int32_t contexto;
    bool responde;
    char const* menu;  // "*": the default item
  };
  // Being selected moves the default mark from 280 to 282 but leaves the order alone. A fleet of
  // one gets no fleet items, which leaves only 286 for the named vehicle.
  std::vector<Caso> const casos = {
      {"unnamed without fleet, the map's menu", "", 0, 0, false, 0, false, ""},
      {"unnamed without fleet, the long menu", "", 0, 0, false, TDatosMovilMovingMap::kMenuLargo, false, ""},
      {"a fleet of two, not selected", "", 1, 2, false, 0, true, "280* 282 247"},
      {"a fleet of two, selected", "", 1, 2, true, 0, true, "280 282* 247"},
      {"a fleet of one", "van", 1, 1, false, 0, true, "286"},
      {"a named vehicle in a fleet", "van", 1, 3, false, 0, true, "280* 282 247 286"},
      {"a named vehicle without a fleet", "van", 0, 0, false, 0, true, "286"},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.nombre_caso);
    flota.hijos = k.hijos;
    TDatosMovilMovingMap m(k.padre == 1 ? &flota : nullptr);
    m.nombre = k.nombre;
    // Set once m exists. Each row creates a new m, so the pointer has to be renewed every time
    // before the menu is requested.
    flota.seleccionado = k.seleccionado ? &m : nullptr;
    TVectorComandas menu;
    EXPECT_EQ(m.SetMenuPopup(menu, k.contexto, -1), k.responde);
    EXPECT_EQ(Menu(menu), k.menu);
  }
  // The caller's items stay in front.
  flota.hijos = 2;
  TDatosMovilMovingMap m(&flota);
  flota.seleccionado = nullptr;
  TVectorComandas menu;
  menu.Anyade_Comanda(10, false, nullptr, nullptr, nullptr, -1);
  ASSERT_TRUE(m.SetMenuPopup(menu, 0, -1));
  EXPECT_EQ(Menu(menu), "10 280* 282 247");
}

// 903 offers the icons of the moving-map symbol set; other fields are the base's.
TEST_F(Presentacion, IconListForTheProperties) {
  ASSERT_TRUE(quorv_test::HaveProgram("zip")) << "zip is needed";
  std::string const carpeta = quorv_test::TempDir() + "/symbols";
  std::string const tmp = quorv_test::NewTempSubdir("movil_iconos");
  // Two bytes are enough because the list is made from the names in the archive, not from the
  // pictures.
  ASSERT_TRUE(quorv_test::WriteFileBytes(tmp + "/Car.bmp", "BM"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(tmp + "/Truck.bmp", "BM"));
  // The old archive is removed first because zip would otherwise add to it, and leftover names
  // would appear in the list. The && chain stops at the first step that fails, so the exit code
  // covers them all.
  std::string const orden = "mkdir -p '" + carpeta + "' && cd '" + tmp + "' && rm -f '" + carpeta +
                            "/movingmap.zip' && zip -q '" + carpeta + "/movingmap.zip' Car.bmp Truck.bmp";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  // Makes the cache forget the symbol sets it has indexed, so that the new archive is noticed. The
  // same call after the archive is deleted keeps its names from reaching later tests.
  TCacheBMP::Global().Olvida_Indice();
  TDatosMovilMovingMap m;
  VectorP<TValCampo> lista(0, 10, true);
  ASSERT_TRUE(m.Get_Lista_Campo(nullptr, 903, lista));
  std::vector<std::string> nombres;
  for (int32_t i = 0; i < lista.Count(); ++i) nombres.emplace_back(lista[i].texto.c_str());
  // Names are offered without their extension.
  EXPECT_EQ(nombres, (std::vector<std::string>{"Car", "Truck"}));
  VectorP<TValCampo> otra(0, 10, true);
  TElementoGPS base(TipoObj_Baliza, nullptr);
  // The expected answer is taken from a plain element, so the check follows the base class if its
  // behaviour changes.
  EXPECT_EQ(m.Get_Lista_Campo(nullptr, 905, otra), base.Get_Lista_Campo(nullptr, 905, otra));
  std::remove((carpeta + "/movingmap.zip").c_str());
  TCacheBMP::Global().Olvida_Indice();
}

}  // namespace

namespace {

// Field 19 shown in the display datum European 1950, read back, against PROJ's cs2cs shifting the same
// WGS 84 position with the engine's parameters of that datum.
TEST_F(Presentacion, PositionFieldInTheDisplayDatumAgainstCs2cs) {
  TListaDatums& datums = Datums_Engine();
  int const ed50 = datums.Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  TDatum const& d = datums.Datum(ed50);
  // Restores the coordinate settings when the test ends, including when an ASSERT leaves early. It
  // has to be created before the settings are changed, because its constructor records the old
  // mode and system. The datum is not recorded but put back to 0.
  struct TMuestra {
    int32_t modo_antes, sistema_antes;
    TMuestra() : modo_antes(*Coord_Settings().modo_grados_min_seg), sistema_antes(*Coord_Settings().sistema) {}
    ~TMuestra() {
      *Coord_Settings().datum_display = 0;
      *Coord_Settings().modo_grados_min_seg = modo_antes;
      *Coord_Settings().sistema = sistema_antes;
    }
  } const restaura;
  *Coord_Settings().sistema = TPuntoCoordE::kTipoGeografico;
  *Coord_Settings().modo_grados_min_seg = 0;
  *Coord_Settings().datum_display = ed50;
  // The second place lies west of Greenwich, which exercises the W suffix and the negative
  // longitude.
  struct Caso {
    double lat, lon;
  } const casos[] = {{41.5, 2.0}, {40.4168, -3.7038}, {60.17, 24.94}};
  char args[256];
  // The ellipsoid and shift come from the engine's own datum entry, so the comparison tests the
  // calculation and not the table's figures. The doubled percent sign leaves a single one for
  // cs2cs.
  std::snprintf(args, sizeof args,
                "-f %%.9f +proj=longlat +datum=WGS84 +to +proj=longlat +a=%.4f +rf=%.9f +towgs84=%.3f,%.3f,%.3f", d.a,
                d.inv_f, d.dx, d.dy, d.dz);
  for (Caso const& c : casos) {
    SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
    TDatosMovilMovingMap m;
    ASSERT_TRUE(m.Anyade(false, Fix(Lugar{c.lat, c.lon}, Base(), 10.0f, 100.0f)));
    TPuntoCoord actual;
    // The reference gets the position the object reports, not the numbers given to the fix, so
    // small changes made on the way in do not count as datum errors.
    m.Current_Position(actual, 3, false, false);
    TPuntoGrados g;
    ASSERT_TRUE(actual.Get_Grados(g, 0));
    char entrada[96];
    // Longitude comes first, the order cs2cs uses for longlat, and its answer is read below in the
    // same order.
    std::snprintf(entrada, sizeof entrada, "%.10f %.10f\n", g.lon, g.lat);
    std::string salida;
    ASSERT_TRUE(quorv_test::RunPeer("cs2cs", args, entrada, salida, "proj-bin"));
    double lon = 0.0, lat = 0.0;
    ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf", &lon, &lat), 2) << salida;
    TValCampo v;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(19, v, false, false));
    // "41.5010927ºN  2.0011365ºE": the field's tab became two blanks.
    std::string const texto = v.texto.c_str();
    EXPECT_EQ(texto.find('\t'), std::string::npos) << texto;
    // The hemisphere letters serve as landmarks. The E or W is searched from the N or S onwards,
    // so it belongs to the second number.
    size_t const ns = texto.find_first_of("NS");
    ASSERT_NE(ns, std::string::npos) << texto;
    size_t const ew = texto.find_first_of("EW", ns);
    ASSERT_NE(ew, std::string::npos) << texto;
    EXPECT_EQ(texto.compare(ns + 1, 2, "  "), 0) << texto;
    // strtod stops at the degree sign and skips the blanks before the second number. The sign is
    // not in the digits and has to come from the letters S and W.
    double const leida_lat = std::strtod(texto.c_str(), nullptr) * (texto[ns] == 'S' ? -1.0 : 1.0);
    double const leida_lon = std::strtod(texto.c_str() + ns + 1, nullptr) * (texto[ew] == 'W' ? -1.0 : 1.0);
    // 1e-5 degrees is roughly one metre on the ground.
    EXPECT_NEAR(leida_lat, lat, 1e-5) << texto;
    EXPECT_NEAR(leida_lon, lon, 1e-5) << texto;
    // The shift is real: about a hundred metres.
    EXPECT_GT(std::hypot(leida_lat - g.lat, leida_lon - g.lon), 5e-4) << texto;
  }
}

}  // namespace

namespace {

// The selection pass rings the shown position in light red, 15 pixels out; other passes and objects
// without a position draw nothing.
TEST_F(Presentacion, SelectionCircle) {
  using namespace elements_test::plano;
  // The map draws through this canvas's rasterizer, which lets the test read back the pixels it
  // produced.
  Lienzo lienzo(kLado, kLado);
  elements_test::Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(kX0, kY0, 1.0f);
  TPuntoGrados g;
  // The half-metre offsets put the position in the middle of the centre pixel, so distances can be
  // measured from kLado / 2.
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  struct Caso {
    char const* nombre;
    bool con_fix;
    bool activo;
    int32_t modo;
    bool dibuja;
  } const casos[] = {
      {"the selected pass", true, true, 1, true},
      {"another pass", true, true, 2, false},
      {"inactive", true, false, 1, false},
      {"without data", false, true, 1, false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    lienzo.Fill(kBlanco);
    TDatosMovilMovingMap m;
    if (c.con_fix) {
      ASSERT_TRUE(m.Anyade(false, Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f)));
    }
    // Deactivated after the fix is taken, so the object has data but is not active, a different
    // case from having no fix at all.
    if (!c.activo) m.Deactivate();
    m.Pinta_Elemento(dc, c.modo, TTemps64_UTC(), nullptr);
    int const rojos = lienzo.Cuenta(kRojo);
    if (!c.dibuja) {
      EXPECT_EQ(rojos, 0);
      continue;
    }
    // A circle of radius 15 is about 94 pixels round. The limit of 60 allows for rasterizing but
    // not for a circle with large gaps.
    EXPECT_GT(rojos, 60);
    // Every red pixel lies on the circle round the centre pixel.
    for (int y = 0; y < kLado; ++y) {
      for (int x = 0; x < kLado; ++x) {
        if (lienzo.At(x, y) != kRojo) continue;
        double const r = std::hypot(x - kLado / 2, y - kLado / 2);
        EXPECT_NEAR(r, 15.0, 1.5) << x << "," << y;
      }
    }
  }
}

}  // namespace

namespace {

// The bearing to the target in whole degrees, day or night at the position, and the fix's HDOP.
TEST_F(Presentacion, TargetBearingDayNightAndHdop) {
  TDatosMovilMovingMap m;
  TValCampo v;
  // Midday and midnight UTC of a summer day near Barcelona.
  double const mediodia = TTempsUTC(2026, 7, 1, 12, 0, 0).Unix_Seconds();
  TDatosGPSActual f = Fix(Lugar{41.5, 2.0}, mediodia, 10.0f, 100.0f);
  // Only the first fix sets an HDOP. The night fix leaves it out, and field 350 then shows dashes.
  f.HDOP = 1.5f;
  ASSERT_TRUE(m.Anyade(false, f));
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(307, v, false, false));
  // No target is set yet, so the bearing is answered with dashes.
  EXPECT_STREQ(v.texto.c_str(), "--");
  TBaliza objetivo(nullptr);
  m.objetivo = &objetivo;
  std::string const grado = TIdiomaDefGPS::Texto('E', 97).c_str();
  // Bearings are rounded and padded to three digits. 359.6 rounds to 360 and has to wrap to 000,
  // and a negative bearing means that there is none.
  struct {
    float rumbo;
    char const* texto;
  } const rumbos[] = {{7.4f, "007"}, {359.6f, "000"}, {180.0f, "180"}, {-1.0f, "--"}};
  for (auto const& r : rumbos) {
    m.rumbo_objetivo = r.rumbo;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(307, v, false, false));
    // The dashes stand alone: the degree sign follows only a real bearing.
    std::string const esperado = r.rumbo < 0.0f ? std::string(r.texto) : std::string(r.texto) + grado;
    EXPECT_EQ(std::string(v.texto.c_str()), esperado) << r.rumbo;
  }
  m.objetivo = nullptr;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(348, v, false, false));
  // 1 is day, and the fix twelve hours later gives 2 for night.
  EXPECT_EQ(static_cast<int>(v.numero), 1);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(350, v, false, false));
  EXPECT_NEAR(v.numero, 1.5, 1e-6);
  TDatosGPSActual noche = Fix(Lugar{41.5, 2.0005}, mediodia + 12 * 3600.0, 10.0f, 100.0f);
  ASSERT_TRUE(m.Anyade(false, noche));
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(348, v, false, false));
  EXPECT_EQ(static_cast<int>(v.numero), 2);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(350, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "--");
  m.tipo_fuente = 3;
  // With source type 3, a simulation, the field is not answered at all, which differs from
  // returning true with dashes.
  EXPECT_FALSE(m.Retorna_Val_Campo_Global(348, v, false, false));
}

}  // namespace

namespace {

// The icon drawn over a grey plan view: counts of the icon's two halves and where they lie.
struct Huella {
  int rojos = 0, azules = 0, negros = 0, blancos = 0, rojos_claros = 0;
  // Mide first uses these as sums and then divides them by the pixel counts. They stay 0 when no
  // pixel of that colour was found, so check the count before relying on them.
  double rojo_x = 0, rojo_y = 0, azul_x = 0, azul_y = 0;  // centroids relative to the centre
};

// Sorts pixels by exact 16-bit colour, so blended edge pixels and the grey background are not
// counted. Offsets are measured from the centre with y growing downwards.
Huella Mide(Lienzo const& lienzo) {
  using namespace elements_test::plano;
  Huella h;
  for (int y = 0; y < kLado; ++y) {
    for (int x = 0; x < kLado; ++x) {
      uint16_t const v = lienzo.At(x, y);
      if (v == kRojo) {
        ++h.rojos;
        h.rojo_x += x - kLado / 2;
        h.rojo_y += y - kLado / 2;
      } else if (v == 0x001F) {
        ++h.azules;
        h.azul_x += x - kLado / 2;
        h.azul_y += y - kLado / 2;
      } else if (v == kNegro) {
        ++h.negros;
      } else if (v == kBlanco) {
        ++h.blancos;
      }
    }
  }
  // Without this test an icon that was not drawn would cause a division by zero.
  if (h.rojos > 0) {
    h.rojo_x /= h.rojos;
    h.rojo_y /= h.rojos;
  }
  if (h.azules > 0) {
    h.azul_x /= h.azules;
    h.azul_y /= h.azules;
  }
  return h;
}

}  // namespace

// The moving object's icon: nothing when it cannot be shown, the cross without a bitmap (red when
// stale), the bitmap turned by the shown heading and scaled by the cursor size, 0 counting as 1.
TEST_F(Presentacion, IconPainting) {
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/convert"));
  std::string const ruta = quorv_test::TempDir() + "/icono_movil.bmp";
  // Red on the left, blue on the right; the bottom-right pixel is the symbol's transparent colour.
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/convert -size 8x8 xc:red -size 8x8 xc:blue +append -fill white "
                                   "-draw 'point 15,7' 'BMP3:" + ruta + "'"),
            0);
  using namespace elements_test::plano;
  constexpr uint16_t kGris = 0x8410;
  // The heading line would add pixels to the counts. It is switched on again at the end of the
  // test, since the configuration is global.
  TConfig::Global().Usar_Linea_Proa2 = 0;
  TPuntoGrados g;
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  struct Caso {
    char const* nombre;
    bool activo, con_fix, visible, hora_valida, con_icono;
    float rumbo, tamanyo;
    // 0 nothing, 1 cross, 2 icon
    int dibujo;
  } const casos[] = {
      {"inactive", false, true, true, true, true, 0.0f, 1.0f, 0},
      {"without data", true, false, true, true, true, 0.0f, 1.0f, 0},
      {"hidden", true, true, false, true, true, 0.0f, 1.0f, 0},
      {"cross", true, true, true, true, false, 0.0f, 1.0f, 1},
      {"stale cross", true, true, true, false, false, 0.0f, 1.0f, 1},
      {"north", true, true, true, true, true, 0.0f, 1.0f, 2},
      {"east", true, true, true, true, true, static_cast<float>(M_PI / 2), 1.0f, 2},
      {"south, size 0 counts as 1", true, true, true, true, true, static_cast<float>(M_PI), 0.0f, 2},
      {"north, twice the size", true, true, true, true, true, 0.0f, 2.0f, 2},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, 1.0f);
    dc.reduced_drawing = 1;  // no label: only the icon is counted
    lienzo.Fill(kGris);
    TConfig::Global().Cursor_Size = c.tamanyo;
    TDatosMovilMovingMap m;
    m.nombre = "Ana";
    // Without a file of its own the named object falls back to the cross.
    if (c.con_icono) m.fichero_icono = quorv_test::Nombre(ruta).c_str();
    if (c.con_fix) {
      TDatosGPSActual f = Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f);
      f.Time_Valid = true;
      ASSERT_TRUE(m.Anyade(false, f));
      // A fix that lost its time after it was taken: stale.
      m.ultimo_fix.Time_Valid = c.hora_valida;
    }
    if (!c.activo) m.Deactivate();
    if (c.visible) {
      m.flags |= TElementoGPS::kFlagVisible;
    } else {
      m.flags &= ~TElementoGPS::kFlagVisible;
    }
    // A sensor heading overrides the others, so the icon's direction does not depend on how the
    // fix was handled. 0 is a valid one and points north.
    m.rumbo_sensor = c.rumbo;
    m.Pinta(dc, true, false);
    Huella const h = Mide(lienzo);
    if (c.dibujo == 0) {
      // Every pixel must still be grey, so nothing at all may have been drawn.
      EXPECT_EQ(lienzo.Cuenta(kGris), kLado * kLado);
      continue;
    }
    if (c.dibujo == 1) {
      EXPECT_GT(h.blancos, 40);
      // White is part of both crosses. The other colour depends on the time: black when it is
      // valid, red when it is stale, and not both.
      EXPECT_EQ(h.negros > 40, c.hora_valida);
      EXPECT_EQ(h.rojos > 40, !c.hora_valida);
      continue;
    }
    // Areas grow with the square of the size: at size 2 each half has about 64 * 4 = 256 pixels,
    // with a tolerance of 24.
    float const k = c.tamanyo > 0.0f ? c.tamanyo : 1.0f;
    // 64 pixels a half at size 1 (the transparent corner less).
    EXPECT_NEAR(h.rojos, 64 * k * k, 6 * k * k);
    EXPECT_NEAR(h.azules, 63 * k * k, 6 * k * k);
    // The bitmap is 16 pixels wide, so the middle of each half lies 4 pixels from the centre, or 8
    // at double size.
    double const d = 4 * k;
    // At heading 0 the red half is on the left, at (-4, 0). At a quarter turn it is at (0, -4),
    // above the centre, which is a clockwise turn on the screen. The blue half lies opposite.
    double const ex = -std::cos(c.rumbo) * d, ey = -std::sin(c.rumbo) * d;
    EXPECT_NEAR(h.rojo_x, ex, 1.0);
    EXPECT_NEAR(h.rojo_y, ey, 1.0);
    EXPECT_NEAR(h.azul_x, -ex, 1.0);
    EXPECT_NEAR(h.azul_y, -ey, 1.0);
  }
  // The label below the icon: white behind the own receiver's name (a cross: it has no icon of its
  // own), yellow behind a named vehicle's.
  for (bool con_nombre : {false, true}) {
    SCOPED_TRACE(con_nombre);
    Lienzo lienzo(kLado, kLado);
    // Unlike the rows above, reduced_drawing is left alone here so that the label is drawn.
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, 1.0f);
    lienzo.Fill(kGris);
    TConfig::Global().Cursor_Size = 1.0f;
    TDatosMovilMovingMap m;
    m.nombre = con_nombre ? "Ana" : "";
    m.fichero_icono = quorv_test::Nombre(ruta).c_str();
    TDatosGPSActual f = Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f);
    f.Time_Valid = true;
    ASSERT_TRUE(m.Anyade(false, f));
    m.flags |= TElementoGPS::kFlagVisible;
    m.Pinta(dc, true, false);
    // Below the icon (the own receiver's cross reaches 25 pixels down, white in its middle).
    int blancos = 0, amarillos = 0;
    for (int y = kLado / 2 + 27; y < kLado; ++y) {
      for (int x = 0; x < kLado; ++x) {
        uint16_t const v = lienzo.At(x, y);
        if (v == kBlanco) ++blancos;
        if (v == 0xFFE0) ++amarillos;
      }
    }
    EXPECT_GT(con_nombre ? amarillos : blancos, 20);
    // The other background colour must be absent, which shows that the two kinds of label are not
    // mixed up.
    EXPECT_EQ(con_nombre ? blancos : amarillos, 0);
  }
  TConfig::Global().Cursor_Size = 0.0f;
  TConfig::Global().Usar_Linea_Proa2 = 1;
}

// The plan view's auxiliary lines in their colour: three variable rings, the fixed ring only where no
// variable ring lies within a metre of it, and the heading line along the shown heading.
TEST_F(Presentacion, AuxiliaryRingsAndHeadingLine) {
  using namespace elements_test::plano;
  constexpr uint16_t kVerde = 0x07E0;
  TConfig& c = TConfig::Global();
  c.Color_Lineas_Aux_MovingMap = TColorIG(0, 255, 0);
  c.Usar_Anillo_Variable2 = 1;
  c.Numero_Anillos_Variable2 = 3;
  // Three rings spaced 20 apart give radii of 20, 40 and 60. At this scale a metre is one pixel,
  // so the same numbers serve as pixel radii below.
  c.Radio_Anillo_Variable2 = 20.0f;
  c.Usar_Anillo_Fijo2 = 1;
  c.Usar_Paralelas_Proa2 = 0;
  c.Usar_Linea_Proa2 = 1;
  c.Pixels_Linea_Proa = 90;
  TPuntoGrados g;
  ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(g));
  struct Caso {
    float fijo;
    // 40.5 is half a metre from the ring at 40, so the fixed ring is left out. 50 is 10 metres
    // from its nearest neighbours and is drawn.
    bool fijo_dibujado;
  } const casos[] = {{40.5f, false}, {50.0f, true}};
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.fijo);
    c.Radio_Anillo_Fijo2 = caso.fijo;
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, 1.0f);
    dc.reduced_drawing = 1;
    lienzo.Fill(kBlanco);
    TDatosMovilMovingMap m;
    TDatosGPSActual f = Fix(Lugar{g.lat, g.lon}, Base(), 10.0f, 100.0f);
    f.Time_Valid = true;
    ASSERT_TRUE(m.Anyade(false, f));
    m.flags |= TElementoGPS::kFlagVisible;
    // Heading east puts the line on the centre row, where it can be counted apart from the rings.
    m.rumbo_sensor = static_cast<float>(M_PI / 2);
    m.Pinta(dc, true, false);
    // Green pixels by distance from the centre, off the heading line's row.
    std::vector<int> por_radio(150, 0);
    int linea_este = 0, linea_oeste = 0;
    for (int y = 0; y < kLado; ++y) {
      for (int x = 0; x < kLado; ++x) {
        if (lienzo.At(x, y) != kVerde) continue;
        if (std::abs(y - kLado / 2) <= 1) {
          // This stretch begins outside the largest ring at 60 and ends just before the line's
          // length of 90, so green here can only be the heading line.
          if (x > kLado / 2 + 65 && x < kLado / 2 + 88) ++linea_este;
          // At most four rings cross the three rows on this side, about one pixel per row each,
          // which gives the limit of 12 checked below.
          if (x < kLado / 2 - 5) ++linea_oeste;
          continue;
        }
        ++por_radio[static_cast<size_t>(std::lround(std::hypot(x - kLado / 2, y - kLado / 2)))];
      }
    }
    for (int r : {20, 40, 60}) {
      // Three neighbouring radii are added because rounding spreads a ring over them. The smallest
      // ring has a circumference of about 126, so 80 still requires most of it.
      EXPECT_GT(por_radio[r - 1] + por_radio[r] + por_radio[r + 1], 80) << r;
    }
    EXPECT_EQ(por_radio[49] + por_radio[50] + por_radio[51] > 80, caso.fijo_dibujado);
    // Radii that lie between or beyond the rings must be empty, which shows that the drawing is
    // made of separate circles.
    EXPECT_EQ(por_radio[30] + por_radio[70], 0);
    EXPECT_GT(linea_este, 15);
    // West of the centre only the ring crossings lie on the row.
    EXPECT_LE(linea_oeste, 12);
  }
  // The home waypoint is drawn where it was marked, the icon where the object is now.
  {
    // Rings and heading line are switched off so that the pixels near the marked place can only
    // come from the waypoint.
    c.Usar_Anillo_Variable2 = 0;
    c.Usar_Anillo_Fijo2 = 0;
    c.Usar_Linea_Proa2 = 0;
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, 1.0f);
    dc.reduced_drawing = 1;
    lienzo.Fill(kBlanco);
    TDatosMovilMovingMap m;
    TPuntoGrados casa, ahora;
    // 70 metres west of the later position, which is 70 pixels to the left of the centre.
    ASSERT_TRUE(elements_test::Utm(kX0 - 69.5, kY0 - 0.5).Get_Grados(casa));
    ASSERT_TRUE(elements_test::Utm(kX0 + 0.5, kY0 - 0.5).Get_Grados(ahora));
    ASSERT_TRUE(m.Anyade(false, Fix(Lugar{casa.lat, casa.lon}, Base(), 10.0f, 100.0f)));
    // Must come between the two fixes: it marks the place where the object is at that moment, and
    // the second fix then moves the object to the centre.
    m.Mark_Home();
    ASSERT_TRUE(m.Anyade(false, Fix(Lugar{ahora.lat, ahora.lon}, Base() + 5, 10.0f, 100.0f)));
    m.flags |= TElementoGPS::kFlagVisible;
    m.Pinta(dc, true, false);
    int cerca_casa = 0;
    for (int y = kLado / 2 - 10; y <= kLado / 2 + 10; ++y) {
      // Counts anything not white in a window of 21 by 21 pixels centred on the marked place,
      // whatever colour the symbol has.
      for (int x = kLado / 2 - 80; x <= kLado / 2 - 60; ++x) cerca_casa += lienzo.At(x, y) != kBlanco ? 1 : 0;
    }
    EXPECT_GT(cerca_casa, 4);
    c.Usar_Linea_Proa2 = 1;
    c.Usar_Anillo_Fijo2 = 1;
  }
  // These settings are global and outlast the test, so they are set back for the tests that run
  // after it.
  c.Usar_Anillo_Variable2 = 0;
  c.Radio_Anillo_Fijo2 = 0.0f;
  c.Color_Lineas_Aux_MovingMap = TColorIG(0);
  c.Pixels_Linea_Proa = 2000;
  c.Usar_Paralelas_Proa2 = 1;
  c.Numero_Anillos_Variable2 = 1;
  c.Radio_Anillo_Variable2 = 5000.0f;
}
