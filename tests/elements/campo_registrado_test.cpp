/*
 * Checks how a field number is turned into a name, magnitude, unit and sensor code, and how fields
 * get numbers at run time. Built-in names come from fixed texts or from lines of the language
 * sections, so several tests write those lines first and then ask for the name. Fields registered
 * by name live in a registry shared by the whole program, and no test here takes them out again.
 * For that reason the tests use distinct names and work out expected numbers from the current
 * count.
 */
#include "engine/elements/campo_registrado.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/idioma_def_gps.h"
#include "tests/support/idioma_global.h"

namespace {

// Language references resolve only through registered sections.
void Registra_Secciones(TIdiomaDefGPS& def) {
  if (def.Loaded()) return;
  for (int s = 0; s < TIdiomaDefGPS::kNumSecciones; ++s) {
    def.Registra_Seccion(def.Seccion_Letra(static_cast<char>('A' + s)));
  }
}

// A section holds at least n lines, so that a test can set any of them.
void Con_Lineas(TIdiomaSeccion& seccion, int32_t n) {
  // Sections are only made longer here, since cutting one down would lose lines that are already
  // set.
  if (seccion.Count() < n) seccion.Ajusta_Lineas(n);
}

TEST(CampoRegistrado, UnknownNumbersReadAsErrors) {
  DString nombre("x");
  Nombre_Campo(4000, nombre);
  EXPECT_EQ(nombre, "Error (4000)");
  Nombre_Campo(-3, nombre);
  EXPECT_EQ(nombre, "Error (-3)");
  Nombre_Campo(2855, nombre);
  EXPECT_EQ(nombre, "5");
  // The text still holds "5" from the call before, so an empty result shows that it is overwritten
  // and not merely left alone.
  Nombre_Campo(3103, nombre);
  EXPECT_TRUE(nombre.IsEmpty());
  // The number is 10000810, and the error shows it whole; the part below 10000 is not taken for
  // field 810.
  Nombre_Campo(810 + 10000 * 1000, nombre);
  EXPECT_EQ(nombre, "Error (10000810)");
}

TEST(CampoRegistrado, FixedNamesAndMagnitudes) {
  DString nombre;
  Nombre_Campo(350, nombre);
  EXPECT_EQ(nombre, "HDOP");
  Nombre_Campo(3004, nombre);
  EXPECT_EQ(nombre, "Password");
  struct Caso {
    TEnumCampo campo;
    TEnumTipoMagnitudes magnitud;
  };
  // The last four rows, a negative number among them, belong to no magnitude and give 0.
  for (Caso c : {Caso{14, 1}, Caso{1704, 1}, Caso{6, 2}, Caso{21, 3}, Caso{10, 4}, Caso{2602, 5}, Caso{47, 6},
                 Caso{52, 7}, Caso{300, 8}, Caso{213, 9}, Caso{731, 10}, Caso{1307, 11}, Caso{214, 12},
                 Caso{1112, 13}, Caso{708, 14}, Caso{828, 15}, Caso{164, 17}, Caso{705, 18}, Caso{903, 19},
                 Caso{2515, 20}, Caso{3105, 21}, Caso{3106, 22}, Caso{174, 23}, Caso{344, 24}, Caso{717, 25},
                 Caso{2901, 26}, Caso{736, 27}, Caso{2920, 28}, Caso{3107, 29}, Caso{113, 32}, Caso{2509, 33},
                 Caso{2503, 34}, Caso{93, 35}, Caso{2932, 36}, Caso{716, 37}, Caso{1110, 38}, Caso{1111, 39},
                 Caso{1109, 40}, Caso{843, 41}, Caso{372, 42}, Caso{1, 0}, Caso{3199, 0}, Caso{-1, 0},
                 Caso{9999, 0}}) {
    EXPECT_EQ(Magnitud_Campo(c.campo), c.magnitud) << c.campo;
  }
}

TEST(CampoRegistrado, LanguageLinesGiveTheirFormsByVariant) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  Con_Lineas(def.DivizADI, 64);
  // A line holds its forms between bars, with the menu mark "&" left out of the name. With two
  // forms, variants 0 and 1 give "Speed" and 2 gives "Spd"; with three, each variant has its own:
  // "Altitude", "Alt." and "A".
  def.DivizADI.Modifica_Linea(60, "&Speed|Spd");
  def.DivizADI.Modifica_Linea(63, "Altitude|Alt.|A");
  def.DivizADI.Modifica_Linea(11, "Time");
  struct Caso {
    TEnumCampo campo;
    int32_t variante;
    char const* nombre;
  };
  for (Caso c : {Caso{3, 0, "Speed"}, Caso{3, 1, "Speed"}, Caso{3, 2, "Spd"}, Caso{6, 0, "Altitude"},
                 Caso{6, 1, "Alt."}, Caso{6, 2, "A"}, Caso{1, 0, "Time (UTC)"}}) {
    DString nombre;
    Nombre_Campo(c.campo, nombre, c.variante);
    EXPECT_EQ(nombre, c.nombre) << c.campo << "/" << c.variante;
  }
  DString n;
  // The abbreviation is the same form as variant 1. Field 0 gives a single blank and not an empty
  // text.
  Abreviacion_Campo(6, n);
  EXPECT_EQ(n, "Alt.");
  Abreviacion_Campo(333, n);
  EXPECT_EQ(n, "Perm.Sp");
  Abreviacion_Campo(0, n);
  EXPECT_EQ(n, " ");
}

TEST(CampoRegistrado, NamesGetConsecutiveNumbersOnce) {
  // Other tests in the same program may have registered fields before this one, so the first
  // expected number follows from the count.
  TEnumCampo const primero = TCampoRegistrado::kPrimerCampo + Num_Registered_Fields();
  TEnumCampo a = Register_Named_Field("TrkPnt:RegTestA", "Reg A", 3, TipoObj_Generico);
  TEnumCampo b = Register_Named_Field("RegTestB", "Reg B", 1, TipoObj_Ruta);
  EXPECT_EQ(a, primero);
  EXPECT_EQ(b, primero + 1);
  // A known name returns its old number and the new details are ignored: the magnitude stays 3
  // although 7 is passed.
  EXPECT_EQ(Register_Named_Field("TrkPnt:RegTestA", "Other", 7, TipoObj_Mapa), a);
  EXPECT_EQ(Magnitud_Campo(a), 3);
  EXPECT_STREQ(Registered_Field_Name(b), "RegTestB");
  EXPECT_EQ(Registered_Field_Name(primero + 2), nullptr);
  // Names are case sensitive, so the lower-case spelling is not found.
  EXPECT_EQ(Registered_Field_Id("regtestb"), -1);
  // Commas separate the parts of a declaration line, so a name that contains one is refused with
  // -1, as a null name is.
  EXPECT_EQ(Register_Named_Field("Reg,Comma", "x", 0, TipoObj_Generico), -1);
  EXPECT_EQ(Register_Named_Field(nullptr, "x", 0, TipoObj_Generico), -1);
  DString n;
  Nombre_Campo(b, n);
  EXPECT_EQ(n, "Reg B");
  TCampoRegistrado r;
  ASSERT_TRUE(Registered_Field(a, r));
  EXPECT_EQ(r.propietario, TipoObj_PuntoTrack);
  ASSERT_TRUE(Registered_Field(b, r));
  EXPECT_EQ(r.propietario, TipoObj_Ruta);
  // The prefix before the colon decides the owner and overrides the kind passed in. An empty or
  // unknown prefix, as in the last two names, leaves the kind that was passed, TipoObj_Mapa.
  for (char const* nombre : {"Wpt:RegTestC", "Trk:RegTestD", ":RegTestE", "Other:RegTestF"}) {
    ASSERT_TRUE(Registered_Field(Register_Named_Field(nombre, "x", 0, TipoObj_Mapa), r));
    TTipoObjetoGPS esperado = nombre[0] == 'W' ? TipoObj_Baliza : nombre[0] == 'T' ? TipoObj_Track : TipoObj_Mapa;
    EXPECT_EQ(r.propietario, esperado) << nombre;
  }
}

TEST(CampoRegistrado, DisplayReferencesAreTranslated) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  Registra_Secciones(def);
  Con_Lineas(def.Vuelos, 40);
  def.Vuelos.Modifica_Linea(30, "Heart rate");
  TEnumCampo c = Register_Named_Field("RegTestRef", "{I30}", 0, TipoObj_Generico);
  TCampoRegistrado r;
  ASSERT_TRUE(Registered_Field(c, r));
  EXPECT_EQ(r.nombre_display, "Heart rate");
  EXPECT_EQ(r.referencia_display, "{I30}");
}

}  // namespace

namespace {

TEST(CampoRegistrado, UnitsOfFields) {
  EXPECT_EQ(Unidad_Campo(313), 0);
  EXPECT_EQ(Unidad_Campo(828), 101);
  // Compared with the default of the field's magnitude, 15 for field 302 and 1 for field 14, so
  // the test does not depend on which unit that is.
  EXPECT_EQ(Unidad_Campo(302), Unidades_Engine().Unidad_Por_Defecto(15));
  EXPECT_EQ(Unidad_Campo(14), Unidades_Engine().Unidad_Por_Defecto(1));
  EXPECT_STREQ(Str_Unidad_Campo(14), Unidades_Engine().Nombre_Unidad(Unidades_Engine().Unidad_Por_Defecto(1), false));
  EXPECT_STREQ(Str_Unidad_Campo(313), "");
}

TEST(CampoRegistrado, SensorCodesBothWays) {
  struct Caso {
    char const* codigo;
    TEnumCampo campo;
  };
  // Codes match in upper case alone, and an unknown or empty one gives -1. Two codes may lead to
  // one field, as "IAS" and "TAS" do to 4, so the way back below has to settle on one of them, and
  // a field without a code gives "XXX".
  for (Caso c : {Caso{"VAR", 10}, Caso{"IAS", 4}, Caso{"TAS", 4}, Caso{"HDM", 16}, Caso{"HDT", 16}, Caso{"GSP", 3},
                 Caso{"SIV", 13}, Caso{"SIU", 13}, Caso{"WDI", 9}, Caso{"WVE", 8}, Caso{"TMP", 11}, Caso{"ACX", 50},
                 Caso{"ACY", 51}, Caso{"ACZ", 52}, Caso{"PUL", 56}, Caso{"DST", 14}, Caso{"RPM", 94}, Caso{"FXA", -1},
                 Caso{"var", -1}, Caso{"", -1}}) {
    EXPECT_EQ(Sensor_Code_To_Field(DString(c.codigo)), c.campo) << c.codigo;
  }
  DString codigo;
  Field_To_Sensor_Code(4, codigo);
  EXPECT_EQ(codigo, "IAS");
  Field_To_Sensor_Code(16, codigo);
  EXPECT_EQ(codigo, "HDT");
  Field_To_Sensor_Code(13, codigo);
  EXPECT_EQ(codigo, "SIU");
  Field_To_Sensor_Code(5, codigo);
  EXPECT_EQ(codigo, "XXX");
}

TEST(CampoRegistrado, DeclarationLinesRoundTrip) {
  TEnumCampo c = Register_Named_Field("TrkPnt:DeclTest", "Cadence, rpm", 20, TipoObj_Generico);
  DString linea;
  Write_Field_Declaration(c, linea);
  // The comma in the display text would add a part to the line, so it is written as a blank; with
  // the blank that followed it there are now two. Reading finds the field by its name and returns
  // the number it already has.
  EXPECT_EQ(linea, "LXQV FIELD:TrkPnt:DeclTest,Cadence  rpm,20");
  EXPECT_EQ(Read_Field_Declaration(linea), c);

  TEnumCampo nuevo = Read_Field_Declaration(DString("LXQV FIELD:DeclNew,Shown,999"));
  ASSERT_GE(nuevo, TCampoRegistrado::kPrimerCampo);
  EXPECT_EQ(Magnitud_Campo(nuevo), 0);  // an unknown magnitude is text
  // These have too few parts, a wrong keyword or the keyword in lower case, and each is refused
  // with -1.
  for (char const* malo : {"LXQV FIELD:OnlyTwo,Parts", "LXQV FIELD", "", "LXQV FIELX:a,b,3", "lxqv field:a,b,3"}) {
    EXPECT_EQ(Read_Field_Declaration(DString(malo)), -1) << malo;
  }
}

TEST(CampoRegistrado, RetranslationFollowsTheLanguage) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  Registra_Secciones(def);
  Con_Lineas(def.Vuelos, 40);
  def.Vuelos.Modifica_Linea(31, "Power");
  TEnumCampo c = Register_Named_Field("RetransTest", "{I31}", 9, TipoObj_Generico);
  def.Vuelos.Modifica_Linea(31, "Potencia");
  // The field was registered while the line said "Power". This call resolves the kept reference
  // "{I31}" again, so the name becomes "Potencia" under the same number.
  Retranslate_Registered_Fields();
  DString nombre;
  Nombre_Campo(c, nombre);
  EXPECT_EQ(nombre, "Potencia");
}

}  // namespace

namespace {

TEST(CampoRegistrado, NameTableReadsTheRightSectionLine) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  struct Caso {
    TEnumCampo campo;
    char letra;
    int linea;
  };
  // One field of each section of the name table, and the special rows.
  Caso const casos[] = {{3107, 'G', 98}, {1305, 'H', 17}, {1307, 'I', 91}, {1302, 'J', 19}, {2706, 'K', 84},
                        {1803, 'L', 42}, {2901, 'M', 60}, {1602, 'N', 139}, {3106, 'R', 39}, {47, 'V', 59},
                        {3104, 'E', 88}, {1101, 'B', 20}, {1102, 'B', 19}};
  // All lines are written before a name is read, so a row that spoils another one's line shows up
  // in the second loop. The texts carry their letter and line, as in "LG98", so a wrong section or
  // line gives a different name.
  for (Caso const& c : casos) {
    TIdiomaSeccion* s = def.Seccion_Letra(c.letra);
    Con_Lineas(*s, c.linea + 1);
    std::string texto = std::string("L") + c.letra + std::to_string(c.linea);
    s->Modifica_Linea(c.linea, texto.c_str());
  }
  for (Caso const& c : casos) {
    DString nombre;
    Nombre_Campo(c.campo, nombre);
    std::string texto = std::string("L") + c.letra + std::to_string(c.linea);
    EXPECT_EQ(nombre, texto.c_str()) << c.campo;
  }
  def.Opciones.Modifica_Linea(11, "Preset");
  DString nombre;
  Nombre_Campo(2913, nombre);
  EXPECT_EQ(nombre, "Preset 3");
  // The leading blank belongs to the expected name.
  Nombre_Campo(1210, nombre);
  EXPECT_EQ(nombre, " timecalc_red1");
}

}  // namespace
