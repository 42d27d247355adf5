/*
 * Checks that TErrorTexto keeps its own copy of the text it is built from, and that
 * Lanza_Error_Texto throws that type.
 */
#include "engine/base/error_texto.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrorTexto, CarriesItsOwnCopyOfTheText) {
  std::string texto = "VDGerr:1-x-0,0,0,0";
  try {
    TErrorTexto e(texto.c_str());
    texto.assign("overwritten");
    throw e;
  } catch (TErrorTexto const& e) {
    EXPECT_STREQ(e.Texto(), "VDGerr:1-x-0,0,0,0");
  }
}

TEST(ErrorTexto, ThrownThroughTheHelper) {
  EXPECT_THROW(Lanza_Error_Texto("Error DString n<0"), TErrorTexto);
}
