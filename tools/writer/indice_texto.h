#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writer/indice_writer.h"
#include "tools/writer/texto_codepage.h"

// The texts an index stores, made by the engine's own routines: a tree key or a street name is
// upper-cased, folded and upper-cased again in the map's code page.
std::string Index_Key(std::string const& texto, int32_t codepage);

// The path a street record and its block carry: the area's ancestors below the root, then the area,
// the last four of them.
void Index_Area_Path(std::vector<TIdxArea> const& areas, int32_t area, uint16_t salida[4]);

// The small text description of an index for fixtures, one item a line ('#' starts a comment):
//   version V | method M | codepage CP | blocksize N | emptyblocks N | series 0/1 | postwidth N
//   keyboard TEXT                   (as stored: "**GR" or a layout)
//   prefix TEXT  /  suffix TEXT     (dictionary entries in order; an empty entry 0 comes first)
//   area LEVEL PARENT X0 Y0 X1 Y1 NAME   (areas numbered from 0 in order; PARENT -1 for none)
//   street AREA PREFIX SUFFIX NAME  (the path from the area up to below the root is filled in)
//   segment LINK NETREF A1 A2 B1 B2 (of the street before)
//   postcode AREA TEXT
//   word KEY ITEM...                (an area-tree word as stored)
//   poi CATEGORY NAME               (CATEGORY hexadecimal, -1 none), then
//   point LON LAT                   (degrees, of the point of interest before)
//   nocategories                    (point-of-interest words carry no category)
// Every area of level 8 and above also gets its tree word: country "#" name, as keys are made.
// Texts are in the code page given (default 1252) as the file holds them. False with the line's
// number and the reason.
bool Parse_Index_Text(std::string const& texto, TIdxIndice& indice, std::string& error);

// A generated index: a country, then areas - 1 cities under it (parent bits above 16 from 65535 on),
// and `calles` streets spread over the cities, each with one segment; every city is a tree word.
TIdxIndice Synthetic_Index(int32_t areas, int32_t calles, int32_t version);
