#pragma once

#include <cstdint>
#include <string>

// The writer's one conversion of OpenStreetMap's UTF-8 into a map's single-byte code page: map labels,
// header texts and index names all go through it, so that a name reads the same on the map and in its
// search index. It is the engine's code-page layer (TCodePages: UTF-8 to UTF-16, then to the code page
// by the loaded table or the system's conversion), not a table of the writer's own.
//
// What the code page lacks: each character it has no byte for, and each byte sequence that is no UTF-8,
// becomes one "?"; everything else stands as it is. The answer is false when anything was replaced, for
// the caller to report.
bool Utf8_To_Codepage(std::string const& utf8, int32_t codepage, std::string& salida);

// Whether a converted text still holds something to type: a letter or digit that the code page held
// (a name that was all "?", blanks and signs cannot be searched for).
bool Codepage_Text_Has_Letters(std::string const& texto);
