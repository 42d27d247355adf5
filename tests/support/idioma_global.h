#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// For a test that loads the engine-wide language definition: puts it back as the test found it when
// the test ends (registered sections, every section's texts, the language fields) together with the
// process code page, which a reading sets. Without it the rest of the program would run with another
// test's tables: lookups that expect the built-in texts get language lines, and a later reading of a
// file whose sections are shorter fails, since a reading never takes lines away.
class IdiomaGlobal {
 public:
  IdiomaGlobal() : def_(TIdiomaDefGPS::Global()), codepage_(DUString::default_codepage) {
    registradas_ = def_.Numero_Secciones();
    idioma_ = def_.Idioma_Seleccionado();
    for (int s = 0; s < TIdiomaDefGPS::kNumSecciones; ++s) {
      TIdiomaSeccion* seccion = def_.Seccion_Letra(static_cast<char>('A' + s));
      std::vector<std::pair<std::string, int>> lineas;
      for (int32_t i = 0; i < seccion->Count(); ++i) {
        DString const* texto = seccion->Texto(i);
        lineas.emplace_back(texto->c_str(), texto->GetCodepage());
      }
      textos_.push_back(std::move(lineas));
    }
    TIdiomaIdiomas const& idiomas = def_.idiomas;
    corto_ = idiomas.corto.c_str();
    teclado_ = idiomas.teclado.c_str();
    codepage_teclado_ = idiomas.teclado.GetCodepage();
    codepage_idiomas_ = idiomas.codepage;
    codepage_forzado_ = idiomas.codepage_forzado;
    derecha_izquierda_ = idiomas.derecha_izquierda;
  }

  ~IdiomaGlobal() {
    for (int s = 0; s < TIdiomaDefGPS::kNumSecciones; ++s) {
      TIdiomaSeccion* seccion = def_.Seccion_Letra(static_cast<char>('A' + s));
      auto const& lineas = textos_[static_cast<size_t>(s)];
      seccion->Ajusta_Lineas(static_cast<int32_t>(lineas.size()));
      for (size_t i = 0; i < lineas.size(); ++i) {
        DString& texto = seccion->lineas[static_cast<int32_t>(i)].texto;
        texto = lineas[i].first.c_str();
        texto.SetCodepage(lineas[i].second);
      }
    }
    def_.DivizADI.Guarda_Linea20();
    def_.Fin();
    for (int s = 0; s < registradas_; ++s) def_.Registra_Seccion(def_.Seccion_Letra(static_cast<char>('A' + s)));
    DString error;
    def_.TIdiomaDef::Init2(idioma_, error, TIdiomaDefGPS::kPrimeraOpcion, TIdiomaDefGPS::kSegundaOpcion);
    TIdiomaIdiomas& idiomas = def_.idiomas;
    idiomas.corto = corto_.c_str();
    idiomas.teclado = teclado_.c_str();
    idiomas.teclado.SetCodepage(codepage_teclado_);
    idiomas.Olvida_Teclado_UTF16();
    idiomas.codepage = codepage_idiomas_;
    idiomas.codepage_forzado = codepage_forzado_;
    idiomas.derecha_izquierda = derecha_izquierda_;
    DUString::default_codepage = codepage_;
    // The cache of this test's reading is not for the next test's definition.
    std::remove((TempDir() + "/idioma.fst").c_str());
  }

  IdiomaGlobal(IdiomaGlobal const&) = delete;
  IdiomaGlobal& operator=(IdiomaGlobal const&) = delete;

 private:
  TIdiomaDefGPS& def_;
  int codepage_;
  int32_t registradas_ = 0;
  int idioma_ = 0;
  std::vector<std::vector<std::pair<std::string, int>>> textos_;
  std::string corto_;
  std::string teclado_;
  int codepage_teclado_ = 0;
  int codepage_idiomas_ = 0;
  int codepage_forzado_ = 0;
  bool derecha_izquierda_ = false;
};

}  // namespace quorv_test
