#pragma once

#include <filesystem>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// A copy of a test plug-in variant ("ok", "v3" ...) in `carpeta` (Linux form), under `nombre` when
// given; its internal name.
inline TStringNomFitx Copia_PlugIn(char const* variante, std::string const& carpeta, std::string nombre = "") {
  if (nombre.empty()) nombre = std::string("QuorvPlugIn_Test_") + variante + ".so";
  std::filesystem::copy_file(std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvPlugIn_Test_" + variante + ".so",
                             carpeta + "/" + nombre, std::filesystem::copy_options::overwrite_existing);
  TStringNomFitx f;
  f.Set_Nombre_Sistema(plat::InternalName((carpeta + "/" + nombre).c_str()).c_str());
  return f;
}

// The scan pattern of a folder (Linux form).
inline TStringNomFitx Patron(std::string const& carpeta) {
  TStringNomFitx f;
  f.Set_Nombre_Sistema(plat::InternalName((carpeta + "/QuorvPlugIn_*.so").c_str()).c_str());
  return f;
}

// A file's internal name.
inline DString Interno(std::string const& linux_path) { return DString(plat::InternalName(linux_path.c_str()).c_str()); }

}  // namespace quorv_test
