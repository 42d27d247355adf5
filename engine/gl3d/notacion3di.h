#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"

// The value notations of the 3DI model lines, shared by the readers of the elements and of the scene.
// A value in the wrong form is raised as the foundation's text exception (`TErrorTexto`) carrying the
// element's message; the scene's reader catches it and stops there.

// "[x,y,z]": the text begins with "[" and ends at its first "]" (what follows is ignored); exactly
// three pieces, each an arithmetic expression, each finite. Raises "Error reading coord".
QUORV_API void LeeCoord3Di(vector3D& out, CDString const& texto);

// "(r,g,b)": the text begins with "(" and ends at its last ")"; exactly three decimal integers of which
// the low 8 bits count; the colour word r + 256 g + 65536 b, alpha 0. Raises "Error reading color".
QUORV_API void LeeColor3Di(TColorIG& out, CDString const& texto);

// A plain decimal number from the start of the text: sign, digits and a fraction after a point, no
// exponent; 0 without one.
QUORV_API double LeeNumero3Di(CDString const& texto);
// The standard decimal conversion in the C locale (blanks, sign, digits, point, exponent) from the
// start of the text; 0 without a number. "SCALE" and "LINEWIDTH" read theirs so.
QUORV_API double LeeDecimal3Di(CDString const& texto);
// A decimal integer from the start of the text (blanks and a sign allowed, saturated to 32 bits); 0
// without one.
QUORV_API int LeeEntero3Di(CDString const& texto);

// The value split at `separador` into at most `maximo` fields (the vector is emptied first): empty
// fields between separators count, a separator at the very end adds none, and the field after
// `maximo` - 1 separators holds the rest of the text, further separators included. The count.
QUORV_API int Campos3Di(CDString const& texto, char separador, int maximo, Vector<DString>& campos);

// The fields of an element's value, which must be exactly `n`; otherwise `mensaje` is raised.
QUORV_API void CamposExactos3Di(CDString const& texto, int n, char const* mensaje, Vector<DString>& campos);
