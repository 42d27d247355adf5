/*
 * Checks typed settings (numbers, flags, texts, fonts, dates, lists and recent files) against an
 * INI-backed store. A typical test writes raw text with Guarda or assigns to a setting, then
 * compares the value in memory, the text the setting answers and the text Guardado finds in the
 * store. Reinicia swaps the store for a new one on the same file, so later reads show what was
 * kept there. Settings are built on a plain pointer to the store, so those made before a Reinicia
 * are not used after it. Two tests need no store: one parses font texts, the other exercises the
 * platform menus.
 */
#include "engine/base/var_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/configuracion.h"
#include "engine/base/error_texto.h"
#include "engine/base/ini_manager.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "platform/menu.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"

namespace {

// Settings over an INI store of their own; Reinicia stands for a restart of the program.
class VarConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name goes into the file name, for example var_StoredTextsReadByType.ini, so
    // tests running side by side do not share a store.
    nombre_ = std::string("var_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    ruta_ = quorv_test::TempDir() + "/" + nombre_;
    // A file left by an aborted run would be read as stored settings and hide the defaults.
    std::remove(ruta_.c_str());
    Reinicia();
  }
  void TearDown() override {
    // The store goes before the files, so that nothing it may still write at its end brings them
    // back.
    almacen_.reset();
    std::remove(ruta_.c_str());
    std::remove((ruta_ + ".BAK").c_str());
  }
  // The old store is destroyed before the new one is built. Assigning the make_unique result
  // directly would build the new store first, and it could load the file before the old one had
  // finished with it.
  void Reinicia() {
    almacen_.reset();
    almacen_ = std::make_unique<TConfiguracion>(nombre_.c_str(), TConfiguracion::kModoIni);
    almacen_->Init();
  }
  // The stored text, or "<none>".
  std::string Guardado(char const* seccion, char const* clave) {
    // Asks the store directly, past the settings, so a test can tell a written value from one held
    // in memory. The returned std::string is built while t still exists.
    DString t;
    return almacen_->GetPrivateProfileString2(t, seccion, clave) ? t.c_str() : "<none>";
  }
  void Guarda(char const* seccion, char const* clave, char const* texto) {
    almacen_->WritePrivateProfileString2(seccion, clave, texto);
  }
  TConfiguracion* A() { return almacen_.get(); }

  std::string nombre_;
  std::string ruta_;
  std::unique_ptr<TConfiguracion> almacen_;
};

// The text a setting gives by itself, which may differ from the stored one: a float of 2.5 answers
// "2.50000000" here while Guardado finds "2.5000000000".
std::string Str(TvarConfig& v) {
  DString t;
  v.GetValorStr(t);
  return t.c_str();
}

TEST_F(VarConfigTest, StoredTextsReadByType) {
  // Each type parses the same text by its own rules. "0x1F" is 31 as an integer and as a float,
  // but the flag stops after the leading 0 and is false. With a capital X the integer also stops
  // at 0, while the float still reads 31. "1.5e2" is 1 up to the point and 150 as a float. An
  // empty text that is present counts as zero, not as a missing key.
  struct Caso {
    char const* guardado;
    int entero;
    bool logico;
    float real;
  } const casos[] = {
      {"0x1F", 31, false, 31.0f}, {"12abc", 12, true, 12.0f},  {"", 0, false, 0.0f},
      {"-7", -7, true, -7.0f},   {"true", 0, false, 0.0f},    {"2", 2, true, 2.0f},
      {"1.5e2", 1, true, 150.0f}, {"  3.25", 3, true, 3.25f}, {"0X1F", 0, false, 31.0f},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.guardado);
    Guarda("T", "i", c.guardado);
    Guarda("T", "b", c.guardado);
    Guarda("T", "f", c.guardado);
    // New settings are needed in each round because a setting reads the store once. The defaults
    // 99 and 9.0 appear nowhere in the table, so falling back to them would show.
    TintConfig i(true, "T", "i", A(), 99);
    TboolConfig b(true, "T", "b", A(), true);
    TfloatConfig f(true, "T", "f", A(), 9.0f);
    EXPECT_EQ(static_cast<int>(i), c.entero);
    EXPECT_EQ(static_cast<bool>(b), c.logico);
    EXPECT_EQ(static_cast<float>(f), c.real);
  }
}

TEST_F(VarConfigTest, AssignmentsStoreTheirTextForms) {
  TintConfig i(true, "T", "i", A(), 0);
  TcolorConfig col(true, "T", "c", A(), TColorIG(255));
  TfloatConfig f(true, "T", "f", A(), 0.0f);
  TboolConfig b(true, "T", "b", A(), false);
  i = -12;
  EXPECT_EQ(Guardado("T", "i"), "-12");
  EXPECT_EQ(++i, -11);
  EXPECT_EQ(--i, -12);
  EXPECT_STREQ(i.Str_Inf().c_str(), "i = -12");
  // 255 is already the default, so this assignment changes nothing and no key appears. Going to
  // 0x10 and back makes two real changes, and the last one is stored.
  col = TColorIG(255);
  EXPECT_EQ(Guardado("T", "c"), "<none>");
  col = TColorIG(0x10);
  col = TColorIG(255);
  EXPECT_EQ(Guardado("T", "c"), "0x000000FF");
  col = TColorIG(0x123456);
  // ResetValor writes the default in decimal, while an assignment writes eight hex digits. Both
  // forms must read back as the same colour, which the part after the restart checks for "255".
  col.ResetValor();
  EXPECT_EQ(Guardado("T", "c"), "255");
  EXPECT_EQ(col.AsTColorIG().color, 255u);
  f = 2.5f;
  EXPECT_EQ(Guardado("T", "f"), "2.5000000000");
  EXPECT_EQ(Str(f), "2.50000000");
  EXPECT_STREQ(f.Str_Inf().c_str(), "f = 2.5");
  b = true;
  EXPECT_EQ(Guardado("T", "b"), "1");
  EXPECT_EQ(Str(b), "1");

  // The text forms come back through a restart.
  Reinicia();
  // These defaults differ from the values stored above, so each match below comes from the file.
  TintConfig i2(true, "T", "i", A(), 0);
  TcolorConfig col2(true, "T", "c", A(), TColorIG(0));
  TfloatConfig f2(true, "T", "f", A(), 0.0f);
  TboolConfig b2(true, "T", "b", A(), false);
  EXPECT_EQ(static_cast<int>(i2), -12);
  EXPECT_EQ(col2.AsTColorIG().color, 255u);
  EXPECT_EQ(static_cast<float>(f2), 2.5f);
  EXPECT_TRUE(static_cast<bool>(b2));
}

// Every kind through the store's text lookups: the text given, the text the setting answers, and the
// same answer after a restart.
TEST_F(VarConfigTest, TextFormsRoundTripThroughTheStore) {
  enum Tipo { kInt, kColor, kFloat, kBool, kString, kFont, kDate, kDif };
  struct Caso {
    Tipo tipo;
    char const* clave;
    char const* texto;
    char const* respuesta;
  } const casos[] = {
      {kInt, "i", "0x10", "16"},
      {kColor, "c", "0x000000FF", "255"},
      {kFloat, "f1", "2.5", "2.50000000"},
      {kFloat, "f2", "-0.125", "-0.12500000"},
      {kBool, "b1", "7", "1"},
      {kBool, "b2", "no", "0"},
      {kString, "s", "a, b", "a, b"},
      {kFont, "fo", "\"Tahoma\"-12 700 0 0 0 0 0\xFF", "\"Tahoma\"-12 700 0 0 0 0 0\xFF"},
      {kDate, "d", "05-MAR-2024 14:07:09", "05-MAR-2024 14:07:09"},
      {kDif, "df", "01:30:00", "01:30:00"},
  };
  // The flag's default is true, so the answer "0" for the text "no" cannot be the default showing
  // through.
  auto Crea = [this](Caso const& c) -> std::unique_ptr<TvarConfig> {
    switch (c.tipo) {
      case kInt: return std::make_unique<TintConfig>(true, "T", c.clave, A(), 0);
      case kColor: return std::make_unique<TcolorConfig>(true, "T", c.clave, A(), TColorIG(0));
      case kFloat: return std::make_unique<TfloatConfig>(true, "T", c.clave, A(), 0.0f);
      case kBool: return std::make_unique<TboolConfig>(true, "T", c.clave, A(), true);
      case kString: return std::make_unique<TstringConfig>(true, "T", c.clave, A(), "");
      case kFont: return std::make_unique<TFontConfig>(true, "T", c.clave, A());
      case kDate: return std::make_unique<TTempsConfig>(true, "T", c.clave, A(), TTemps());
      case kDif: return std::make_unique<TDifTempsConfig>(true, "T", c.clave, A(), TDifTemps());
    }
    return nullptr;
  };
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    for (Caso const& c : casos) {
      // The setting is not named again but has to stay alive: the store's text calls reach it by
      // section and key, which is how "0x10" comes back as "16". The second round sets nothing and
      // reads what the first one left.
      std::unique_ptr<TvarConfig> v = Crea(c);
      if (vuelta == 0) {
        ASSERT_TRUE(A()->SetValorStr("T", c.clave, c.texto));
      }
      DString texto;
      ASSERT_TRUE(A()->GetValorStr("T", c.clave, texto));
      EXPECT_STREQ(texto.c_str(), c.respuesta) << c.clave << " " << vuelta;
    }
    Reinicia();
  }
}

TEST_F(VarConfigTest, FloatInverseAndResetKeepTheValue) {
  TfloatConfig f(true, "T", "f", A(), 0.0f);
  // The inverse of 0 is given as 0 rather than as infinity.
  EXPECT_EQ(f.Inverse(), 0.0f);
  f = 4.0f;
  EXPECT_EQ(f.Inverse(), 0.25f);
  // The inverse follows a change made through text as well: 8 gives 0.125, although the value goes
  // to memory only.
  f.SetValorStr("8", false);
  EXPECT_EQ(f.Inverse(), 0.125f);
  // With the eight decimals of the setting's text form, 1e-9 would become 0, so the equality shows
  // that a reset does not pass the default through that text.
  TfloatConfig pequenyo(true, "T", "p", A(), 1e-9f);
  pequenyo = 3.0f;
  pequenyo.ResetValor();
  EXPECT_EQ(static_cast<float>(pequenyo), 1e-9f);
  TfloatConfig grande(true, "T", "g", A(), 0.0f);
  // The nearest float is 123456.7890625, whose seven decimals fit in the ten that are stored, so
  // it comes back exactly.
  grande = 123456.789f;
  Reinicia();
  TfloatConfig otra(true, "T", "g", A(), 0.0f);
  EXPECT_EQ(static_cast<float>(otra), 123456.789f);
}

TEST_F(VarConfigTest, ASettingIsReadOnceAndWritesOnlyChanges) {
  Guarda("T", "i", "7");
  A()->Flush();
  TintConfig i(true, "T", "i", A(), 5);
  EXPECT_FALSE(i.leido);
  EXPECT_EQ(static_cast<int>(i), 7);
  EXPECT_TRUE(i.leido);
  // The store changes behind a setting that has already been read. It keeps 7, and assigning 7
  // again is no change for it, so the "8" stays in the store.
  Guarda("T", "i", "8");
  EXPECT_EQ(static_cast<int>(i), 7);
  i = 7;
  EXPECT_EQ(Guardado("T", "i"), "8");

  // Assigning the default to a setting never read first reads the stored value, so it is written.
  TintConfig j(true, "T", "i", A(), 5);
  j = 5;
  EXPECT_EQ(Guardado("T", "i"), "5");
  // The flush clears the changed mark left by the write of "5". Without it the check after k = 5
  // could not show that an assignment equal to the stored value writes nothing.
  A()->Flush();
  EXPECT_FALSE(A()->Ini()->Cambiado());
  TintConfig k(true, "T", "i", A(), 5);
  k = 5;
  EXPECT_FALSE(A()->Ini()->Cambiado());

  // A value set in memory only is replaced by the first read.
  TintConfig m(true, "T", "i", A(), 1);
  m.SetValorStr("42", false);
  EXPECT_FALSE(m.leido);
  EXPECT_EQ(static_cast<int>(m), 5);
}

TEST_F(VarConfigTest, SettingsWithoutStoreLiveInMemory) {
  TintConfig i(3);
  i = 4;
  EXPECT_EQ(static_cast<int>(i), 4);
  // With false as first argument the setting drops the store it is given, so its assignments stay
  // in memory.
  TstringConfig s(false, "T", "s", A(), "d");
  EXPECT_EQ(s.almacen, nullptr);
  s = "x";
  EXPECT_STREQ(s.c_str(), "x");
  EXPECT_EQ(Guardado("T", "s"), "<none>");
  TDifTempsConfig d(TDifTemps(30));
  EXPECT_EQ(static_cast<TDifTemps>(d).segundos, 30.0);
}

TEST_F(VarConfigTest, TextSettingsStoreLineEndsAsTwoBytes) {
  TstringConfig s(true, "T", "s", A(), "def");
  EXPECT_STREQ(s.c_str(), "def");
  EXPECT_TRUE(s.Readed());
  EXPECT_TRUE(s == "def");
  // Only the stored text has CR LF replaced by the bytes FE FF; the setting in memory keeps the
  // line end. The expected literal is split before the b, because a hex escape would otherwise
  // take that letter as another digit.
  s = "a\r\nb";
  EXPECT_EQ(Guardado("T", "s"), "a\xFE\xFF" "b");
  EXPECT_STREQ(s.c_str(), "a\r\nb");
  // Without a section name there is no place to write to, so the assignment leaves no key.
  TstringConfig sin_seccion(true, "", "s", A(), "x");
  sin_seccion = "y";
  EXPECT_EQ(Guardado("", "s"), "<none>");
  Reinicia();
  // Reading does not turn FE FF back into a line end. Comparing, assigning and copying from this
  // setting therefore work with the two bytes.
  TstringConfig leida(true, "T", "s", A(), "def");
  EXPECT_STREQ(leida.c_str(), "a\xFE\xFF" "b");
  DString d("a\xFE\xFF" "b");
  EXPECT_TRUE(d == leida);
  DString asignada("old");
  asignada = leida;
  EXPECT_STREQ(asignada.c_str(), "a\xFE\xFF" "b");
  TstringConfig sin_leer(true, "T", "s", A(), "def");
  asignada = sin_leer;  // the first access reads the store
  EXPECT_STREQ(asignada.c_str(), "a\xFE\xFF" "b");
  EXPECT_TRUE(sin_leer.Readed());
  TstringConfig copia(true, "T", "copia", A(), "");
  copia = leida;
  EXPECT_EQ(Guardado("T", "copia"), "a\xFE\xFF" "b");
  leida.ResetValor();
  EXPECT_EQ(Guardado("T", "s"), "def");
}

TEST_F(VarConfigTest, AFontIsStoredAsItsTextAndReadBack) {
  TFontConfig font(true, "Fonts", "Titulo", A());
  LOGFONTW lf;
  // The whole struct is cleared because memcmp compares it further down, including the unused tail
  // of the face name.
  std::memset(&lf, 0, sizeof(lf));
  std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
  lf.lfHeight = -12;
  lf.lfWeight = 700;
  font = lf;
  EXPECT_EQ(Guardado("Fonts", "Titulo"), "\"Tahoma\"-12 700 0 0 0 0 0\xFF");
  // Once made, the font follows each new description.
  font.f2()->Prepare(1.0f);
  ASSERT_TRUE(font.f2()->Creada());
  EXPECT_EQ(font.f2()->Fuente()->Em26_6(), 12 * 64);
  LOGFONTW mayor = lf;
  mayor.lfHeight = -20;
  font = mayor;
  ASSERT_TRUE(font.f2()->Creada());
  EXPECT_EQ(font.f2()->Fuente()->Em26_6(), 20 * 64);
  // Puts the first description back, since the one read after the restart is compared with lf.
  font = lf;

  Reinicia();
  TFontConfig leida(true, "Fonts", "Titulo", A());
  LOGFONTW r = leida.f();
  EXPECT_EQ(std::memcmp(&r, &lf, sizeof(lf)), 0);

  TFontConfig por_defecto(true, "Fonts", "Otra", A());
  LOGFONTW& d = por_defecto;
  EXPECT_EQ(std::u16string(d.lfFaceName), u"Arial");
  EXPECT_EQ(d.lfHeight, 11);
  EXPECT_EQ(d.lfWeight, 0);
}

TEST(FontConfigText, PartsMissingFromTheTextAreZero) {
  // A text starting with @ selects the default font, Arial 11, while an empty text gives an empty
  // face and zeros. The long name is cut to 31 characters, which leaves room for the terminator in
  // the 32 units of lfFaceName.
  struct Caso {
    char const* texto;
    char16_t const* cara;
    int32_t alto;
    int32_t peso;
    uint8_t juego;
  } const casos[] = {
      {"\"Verdana\"10 400 1 1 1 2 3\xFF", u"Verdana", 10, 400, 3},
      {"\"Verdana\"10 400", u"Verdana", 10, 400, 0},
      {"\"Verdana", u"Verdana", 0, 0, 0},
      {"\"\"-9", u"", -9, 0, 0},
      {"", u"", 0, 0, 0},
      {"@anything", u"Arial", 11, 0, 0},
      {"\"A very long face name that will not fit\"1", u"A very long face name that will", 1, 0, 0},
  };
  for (Caso const& c : casos) {
    // Left uninitialised on purpose of the checks: Lee_Font has to set each field compared below
    // even when its part is missing.
    LOGFONTW lf;
    TFontConfig::Lee_Font(c.texto, lf);
    EXPECT_EQ(std::u16string(lf.lfFaceName), c.cara) << c.texto;
    EXPECT_EQ(lf.lfHeight, c.alto) << c.texto;
    EXPECT_EQ(lf.lfWeight, c.peso) << c.texto;
    EXPECT_EQ(lf.lfCharSet, c.juego) << c.texto;
  }
}

TEST_F(VarConfigTest, AFontReadAsTextFirstStillFillsItsObject) {
  Guarda("Fonts", "F", "\"Tahoma\"-12 700 0 0 0 0 0\xFF");
  TFontConfig font(true, "Fonts", "F", A());
  DString texto;
  // Called for its effect: the first read happens through the text lookup, and the font object
  // must be filled by it too.
  ASSERT_TRUE(A()->GetValorStr("Fonts", "F", texto));
  EXPECT_EQ(std::u16string(font.f().lfFaceName), u"Tahoma");
  // Later text changes are stored but leave the object for the run.
  ASSERT_TRUE(A()->SetValorStr("Fonts", "F", "@"));
  EXPECT_EQ(Guardado("Fonts", "F"), "@");
  EXPECT_EQ(font.f().lfHeight, -12);
}

TEST_F(VarConfigTest, DatesAndDifferencesKeepTheirTextForms) {
  TTemps defecto(2020, 1, 1, 0, 0, 0);
  TTempsConfig fecha(true, "T", "fecha", A(), defecto);
  TDifTempsConfig dif(true, "T", "dif", A(), TDifTemps(90));
  EXPECT_TRUE(static_cast<TTemps>(fecha) == defecto);
  EXPECT_EQ(static_cast<TDifTemps>(dif).segundos, 90.0);
  fecha = TTemps(2024, 3, 5, 14, 7, 9);
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and the sign goes in front of the whole
  // text.
  dif = TDifTemps(-3725);
  EXPECT_EQ(Guardado("T", "fecha"), "05-MAR-2024 14:07:09");
  EXPECT_EQ(Guardado("T", "dif"), "-01:02:05");
  // Neither an unreadable date nor a text starting with @ is an error: both settings end up with
  // their default.
  Guarda("T", "mala", "not a date");
  Guarda("T", "arroba", "@later");
  Reinicia();
  TTempsConfig fecha2(true, "T", "fecha", A(), defecto);
  TDifTempsConfig dif2(true, "T", "dif", A(), TDifTemps(0));
  TTempsConfig mala(true, "T", "mala", A(), defecto);
  TTempsConfig arroba(true, "T", "arroba", A(), defecto);
  EXPECT_TRUE(static_cast<TTemps>(fecha2) == TTemps(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(static_cast<TDifTemps>(dif2).segundos, -3725.0);
  EXPECT_TRUE(static_cast<TTemps>(mala) == defecto);
  EXPECT_TRUE(static_cast<TTemps>(arroba) == defecto);
}

TEST_F(VarConfigTest, ListSettingsJoinTheirTextsWithCommas) {
  TVecConfig<DString> lista(true, "T", "l", A(), 4, "d");
  EXPECT_STREQ(lista.Get(3).c_str(), "d");
  // Setting one element stores the complete list, so the three untouched defaults are written with
  // it.
  lista.Set(1, "x");
  EXPECT_EQ(Guardado("T", "l"), "d,x,d,d");
  // Four elements take at most three cuts. Two adjacent commas give an empty element, and the last
  // element keeps the rest with its commas, "c,d,e".
  Guarda("T", "l", "a,,b,c,d,e");
  TVecConfig<DString> leida(true, "T", "l", A(), 4, "");
  EXPECT_STREQ(leida.Get(0).c_str(), "a");
  EXPECT_STREQ(leida.Get(1).c_str(), "");
  EXPECT_STREQ(leida.Get(2).c_str(), "b");
  EXPECT_STREQ(leida.Get(3).c_str(), "c,d,e");
  EXPECT_THROW(leida.Get(4), TErrorTexto);
  // List settings are not counted among the store's variables, although two of them are alive
  // here.
  EXPECT_EQ(A()->Num_Variables(), 0);
}

std::u16string Item(HMENU m, int i, int* id) {
  std::u16string t;
  plat::GetMenuItem(m, i, &t, nullptr);
  *id = plat::GetMenuItemID(m, i);
  return t;
}

TEST_F(VarConfigTest, RecentFilesMoveToTheFrontAndFillTheirMenu) {
  TConfigRecent recientes(true, "Tracks", A());
  HMENU menu = plat::CreatePopupMenu();
  plat::AppendMenuW(menu, MF_STRING, 7, u"Open...");
  // The list takes command ids from 100 on. While it is empty a single "--" entry holds its place
  // after "Open...".
  recientes.SetMenu1(menu, 0, 100);
  EXPECT_EQ(recientes.Numero(), 10);
  ASSERT_EQ(plat::GetMenuItemCount(menu), 2);
  int id = 0;
  EXPECT_EQ(Item(menu, 1, &id), u"--");
  EXPECT_EQ(id, 100);

  // Added from T9 down to T0, so the newest, T0, ends up in front and T9 is the next to drop out.
  for (int i = 0; i < 10; ++i) recientes.Nuevo_Archivo(("\\tracks\\T" + std::to_string(9 - i) + ".gpx").c_str());
  EXPECT_STREQ(recientes[0].c_str(), "\\tracks\\T0.gpx");
  EXPECT_STREQ(recientes[9].c_str(), "\\tracks\\T9.gpx");
  // Paths match without regard to case. The existing entry moves to the front with its old
  // spelling, and T0, T1 and T2 each move down one place.
  recientes.Nuevo_Archivo("\\TRACKS\\t3.GPX");
  EXPECT_STREQ(recientes[0].c_str(), "\\tracks\\T3.gpx");
  EXPECT_STREQ(recientes[1].c_str(), "\\tracks\\T0.gpx");
  EXPECT_STREQ(recientes[4].c_str(), "\\tracks\\T4.gpx");
  recientes.Nuevo_Archivo("\\tracks\\new.gpx");
  EXPECT_STREQ(recientes[0].c_str(), "\\tracks\\new.gpx");
  EXPECT_STREQ(recientes[9].c_str(), "\\tracks\\T8.gpx");
  EXPECT_EQ(recientes.Numero(), 10);
  ASSERT_EQ(plat::GetMenuItemCount(menu), 11);
  EXPECT_EQ(Item(menu, 1, &id), u"&1 new.gpx");
  EXPECT_EQ(id, 100);
  EXPECT_EQ(Item(menu, 10, &id), u"&10 T8.gpx");
  EXPECT_EQ(id, 109);
  EXPECT_THROW(recientes[10], TErrorTexto);

  // Nine files remain, so the tenth entry is empty and the stored list ends in a comma.
  recientes.Saca_Archivo("\\tracks\\t0.gpx");
  EXPECT_STREQ(recientes[2].c_str(), "\\tracks\\T1.gpx");
  EXPECT_FALSE(recientes.ItemVisible(9));
  EXPECT_EQ(Guardado("Files", "Tracks"),
            "\\tracks\\new.gpx,\\tracks\\T3.gpx,\\tracks\\T1.gpx,\\tracks\\T2.gpx,\\tracks\\T4.gpx,"
            "\\tracks\\T5.gpx,\\tracks\\T6.gpx,\\tracks\\T7.gpx,\\tracks\\T8.gpx,");
  plat::DestroyMenu(menu);

  Reinicia();
  TConfigRecent leida(true, "Tracks", A());
  EXPECT_STREQ(leida[1].c_str(), "\\tracks\\T3.gpx");
  EXPECT_TRUE(leida.ItemVisible(8));
  EXPECT_FALSE(leida.ItemVisible(9));
  EXPECT_FALSE(leida.ItemVisible(10));
}

TEST_F(VarConfigTest, TwoFilledEntriesAreStoredWithEightCommas) {
  TConfigRecent recientes(true, "Maps", A());
  recientes.Nuevo_Archivo("b");
  recientes.Nuevo_Archivo("a");
  // Ten entries are stored with nine separators: one between a and b and eight for the empty
  // places behind them.
  EXPECT_EQ(Guardado("Files", "Maps"), "a,b,,,,,,,,");
}

// Texts that arrive in another code page (a UTF-8 name from a file dialog) are kept in the process's.
TEST_F(VarConfigTest, TextsInAnotherCodePageAreStoredInTheProcessOne) {
  // Set before the texts are made, since the conversion depends on the process code page. The
  // UTF-8 bytes C3 B3 become the single byte F3 of page 1252.
  quorv_test::DefaultCodepage cp(1252);
  DString utf8("\\Mapas\\Cami\xC3\xB3n.map");
  utf8.SetCodepage(65001);
  TstringConfig s(true, "T", "s", A(), "");
  s = utf8;
  EXPECT_STREQ(s.c_str(), "\\Mapas\\Cami\xF3n.map");
  EXPECT_EQ(Guardado("T", "s"), "\\Mapas\\Cami\xF3n.map");

  TConfigRecent recientes(true, "Maps", A());
  recientes.Nuevo_Archivo("\\Mapas\\CAMI\xF3N.MAP");
  recientes.Nuevo_Archivo("\\Mapas\\otro.map");
  // Once converted, this path equals the first one apart from case. That entry moves to the front
  // and no third one is added.
  recientes.Nuevo_Archivo(utf8);
  EXPECT_STREQ(recientes[0].c_str(), "\\Mapas\\CAMI\xF3N.MAP");
  EXPECT_STREQ(recientes[1].c_str(), "\\Mapas\\otro.map");
  EXPECT_FALSE(recientes.ItemVisible(2));
}

TEST(MenuTest, StaleHandlesAreRefused) {
  HMENU menu = plat::CreatePopupMenu();
  EXPECT_TRUE(plat::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(plat::AppendMenuW(menu, MF_STRING, 5, u"x"));
  // A separator has no command id and answers -1. Once it is removed by position, "x" with id 5
  // moves up to position 0.
  EXPECT_EQ(plat::GetMenuItemID(menu, 0), -1);
  EXPECT_FALSE(plat::RemoveMenu(menu, 6, MF_BYCOMMAND));
  EXPECT_TRUE(plat::RemoveMenu(menu, 0, MF_BYPOSITION));
  EXPECT_EQ(plat::GetMenuItemID(menu, 0), 5);
  EXPECT_TRUE(plat::DestroyMenu(menu));
  EXPECT_FALSE(plat::DestroyMenu(menu));
  EXPECT_EQ(plat::GetMenuItemCount(menu), -1);
  EXPECT_FALSE(plat::AppendMenuW(menu, MF_STRING, 1, u"y"));
}

}  // namespace
