#pragma once

// What every fuzz target shares: a private temporary folder that is the program and configuration
// folder of the process (made before the first input, removed at a clean exit), and files written there
// from the fuzzer's bytes for readers that take a file name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/string_nom_fitx.h"

namespace quorv_fuzz {

// The Linux path of the process's temporary folder.
std::string const& Carpeta();
// Writes the bytes to a file of that name in the folder (replacing it); its Linux path.
std::string Escribe(char const* nombre, uint8_t const* datos, size_t n);
// The system's name of a Linux path.
TStringNomFitx Nombre(std::string const& ruta_linux);
// Escribe, then the system's name of the file.
TStringNomFitx Fichero(char const* nombre, uint8_t const* datos, size_t n);
// Empties the folder (between inputs of readers that leave files behind).
void Vacia_Carpeta();

}  // namespace quorv_fuzz
