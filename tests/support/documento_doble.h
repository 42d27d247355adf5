#pragma once

#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/elemento_gps.h"

namespace quorv_test {

// The document at the root of an element tree, reduced to what elements ask of it: it records the
// files it is asked to load and loads none.
class TDocumentoDoble : public TElementoGPS {
 public:
  TDocumentoDoble() : TElementoGPS(TipoObj_Generico, nullptr) {}

  TElementoGPS* LoadElement(TStringNomFitx& nombre) override {
    cargados.emplace_back(nombre.c_str());
    return nullptr;
  }

  std::vector<std::string> cargados;
};

}  // namespace quorv_test
