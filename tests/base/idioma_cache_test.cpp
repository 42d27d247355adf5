#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/idioma_def.h"
#include "tests/base/idioma_test_fixtures.h"
#include "tests/support/test_env.h"

using idioma_test::ConCodepage;
using idioma_test::Escribe;
using idioma_test::Fichero;
using idioma_test::LogComun;
using idioma_test::Ruta;

namespace {

class Definicion : public TIdiomaDef {
 public:
  Definicion() : TIdiomaDef("prueba.def") {
    Registra_Seccion(&idiomas);
    Registra_Seccion(&windows);
    Registra_Seccion(&textos);
  }
  bool Lee_Idioma(int idioma, DString& error) {
    Init2(idioma, error, 4, 1);
    return Lee(error, true);
  }
  TIdiomaWindows windows;
  TIdiomaSeccion textos{"Textos", 'C'};
};

// Two languages; the texts name their language so a reading shows which column it took.
std::string Contenido(std::string const& palabra, int lineas = 2, std::string const& seccion_extra = "") {
  std::string t =
      "[Idiomas]\r\n\"English|eng|65001\"\r\n\"Français|fra|65001|1|1|AZERTY|123\"\r\nFINIDIOMA\r\n"
      "[Windows]\r\nnumero=17\r\n";
  for (int i = 0; i < TIdiomaWindows::kNumCaptions; ++i) {
    t += "\"w" + std::to_string(i) + "\"\r\n\"fw" + std::to_string(i) + "\"\r\nFINIDIOMA\r\n";
  }
  t += "[Textos]\r\nnumero=" + std::to_string(lineas) + "\r\n";
  for (int i = 0; i < lineas; ++i) {
    t += "\"" + palabra + std::to_string(i) + " <4/map><//chart>\"\r\n\"f" + palabra + std::to_string(i) + "\"\r\nFINIDIOMA\r\n";
  }
  return Fichero(t + seccion_extra);
}

// Moves the file's modification time, so that an edit in the same second is still seen.
void Pon_Fecha(std::string const& nombre, time_t segundos) {
  struct timespec tiempos[2] = {{segundos, 0}, {segundos, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Ruta(nombre).c_str(), tiempos, 0), 0);
}

class IdiomaCache : public ConCodepage {
 protected:
  void SetUp() override {
    ConCodepage::SetUp();
    Escribe("prueba.def", Contenido("t"));
    Pon_Fecha("prueba.def", 1700000000);
  }

  // Reads with a fresh definition; whether the cache served it.
  bool Desde_Cache(int idioma, Definicion& def, DString* error_out = nullptr) {
    LogComun log("cache.log");
    DString error;
    bool ok = def.Lee_Idioma(idioma, error);
    if (error_out != nullptr) *error_out = error;
    EXPECT_TRUE(ok || error_out != nullptr) << error.c_str();
    return log.Cuenta("FAST LEIDO OK!! ") == 1;
  }
};

}  // namespace

TEST_F(IdiomaCache, WrittenAfterAFullReadingAndReused) {
  Definicion primera;
  EXPECT_FALSE(Desde_Cache(1, primera));
  ASSERT_FALSE(quorv_test::ReadFileBytes(Ruta("idioma.fst")).empty());

  Definicion segunda;
  EXPECT_TRUE(Desde_Cache(1, segunda));
  for (int i = 0; i < 2; ++i) EXPECT_STREQ(segunda.textos[i].c_str(), primera.textos[i].c_str());
  EXPECT_STREQ(segunda.textos[0].c_str(), "ft0");
  EXPECT_STREQ(segunda.windows.Aceptar->c_str(), "fw0");
  EXPECT_STREQ(segunda.Nombre_Idioma(1).c_str(), "Français");
  EXPECT_STREQ(segunda.idiomas.corto.c_str(), "fra");
  EXPECT_TRUE(segunda.IsRightToLeft());
  EXPECT_EQ(std::u16string(segunda.GetKeyboard()), u"AZERTY|123");
  EXPECT_EQ(DUString::default_codepage, 65001);
}

TEST_F(IdiomaCache, AlternativesAreStoredSettled) {
  Definicion primera;
  EXPECT_FALSE(Desde_Cache(0, primera));
  Definicion segunda;
  EXPECT_TRUE(Desde_Cache(0, segunda));
  EXPECT_STREQ(segunda.textos[1].c_str(), "t1 map");
}

TEST_F(IdiomaCache, InvalidatedByLanguageSizeEditAndSections) {
  struct Caso {
    char const* nombre;
    void (*cambia)();
    int idioma;
    char const* texto;
  } casos[] = {
      {"language", [] {}, 0, "t0 map"},
      {"size", [] { Escribe("prueba.def", Contenido("longer")); }, 1, "flonger0"},
      {"same size",
       [] {
         Escribe("prueba.def", Contenido("u"));
         Pon_Fecha("prueba.def", 1700000100);
       },
       1, "fu0"},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    idioma_test::Borra("idioma.fst");
    Escribe("prueba.def", Contenido("t"));
    Pon_Fecha("prueba.def", 1700000000);
    Definicion primera;
    EXPECT_FALSE(Desde_Cache(1, primera));
    caso.cambia();
    Definicion segunda;
    EXPECT_FALSE(Desde_Cache(caso.idioma, segunda));
    EXPECT_STREQ(segunda.textos[0].c_str(), caso.texto);
    // The full reading wrote the cache again, for the new state.
    Definicion tercera;
    EXPECT_TRUE(Desde_Cache(caso.idioma, tercera));
    EXPECT_STREQ(tercera.textos[0].c_str(), caso.texto);
  }

  // A definition with another number of sections.
  idioma_test::Borra("idioma.fst");
  Definicion primera;
  EXPECT_FALSE(Desde_Cache(0, primera));
  Definicion menos;
  menos.Fin();
  menos.Registra_Seccion(&menos.idiomas);
  menos.Registra_Seccion(&menos.windows);
  EXPECT_FALSE(Desde_Cache(0, menos));
}

TEST_F(IdiomaCache, EveryCutCacheIsRefusedAndRebuilt) {
  Definicion primera;
  EXPECT_FALSE(Desde_Cache(0, primera));
  std::string entera = quorv_test::ReadFileBytes(Ruta("idioma.fst"));
  ASSERT_GT(entera.size(), 40u);
  // The short name after the end mark is optional: a cut after the whole end mark is a cache without it.
  size_t fin_marca = entera.size() - (2 + 3 + 1);
  for (size_t n = 0; n < fin_marca; ++n) {
    SCOPED_TRACE(n);
    Escribe("idioma.fst", entera.substr(0, n));
    Definicion def;
    EXPECT_FALSE(Desde_Cache(0, def));
    EXPECT_STREQ(def.textos[0].c_str(), "t0 map");
    EXPECT_EQ(quorv_test::ReadFileBytes(Ruta("idioma.fst")), entera);
  }
}

TEST_F(IdiomaCache, CorruptCountsAreRefused) {
  Definicion primera;
  EXPECT_FALSE(Desde_Cache(0, primera));
  std::string entera = quorv_test::ReadFileBytes(Ruta("idioma.fst"));
  // Offsets: the header (32), the keyboard string (2 + 0 + 1), the flags (4), then the first section's
  // line count.
  size_t cuenta = 32 + 3 + 4;
  struct Caso {
    char const* nombre;
    size_t posicion;
    std::string bytes;
  } casos[] = {
      {"mark", 0, std::string("\xFD", 1)},
      {"keyboard length", 32, std::string("\xFF\xFF", 2)},
      {"line count", cuenta, std::string("\xFF\xFF", 2)},
      {"line length", cuenta + 2, std::string("\xFF\x7F", 2)},
      {"negative length", cuenta + 2, std::string("\xFE\xFF", 2)},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    std::string mala = entera;
    mala.replace(caso.posicion, caso.bytes.size(), caso.bytes);
    Escribe("idioma.fst", mala);
    Definicion def;
    EXPECT_FALSE(Desde_Cache(0, def));
    EXPECT_STREQ(def.textos[0].c_str(), "t0 map");
  }
}

TEST_F(IdiomaCache, FewerLinesThanTheBuiltInCaptionsAreRefused) {
  // A cache made by a definition whose Windows section held only 3 lines.
  class Corta : public TIdiomaDef {
   public:
    Corta() : TIdiomaDef("prueba.def") {
      Registra_Seccion(&idiomas);
      Registra_Seccion(&windows);
      Registra_Seccion(&textos);
    }
    TIdiomaSeccion windows{"Windows", 'B'};
    TIdiomaSeccion textos{"Textos", 'C'};
  } corta;
  corta.windows.Ajusta_Lineas(3);
  corta.textos.Ajusta_Lineas(2);
  DString error;
  ASSERT_TRUE(corta.Grava_Fast(error)) << error.c_str();
  // Without the language file only the line counts can refuse it.
  idioma_test::Borra("prueba.def");
  Definicion def;
  EXPECT_FALSE(Desde_Cache(0, def, &error));
  EXPECT_EQ(def.windows.Count(), 17);
  EXPECT_STREQ(def.windows.Cancelar->c_str(), "&Cancelar");
}

TEST_F(IdiomaCache, WithoutTheLanguageFileAnyLanguagesCacheIsTaken) {
  Definicion primera;
  EXPECT_FALSE(Desde_Cache(1, primera));
  idioma_test::Borra("prueba.def");
  Definicion segunda;
  EXPECT_TRUE(Desde_Cache(0, segunda));
  EXPECT_STREQ(segunda.textos[0].c_str(), "ft0");

  // Cut short, it is refused, and without the file the reading fails with its message.
  std::string entera = quorv_test::ReadFileBytes(Ruta("idioma.fst"));
  Escribe("idioma.fst", entera.substr(0, entera.size() / 2));
  Definicion tercera;
  DString error;
  EXPECT_FALSE(Desde_Cache(0, tercera, &error));
  EXPECT_NE(error.strstrpos("File idioma.def not found!"), -1) << error.c_str();
}

TEST_F(IdiomaCache, ForcedCodePageMustMatchTheCache) {
  Definicion libre;
  EXPECT_FALSE(Desde_Cache(0, libre));  // written with code page 65001 from the file, not forced

  Definicion forzada;
  forzada.idiomas.codepage_forzado = 1252;
  EXPECT_FALSE(Desde_Cache(0, forzada));  // refused, read in full and written again, forced
  EXPECT_EQ(forzada.idiomas.codepage, 1252);

  Definicion igual;
  igual.idiomas.codepage_forzado = 1252;
  EXPECT_TRUE(Desde_Cache(0, igual));

  Definicion sin_forzar;
  EXPECT_FALSE(Desde_Cache(0, sin_forzar));  // a forced cache is not for a definition that forces nothing

  // Forced or not, the code pages agree.
  Definicion utf8;
  utf8.idiomas.codepage_forzado = 65001;
  EXPECT_TRUE(Desde_Cache(0, utf8));
}

TEST_F(IdiomaCache, ACacheThatCannotBeWrittenDoesNotFailTheReading) {
  ASSERT_EQ(mkdir(Ruta("idioma.fst").c_str(), 0755), 0);
  LogComun log("nocache.log");
  Definicion def;
  DString error;
  EXPECT_TRUE(def.Lee_Idioma(0, error)) << error.c_str();
  EXPECT_STREQ(def.textos[0].c_str(), "t0 map");
  EXPECT_EQ(log.Cuenta("Error creating file: "), 1u) << log.Texto();
  DString error_cache;
  EXPECT_FALSE(def.Grava_Fast(error_cache));
  EXPECT_EQ(error_cache.strstrpos("Error creating file: "), 0);
  EXPECT_NE(error_cache.strstrpos("idioma.fst"), -1);
  rmdir(Ruta("idioma.fst").c_str());
}
