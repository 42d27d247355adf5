#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/visor_plugin_rasters.h"
#include "platform/library.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// A variant of the test plug-in alone in the engine's list, and viewers open on its rasters, whose
// names choose what it answers.
class VisorTestPlugIn : public ::testing::Test {
 protected:
  void Carga(char const* variante) {
    carpeta_ = NewTempSubdir(std::string("visor_") + variante);
    DString error;
    TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
    lista.Reset();
    ASSERT_EQ(lista.Load_PlugIn(Copia_PlugIn(variante, carpeta_), error), 0) << error.c_str();
    temporal_ = plat::SystemName(lista.plugins[0].carpeta_temporal.Nombre_Sistema().c_str());
  }
  void SetUp() override { Carga("ok"); }
  void TearDown() override { TListaMapasPlugIn::Global().Reset(); }

  // One of the plug-in's test-only entries.
  template <class F>
  F Entrada(char const* nombre) {
    return reinterpret_cast<F>(plat::GetProcAddress(TListaMapasPlugIn::Global().plugins[0].libreria, nombre));
  }

  TStringNomFitx Fichero(std::string const& nombre) { return TStringNomFitx(Interno(carpeta_ + "/" + nombre)); }

  void Abre(TVisorPlugInRasters& visor, std::string const& nombre, char const* valor = nullptr) {
    DString error;
    ASSERT_TRUE(visor.Open(Fichero(nombre), error, 1, valor)) << error.c_str();
  }

  struct Cuentas {
    int32_t aperturas = 0;
    int32_t cierres = 0;
    int32_t zonas = 0;
    int32_t max_en_curso = 0;
  };
  // The plug-in's counts since the last call.
  Cuentas Cuenta() {
    using F = void (*)(int32_t*, int32_t*, int32_t*, int32_t*);
    Cuentas c;
    if (F f = Entrada<F>("QuorvPlugIn_Test_Counts")) f(&c.aperturas, &c.cierres, &c.zonas, &c.max_en_curso);
    return c;
  }

  std::string carpeta_;
  std::string temporal_;
};

}  // namespace quorv_test
