/*
 * Tests a waypoint through the numbered fields that the property pages use, and then as a whole
 * object that is copied, emptied, exchanged with plugins and measured. Most edits go through
 * Modifica_Campo_Global2, and the result is read either from the member or back through
 * Retorna_Val_Campo_Global, so limits, rounding and units show on both sides. The later tests
 * follow ownership: attachments, polyline and property pages each hold a parent pointer that has
 * to follow copies and deletion. The extent test loads the datum catalogue first, because its
 * distances need it.
 */
#include "engine/elements/baliza.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/vector_comandas.h"
#include "engine/elements/campos.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/rect_coord.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace {

// The edit tests pass their numbers in unit 10 by default. The limits and steps they expect hold
// for that unit.
TValCampo Valor(double numero, char const* texto = "", TEnumUnidades unidad = 10) {
  TValCampo v(numero, texto, nullptr);
  v.unidad = unidad;
  return v;
}

// Drops the error text, so it suits tests that care just about acceptance. The attachment tests
// call Modifica_Campo_Global2 directly to keep the text.
bool Edita(TBaliza& b, TEnumCampo campo, TValCampo v) {
  DString error;
  return b.Modifica_Campo_Global2(campo, v, error);
}

TEST(Baliza, NewWaypointCarriesTheConfiguredLook) {
  TBaliza b;
  EXPECT_EQ(b.Tipo_Obj(), TipoObj_Baliza);
  EXPECT_FALSE(b.posicion.Rellenado());
  EXPECT_EQ(b.posicion.altitud, -9999.0f);
  EXPECT_FALSE(b.Tiene_Tiempo());
  EXPECT_EQ(b.tamanyo_simbolo, 18);
  EXPECT_EQ(b.simbolo, "Waypoint");
  EXPECT_EQ(b.indice_spare, -1);
  EXPECT_EQ(b.pantalla & 0xFF, TBaliza::kPresentacionDefecto);
  EXPECT_EQ(b.Direccion(), TBaliza::kSinDireccion);
  EXPECT_EQ(b.Posicion_Texto(), 0u);
  EXPECT_NE(b.pantalla & TBaliza::kFondoTransparente, 0u);
  EXPECT_EQ(b.escala_minima.valor, TFloatDec16::kMenosUno);
  EXPECT_EQ(TBaliza::Color_De_565(b.color_fondo), 0xF8FCF8u);  // white without its low bits
  EXPECT_EQ(TBaliza::Color_De_565(b.color_texto), 0xF8u);      // red
  EXPECT_EQ(b.radio.valor, 0);
  EXPECT_EQ(b.contenedor, nullptr);
  // The minimum scale is still kMenosUno here, which sets no limit, so even an extreme scale shows
  // the waypoint.
  EXPECT_TRUE(b.Visible_At_Scale(1000));
  DString error;
  EXPECT_FALSE(b.Valida(error));
  EXPECT_EQ(error, "Error in Coordinates");
  // Validation asks for a filled position and nothing more here: the name is still empty and the
  // altitude still unset.
  b.posicion.Set_Raw(100, 200);
  EXPECT_TRUE(b.Valida(error));
}

// The 32-bit colour is 0x00BBGGRR while the 16-bit one has red on top, so red 0x0000FF becomes
// 0xF800. The way back leaves the lost low bits at zero: 0xFF is cut to 31 of 31 and returns as
// 0xF8, green as 0xFC. A round trip therefore does not give back the full colour.
TEST(Baliza, ColoursConvertToAndFrom565) {
  EXPECT_EQ(TBaliza::Color_A_565(0x0000FF), 0xF800);
  EXPECT_EQ(TBaliza::Color_A_565(0x00FF00), 0x07E0);
  EXPECT_EQ(TBaliza::Color_A_565(0xFF0000), 0x001F);
  EXPECT_EQ(TBaliza::Color_De_565(0xF800), 0x0000F8u);
  EXPECT_EQ(TBaliza::Color_De_565(0x07E0), 0x00FC00u);
  EXPECT_EQ(TBaliza::Color_De_565(0x001F), 0xF80000u);
}

// Out-of-range numbers are accepted and pulled to the nearest limit, so the edit returns true and
// the stored value has to be checked separately.
TEST(Baliza, AltitudeAndDirectionEditsStayInTheirRanges) {
  TBaliza b;
  EXPECT_TRUE(Edita(b, 707, Valor(20000)));
  EXPECT_EQ(b.posicion.altitud, 12000.0f);
  EXPECT_TRUE(Edita(b, 707, Valor(-1000)));
  EXPECT_EQ(b.posicion.altitud, -500.0f);

  // The direction is edited in degrees, stored in steps of two and read back in radians: 359 / 2
  // gives 179, which reads as 358 degrees.
  EXPECT_TRUE(Edita(b, 727, Valor(359)));
  EXPECT_EQ(b.Direccion(), 179u);
  TValCampo v;
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(727, v, false, false));
  EXPECT_NEAR(v.numero * 180 / M_PI, 358, 1e-4);
  // A negative number clears the direction, and Direction_Radians then answers -1, which callers
  // must test before using it as an angle.
  EXPECT_TRUE(Edita(b, 727, Valor(-1)));
  EXPECT_EQ(b.Direccion(), TBaliza::kSinDireccion);
  EXPECT_EQ(b.Direction_Radians(), -1.0f);
  // 600 / 2 would be 300, so the value stops at 254, the highest step used for a direction, and
  // stays apart from kSinDireccion.
  EXPECT_TRUE(Edita(b, 727, Valor(600)));
  EXPECT_EQ(b.Direccion(), 254u);
  // NAN compares false with every limit, so it needs its own path. Here it ends as no direction.
  EXPECT_TRUE(Edita(b, 727, Valor(NAN)));
  EXPECT_EQ(b.Direccion(), TBaliza::kSinDireccion);

  // Speed goes in as metres per second and is stored in steps of 10 km/h with 15 as the top:
  // 27.7778 m/s is 100 km/h, so step 10.
  EXPECT_TRUE(Edita(b, 728, Valor(1e9)));
  EXPECT_EQ(b.Velocidad(), 15u);
  EXPECT_TRUE(Edita(b, 728, Valor(27.7778)));  // 100 km/h
  EXPECT_EQ(b.Velocidad(), 10u);
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(728, v, false, false));
  EXPECT_NEAR(v.numero, 27.7777, 1e-3);
  EXPECT_TRUE(Edita(b, 1401, Valor(5e7)));
  EXPECT_NEAR(b.radio.Get(), 1e6, 1);
}

TEST(Baliza, SymbolEditsAndTheNoSymbolEntry) {
  TBaliza b;
  b.pantalla |= TBaliza::kSimboloNoEncontrado;
  // Folder and extension are cut from the symbol name. The edit also drops the not-found mark,
  // which was set for the earlier name and says nothing about the new one.
  EXPECT_TRUE(Edita(b, 703, Valor(0, "c:\\icons\\Flag.bmp")));
  EXPECT_EQ(b.simbolo, "Flag");
  EXPECT_EQ(b.pantalla & TBaliza::kSimboloNoEncontrado, 0u);
  DString sin_simbolo(TIdiomaDefGPS::Texto('L', 26));
  // The "no symbol" text is a display form: it is stored as an empty name and turned back into the
  // text on reading. Fields 703 and 704 both work on the same symbol.
  EXPECT_TRUE(Edita(b, 704, Valor(0, sin_simbolo.c_str())));
  EXPECT_TRUE(b.simbolo.IsEmpty());
  TValCampo v;
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(703, v, false, false));
  EXPECT_EQ(v.texto, sin_simbolo);
}

TEST(Baliza, DisplayBitsAndLabelPositionThroughTheirFields) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaSeccion& balizas = TIdiomaDefGPS::Global().Balizas;
  // Index 22 is the last one written, so the section needs at least 23 lines. The five texts
  // differ because a label position is recognised by its text.
  if (balizas.Count() < 23) balizas.Ajusta_Lineas(23);
  for (int i = 18; i <= 22; ++i) balizas.Modifica_Linea(i, ("Position " + std::to_string(i)).c_str());
  TBaliza b;
  // Starting with the low eight bits clear lets each comparison below prove that a field sets its
  // own bit and touches no other.
  b.pantalla &= ~0xFFu;
  struct Caso {
    TEnumCampo campo;
    uint32_t bit;
  };
  // The bits do not follow the field order: 720 is bit 8 and 721 is bit 4.
  for (Caso c : {Caso{718, 1}, Caso{719, 2}, Caso{720, 8}, Caso{721, 4}, Caso{723, 16}, Caso{724, 32}}) {
    EXPECT_TRUE(Edita(b, c.campo, Valor(1)));
    EXPECT_EQ(b.pantalla & 0xFF, c.bit) << c.campo;
    TValCampo v;
    ASSERT_TRUE(b.Retorna_Val_Campo_Global(c.campo, v, false, false));
    EXPECT_EQ(v.numero, 1);
    EXPECT_TRUE(Edita(b, c.campo, Valor(2)));  // only the lowest bit counts
    EXPECT_EQ(b.pantalla & 0xFF, 0u);
  }
  DString abajo(TIdiomaDefGPS::Texto('L', 20));
  EXPECT_TRUE(Edita(b, 711, Valor(0, abajo.c_str())));
  EXPECT_EQ(b.Posicion_Texto(), 2u);
  VectorP<TValCampo> lista(0, 10, true);
  ASSERT_TRUE(b.Get_Lista_Campo(nullptr, 711, lista));
  EXPECT_EQ(lista.Count(), 5);
  EXPECT_TRUE(b.Hay_Lista_Campo(708));
  EXPECT_FALSE(b.Hay_Lista_Campo(707));
}

TEST(Baliza, CopiesFollowTheSourcesAttachments) {
  TBaliza a;
  a.nom = "A";
  a.flags |= TElementoGPS::kFlagSoloLectura;
  a.pantalla |= TBaliza::kSimboloNoEncontrado;
  a.CreateContenedor();
  a.contenedor->Add_File("x.wav", 1, "");
  TBaliza b;
  // Assignment makes a second attachment list whose parent is the target. The read-only flag
  // travels with it, but the not-found mark does not.
  b = a;
  EXPECT_EQ(b.nom, "A");
  EXPECT_TRUE(b.EsSoloLectura());
  EXPECT_EQ(b.pantalla & TBaliza::kSimboloNoEncontrado, 0u);
  ASSERT_NE(b.contenedor, nullptr);
  EXPECT_NE(b.contenedor, a.contenedor);
  EXPECT_EQ(b.contenedor->GetPadre(), &b);
  EXPECT_EQ(b.contenedor->ficheros[0].nom, "x.wav");

  // Attachments follow the source even when it has none: the target's own list goes away. The
  // polyline behaves differently, as CopiesReplaceThePolylineOnlyWhenTheSourceHasOne shows.
  TBaliza sin;
  b = sin;
  EXPECT_EQ(b.contenedor, nullptr);
  EXPECT_FALSE(b.EsSoloLectura());

  TBaliza clon;
  ASSERT_TRUE(a.Clonate(TipoObj_Baliza, &clon));
  EXPECT_EQ(clon.nom, "A");
  // The type asked for must match the waypoint's own; a route is refused although the target
  // passed is a waypoint.
  EXPECT_FALSE(a.Clonate(TipoObj_Ruta, &clon));

  // The attachment field takes a copy: each list keeps one owner.
  TBaliza c;
  TValCampo v;
  ASSERT_TRUE(a.Retorna_Val_Campo_Global(717, v, false, false));
  ASSERT_TRUE(Edita(c, 717, v));
  ASSERT_NE(c.contenedor, nullptr);
  EXPECT_NE(c.contenedor, a.contenedor);
  EXPECT_EQ(c.contenedor->ficheros.Count(), 1);
}

TEST(Baliza, KeysScalesAndRadius) {
  TBaliza b;
  b.nom = "Caf\xc3\xa9 du Port";
  b.descripcion = "near";
  // Keys are upper case, and the two UTF-8 bytes of the accented letter are dropped, not replaced
  // by a plain E. Anything compared with a key must go through the same reduction.
  EXPECT_EQ(b.Name_Key(), "CAF DU PORT");
  EXPECT_EQ(b.Description_Key(), "NEAR");

  // The argument of Visible_At_Scale is pixels per metre and the stored value is hundredths of a
  // metre per pixel. 200 means 2 m per pixel, so 0.5 is just visible, while 0.4 is 2.5 m per pixel
  // and too coarse.
  b.escala_minima.Set(200);  // shown up to 2 m per pixel
  EXPECT_TRUE(b.Visible_At_Scale(0.5));
  EXPECT_FALSE(b.Visible_At_Scale(0.4));
  TValCampo v;
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(706, v, false, false));
  EXPECT_NEAR(v.numero, 2.0, 1e-6);

  // The radius counts only with the alarm bit set. With the bit set and no radius of its own, a
  // waypoint that has an attachment list gets 50.
  b.pantalla &= ~TBaliza::kAlarma;
  b.radio.Set(80);
  EXPECT_EQ(b.Effective_Radius(), 0);
  b.pantalla |= TBaliza::kAlarma;
  EXPECT_EQ(b.Effective_Radius(), 80);
  b.radio.Set(0);
  EXPECT_EQ(b.Effective_Radius(), 0);
  b.CreateContenedor();
  EXPECT_EQ(b.Effective_Radius(), 50);
}

TEST(Baliza, ReadOnlyWaypointsRefuseEdits) {
  TBaliza b;
  b.flags |= TElementoGPS::kFlagSoloLectura;
  EXPECT_FALSE(b.Campo_Global_Editable(701));
  // The edit itself refuses, so a caller that skips Campo_Global_Editable still cannot change a
  // read-only waypoint.
  EXPECT_FALSE(Edita(b, 701, Valor(0, "new")));
  EXPECT_TRUE(b.nom.IsEmpty());
  TBaliza c;
  EXPECT_TRUE(c.Campo_Global_Editable(701));
  EXPECT_TRUE(c.Campo_Global_Editable(1401));
  // Not editable here does not mean that the edit call fails: SymbolEditsAndTheNoSymbolEntry
  // writes field 704 of an ordinary waypoint and succeeds.
  EXPECT_FALSE(c.Campo_Global_Editable(704));
  EXPECT_FALSE(c.Campo_Global_Editable(725));
}

TEST(Baliza, TimesInLocalTimeAndEmptiedWaypoint) {
  TBaliza b;
  b.tiempo = 86400.0 * 3 + 3600 * 5;  // 4 January 1970, 05:00 UTC
  TValCampo v;
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(731, v, false, false));
  EXPECT_EQ(v.numero, b.tiempo);  // no time-zone offset set in tests
  // Field 730 replaces the day and keeps the time of day, so 05:00 survives the move to day 10.
  // Field 731 replaces the whole time.
  EXPECT_TRUE(Edita(b, 730, Valor(86400.0 * 10)));
  EXPECT_EQ(b.tiempo, 86400.0 * 10 + 3600 * 5);
  EXPECT_TRUE(Edita(b, 731, Valor(1000)));
  EXPECT_EQ(b.tiempo, 1000);

  b.nom = "x";
  b.descripcion = "y";
  // An emptied waypoint is not a new one: the symbol name is empty and the size -1, where the
  // constructor gives "Waypoint" and 18.
  b.Vacia();
  EXPECT_TRUE(b.nom.IsEmpty());
  EXPECT_EQ(b.tamanyo_simbolo, -1);
  EXPECT_TRUE(b.simbolo.IsEmpty());
  EXPECT_NE(b.flags & TElementoGPS::kFlagVacio, 0u);
}

TEST(Baliza, ContextMenuByContext) {
  TBaliza b;
  TVectorComandas corto;
  // The second argument picks the menu: context 8 gives a short one of two entries, context 2 the
  // full one, which starts with its default entry. Command 453 opens the first and closes the
  // second.
  ASSERT_TRUE(b.SetMenuPopup(corto, 8, -1));
  ASSERT_EQ(corto.Count(), 2);
  EXPECT_EQ(corto[0].comanda, 453);
  TVectorComandas completo;
  ASSERT_TRUE(b.SetMenuPopup(completo, 2, -1));
  EXPECT_EQ(completo[0].comanda, 451);
  EXPECT_TRUE(completo[0].defecto);
  EXPECT_EQ(completo[1].comanda, 406);
  EXPECT_EQ(completo[completo.Count() - 1].comanda, 453);
}

}  // namespace

namespace {

TEST(Baliza, PluginRecordsBothWays) {
  TRegistroBalizaPlugin r;
  r.longitude = 1.5;
  r.latitude = 42.5;
  r.altitude = 1200.5;
  r.name = "Peak";
  r.description = "top";
  r.symbol = "Summit";
  TBaliza b;
  ASSERT_TRUE(b.From_Plugin_Record(r));
  EXPECT_EQ(b.nom, "Peak");
  EXPECT_EQ(b.simbolo, "Summit");
  EXPECT_FLOAT_EQ(b.posicion.altitud, 1200.5f);
  TRegistroBalizaPlugin vuelta;
  ASSERT_TRUE(b.To_Plugin_Record(vuelta));
  // The position is kept in a compact form, so degrees come back within a tolerance and not bit
  // for bit.
  EXPECT_NEAR(vuelta.longitude, 1.5, 1e-6);
  EXPECT_NEAR(vuelta.latitude, 42.5, 1e-6);
  EXPECT_STREQ(vuelta.name, "Peak");

  // NAN is neither above 90 nor below -90, so the range test has to accept what lies inside and
  // not just reject what lies outside. A refused record leaves the waypoint's name untouched.
  for (double lat : {95.0, -90.5, static_cast<double>(NAN)}) {
    TRegistroBalizaPlugin malo = r;
    malo.latitude = lat;
    TBaliza c;
    EXPECT_FALSE(c.From_Plugin_Record(malo)) << lat;
    EXPECT_TRUE(c.nom.IsEmpty());
  }
  TRegistroBalizaPlugin lejos = r;
  lejos.longitude = 181;
  TBaliza d;
  EXPECT_FALSE(d.From_Plugin_Record(lejos));
  TRegistroBalizaPlugin otro_tam = r;
  // The record carries its own size, and one that does not match is refused before its fields are
  // used.
  otro_tam.size = 20;
  EXPECT_FALSE(d.From_Plugin_Record(otro_tam));
  TRegistroBalizaPlugin sin_textos;
  sin_textos.latitude = 10;
  ASSERT_TRUE(d.From_Plugin_Record(sin_textos));
  EXPECT_TRUE(d.nom.IsEmpty());
  // A record without an altitude gives the same unset mark as a new waypoint, -9999, and not sea
  // level.
  EXPECT_EQ(d.posicion.altitud, -9999.0f);
  TBaliza sin_posicion;
  EXPECT_FALSE(sin_posicion.To_Plugin_Record(vuelta));
}

}  // namespace

namespace {

// Longitude comes first. The altitude defaults to 0, which is a real altitude and not the unset
// mark.
TPuntoCoord En(double lon, double lat, float alt = 0.0f) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, alt));
  return p;
}

TEST(Baliza, CopiesReplaceThePolylineOnlyWhenTheSourceHasOne) {
  TBaliza con;
  con.polilinea = new TPolilineaCoords(&con);
  con.polilinea->puntos.New_Item() = En(1.5, 42.5);
  con.polilinea->puntos.New_Item() = En(1.6, 42.6);
  TBaliza destino;
  destino = con;
  ASSERT_NE(destino.polilinea, nullptr);
  EXPECT_NE(destino.polilinea, con.polilinea);
  EXPECT_EQ(destino.polilinea->GetPadre(), &destino);
  ASSERT_EQ(destino.polilinea->puntos.Count(), 2);
  EXPECT_TRUE(destino.polilinea->puntos[1].Same_Position(con.polilinea->puntos[1]));
  EXPECT_GT(destino.Memory_Size(), TBaliza().Memory_Size());

  // A source without polyline keeps the target's.
  TPolilineaCoords* propia = destino.polilinea;
  TBaliza sin;
  destino = sin;
  EXPECT_EQ(destino.polilinea, propia);
  destino.Delete_Polyline();
  EXPECT_EQ(destino.polilinea, nullptr);
}

// The shipped datum catalogue in the program folder, loaded, with WGS 84 current: UTM needs it.
void Carga_Datums() {
  std::string const destino = quorv_test::TempDir() + "/datumsb.dat";
  // copy_file without options fails when the target exists, so a copy left by an earlier call has
  // to go first.
  std::filesystem::remove_all(destino);
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/datumsb.dat", destino);
  DString error;
  ASSERT_TRUE(Datums_Engine().Load(error)) << error.c_str();
  *Coord_Settings().datum = 0;
}

TEST(Baliza, ExtentGrowsByTheProximityRadius) {
  Carga_Datums();
  TBaliza b;
  b.posicion = En(1.5, 42.5);
  TRectCoord solo;
  ASSERT_TRUE(b.Incre_Extremos(solo));
  EXPECT_TRUE(solo.Contains(b.posicion));
  EXPECT_LT(solo.Max_Side_Metres(), 1.0);

  b.radio.Set(500.0f);
  TRectCoord con_radio;
  ASSERT_TRUE(b.Incre_Extremos(con_radio));
  constexpr double kEste = 1.5707963267948966;
  // The bearings are radians, a quarter turn apart. Testing 450 and 550 m around a 500 m radius
  // leaves 50 m of room for rounding and for the box being laid out in coordinates.
  for (double bearing : {0.0, kEste, 2 * kEste, 3 * kEste}) {
    TPuntoCoord dentro, fuera;
    b.posicion.Move(dentro, bearing, 450);
    b.posicion.Move(fuera, bearing, 550);
    EXPECT_TRUE(con_radio.Contains(dentro)) << bearing;
    EXPECT_FALSE(con_radio.Contains(fuera)) << bearing;
  }

  b.radio.Set(-1.0f);  // a negative radius counts as none
  TRectCoord negativo;
  ASSERT_TRUE(b.Incre_Extremos(negativo));
  EXPECT_LT(negativo.Max_Side_Metres(), 1.0);
}

TEST(Baliza, CoordinateFieldsAndHint) {
  TBaliza b;
  TValCampo v;
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(705, v, true, true));
  EXPECT_EQ(v.texto, "");
  b.nom = "Summit";
  b.descripcion = "Cairn";
  b.posicion = En(1.5, 42.5, 2900.0f);
  DString esperado;
  b.posicion.Coord_a_String(esperado, false);
  ASSERT_FALSE(esperado.IsEmpty());
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(705, v, true, true));
  EXPECT_EQ(v.texto, esperado);
  // The value points at the waypoint's own position, not at a copy, so it must not be used after
  // the waypoint is gone.
  EXPECT_EQ(v.objeto, &b.posicion);
  EXPECT_EQ(b.Magnitud_Campo(705), 27);
  DString lon, lat;
  b.posicion.Longitude_Text(lon);
  b.posicion.Latitude_Text(lat);
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(714, v, true, true));
  EXPECT_EQ(v.texto, lon);
  ASSERT_TRUE(b.Retorna_Val_Campo_Global(715, v, true, true));
  EXPECT_EQ(v.texto, lat);
  EXPECT_FALSE(b.Campo_Global_Editable(714));

  // The label shows name and description (the default look), so the hint holds altitude and position.
  DString hint;
  b.Hint_Elemento(hint, TTemps64_UTC(), nullptr, TTemps64_UTC());
  std::string h = hint.c_str();
  EXPECT_EQ(h.find("Summit"), std::string::npos);
  EXPECT_EQ(h.find("Cairn"), std::string::npos);
  // rfind with start 0 matches at the very beginning or not at all, so this proves that the
  // altitude comes first. Each part ends in two spaces.
  EXPECT_EQ(h.rfind(std::string(b.Altitude_Text().c_str()) + "  ", 0), 0u) << h;
  EXPECT_NE(h.find(std::string(esperado.c_str()) + "  "), std::string::npos) << h;

  b.pantalla &= ~(TBaliza::kVerNombre | TBaliza::kVerDescripcion);
  b.posicion.altitud = 0.5f;  // within a metre of sea level: not worth a word
  b.Hint_Elemento(hint, TTemps64_UTC(), nullptr, TTemps64_UTC());
  EXPECT_EQ(std::string(hint.c_str()), "Summit  " + std::string(esperado.c_str()) + "  \r\nCairn");
}

TEST(Baliza, GroupFieldsOpenAPageOfTheWaypointsFields) {
  // On the heap, because the test deletes the waypoint while it still holds the page.
  auto* b = new TBaliza;
  b->posicion.altitud = 812.0f;
  EXPECT_EQ(b->Retorna_Val_Campo_Elemento(701), nullptr);
  struct Grupo {
    TEnumCampo grupo;
    std::vector<TEnumCampo> campos;
  };
  Grupo const grupos[] = {{732, {701, 702}},
                          {733, {707, 1401, 727}},
                          {734, {703, 708, 709, 711}},
                          {735, {718, 719, 720, 721, 724}}};
  for (Grupo const& g : grupos) {
    TElementoGPS* pagina = b->Retorna_Val_Campo_Elemento(g.grupo);
    ASSERT_NE(pagina, nullptr) << g.grupo;
    EXPECT_EQ(pagina->GetPadre(), b);
    EXPECT_TRUE(pagina->PropsGotoParentOk());
    TCampos campos;
    pagina->Obten_Campos_Props(campos);
    ASSERT_EQ(campos.Numero(), static_cast<int32_t>(g.campos.size())) << g.grupo;
    // The order is checked as well as the set, since it is the order in which the page lists its
    // fields.
    for (size_t i = 0; i < g.campos.size(); ++i) EXPECT_EQ(campos[static_cast<int32_t>(i)].campo, g.campos[i]);
  }
  // The page answers and edits through the waypoint.
  TElementoGPS* pagina = b->Retorna_Val_Campo_Elemento(733);
  TValCampo v(20000, "", nullptr);
  v.unidad = 10;
  DString error;
  // The page passes the edit on, so the altitude limit applies here too and 20000 becomes 12000.
  ASSERT_TRUE(pagina->Modifica_Campo_Global2(707, v, error));
  EXPECT_EQ(b->posicion.altitud, 12000.0f);
  // A deleted waypoint leaves the page without an owner instead of dangling.
  delete b;
  EXPECT_EQ(pagina->GetPadre(), nullptr);
  EXPECT_FALSE(pagina->Retorna_Val_Campo_Global(707, v, false, false));
}

TEST(Baliza, DatumChangesMoveThePolylineToo) {
  TBaliza b;
  b.posicion = En(1.5, 42.5);
  b.polilinea = new TPolilineaCoords(&b);
  // The vertex starts on the waypoint's position, so the two must still agree after the call, and
  // no expected coordinates are needed.
  b.polilinea->puntos.New_Item() = En(1.5, 42.5);
  b.Cambia_Datums_Todo(0, 0);
  EXPECT_TRUE(b.polilinea->puntos[0].Same_Position(b.posicion));
}

}  // namespace

namespace {

TEST(Baliza, AttachmentPageEditsTheWaypointsOwnList) {
  auto* b = new TBaliza;
  TElementoGPS* pagina = b->Retorna_Val_Campo_Elemento(717);
  ASSERT_NE(pagina, nullptr);
  EXPECT_EQ(pagina->GetPadre(), b);
  TCampos campos;
  pagina->Obten_Campos_Props(campos);
  // Entries are numbered from 2851, one per file plus a last one for adding. With no files, 2851
  // is that last entry: editable, but with nothing to delete.
  ASSERT_EQ(campos.Numero(), 1);  // the entry for a new file
  EXPECT_EQ(campos[0].campo, 2851);
  EXPECT_TRUE(pagina->Campo_Global_Editable(2851));
  EXPECT_FALSE(pagina->PropiedadDeleteable(2851));

  TValCampo v(0, "c:\\photos\\tower.jpg", nullptr);
  DString error;
  // Called before the edit so that Modificado below answers for the attachment change and not for
  // the waypoint being new.
  b->TeGuarde();
  ASSERT_TRUE(pagina->Modifica_Campo_Global2(2851, v, error)) << error.c_str();
  ASSERT_NE(b->contenedor, nullptr);  // made here, owned by the waypoint
  EXPECT_EQ(b->contenedor->GetPadre(), b);
  EXPECT_TRUE(b->Modificado());
  ASSERT_TRUE(pagina->Retorna_Val_Campo_Global(2851, v, false, false));
  // The folder is cut but the extension stays, unlike a symbol name.
  EXPECT_EQ(v.texto, "tower.jpg");
  EXPECT_TRUE(pagina->PropiedadDeleteable(2851));

  // With one file in the list, 2852 is now the adding entry. The comma makes the name
  // unacceptable, and the list keeps its single file.
  TValCampo mala(0, "a,b.jpg", nullptr);
  EXPECT_FALSE(pagina->Modifica_Campo_Global2(2852, mala, error));
  EXPECT_EQ(b->contenedor->ficheros.Count(), 1);

  // An empty text removes the file at that entry.
  TValCampo vacia(0, "", nullptr);
  ASSERT_TRUE(pagina->Modifica_Campo_Global2(2851, vacia, error));
  EXPECT_EQ(b->contenedor->ficheros.Count(), 0);
  delete b;
  EXPECT_EQ(pagina->GetPadre(), nullptr);
  EXPECT_FALSE(pagina->Modifica_Campo_Global2(2851, v, error));
}

}  // namespace
