/*
 * Checks how field values become text, and how lists of fields are read, written, copied, sorted
 * and filled. Formatting takes a number with its magnitude and unit and picks the user's unit, the
 * decimals and the rounding. Lists have a comma-separated text form that can also carry run-time
 * fields, which are then registered on reading. The formatter and the ready-made lists look at
 * settings bound through global pointers, so small guard objects bind them for one scope and
 * unbind them at its end.
 */
#include "engine/elements/campos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/elemento_gps.h"

namespace {

// The user's distance unit for the duration of a test (10 metres, 11 kilometres).
class UnidadDistancia {
 public:
  // The setting counts from 0 while unit numbers start at 10, so 11, kilometres, is stored as 1.
  explicit UnidadDistancia(int32_t unidad) : distancia_(unidad - 10) {
    ajustes_.distancia = &distancia_;
    // The bound pointer leads to members of this object, so it has to stay in place, uncopied,
    // until the destructor unbinds it.
    Bind_Units_Settings(&ajustes_);
  }
  ~UnidadDistancia() { Bind_Units_Settings(nullptr); }

 private:
  TintConfig distancia_;
  TAjustesUnidades ajustes_;
};

// The field-list settings for the duration of a test.
class AjustesDeCampos {
 public:
  AjustesDeCampos(char const* basic, char const* adv, char const* poi, int32_t off_road)
      : basic_(basic), adv_(adv), poi_(poi), off_road_(off_road) {
    ajustes_.fields_list_basic = &basic_;
    ajustes_.fields_list_adv = &adv_;
    ajustes_.dist_to_next_poi_types = &poi_;
    ajustes_.off_road_on_road_mode = &off_road_;
    // As with the unit guard, the settings are reached by pointer and must outlive the binding;
    // once it is undone, the lists fall back to their defaults.
    Bind_Campos_Settings(&ajustes_);
  }
  ~AjustesDeCampos() { Bind_Campos_Settings(nullptr); }

 private:
  TstringConfig basic_;
  TstringConfig adv_;
  TstringConfig poi_;
  TintConfig off_road_;
  TAjustesCampos ajustes_;
};

std::string Formatea(TEnumCampo campo, double numero, TEnumTipoMagnitudes magnitud, TEnumUnidades unidad = 0,
                     bool en_unidad_usuario = false) {
  // Works on a fresh value and returns the text alone, without the unit's name, which the fourth
  // argument of the call turns on.
  TValCampo v;
  v.SetDouble(numero);
  v.unidad = unidad;
  TElementoGPS::Prepara_String_Campo_S(campo, v, en_unidad_usuario, false, magnitud);
  return v.texto.c_str();
}

struct CasoFormato {
  char const* que;
  TEnumCampo campo;
  double numero;  // in the international unit
  TEnumTipoMagnitudes magnitud;
  int32_t unidad_distancia;
  TEnumUnidades unidad_valor;
  bool en_unidad_usuario;
  char const* texto;
};

class Formato : public ::testing::TestWithParam<CasoFormato> {};

// Plain distances keep four figures: 1234.5 m gives "1234", 12345 m in kilometres "12.34" and 1500
// m "1.500". Distances still to go, field 301, are cut down instead: 734 to "700" and 157 to
// "150", while 87 stays as it is.
TEST_P(Formato, Texto) {
  CasoFormato const& c = GetParam();
  UnidadDistancia u(c.unidad_distancia);
  EXPECT_EQ(Formatea(c.campo, c.numero, c.magnitud, c.unidad_valor, c.en_unidad_usuario), c.texto) << c.que;
}

// Durations change unit with their size and are cut, not rounded: 3000 s are 50 minutes, and 5000
// s are 1.38 hours, shown as "1.3". The colour 0x00FF8040 is read from its lowest byte up: 0x40 is
// 64, 0x80 is 128 and 0xFF is 255. A quarter of pi is 45 degrees, padded to "045", and 20 metres
// per second are 72 kilometres per hour. Without decimals -3.95 rounds to "-4", -0.4 loses its
// sign, and 1e300 stops at the largest signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Casos, Formato,
    ::testing::Values(
        CasoFormato{"colour bytes from the lowest", 708, 0x00FF8040, 14, 11, 0, false, "rgb=64,128,255"},
        CasoFormato{"distance in metres, four digits", 14, 1234.5, 1, 10, 0, false, "1234"},
        CasoFormato{"distance in km, two digits", 14, 12345, 1, 11, 0, false, "12.34"},
        CasoFormato{"distance in km, one digit", 14, 1500, 1, 11, 0, false, "1.500"},
        CasoFormato{"distance-like 734 m down to hundreds", 301, 734, 8, 10, 0, false, "700"},
        CasoFormato{"distance-like 87 m unrounded", 301, 87, 8, 10, 0, false, "87"},
        CasoFormato{"distance-like 150 m down to tens", 301, 157, 8, 10, 0, false, "150"},
        CasoFormato{"distance-like 2500 m in km", 301, 2500, 1, 10, 10, false, "2.5"},
        CasoFormato{"duration 90 s in seconds", 302, 90, 15, 11, 0, false, "90"},
        CasoFormato{"duration 3000 s in minutes", 302, 3000, 15, 11, 0, false, "50"},
        CasoFormato{"duration 5000 s in hours", 302, 5000, 15, 11, 0, false, "1.3"},
        CasoFormato{"one decimal drops .0", 14, 5.0, 1, 10, 10, true, "5"},
        CasoFormato{"one decimal drops .0 of 10", 14, 10.0, 1, 10, 10, true, "10"},
        CasoFormato{"one decimal keeps 0.5", 14, 0.5, 1, 10, 10, true, "0.5"},
        CasoFormato{"no decimals: no minus zero", 152, -0.4, 8, 10, 0, true, "0"},
        CasoFormato{"no decimals: negative stays negative", 152, -3.95, 8, 10, 0, true, "-4"},
        CasoFormato{"heading with leading zeros", 47, M_PI / 4, 6, 11, 0, false, "045"},
        CasoFormato{"speed above 10 without decimals", 21, 20, 3, 11, 0, false, "72"},
        CasoFormato{"text magnitudes keep their text", 46, 3, 0, 11, 0, false, ""},
        CasoFormato{"NaN gives no text", 14, std::numeric_limits<double>::quiet_NaN(), 1, 11, 0, false, ""},
        CasoFormato{"huge numbers are clamped", 152, 1e300, 8, 10, 0, true, "2147483647"}));

TEST(Formato, UnitNameAndYesNo) {
  UnidadDistancia u(10);
  TValCampo v;
  v.SetDouble(12.0);
  TElementoGPS::Prepara_String_Campo_S(14, v, false, true, 1);
  EXPECT_EQ(v.texto, "12 m");  // one decimal, and ".0" is dropped
  // The value's unit is set to the one the text was written in.
  EXPECT_EQ(v.unidad, 10);

  TValCampo si;
  si.SetDouble(1);
  TElementoGPS::Prepara_String_Campo_S(5, si, false, true, 22);
  DString palabra_si(TIdiomaDefGPS::Global().Windows.Si->c_str());
  // The language word may carry the menu mark "&", which the formatted text leaves out, so it is
  // removed before comparing.
  palabra_si.Elimina_Caracter_Todos('&');
  EXPECT_EQ(si.texto, palabra_si);
  TValCampo no;
  // A half still counts as no, so the number is not rounded up to 1.
  no.SetDouble(0.5);
  TElementoGPS::Prepara_String_Campo_S(5, no, false, true, 22);
  DString palabra_no(TIdiomaDefGPS::Global().Windows.No->c_str());
  palabra_no.Elimina_Caracter_Todos('&');
  EXPECT_EQ(no.texto, palabra_no);
}

TEST(Formato, OnRoadModeLowersTheDecimalThreshold) {
  UnidadDistancia u(11);
  AjustesDeCampos a("", "", "", 1);
  // 12 km is above the on-road threshold of 5: no decimal.
  EXPECT_EQ(Formatea(301, 12000, 1, 10), "12");
  // 3 km lies below the threshold, where a decimal is written, but a ".0" is dropped, so it reads
  // as a whole number too.
  EXPECT_EQ(Formatea(301, 3000, 1, 10), "3");
}

TEST(ValCampo, SortsByTextKeepingEqualOnesInOrder) {
  VectorP<TValCampo> v(0, 10, true);
  v.Insert(new TValCampo(1, "b", nullptr));
  v.Insert(new TValCampo(2, "a", nullptr));
  v.Insert(new TValCampo(3, "b", nullptr));
  v.Insert(new TValCampo(4, "", nullptr));
  TValCampo::OrdenaValCampo(v);
  // The numbers tell the entries apart: the empty text comes first, then "a", and the two "b"
  // entries, 1 and 3, stay in the order they were inserted.
  EXPECT_EQ(v[0].numero, 4);
  EXPECT_EQ(v[1].numero, 2);
  EXPECT_EQ(v[2].numero, 1);
  EXPECT_EQ(v[3].numero, 3);
  TValCampo n(-2.9, "", nullptr);
  // The conversion cuts towards zero; rounding down would give -3.
  EXPECT_EQ(n.AsInteger(), -2);
  EXPECT_EQ(n.tipo, 0);
}

TEST(Campos, TextFormReadsOptionsAndRunTimeFields) {
  TEnumCampo const siguiente = TCampoRegistrado::kPrimerCampo + Num_Registered_Fields();
  TCampos c;
  // An entry is a number with an optional ":option", and a run-time field adds its name, display
  // text and further numbers. The two entries with -5 are dropped, with or without an option,
  // which leaves three.
  c << "41,301:2,10003:-1:ListSpeed2:Speed:3:33,-5,-5:1,";
  ASSERT_EQ(c.Numero(), 3);
  EXPECT_EQ(c[0].campo, 41);
  EXPECT_EQ(c[0].opcion, -1);
  EXPECT_EQ(c[1].campo, 301);
  EXPECT_EQ(c[1].opcion, 2);
  // The name identifies a run-time field, not the 10003 in the text, so the list holds the number
  // the registry gives for that name.
  EXPECT_EQ(c[2].campo, Registered_Field_Id("ListSpeed2"));
  EXPECT_GE(c[2].campo, siguiente);
  EXPECT_EQ(c[2].opcion, -1);
  TCampoRegistrado r;
  ASSERT_TRUE(Registered_Field(c[2].campo, r));
  EXPECT_EQ(r.nombre_display, "Speed");
  EXPECT_EQ(r.magnitud, 3);
  EXPECT_EQ(r.propietario, TipoObj_PuntoTrack);
}

TEST(Campos, TextFormWrittenWithFinalCommaAndCopiesDropOptions) {
  TCampos c;
  c.Anyade(41);
  // Anyade returns the new entry, so its option can be set at once. An entry without an option
  // keeps -1, which is not written.
  c.Anyade(301).opcion = 2;
  c.Anyade(4000).opcion = 7;  // no name of its own: still kept
  DString texto;
  c >> texto;
  EXPECT_EQ(texto, "41,301:2,4000:7,");

  TCampos copia;
  copia.Anyade(1);
  // Assignment replaces what the list held, here field 1, and takes over the fields without their
  // options 2 and 7.
  copia = c;
  DString texto_copia;
  copia >> texto_copia;
  EXPECT_EQ(texto_copia, "41,301,4000,");
}

TEST(Campos, RunTimeFieldsRoundTripWithColonsInNames) {
  TEnumCampo campo = Register_Named_Field("TrkPnt:Pulse:Max", "Pulse, max: bpm", 0, TipoObj_Generico);
  TCampos c;
  c.Anyade(campo).opcion = 3;
  DString texto;
  c >> texto;
  DString esperado;
  esperado.strcatnum(campo);
  // Commas and colons in the display text become blanks because both are separators here. The name
  // keeps its colons; with none in the display text, the last three parts can be counted from the
  // end and what is left before them is the name.
  esperado += ":3:TrkPnt:Pulse:Max:Pulse  max  bpm:0:33,";
  EXPECT_EQ(texto, esperado);

  TCampos leido;
  leido << texto.c_str();
  ASSERT_EQ(leido.Numero(), 1);
  EXPECT_EQ(leido[0].campo, campo);
  EXPECT_EQ(leido[0].opcion, 3);
}

TEST(Campos, FlatteningMovesOneLevelOfSubFields) {
  TCampos c;
  TDatosCampo& a = c.Anyade(1);
  a.Anyade(2);
  a.Anyade(3);
  a.GetCampos()[0].Anyade(9);  // a sub-field of a sub-field stays where it is
  c.Anyade(4);
  // The tree 1(2(9), 3), 4 becomes 1, 2(9), 3, 4: the sub-fields move in right behind their
  // parent. Field 1 keeps an empty sub-list, not a null one.
  c.Cancela_Forma_Arbol();
  ASSERT_EQ(c.Numero(), 4);
  EXPECT_EQ(c[0].campo, 1);
  EXPECT_EQ(c[1].campo, 2);
  EXPECT_EQ(c[2].campo, 3);
  EXPECT_EQ(c[3].campo, 4);
  ASSERT_NE(c[0].SubCampos(), nullptr);
  EXPECT_EQ(c[0].SubCampos()->Numero(), 0);
  ASSERT_NE(c[1].SubCampos(), nullptr);
  EXPECT_EQ(c[1].SubCampos()->Numero(), 1);
}

TEST(Campos, EntriesCopyTheirSubFieldsAndEditsWork) {
  TDatosCampo d(5);
  d.Anyade(6);
  d.texto = "t";
  d.spare1 = 8;
  TDatosCampo copia(d);
  EXPECT_EQ(copia.campo, 5);
  EXPECT_EQ(copia.spare1, 8);
  EXPECT_EQ(copia.texto, "t");
  ASSERT_NE(copia.SubCampos(), nullptr);
  // A copied entry has its own sub-list, so changing one entry leaves the other alone.
  EXPECT_NE(copia.SubCampos(), d.SubCampos());
  EXPECT_EQ((*copia.SubCampos())[0].campo, 6);
  TDatosCampo otra(1);
  otra = d;
  EXPECT_EQ((*otra.SubCampos())[0].campo, 6);

  TCampos c;
  c.Anyade(7);
  c.Anyade(8);
  c.Anyade(7);
  EXPECT_EQ(c.Busca(7), 0);
  EXPECT_EQ(c.Busca(9), -1);
  // The list goes from 7, 8, 7 to 8, 7, 7. Elimina then takes out the first 7 it finds and leaves
  // 8, 7.
  c.Swap(0, 1);
  EXPECT_EQ(c[0].campo, 8);
  c.Elimina(7);
  ASSERT_EQ(c.Numero(), 2);
  EXPECT_EQ(c[1].campo, 7);
}

TEST(Campos, SortsByNameBytewise) {
  TCampos c;
  c.Anyade(605);  // "Id"
  c.Anyade(94);   // "RPM"
  c.Anyade(350);  // "HDOP"
  c.Anyade(144);  // "Email"
  // Both bounds are included: entries 0 to 2 are sorted, and "Email" at index 3 stays last
  // although it would come first by name.
  c.ReordenaAlpha(0, 2);
  EXPECT_EQ(c[0].campo, 350);
  EXPECT_EQ(c[1].campo, 605);
  EXPECT_EQ(c[2].campo, 94);
  EXPECT_EQ(c[3].campo, 144);
}

TEST(Campos, ColouringFieldsEndWithTrackPointFields) {
  TEnumCampo propio = Register_Named_Field("TrkPnt:ColorvTest", "Colour test", 1, TipoObj_Generico);
  TCampos c;
  c.Set_Campos_Disponibles_Colorv();
  ASSERT_GE(c.Numero(), 13);
  EXPECT_EQ(c[0].campo, 6);
  EXPECT_EQ(c[11].campo, 94);
  // Twelve built-in fields fill indexes 0 to 11 and the registered ones follow. Other tests may
  // have registered some too, so the exact place is left open.
  EXPECT_GE(c.Busca(propio), 12);
}

TEST(Campos, MovingMapListsFromSettingsOrBuiltIn) {
  {
    // The empty advanced list falls back to the built-in one. The blank item in "Fuel,,Hotel"
    // takes no number, so Hotel is the second kind, field 368, and 369 is not offered.
    AjustesDeCampos a("21,41", "", "Fuel,,Hotel", 0);
    TCampos c;
    c.Set_Campos_Disponibles_MovingMap(3);
    EXPECT_NE(c.Busca(21), -1);
    EXPECT_NE(c.Busca(41), -1);
    EXPECT_NE(c.Busca(351), -1);  // built-in advanced list
    EXPECT_NE(c.Busca(367), -1);
    EXPECT_NE(c.Busca(368), -1);
    EXPECT_EQ(c.Busca(369), -1);  // two point-of-interest kinds
    DString nombre;
    Nombre_Campo(368, nombre);
    EXPECT_EQ(nombre, "DistTo: Hotel");
    // Comparing neighbours is enough to show that the whole list is in name order.
    for (int32_t i = 1; i < c.Numero(); ++i) {
      DString antes;
      DString despues;
      Nombre_Campo(c[i - 1].campo, antes);
      Nombre_Campo(c[i].campo, despues);
      EXPECT_LE(antes.Strcmp(despues.c_str()), 0) << i;
    }
  }
  TCampos basicos;
  // The guard has gone out of scope, so the default settings apply. Kind 1 gives the basic fields
  // without the advanced ones that kind 3 added.
  basicos.Set_Campos_Disponibles_MovingMap(1);
  EXPECT_EQ(basicos.Numero(), 30);  // the default setting's list
  EXPECT_EQ(basicos.Busca(351), -1);
}

}  // namespace
