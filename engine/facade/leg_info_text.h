#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TPuntoCoord;

// Appends the text of the leg from `inicio` to `fin`, in lines joined by CR LF: the distance, the
// slope distance and the bearing, each after its caption and "= " ("=" for the bearing). An altitude
// below -950 m counts as 0. A failure while writing keeps what was appended so far.
QUORV_API void Leg_Info_Text(TPuntoCoord const& inicio, TPuntoCoord const& fin, DString& texto);
