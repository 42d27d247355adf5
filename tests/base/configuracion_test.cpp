/*
 * Checks a settings store and the typed settings bound to it, over an INI file and over a registry
 * that is itself kept in a file here. A store is built with a name and a mode, Init loads its
 * file, and typed settings then take their value from it at their first read and hand it back when
 * assigned. Flush, or the end of the store, brings the INI file up to date. The tests compare the
 * bytes on disk or open a second store to see what was really kept. Declaration order matters:
 * settings are normally declared after their store, so they go first.
 */
#include "engine/base/configuracion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/ini_manager.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/wintypes.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"

namespace {

// The store puts its INI file in the program folder (the test's folder); every test has its own name.
class ConfiguracionTest : public ::testing::Test {
 protected:
  // Removes what an earlier run may have left, since leftover values would be read as settings.
  // The registry file is shared by all tests in registry mode, unlike the INI file, whose name
  // comes from the running test.
  void SetUp() override {
    base_ = std::string("cfg_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    nombre_ = base_ + ".ini";
    ruta_ = quorv_test::TempDir() + "/" + nombre_;
    defecto_ = quorv_test::TempDir() + "/" + base_ + ".default";
    std::remove(ruta_.c_str());
    std::remove(defecto_.c_str());
    std::remove(plat::RegistryFile(plat::RegistryRoot::kLocalMachine).c_str());
  }
  void TearDown() override {
    std::remove(ruta_.c_str());
    // Saving over an existing file keeps the old one under this name.
    std::remove((ruta_ + ".BAK").c_str());
    std::remove(defecto_.c_str());
  }
  // Raw bytes, so that line ends and encoding take part in the comparisons.
  std::string Leido() const { return quorv_test::ReadFileBytes(ruta_); }

  std::string base_;
  std::string nombre_;
  std::string ruta_;
  std::string defecto_;
};

TEST_F(ConfiguracionTest, InitPlacesTheFileInTheProgramFolder) {
  // The folder in the given name is ignored; just its last part is used, inside the program
  // folder.
  TConfiguracion c(("some\\folder\\" + nombre_).c_str(), TConfiguracion::kModoIni);
  EXPECT_EQ(c.Ini(), nullptr);
  c.Init();
  ASSERT_NE(c.Ini(), nullptr);
  // The store holds its path in the platform's internal form, so the expected path is converted
  // before the two are compared, without regard to case.
  std::string esperado = plat::InternalName(ruta_.c_str());
  EXPECT_EQ(plat::CompareNamesNoCase(c.Nombre().c_str(), esperado.c_str()), 0) << c.Nombre().c_str();
}

TEST_F(ConfiguracionTest, ASettingReadBeforeInitKeepsItsDefaultForTheRun) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, "[Mapa]\r\nZoom=9\r\n"));
  TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
  TintConfig zoom(true, "Mapa", "Zoom", &c, 5);
  DString texto("untouched");
  EXPECT_FALSE(c.GetPrivateProfileString2(texto, "Mapa", "Zoom"));
  EXPECT_STREQ(texto.c_str(), "untouched");
  // A write before Init is dropped and not queued: the key is still missing after Init, as the
  // last check shows.
  c.WritePrivateProfileString2("Mapa", "Dropped", "1");
  // This first read fixes the value. Init has not run, so the default 5 is taken, and the setting
  // does not look again later even though the file says 9. A direct read of the store after Init
  // does give 9.
  EXPECT_EQ(static_cast<int>(zoom), 5);
  c.Init();
  EXPECT_EQ(static_cast<int>(zoom), 5);
  EXPECT_TRUE(c.GetPrivateProfileString2(texto, "Mapa", "Zoom"));
  EXPECT_STREQ(texto.c_str(), "9");
  EXPECT_FALSE(c.GetPrivateProfileString2(texto, "Mapa", "Dropped"));
}

TEST_F(ConfiguracionTest, WithoutFilesEveryReadFailsAndOneWriteMakesExactlyThatKey) {
  {
    TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
    c.Init();
    DString texto;
    // A failed read must not create the section or the key, or the file below would hold more than
    // one entry.
    EXPECT_FALSE(c.GetPrivateProfileString2(texto, "General", "num_idioma"));
    c.WritePrivateProfileString2("General", "num_idioma", "2");
    c.Flush();
    EXPECT_EQ(Leido(), "[General]\r\nnum_idioma=2\r\n");
  }
  // The end of the store adds nothing to what Flush had written.
  EXPECT_EQ(Leido(), "[General]\r\nnum_idioma=2\r\n");
}

TEST_F(ConfiguracionTest, LookupsBySectionAndKeyReachOnlyRegisteredSettings) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, "[Mapa]\r\nZoom=9\r\n"));
  TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
  c.Init();
  TintConfig zoom(true, "Mapa", "Zoom", &c, 5);
  // Has the same section and key as the setting before it. Both are registered, but lookups by
  // name stop at the first.
  TintConfig gemelo(true, "Mapa", "Zoom", &c, 6);
  // False as first argument keeps this one out of the store's list, so the count is 2 and lookups
  // by name don't find it.
  TboolConfig suelto(false, "Mapa", "Suelto", &c, true);
  EXPECT_EQ(c.Num_Variables(), 2);

  DString texto("untouched");
  ASSERT_TRUE(c.GetValorStr("Mapa", "Zoom", texto));
  EXPECT_STREQ(texto.c_str(), "9");
  // Number texts may be hexadecimal: "0x10" is stored as 16.
  ASSERT_TRUE(c.SetValorStr("Mapa", "Zoom", "0x10"));
  EXPECT_EQ(static_cast<int>(zoom), 16);
  // Looks at the raw field, because converting the setting to int would count as its first read
  // and set the flag checked next.
  EXPECT_EQ(gemelo.valor, 6);
  EXPECT_FALSE(gemelo.leido);
  ASSERT_TRUE(c.SetValorDefault("Mapa", "Zoom"));
  EXPECT_EQ(static_cast<int>(zoom), 5);

  // A copy of the whole text, to show that none of the refused calls below changes the store.
  DString antes = c.Ini()->Texto();
  texto = "untouched";
  EXPECT_FALSE(c.SetValorStr("Mapa", "NoSuchKey", "1"));
  // Section names are matched with their case in these lookups.
  EXPECT_FALSE(c.SetValorStr("mapa", "Zoom", "1"));
  EXPECT_FALSE(c.SetValorStr("Mapa", "Suelto", "0"));
  EXPECT_FALSE(c.GetValorStr("Nada", "Zoom", texto));
  EXPECT_FALSE(c.SetValorDefault("Mapa", "NoSuchKey"));
  EXPECT_STREQ(texto.c_str(), "untouched");
  EXPECT_STREQ(c.Ini()->Texto().c_str(), antes.c_str());
  EXPECT_TRUE(static_cast<bool>(suelto));
}

TEST_F(ConfiguracionTest, SetByDefaultResetsEverySettingAndLoadsTheDefaultsFile) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, "[Mapa]\r\nZoom=9\r\nNombre=user\r\n"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(defecto_, "[Mapa]\r\nZoom=7\r\n"));
  TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
  c.Init();
  TintConfig zoom(true, "Mapa", "Zoom", &c, 5);
  TstringConfig nombre(true, "Mapa", "Nombre", &c, "default");
  EXPECT_EQ(static_cast<int>(zoom), 9);
  // After the reset two kinds of default exist side by side: the setting returns to the 5 given in
  // its constructor, while the store is reloaded from the ".default" file and holds 7.
  c.SetByDefault();
  EXPECT_EQ(static_cast<int>(zoom), 5);
  EXPECT_STREQ(nombre.c_str(), "default");
  // The user's file is gone and the reloaded content does not count as changed, so no new file is
  // due until a setting is assigned.
  EXPECT_FALSE(plat::FileExists(plat::InternalName(ruta_.c_str()).c_str()));
  ASSERT_NE(c.Ini(), nullptr);
  EXPECT_FALSE(c.Ini()->Cambiado());
  DString texto;
  ASSERT_TRUE(c.GetPrivateProfileString2(texto, "Mapa", "Zoom"));
  EXPECT_STREQ(texto.c_str(), "7");
  zoom = 8;
  c.Flush();
  // The assigned 8 replaces the 7 from the defaults file, and the user's name entry has not come
  // back.
  EXPECT_EQ(Leido(), "[Mapa]\r\nZoom=8\r\n");
}

TEST_F(ConfiguracionTest, RegistryModeKeepsEachSectionUnderTheProgramKey) {
  TConfiguracion c("", TConfiguracion::kModoRegistro);
  c.Init();
  EXPECT_EQ(c.Ini(), nullptr);
  TstringConfig exe(true, "General", "Path_EXE", &c, "");
  // In registry mode the assignment reaches the registry at once: the key is opened below without
  // a Flush.
  exe = "\\opt\\quorv\\TarvikApp";

  plat::RegistryKey k;
  ASSERT_TRUE(k.Open(plat::RegistryRoot::kLocalMachine, "SOFTWARE\\QuorvGPS\\General", false));
  uint32_t tipo = 0;
  std::vector<uint8_t> datos;
  ASSERT_TRUE(k.QueryValue("Path_EXE", &tipo, &datos));
  EXPECT_EQ(tipo, REG_SZ);
  // Stored as UTF-16 with its terminator: 20 characters and the zero make 21 units, 42 bytes.
  EXPECT_EQ(datos.size(), (std::strlen("\\opt\\quorv\\TarvikApp") + 1) * 2);

  TConfiguracion otra("", TConfiguracion::kModoRegistro);
  // Read without calling Init on its store, which registry mode does not need for reading.
  TstringConfig leida(true, "General", "Path_EXE", &otra, "");
  EXPECT_STREQ(leida.c_str(), "\\opt\\quorv\\TarvikApp");
  DString texto("untouched");
  EXPECT_FALSE(otra.GetPrivateProfileString2(texto, "General", "Missing"));
  EXPECT_FALSE(otra.GetPrivateProfileString2(texto, "NoSection", "Path_EXE"));
  EXPECT_STREQ(texto.c_str(), "untouched");
  // A reset rewrites the registry with the defaults.
  otra.SetByDefault();
  TConfiguracion tercera("", TConfiguracion::kModoRegistro);
  DString vacio("untouched");
  // The reset leaves the key in place with an empty text, so the read succeeds, unlike that of a
  // missing key.
  ASSERT_TRUE(tercera.GetPrivateProfileString2(vacio, "General", "Path_EXE"));
  EXPECT_STREQ(vacio.c_str(), "");
}

TEST_F(ConfiguracionTest, RegistryModeStoresTextsOfTheProcessCodePageAsUnicode) {
  quorv_test::DefaultCodepage cp(1252);
  TConfiguracion c("", TConfiguracion::kModoRegistro);
  c.Init();
  TstringConfig nombre(true, "General", "Nombre", &c, "");
  nombre = "Cami\xF3n \x80";  // camión and the euro sign in Windows-1252

  plat::RegistryKey k;
  ASSERT_TRUE(k.Open(plat::RegistryRoot::kLocalMachine, "SOFTWARE\\QuorvGPS\\General", false));
  uint32_t tipo = 0;
  std::vector<uint8_t> datos;
  ASSERT_TRUE(k.QueryValue("Nombre", &tipo, &datos));
  // Eight characters and the terminator. The accented letter is character 4, so it starts at byte
  // 8; the euro sign is character 7, at bytes 14 and 15, low byte first.
  ASSERT_EQ(datos.size(), 9u * 2);
  EXPECT_EQ(datos[8], 0xF3);  // UTF-16LE U+00F3
  EXPECT_EQ(datos[14], 0xAC);  // U+20AC
  EXPECT_EQ(datos[15], 0x20);

  TConfiguracion otra("", TConfiguracion::kModoRegistro);
  TstringConfig leida(true, "General", "Nombre", &otra, "");
  EXPECT_STREQ(leida.c_str(), "Cami\xF3n \x80");
}

// The same settings, one of each kind, over either store.
struct Ajustes {
  // The defaults differ from the values the round trip assigns, so a setting that was not stored
  // can't pass by falling back to its default.
  explicit Ajustes(TConfiguracion* a)
      : entero(true, "Mapa", "Zoom", a, 5),
        color(true, "Colores", "Fondo", a, TColorIG(1, 2, 3)),
        real(true, "Mapa", "Resolucion_Pant_mmPIX", a, 0.48f),
        logico(true, "TiempoReal", "TimeZoneAutoSummer", a, true),
        texto(true, "General", "Nombre", a, "nadie"),
        font(true, "Fonts", "Titulo", a),
        fecha(true, "General", "Ultima", a, TTemps()),
        dif(true, "General", "Pausa", a, TDifTemps(60)),
        recientes(true, "Tracks", a) {}
  TintConfig entero;
  TcolorConfig color;
  TfloatConfig real;
  TboolConfig logico;
  TstringConfig texto;
  TFontConfig font;
  TTempsConfig fecha;
  TDifTempsConfig dif;
  TConfigRecent recientes;
};

TEST_F(ConfiguracionTest, BothModesRoundTripTheSameSettings) {
  for (int modo : {TConfiguracion::kModoIni, TConfiguracion::kModoRegistro}) {
    SCOPED_TRACE(modo);
    std::remove(ruta_.c_str());
    std::remove(plat::RegistryFile(plat::RegistryRoot::kLocalMachine).c_str());
    LOGFONTW lf;
    // Clears the fields the test does not set, which would otherwise hold random bytes that go
    // into the store.
    std::memset(&lf, 0, sizeof(lf));
    // Copied as bytes, with sizeof taking the terminator along.
    std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    lf.lfHeight = -14;
    lf.lfItalic = 1;
    TTemps fecha(2024, 3, 5, 14, 7, 9);
    {
      TConfiguracion c(modo == 0 ? nombre_.c_str() : "", modo);
      c.Init();
      // Declared after the store, so the settings are destroyed before it. No Flush is called in
      // this block; the end of the store has to save the file.
      Ajustes a(&c);
      a.entero = -42;
      a.color = TColorIG(0x00ABCDEF);
      a.real = 2.25f;
      a.logico = false;
      a.texto = "línea\r\notra, con coma";
      a.font = lf;
      a.fecha = fecha;
      // 5025 seconds are 1 hour, 23 minutes and 45 seconds.
      a.dif = TDifTemps(5025);
      a.recientes.Nuevo_Archivo("\\maps\\b.qmap");
      // The latest file goes to the front, so "a" is expected at index 0 and "b" at index 1.
      a.recientes.Nuevo_Archivo("\\maps\\a.qmap");
    }
    TConfiguracion c(modo == 0 ? nombre_.c_str() : "", modo);
    c.Init();
    Ajustes a(&c);
    EXPECT_EQ(static_cast<int>(a.entero), -42);
    EXPECT_EQ(a.color.AsTColorIG().color, 0x00ABCDEFu);
    EXPECT_EQ(static_cast<float>(a.real), 2.25f);
    EXPECT_FALSE(static_cast<bool>(a.logico));
    // The line break comes back as the two bytes it was stored as and is not turned into CR LF
    // again. The comma does not cut the text.
    EXPECT_STREQ(a.texto.c_str(), "línea\xFE\xFFotra, con coma");
    LOGFONTW leido = a.font.f();
    EXPECT_EQ(std::u16string(leido.lfFaceName), u"DejaVu Sans");
    EXPECT_EQ(leido.lfHeight, -14);
    EXPECT_EQ(leido.lfItalic, 1);
    EXPECT_TRUE(static_cast<TTemps>(a.fecha) == fecha);
    EXPECT_EQ(static_cast<TDifTemps>(a.dif).segundos, 5025.0);
    EXPECT_STREQ(a.recientes[0].c_str(), "\\maps\\a.qmap");
    EXPECT_STREQ(a.recientes[1].c_str(), "\\maps\\b.qmap");
    EXPECT_FALSE(a.recientes.ItemVisible(2));
  }
}

// Every text setting reads back byte for byte in both stores, whatever the process code page: line
// breaks (stored as 0xFE and 0xFF), bytes that are not UTF-8, bytes a code page leaves undefined.
TEST_F(ConfiguracionTest, TextSettingsRoundTripByteForByteInBothStoresAtEveryCodePage) {
  // Among them are the two bytes that stand for line breaks followed by an unfinished UTF-8
  // sequence, and a surrogate written as three bytes, which UTF-8 does not allow.
  char const* const textos[] = {"a\r\nb", "Cami\xC3\xB3n", "Cami\xF3n \x80", "\x81\x8D\x8F\x90\x9D", "\xFE\xFF\xC3",
                                "\xED\xA0\x80 surrogate bytes", "\xF0\x9F\x98\x80 emoji", "plain"};
  for (int cp : {0, 1252, 65001}) {
    for (int modo : {TConfiguracion::kModoIni, TConfiguracion::kModoRegistro}) {
      SCOPED_TRACE(testing::Message() << "code page " << cp << ", mode " << modo);
      quorv_test::DefaultCodepage defecto(cp);
      std::remove(ruta_.c_str());
      std::remove(plat::RegistryFile(plat::RegistryRoot::kLocalMachine).c_str());
      // Filled while writing and compared by index after a second store has read the values.
      std::vector<std::string> esperados;
      {
        TConfiguracion c(modo == 0 ? nombre_.c_str() : "", modo);
        c.Init();
        for (size_t i = 0; i < std::size(textos); ++i) {
          std::string clave = "T" + std::to_string(i);
          // Each setting lives for one turn of the loop, so its value must be with the store
          // before the setting goes.
          TstringConfig t(true, "General", clave.c_str(), &c, "");
          t = textos[i];
          // What the store holds: line breaks as 0xFE and 0xFF, read back as those bytes.
          std::string guardado = textos[i];
          // One pass over the bytes: "a\r\nb" becomes 61 FE FF 62. Bytes that were already FE or
          // FF stay as they are.
          for (char& ch : guardado) ch = ch == '\r' ? '\xFE' : ch == '\n' ? '\xFF' : ch;
          esperados.push_back(guardado);
        }
        EXPECT_TRUE(c.Flush());
      }
      TConfiguracion c(modo == 0 ? nombre_.c_str() : "", modo);
      c.Init();
      for (size_t i = 0; i < std::size(textos); ++i) {
        std::string clave = "T" + std::to_string(i);
        TstringConfig t(true, "General", clave.c_str(), &c, "");
        EXPECT_EQ(std::string(t.c_str()), esperados[i]) << i;
      }
    }
  }
}

// A file without byte-order mark in valid UTF-8, as Linux editors save it, is read as UTF-8 and keeps
// that form when written, whatever the process code page.
TEST_F(ConfiguracionTest, AUtf8FileWithoutMarkIsReadAndWrittenAsUtf8) {
  for (int cp : {1252, 65001}) {
    SCOPED_TRACE(cp);
    quorv_test::DefaultCodepage defecto(cp);
    // Plain LF line ends and a leading comment, both of which must survive the rewrite.
    std::string const original = "; hecho a mano\n[General]\nNombre=Cami\xC3\xB3n\nZoom=3\n";
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, original));
    {
      TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
      c.Init();
      TstringConfig nombre(true, "General", "Nombre", &c, "");
      // The program sees text in the process code page: the letter is two bytes under 65001 and
      // the single byte F3 under 1252.
      EXPECT_STREQ(nombre.c_str(), cp == 65001 ? "Cami\xC3\xB3n" : "Cami\xF3n");
      TintConfig zoom(true, "General", "Zoom", &c, 0);
      zoom = 4;
      TstringConfig otro(true, "General", "Otro", &c, "");
      otro = cp == 65001 ? "\xC3\xB1" : "\xF1";
      EXPECT_TRUE(c.Flush());
    }
    // Existing lines keep their LF, while the added line ends in CR LF. The new letter is the same
    // two UTF-8 bytes in the file whichever code page it was assigned in.
    EXPECT_EQ(Leido(), "; hecho a mano\n[General]\nNombre=Cami\xC3\xB3n\nZoom=4\nOtro=\xC3\xB1\r\n");
  }
  // Not valid UTF-8: the system code page, as before.
  quorv_test::DefaultCodepage utf8(65001);
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, "[General]\nNombre=Cami\xF3n\n"));
  TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
  c.Init();
  TstringConfig nombre(true, "General", "Nombre", &c, "");
  // F3 followed by "n" is no UTF-8 sequence, so the byte is taken as one letter, which the 65001
  // process receives as C3 B3.
  EXPECT_STREQ(nombre.c_str(), "Cami\xC3\xB3n");
}

TEST_F(ConfiguracionTest, AFlushWhoseRenameFailsSaysWhatBecameOfTheFile) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, "[A]\r\nk=old\r\n"));
  std::string log = quorv_test::TempDir() + "/" + base_ + ".log";
  TRegistra registro(log.c_str(), true, true, true, true);
  // The store reports through this shared log, so it has to be set before the store is built and
  // cleared while the log object still exists.
  TRegistra::Set_Comun(&registro);
  registro.Start();
  // A clock that stands still: changes wait for the explicit flush.
  TIniManager::Set_Reloj([]() -> uint64_t { return 0; });
  std::string interno = plat::InternalName(ruta_.c_str());
  {
    TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
    c.Init();
    TstringConfig k(true, "A", "k", &c, "");
    // The rename fails once (the first operation of the kind is the copy kept as ".BAK"): the file
    // object's second try puts the file in place, and the answer says so.
    k = "new";
    // Makes the second rename fail. The first is the backup copy, so the fault hits the step that
    // puts the new file in place.
    plat::ArmFileFault(plat::FileFault::kRename, 2);
    DString informe;
    EXPECT_TRUE(c.Flush(&informe)) << informe.c_str();
    plat::ArmFileFault(plat::FileFault::kRename, 0);
    EXPECT_EQ(Leido(), "[A]\r\nk=new\r\n");
    // A folder that is not empty in the file's place: no rename can replace it.
    k = "newer";
    std::remove(ruta_.c_str());
    ASSERT_TRUE(plat::MakeFolder(interno.c_str()));
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_ + "/inside", "x"));
    EXPECT_FALSE(c.Flush(&informe));
    EXPECT_NE(std::string(informe.c_str()).find("keeps its old content"), std::string::npos) << informe.c_str();
    EXPECT_TRUE(plat::FolderExists(interno.c_str()));
    // The folder must be emptied before it can be removed. After that the same change, still held
    // in memory, is written by the next Flush.
    std::remove((ruta_ + "/inside").c_str());
    plat::RemoveFolder(interno.c_str());
    EXPECT_TRUE(c.Flush());
  }
  // Done after the store's block, so that messages from its end still reach the log.
  TRegistra::Set_Comun(nullptr);
  TIniManager::Set_Reloj(nullptr);
  EXPECT_EQ(Leido(), "[A]\r\nk=newer\r\n");
  std::string texto = quorv_test::ReadFileBytes(log);
  EXPECT_NE(texto.find("replaced at the second try"), std::string::npos) << texto;
  EXPECT_NE(texto.find("keeps its old content"), std::string::npos) << texto;
}

TEST_F(ConfiguracionTest, ARecentFileWhoseNameHoldsACommaIsOneEntry) {
  {
    TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
    c.Init();
    TConfigRecent r(true, "Tracks", &c);
    r.Nuevo_Archivo("\\maps\\b.qmap");
    // Unquoted, this name would be read back as two entries and push the other file down.
    r.Nuevo_Archivo("\\maps\\Andorra, Monaco.qmap");
    EXPECT_TRUE(c.Flush());
  }
  {
    TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
    c.Init();
    TConfigRecent r(true, "Tracks", &c);
    EXPECT_STREQ(r[0].c_str(), "\\maps\\Andorra, Monaco.qmap");
    EXPECT_STREQ(r[1].c_str(), "\\maps\\b.qmap");
    EXPECT_FALSE(r.ItemVisible(2));
  }
  // A list written before commas were quoted reads as it always did.
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_, "[Files]\r\nTracks=\\a.gpx,\\b.gpx,,,,,,,,\r\n"));
  TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
  c.Init();
  TConfigRecent r(true, "Tracks", &c);
  EXPECT_STREQ(r[0].c_str(), "\\a.gpx");
  EXPECT_STREQ(r[1].c_str(), "\\b.gpx");
  EXPECT_FALSE(r.ItemVisible(2));
}

TEST_F(ConfiguracionTest, AStoreOfAnotherModeReadsAndStoresNothing) {
  // Matches neither of the two modes, so values stay in memory and no file appears.
  TConfiguracion c(nombre_.c_str(), 7);
  c.Init();
  TintConfig zoom(true, "Mapa", "Zoom", &c, 5);
  zoom = 6;
  DString texto;
  EXPECT_FALSE(c.GetPrivateProfileString2(texto, "Mapa", "Zoom"));
  c.Flush();
  EXPECT_FALSE(plat::FileExists(plat::InternalName(ruta_.c_str()).c_str()));
}

TEST_F(ConfiguracionTest, SettingsLeftBehindByTheirStoreAreUnbound) {
  // Held by pointer so that the store can be destroyed before the setting, the reverse of the
  // usual order.
  auto c = std::make_unique<TConfiguracion>(nombre_.c_str(), TConfiguracion::kModoIni);
  c->Init();
  TintConfig zoom(true, "Mapa", "Zoom", c.get(), 5);
  zoom = 6;
  // The end of the store saves the 6 and clears the setting's pointer to it. Later assignments
  // change just the value in memory, so the file keeps 6.
  c.reset();
  EXPECT_EQ(zoom.almacen, nullptr);
  zoom = 7;
  EXPECT_EQ(static_cast<int>(zoom), 7);
  EXPECT_EQ(Leido(), "[Mapa]\r\nZoom=6\r\n");
}

TEST_F(ConfiguracionTest, AnUnreadableSettingsFileLeavesTheProgramOnItsDefaults) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(defecto_, "[Mapa]\r\nZoom=7\r\n"));
  // A folder under the file's name makes it impossible to read or replace.
  ASSERT_TRUE(plat::MakeFolder(plat::InternalName(ruta_.c_str()).c_str()));
  std::string log = quorv_test::TempDir() + "/" + base_ + "_log.txt";
  {
    TRegistra registro(plat::InternalName(log.c_str()).c_str(), true, true, true, false);
    TRegistra* anterior = TRegistra::Comun();
    TRegistra::Set_Comun(&registro);
    TConfiguracion c(nombre_.c_str(), TConfiguracion::kModoIni);
    c.Init();
    TintConfig zoom(true, "Mapa", "Zoom", &c, 5);
    // The value comes from the ".default" file, which is loaded in place of the unreadable one,
    // and not from the constructor's 5.
    EXPECT_EQ(static_cast<int>(zoom), 7);
    zoom = 8;
    // Flushed twice, as the second attempt would show a repeated message in the log.
    c.Flush();
    c.Flush();
    // Puts the earlier log back before this one is destroyed at the end of the block; the log file
    // is read after that.
    TRegistra::Set_Comun(anterior);
  }
  // The refused write must leave what stands in the file's place as it was.
  EXPECT_TRUE(plat::FolderExists(plat::InternalName(ruta_.c_str()).c_str()));
  std::string texto = quorv_test::ReadFileBytes(log);
  EXPECT_NE(texto.find("cannot read the settings file"), std::string::npos) << texto;
  EXPECT_NE(texto.find(nombre_), std::string::npos) << texto;
  // The refused write is said once, not at every retry.
  EXPECT_EQ(texto.find("changes stay in memory"), texto.rfind("changes stay in memory")) << texto;
  plat::RemoveFolder(plat::InternalName(ruta_.c_str()).c_str());
}

}  // namespace
