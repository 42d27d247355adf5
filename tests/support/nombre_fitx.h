#pragma once

#include <string>

#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"

namespace quorv_test {

// The system's name of a Linux path that a test made.
inline TStringNomFitx Nombre(const std::string& linux_path) {
  return TStringNomFitx(plat::InternalName(linux_path.c_str()).c_str());
}

}  // namespace quorv_test
