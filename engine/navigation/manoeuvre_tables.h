#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

// The static tables that give a manoeuvre code of a calculated route its arrow icon and its voice
// word, and the builders of the word lists the voice guidance speaks. The words only name sound files:
// whether a file exists is the sound queue's business.

// The code that keeps the icon of the manoeuvre before it (the exit of a roundabout shows the ring).
constexpr int32_t kCodigoRepiteSimbolo = 504;
// The word "then" that chains two manoeuvres.
constexpr int32_t kCodigoLuego = 600;

// The symbol name of the code's arrow: the folder of "IconosBalizas_Tot_2", the icon set
// ("navigation.zip", or "navigation_night.zip" under night vision) and the icon's name without
// extension, which the symbol lookup completes with "png" or "bmp". For 504 the name given (the
// carried symbol) is the answer, so an empty one gives none. False, and the name untouched, for a code
// without icon.
QUORV_API bool Icon_For_Manoeuvre(int32_t codigo, DString& nombre);
// The same with the icon set chosen by the caller.
QUORV_API bool Icon_For_Manoeuvre(int32_t codigo, DString& nombre, bool noche);

// "symbols\sounds\current\" + word + ".wav" in the program folder.
QUORV_API void Word_File(char const* palabra, DString& nombre);
// The sound file of the code's word; false, and the name untouched, for a code without word.
QUORV_API bool Word_For_Manoeuvre(int32_t codigo, DString& nombre);
// 505-512 (rings driven anticlockwise) and 551-558 (clockwise).
QUORV_API bool Is_Roundabout_Code(int32_t codigo);
// Appends the sound files that speak the code: a roundabout "RbCross" and "RbExit" with the exit's
// digit, any other code its word. Whether a file was added.
QUORV_API bool Manoeuvre_Words(int32_t codigo, Vector<DString>& lista);
// Appends "after" and the rounded distance: "50" to "800" with "Meters" below 1000 m, "1Km" up to
// 1500 m, "3Km" above.
QUORV_API void Distance_Words(double metros, Vector<DString>& lista);
