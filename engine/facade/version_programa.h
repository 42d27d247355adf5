#pragma once

#include <cstdint>

#include "engine/base/export.h"

// The program's version text ("2.1.6").
QUORV_API char const* Version_Text();
// The version as a number: the text without its points, filled with '0' to three digits and cut to
// three ("2.1.6" gives 216, "3.1" gives 310).
QUORV_API int32_t Version_Number();
// The same for any version text.
QUORV_API int32_t Version_Number_Of(char const* texto);
