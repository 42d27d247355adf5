#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/dstring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_subtipo.h"

namespace quorv_test {

// The settings that file requests read, set to known folders for a test and given back afterwards,
// and every kind's last folder emptied before and after.
class AjustesTiposFichero : public ::testing::Test {
 protected:
  void SetUp() override {
    TConfig& c = TConfig::Global();
    datos_ = c.Data.c_str();
    mapas_ = c.Maps2.c_str();
    ultimo_track_ = c.Last_Track.c_str();
    fotos_ = c.Dir_Fotos.c_str();
    temporal_ = c.Temporal.c_str();
    formato_ = c.Last_Open_Format;
    solo_datos_ = c.never_show_other_folders;
    c.Data = "\\datos";
    c.Maps2 = "\\mapas1;\\mapas2";
    c.Last_Track = "\\datos\\ultimo.trk";
    c.Dir_Fotos = "\\fotos";
    c.Temporal = "\\temporal";
    c.Last_Open_Format = 2;
    c.never_show_other_folders = false;
    Vacia_Carpetas();
  }
  void TearDown() override {
    TConfig& c = TConfig::Global();
    c.Data = datos_.c_str();
    c.Maps2 = mapas_.c_str();
    c.Last_Track = ultimo_track_.c_str();
    c.Dir_Fotos = fotos_.c_str();
    c.Temporal = temporal_.c_str();
    c.Last_Open_Format = formato_;
    c.never_show_other_folders = solo_datos_;
    Vacia_Carpetas();
  }
  static void Vacia_Carpetas() {
    for (int32_t t = 0; t < kTiposPeticionFichero; ++t) Set_Last_Open_Folder(t, "");
  }

 private:
  std::string datos_, mapas_, ultimo_track_, fotos_, temporal_;
  int32_t formato_ = 0;
  bool solo_datos_ = false;
};

// A text with language lines in it: "{K3}" is line 3 of the section of letter K, "{I0^}" the same with
// its first letter upper-cased.
inline std::string Con_Textos(std::string const& patron) {
  std::string r;
  for (size_t i = 0; i < patron.size(); ++i) {
    if (patron[i] != '{') {
      r += patron[i];
      continue;
    }
    size_t const fin = patron.find('}', i);
    std::string clave = patron.substr(i + 1, fin - i - 1);
    bool const mayuscula = !clave.empty() && clave.back() == '^';
    if (mayuscula) clave.pop_back();
    DString texto = TIdiomaDefGPS::Texto(clave[0], std::stoi(clave.substr(1)));
    if (mayuscula) texto.Primera_Letra_Mayusculas();
    r += texto.c_str();
    i = fin;
  }
  return r;
}

}  // namespace quorv_test
