/*
 * Converts text between code pages and UTF-16 and folds, upper-cases and lower-cases it. A
 * conversion tries a table loaded from file first, then the own UTF-8 codec, then iconv, and last
 * a plain byte-for-unit copy; single-byte case and folding use the loaded table or else the
 * built-in rules for Western, Turkish and right-to-left pages. Table files are validated as a
 * whole before they join the list, and the last lookup in that list is kept in one atomic word
 * that must be cleared whenever the list changes. Conversions called with a null buffer only count
 * the output, and 0 is returned when a given buffer is too small.
 */
#include "engine/base/code_pages.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"

namespace {

// Stands for input that cannot be decoded, both in the own UTF-8 codec and in the iconv route to
// UTF-16.
constexpr char16_t kReemplazo = 0xFFFD;
constexpr char const* kCabeceraFichero = "QuorvGPS-codepage table file";
// A table of 5 blocks with its four byte tables is about 2.4 KB; anything far larger is not a table.
constexpr int kMaxBytesFichero = 64 * 1024;

// Packs code page and table index into one word, so that both can be loaded and stored in a single
// atomic step. The index goes through uint32_t first: a plain widening of -1 would set the upper
// 32 bits too and destroy the code page. Page 1252 with index -1 gives 0x000004E4FFFFFFFF.
uint64_t Empaqueta(int32_t codepage, int32_t indice) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(codepage)) << 32) | static_cast<uint32_t>(indice);
}

// ---- Built-in rules ----

bool Es_Separador_Plegable(unsigned char c) { return c == '\'' || c == '-' || c == '_'; }

// The plain letter of a Western (1252) letter from 0x80 up, 0 when the byte is no letter. The thorns
// fold with their own case: 0xDE is the capital, 0xFE the small one.
unsigned char Letra_Occidental(unsigned char c) {
  // The switch takes the letters that lie outside the runs tested below it. 0xD7 and 0xF7, the
  // multiplication and division signs, match neither a case nor a run and so come out as 0.
  switch (c) {
    case 0x8A: return 'S';
    case 0x8C: return 'O';
    case 0x8E: return 'Z';
    case 0x9A: return 's';
    case 0x9C: return 'o';
    case 0x9E: return 'z';
    case 0x9F: return 'Y';
    case 0xC7: return 'C';
    case 0xD0: return 'D';
    case 0xD1: return 'N';
    case 0xD8: return 'O';
    case 0xDD: return 'Y';
    case 0xDE: return 'Y';
    case 0xDF: return 's';
    case 0xE7: return 'c';
    case 0xF0: return 'd';
    case 0xF1: return 'n';
    case 0xF8: return 'o';
    case 0xFD: return 'y';
    case 0xFE: return 'y';
    case 0xFF: return 'y';
    default: break;
  }
  if (c >= 0xC0 && c <= 0xC6) return 'A';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c >= 0xD2 && c <= 0xD6) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  if (c >= 0xE0 && c <= 0xE6) return 'a';
  if (c >= 0xE8 && c <= 0xEB) return 'e';
  if (c >= 0xEC && c <= 0xEF) return 'i';
  if (c >= 0xF2 && c <= 0xF6) return 'o';
  if (c >= 0xF9 && c <= 0xFC) return 'u';
  return 0;
}

// Overrides the six bytes where the Turkish page holds other letters than the Western one and
// leaves the rest to the Western function. Both the dotted capital (0xDD) and the dotless small i
// (0xFD) lose their distinction here.
unsigned char Letra_Turca(unsigned char c) {
  switch (c) {
    case 0xD0: return 'G';
    case 0xDD: return 'I';
    case 0xDE: return 'S';
    case 0xF0: return 'g';
    case 0xFD: return 'i';
    case 0xFE: return 's';
    default: return Letra_Occidental(c);
  }
}

// Selects the built-in folding and case rules, which serve pages without a loaded table and fill
// the byte tables of version 1 files.
enum class Regla { kOccidental, kTurca, kDerechaIzquierda };

// Page numbers not named here, 0 and negative ones included, fall to the Western rule. The two
// right-to-left pages get a rule of their own because their letters from 0x80 up have neither case
// nor a plain Latin letter.
Regla Regla_De(int codepage) {
  if (codepage == 1254) return Regla::kTurca;
  if (codepage == 1255 || codepage == 1256) return Regla::kDerechaIzquierda;
  return Regla::kOccidental;
}

// Folds one byte by rule. Separators are tested before the ASCII shortcut because they are
// themselves below 0x80. In search mode a separator becomes a blank and a byte without a plain
// letter stays; in strict mode the separator stays and such a byte becomes '-'. So 0xE9 gives 'e'
// in both modes on the Western page, while 0xD7 gives 0xD7 or '-'.
unsigned char Pliega_Interna(Regla regla, unsigned char c, int modo) {
  if (Es_Separador_Plegable(c)) return modo == TCodePages::kPliegaBusqueda ? ' ' : c;
  if (c < 0x80) return c;
  unsigned char letra = 0;
  if (regla == Regla::kOccidental) letra = Letra_Occidental(c);
  if (regla == Regla::kTurca) letra = Letra_Turca(c);
  // Under the right-to-left rule neither function above ran, so the letter is still 0 and each
  // byte from 0x80 up takes the line below.
  if (letra != 0) return letra;
  return modo == TCodePages::kPliegaBusqueda ? c : '-';
}

// Upper case of a byte from 0x80 up with accents; the byte itself when it has none.
unsigned char Mayuscula_Interna(Regla regla, unsigned char c) {
  // These four pairs do not lie 0x20 apart, so they must be settled before the subtraction below.
  // 0xFF minus 0x20 would be 0xDF, the sharp s, instead of the capital 0x9F.
  if (regla == Regla::kDerechaIzquierda) return c;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: break;
  }
  if (regla == Regla::kOccidental) {
    // The range stops at 0xF6 and resumes at 0xF8 to leave out the division sign 0xF7, which would
    // otherwise turn into the multiplication sign 0xD7.
    if (c >= 0xE0 && c <= 0xF6) return c - 0x20;
    if (c >= 0xF8 && c <= 0xFE) return c - 0x20;  // 0xFE small thorn to 0xDE capital thorn
    return c;
  }
  // Turkish: the dotless small i has the plain capital I for its capital.
  if (c == 0xFD) return 'I';
  // 0xFD has already returned above, so the range may run across it. On this page the subtraction
  // also pairs 0xF0 with 0xD0 and 0xFE with 0xDE.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  return c;
}

// Reverse of the upper-casing, with one loss on the Turkish page: 0xFD goes up to the ASCII letter
// 'I', and nothing here leads back to 0xFD.
unsigned char Minuscula_Interna(Regla regla, unsigned char c) {
  if (regla == Regla::kDerechaIzquierda) return c;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: break;
  }
  if (regla == Regla::kOccidental) {
    // The gap at 0xD7 keeps the multiplication sign as it is, and the end at 0xDE keeps out the
    // sharp s, which is already a small letter.
    if (c >= 0xC0 && c <= 0xD6) return c + 0x20;
    if (c >= 0xD8 && c <= 0xDE) return c + 0x20;
    return c;
  }
  // Turkish: the dotted capital I has the plain small i.
  if (c == 0xDD) return 'i';
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

// ---- Unicode tables of UTF-8 text (from the Unicode character database) ----

struct Par {
  // The search key. Busca_Par does a binary search on it, so the rows of each table must stay in
  // ascending order of this field; a row added out of place could hide itself and its neighbours.
  char32_t de;
  // The character that replaces the key.
  char32_t a;
};

// Simple upper case of U+0061-U+01BE (but U+00B5, U+019B) and of U+0260, U+0268, U+0275, U+0288,
// U+028B.
constexpr Par kMayusculas[] = {
    {0x0061, 0x0041}, {0x0062, 0x0042}, {0x0063, 0x0043}, {0x0064, 0x0044}, {0x0065, 0x0045}, {0x0066, 0x0046},
    {0x0067, 0x0047}, {0x0068, 0x0048}, {0x0069, 0x0049}, {0x006A, 0x004A}, {0x006B, 0x004B}, {0x006C, 0x004C},
    {0x006D, 0x004D}, {0x006E, 0x004E}, {0x006F, 0x004F}, {0x0070, 0x0050}, {0x0071, 0x0051}, {0x0072, 0x0052},
    {0x0073, 0x0053}, {0x0074, 0x0054}, {0x0075, 0x0055}, {0x0076, 0x0056}, {0x0077, 0x0057}, {0x0078, 0x0058},
    {0x0079, 0x0059}, {0x007A, 0x005A}, {0x00E0, 0x00C0}, {0x00E1, 0x00C1}, {0x00E2, 0x00C2}, {0x00E3, 0x00C3},
    {0x00E4, 0x00C4}, {0x00E5, 0x00C5}, {0x00E6, 0x00C6}, {0x00E7, 0x00C7}, {0x00E8, 0x00C8}, {0x00E9, 0x00C9},
    {0x00EA, 0x00CA}, {0x00EB, 0x00CB}, {0x00EC, 0x00CC}, {0x00ED, 0x00CD}, {0x00EE, 0x00CE}, {0x00EF, 0x00CF},
    {0x00F0, 0x00D0}, {0x00F1, 0x00D1}, {0x00F2, 0x00D2}, {0x00F3, 0x00D3}, {0x00F4, 0x00D4}, {0x00F5, 0x00D5},
    {0x00F6, 0x00D6}, {0x00F8, 0x00D8}, {0x00F9, 0x00D9}, {0x00FA, 0x00DA}, {0x00FB, 0x00DB}, {0x00FC, 0x00DC},
    {0x00FD, 0x00DD}, {0x00FE, 0x00DE}, {0x00FF, 0x0178}, {0x0101, 0x0100}, {0x0103, 0x0102}, {0x0105, 0x0104},
    {0x0107, 0x0106}, {0x0109, 0x0108}, {0x010B, 0x010A}, {0x010D, 0x010C}, {0x010F, 0x010E}, {0x0111, 0x0110},
    {0x0113, 0x0112}, {0x0115, 0x0114}, {0x0117, 0x0116}, {0x0119, 0x0118}, {0x011B, 0x011A}, {0x011D, 0x011C},
    {0x011F, 0x011E}, {0x0121, 0x0120}, {0x0123, 0x0122}, {0x0125, 0x0124}, {0x0127, 0x0126}, {0x0129, 0x0128},
    {0x012B, 0x012A}, {0x012D, 0x012C}, {0x012F, 0x012E}, {0x0131, 0x0049}, {0x0133, 0x0132}, {0x0135, 0x0134},
    {0x0137, 0x0136}, {0x013A, 0x0139}, {0x013C, 0x013B}, {0x013E, 0x013D}, {0x0140, 0x013F}, {0x0142, 0x0141},
    {0x0144, 0x0143}, {0x0146, 0x0145}, {0x0148, 0x0147}, {0x014B, 0x014A}, {0x014D, 0x014C}, {0x014F, 0x014E},
    {0x0151, 0x0150}, {0x0153, 0x0152}, {0x0155, 0x0154}, {0x0157, 0x0156}, {0x0159, 0x0158}, {0x015B, 0x015A},
    {0x015D, 0x015C}, {0x015F, 0x015E}, {0x0161, 0x0160}, {0x0163, 0x0162}, {0x0165, 0x0164}, {0x0167, 0x0166},
    {0x0169, 0x0168}, {0x016B, 0x016A}, {0x016D, 0x016C}, {0x016F, 0x016E}, {0x0171, 0x0170}, {0x0173, 0x0172},
    {0x0175, 0x0174}, {0x0177, 0x0176}, {0x017A, 0x0179}, {0x017C, 0x017B}, {0x017E, 0x017D}, {0x017F, 0x0053},
    {0x0180, 0x0243}, {0x0183, 0x0182}, {0x0185, 0x0184}, {0x0188, 0x0187}, {0x018C, 0x018B}, {0x0192, 0x0191},
    {0x0195, 0x01F6}, {0x0199, 0x0198}, {0x019A, 0x023D}, {0x019E, 0x0220}, {0x01A1, 0x01A0}, {0x01A3, 0x01A2},
    {0x01A5, 0x01A4}, {0x01A8, 0x01A7}, {0x01AD, 0x01AC}, {0x01B0, 0x01AF}, {0x01B4, 0x01B3}, {0x01B6, 0x01B5},
    {0x01B9, 0x01B8}, {0x01BD, 0x01BC}, {0x0260, 0x0193}, {0x0268, 0x0197}, {0x0275, 0x019F}, {0x0288, 0x01AE},
    {0x028B, 0x01B2},
};
// Simple lower case of U+0041-U+01BC (but U+018B, U+01A6; U+0130 gives i) and of U+01F6, U+023D,
// U+1E9E (which gives the small sharp s).
constexpr Par kMinusculas[] = {
    {0x0041, 0x0061}, {0x0042, 0x0062}, {0x0043, 0x0063}, {0x0044, 0x0064}, {0x0045, 0x0065}, {0x0046, 0x0066},
    {0x0047, 0x0067}, {0x0048, 0x0068}, {0x0049, 0x0069}, {0x004A, 0x006A}, {0x004B, 0x006B}, {0x004C, 0x006C},
    {0x004D, 0x006D}, {0x004E, 0x006E}, {0x004F, 0x006F}, {0x0050, 0x0070}, {0x0051, 0x0071}, {0x0052, 0x0072},
    {0x0053, 0x0073}, {0x0054, 0x0074}, {0x0055, 0x0075}, {0x0056, 0x0076}, {0x0057, 0x0077}, {0x0058, 0x0078},
    {0x0059, 0x0079}, {0x005A, 0x007A}, {0x00C0, 0x00E0}, {0x00C1, 0x00E1}, {0x00C2, 0x00E2}, {0x00C3, 0x00E3},
    {0x00C4, 0x00E4}, {0x00C5, 0x00E5}, {0x00C6, 0x00E6}, {0x00C7, 0x00E7}, {0x00C8, 0x00E8}, {0x00C9, 0x00E9},
    {0x00CA, 0x00EA}, {0x00CB, 0x00EB}, {0x00CC, 0x00EC}, {0x00CD, 0x00ED}, {0x00CE, 0x00EE}, {0x00CF, 0x00EF},
    {0x00D0, 0x00F0}, {0x00D1, 0x00F1}, {0x00D2, 0x00F2}, {0x00D3, 0x00F3}, {0x00D4, 0x00F4}, {0x00D5, 0x00F5},
    {0x00D6, 0x00F6}, {0x00D8, 0x00F8}, {0x00D9, 0x00F9}, {0x00DA, 0x00FA}, {0x00DB, 0x00FB}, {0x00DC, 0x00FC},
    {0x00DD, 0x00FD}, {0x00DE, 0x00FE}, {0x0100, 0x0101}, {0x0102, 0x0103}, {0x0104, 0x0105}, {0x0106, 0x0107},
    {0x0108, 0x0109}, {0x010A, 0x010B}, {0x010C, 0x010D}, {0x010E, 0x010F}, {0x0110, 0x0111}, {0x0112, 0x0113},
    {0x0114, 0x0115}, {0x0116, 0x0117}, {0x0118, 0x0119}, {0x011A, 0x011B}, {0x011C, 0x011D}, {0x011E, 0x011F},
    {0x0120, 0x0121}, {0x0122, 0x0123}, {0x0124, 0x0125}, {0x0126, 0x0127}, {0x0128, 0x0129}, {0x012A, 0x012B},
    {0x012C, 0x012D}, {0x012E, 0x012F}, {0x0130, 0x0069}, {0x0132, 0x0133}, {0x0134, 0x0135}, {0x0136, 0x0137},
    {0x0139, 0x013A}, {0x013B, 0x013C}, {0x013D, 0x013E}, {0x013F, 0x0140}, {0x0141, 0x0142}, {0x0143, 0x0144},
    {0x0145, 0x0146}, {0x0147, 0x0148}, {0x014A, 0x014B}, {0x014C, 0x014D}, {0x014E, 0x014F}, {0x0150, 0x0151},
    {0x0152, 0x0153}, {0x0154, 0x0155}, {0x0156, 0x0157}, {0x0158, 0x0159}, {0x015A, 0x015B}, {0x015C, 0x015D},
    {0x015E, 0x015F}, {0x0160, 0x0161}, {0x0162, 0x0163}, {0x0164, 0x0165}, {0x0166, 0x0167}, {0x0168, 0x0169},
    {0x016A, 0x016B}, {0x016C, 0x016D}, {0x016E, 0x016F}, {0x0170, 0x0171}, {0x0172, 0x0173}, {0x0174, 0x0175},
    {0x0176, 0x0177}, {0x0178, 0x00FF}, {0x0179, 0x017A}, {0x017B, 0x017C}, {0x017D, 0x017E}, {0x0181, 0x0253},
    {0x0182, 0x0183}, {0x0184, 0x0185}, {0x0186, 0x0254}, {0x0187, 0x0188}, {0x0189, 0x0256}, {0x018A, 0x0257},
    {0x018E, 0x01DD}, {0x018F, 0x0259}, {0x0190, 0x025B}, {0x0191, 0x0192}, {0x0193, 0x0260}, {0x0194, 0x0263},
    {0x0196, 0x0269}, {0x0197, 0x0268}, {0x0198, 0x0199}, {0x019C, 0x026F}, {0x019D, 0x0272}, {0x019F, 0x0275},
    {0x01A0, 0x01A1}, {0x01A2, 0x01A3}, {0x01A4, 0x01A5}, {0x01A7, 0x01A8}, {0x01A9, 0x0283}, {0x01AC, 0x01AD},
    {0x01AE, 0x0288}, {0x01AF, 0x01B0}, {0x01B1, 0x028A}, {0x01B2, 0x028B}, {0x01B3, 0x01B4}, {0x01B5, 0x01B6},
    {0x01B7, 0x0292}, {0x01B8, 0x01B9}, {0x01BC, 0x01BD}, {0x01F6, 0x0195}, {0x023D, 0x019A}, {0x1E9E, 0x00DF},
};
// The plain letter of the letters of U+00C0-U+017F (first letter of the canonical decomposition, but
// U+0138, U+0149, U+014A, U+014B, U+0152, U+0153, U+017F) and of the letters without decomposition.
constexpr Par kPliegues[] = {
    {0x00C0, 0x0041}, {0x00C1, 0x0041}, {0x00C2, 0x0041}, {0x00C3, 0x0041}, {0x00C4, 0x0041}, {0x00C5, 0x0041},
    {0x00C6, 0x0041}, {0x00C7, 0x0043}, {0x00C8, 0x0045}, {0x00C9, 0x0045}, {0x00CA, 0x0045}, {0x00CB, 0x0045},
    {0x00CC, 0x0049}, {0x00CD, 0x0049}, {0x00CE, 0x0049}, {0x00CF, 0x0049}, {0x00D0, 0x0044}, {0x00D1, 0x004E},
    {0x00D2, 0x004F}, {0x00D3, 0x004F}, {0x00D4, 0x004F}, {0x00D5, 0x004F}, {0x00D6, 0x004F}, {0x00D8, 0x004F},
    {0x00D9, 0x0055}, {0x00DA, 0x0055}, {0x00DB, 0x0055}, {0x00DC, 0x0055}, {0x00DD, 0x0059}, {0x00DE, 0x0059},
    {0x00DF, 0x0073}, {0x00E0, 0x0061}, {0x00E1, 0x0061}, {0x00E2, 0x0061}, {0x00E3, 0x0061}, {0x00E4, 0x0061},
    {0x00E5, 0x0061}, {0x00E6, 0x0061}, {0x00E7, 0x0063}, {0x00E8, 0x0065}, {0x00E9, 0x0065}, {0x00EA, 0x0065},
    {0x00EB, 0x0065}, {0x00EC, 0x0069}, {0x00ED, 0x0069}, {0x00EE, 0x0069}, {0x00EF, 0x0069}, {0x00F0, 0x0064},
    {0x00F1, 0x006E}, {0x00F2, 0x006F}, {0x00F3, 0x006F}, {0x00F4, 0x006F}, {0x00F5, 0x006F}, {0x00F6, 0x006F},
    {0x00F8, 0x006F}, {0x00F9, 0x0075}, {0x00FA, 0x0075}, {0x00FB, 0x0075}, {0x00FC, 0x0075}, {0x00FD, 0x0079},
    {0x00FE, 0x0079}, {0x00FF, 0x0079}, {0x0100, 0x0041}, {0x0101, 0x0061}, {0x0102, 0x0041}, {0x0103, 0x0061},
    {0x0104, 0x0041}, {0x0105, 0x0061}, {0x0106, 0x0043}, {0x0107, 0x0063}, {0x0108, 0x0043}, {0x0109, 0x0063},
    {0x010A, 0x0043}, {0x010B, 0x0063}, {0x010C, 0x0043}, {0x010D, 0x0063}, {0x010E, 0x0044}, {0x010F, 0x0064},
    {0x0110, 0x0044}, {0x0111, 0x0064}, {0x0112, 0x0045}, {0x0113, 0x0065}, {0x0114, 0x0045}, {0x0115, 0x0065},
    {0x0116, 0x0045}, {0x0117, 0x0065}, {0x0118, 0x0045}, {0x0119, 0x0065}, {0x011A, 0x0045}, {0x011B, 0x0065},
    {0x011C, 0x0047}, {0x011D, 0x0067}, {0x011E, 0x0047}, {0x011F, 0x0067}, {0x0120, 0x0047}, {0x0121, 0x0067},
    {0x0122, 0x0047}, {0x0123, 0x0067}, {0x0124, 0x0048}, {0x0125, 0x0068}, {0x0126, 0x0048}, {0x0127, 0x0068},
    {0x0128, 0x0049}, {0x0129, 0x0069}, {0x012A, 0x0049}, {0x012B, 0x0069}, {0x012C, 0x0049}, {0x012D, 0x0069},
    {0x012E, 0x0049}, {0x012F, 0x0069}, {0x0130, 0x0049}, {0x0131, 0x0069}, {0x0132, 0x0049}, {0x0133, 0x0069},
    {0x0134, 0x004A}, {0x0135, 0x006A}, {0x0136, 0x004B}, {0x0137, 0x006B}, {0x0139, 0x004C}, {0x013A, 0x006C},
    {0x013B, 0x004C}, {0x013C, 0x006C}, {0x013D, 0x004C}, {0x013E, 0x006C}, {0x013F, 0x004C}, {0x0140, 0x006C},
    {0x0141, 0x004C}, {0x0142, 0x006C}, {0x0143, 0x004E}, {0x0144, 0x006E}, {0x0145, 0x004E}, {0x0146, 0x006E},
    {0x0147, 0x004E}, {0x0148, 0x006E}, {0x014C, 0x004F}, {0x014D, 0x006F}, {0x014E, 0x004F}, {0x014F, 0x006F},
    {0x0150, 0x004F}, {0x0151, 0x006F}, {0x0154, 0x0052}, {0x0155, 0x0072}, {0x0156, 0x0052}, {0x0157, 0x0072},
    {0x0158, 0x0052}, {0x0159, 0x0072}, {0x015A, 0x0053}, {0x015B, 0x0073}, {0x015C, 0x0053}, {0x015D, 0x0073},
    {0x015E, 0x0053}, {0x015F, 0x0073}, {0x0160, 0x0053}, {0x0161, 0x0073}, {0x0162, 0x0054}, {0x0163, 0x0074},
    {0x0164, 0x0054}, {0x0165, 0x0074}, {0x0166, 0x0054}, {0x0167, 0x0074}, {0x0168, 0x0055}, {0x0169, 0x0075},
    {0x016A, 0x0055}, {0x016B, 0x0075}, {0x016C, 0x0055}, {0x016D, 0x0075}, {0x016E, 0x0055}, {0x016F, 0x0075},
    {0x0170, 0x0055}, {0x0171, 0x0075}, {0x0172, 0x0055}, {0x0173, 0x0075}, {0x0174, 0x0057}, {0x0175, 0x0077},
    {0x0176, 0x0059}, {0x0177, 0x0079}, {0x0178, 0x0059}, {0x0179, 0x005A}, {0x017A, 0x007A}, {0x017B, 0x005A},
    {0x017C, 0x007A}, {0x017D, 0x005A}, {0x017E, 0x007A}, {0x0180, 0x0062}, {0x0181, 0x0042}, {0x0182, 0x0042},
    {0x0183, 0x0062}, {0x0187, 0x0043}, {0x0188, 0x0063}, {0x018A, 0x0044}, {0x018C, 0x0064}, {0x0191, 0x0046},
    {0x0192, 0x0066}, {0x0193, 0x0047}, {0x0195, 0x0068}, {0x0197, 0x0049}, {0x0198, 0x004B}, {0x0199, 0x006B},
    {0x019A, 0x006C}, {0x019D, 0x004E}, {0x019E, 0x006E}, {0x019F, 0x004F}, {0x01A0, 0x004F}, {0x01A1, 0x006F},
    {0x01A2, 0x004F}, {0x01A3, 0x006F}, {0x01A4, 0x0050}, {0x01A5, 0x0070}, {0x01AC, 0x0054}, {0x01AD, 0x0074},
    {0x01AE, 0x0054}, {0x01AF, 0x0055}, {0x01B0, 0x0075}, {0x01B2, 0x0056}, {0x01B3, 0x0059}, {0x01B4, 0x0079},
    {0x01B5, 0x005A}, {0x01B6, 0x007A}, {0x01F6, 0x0048}, {0x023D, 0x004C}, {0x0260, 0x0067}, {0x0268, 0x0069},
    {0x0275, 0x006F}, {0x0288, 0x0074}, {0x028B, 0x0076}, {0x1E9E, 0x0053},
};

// Finds the first row whose key is not below `c`. That row may belong to a larger character, or be
// the end of the table, so the key is compared again before use. A character without a row maps to
// itself, which lets callers pass in anything.
char32_t Busca_Par(Par const* tabla, size_t n, char32_t c) {
  Par const* fin = tabla + n;
  Par const* p = std::lower_bound(tabla, fin, c, [](Par const& a, char32_t v) { return a.de < v; });
  return p != fin && p->de == c ? p->a : c;
}

// ---- The own UTF-8 codec ----

// Decodes one character at `p` (n bytes remain, n >= 1). Gives the code point and the bytes taken, or
// U+FFFD for a bad sequence: a lead whose continuation bytes are missing or wrong takes itself and the
// good continuation bytes before the wrong one; a stray continuation byte or 0xF8-0xFF takes one byte.
// Overlong forms, encoded surrogates and values above U+10FFFF are refused as a whole, so that an
// encoded ASCII byte never slips past a check on bytes.
char32_t Decodifica_Utf8(unsigned char const* p, int n, int& tomados, bool& valido) {
  // Precondition: at least one byte remains, as this one is read without a check. Callers advance
  // by `tomados`, which is at least 1 on each path, so their loops end on damaged text too.
  unsigned char b = p[0];
  valido = true;
  tomados = 1;
  if (b < 0x80) return b;
  int extra = 0;
  char32_t valor = 0;
  char32_t minimo = 0;
  // The lead byte tells how many continuation bytes follow and supplies the top bits. `minimo` is
  // the smallest value that needs this length, and is used after the loop to refuse overlong
  // forms.
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    valor = b & 0x1F;
    minimo = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    valor = b & 0x0F;
    minimo = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    valor = b & 0x07;
    minimo = 0x10000;
  } else {
    valido = false;
    return kReemplazo;
  }
  for (int k = 1; k <= extra; ++k) {
    // The length test comes first, so that a character cut off by the end of the text is not read
    // past it. For E2 82 41 the loop stops at k = 2: two bytes are taken as one bad sequence, and
    // the 'A' is decoded on the next call.
    if (k >= n || (p[k] & 0xC0) != 0x80) {
      tomados = k;
      valido = false;
      return kReemplazo;
    }
    // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 0x82 and ends as
    // 0x20AC.
    valor = (valor << 6) | (p[k] & 0x3F);
  }
  tomados = extra + 1;
  // The sequence is well formed by now, so a refusal takes all its bytes. C0 AF decodes to 0x2F,
  // below the minimum of 0x80, and gives one U+FFFD rather than a slash.
  if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) {
    valido = false;
    return kReemplazo;
  }
  return valor;
}

// Must agree with Codifica_Utf8: Wide_A_Utf8 checks for room with this length before it lets the
// encoder write.
int Longitud_Utf8(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes 1 to 4 bytes without a terminator and without checking the room; the caller has to
// provide it. The value is not checked either, so surrogates must have been replaced before.
int Codifica_Utf8(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

// Converts, or only counts when there is no buffer; both run the same decoding, so the count is
// exactly what the conversion needs. A refused sequence becomes one U+FFFD. When the buffer is too
// small the result is 0, although the part that did fit has already been written.
int Utf8_A_Wide(unsigned char const* p, int n, char16_t* buffer, int capacidad) {
  int escritos = 0;
  int i = 0;
  while (i < n) {
    int tomados = 0;
    bool valido = false;
    char32_t c = Decodifica_Utf8(p + i, n - i, tomados, valido);
    i += tomados;
    int unidades = c >= 0x10000 ? 2 : 1;
    if (buffer != nullptr) {
      if (escritos + unidades > capacidad) return 0;
      if (unidades == 2) {
        // Splits a character above U+FFFF into a surrogate pair. For U+1F600 the offset is 0xF600:
        // its top part 0x3D gives 0xD83D, and the low ten bits, 0x200, give 0xDE00.
        buffer[escritos] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        buffer[escritos + 1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        buffer[escritos] = static_cast<char16_t>(c);
      }
    }
    escritos += unidades;
  }
  return escritos;
}

// A lone surrogate is written as U+FFFD, so that what is written reads back the same.
int Wide_A_Utf8(char16_t const* t, int n, char* buffer, int capacidad) {
  int escritos = 0;
  for (int i = 0; i < n; ++i) {
    char32_t c = t[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      // Joins a pair again: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra increment skips the low half, which would otherwise be read next as a lone
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReemplazo;
    }
    int longitud = Longitud_Utf8(c);
    if (buffer != nullptr) {
      if (escritos + longitud > capacidad) return 0;
      Codifica_Utf8(c, reinterpret_cast<unsigned char*>(buffer + escritos));
    }
    escritos += longitud;
  }
  return escritos;
}

// ---- The system's conversion (glibc iconv) ----

char const* const kWideIconv = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// The iconv name of a Windows code page, or null when the system has no conversion for it.
bool Nombre_Iconv(int codepage, char* nombre, size_t n) {
  // Code pages 0, 1 and 3 name the system's ANSI code page, fixed to 1252 here.
  if (codepage == 0 || codepage == 1 || codepage == 3) codepage = 1252;
  // Page 2 is treated as 10000, which the switch below names MACINTOSH.
  if (codepage == 2) codepage = 10000;
  // The only refusal made here. A true result does not promise that the system knows the name; the
  // iconv_open call in Toma settles that.
  if (codepage < 0) return false;
  switch (codepage) {
    case 10000: std::snprintf(nombre, n, "MACINTOSH"); return true;
    case 20127: std::snprintf(nombre, n, "ASCII"); return true;
    case 20866: std::snprintf(nombre, n, "KOI8-R"); return true;
    case 21866: std::snprintf(nombre, n, "KOI8-U"); return true;
    case 20932:
    case 51932: std::snprintf(nombre, n, "EUC-JP"); return true;
    case 51949: std::snprintf(nombre, n, "EUC-KR"); return true;
    case 50220: std::snprintf(nombre, n, "ISO-2022-JP"); return true;
    case 54936: std::snprintf(nombre, n, "GB18030"); return true;
    case 65000: std::snprintf(nombre, n, "UTF-7"); return true;
    case 1200: std::snprintf(nombre, n, "UTF-16LE"); return true;
    case 1201: std::snprintf(nombre, n, "UTF-16BE"); return true;
    case 12000: std::snprintf(nombre, n, "UTF-32LE"); return true;
    case 12001: std::snprintf(nombre, n, "UTF-32BE"); return true;
    default: break;
  }
  // The ISO family is numbered from 28590: 28591 gives ISO-8859-1 and 28605 gives ISO-8859-15.
  if ((codepage >= 28591 && codepage <= 28599) || codepage == 28603 || codepage == 28605) {
    std::snprintf(nombre, n, "ISO-8859-%d", codepage - 28590);
    return true;
  }
  // Numbers without a special name are tried under the CP prefix, 1252 as CP1252. An unknown one
  // makes iconv_open fail later, and the conversion then falls back to the byte-for-unit copy.
  std::snprintf(nombre, n, "CP%d", codepage);
  return true;
}

// The descriptors of one thread, kept for the code pages it converts most; each thread has its own, as
// an iconv descriptor holds conversion state.
class Descriptores {
 public:
  // Runs when the owning thread ends, since the object is thread_local, and closes the slots that
  // were filled.
  ~Descriptores() {
    for (Entrada& e : entradas_) {
      if (e.cd != kNinguno) iconv_close(e.cd);
    }
  }

  // The descriptor from `codepage` to UTF-16 (`a_wide`) or back, reset; kNinguno when the system has
  // no such conversion.
  iconv_t Toma(int codepage, bool a_wide) {
    // The direction is part of the key: one page may hold two slots, one to UTF-16 and one from
    // it.
    for (Entrada& e : entradas_) {
      if (e.cd != kNinguno && e.codepage == codepage && e.a_wide == a_wide) {
        // A call with null input returns the descriptor to its initial state. An earlier
        // conversion may have stopped halfway, for example for lack of room, and its leftover
        // shift state would distort the next text.
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    }
    char nombre[32];
    if (!Nombre_Iconv(codepage, nombre, sizeof nombre)) return kNinguno;
    // The UTF-16 name carries the byte order of this machine, so the units can be used directly as
    // char16_t and no byte-order mark is involved.
    iconv_t cd = a_wide ? iconv_open(kWideIconv, nombre) : iconv_open(nombre, kWideIconv);
    if (cd == kNinguno) return kNinguno;
    // Slots are reused in turn, whatever their last use. This happens only after the new
    // descriptor has opened, so a page the system does not know pushes nothing out. Toma's result
    // must therefore be used before further calls on the same thread: the fourth new conversion
    // after it closes it.
    Entrada& e = entradas_[siguiente_];
    siguiente_ = (siguiente_ + 1) % kEntradas;
    if (e.cd != kNinguno) iconv_close(e.cd);
    e = Entrada{codepage, a_wide, cd};
    return cd;
  }

  // The value iconv_open returns on failure; it also marks an empty slot.
  static inline iconv_t const kNinguno = reinterpret_cast<iconv_t>(-1);

 private:
  static constexpr int kEntradas = 4;
  struct Entrada {
    int codepage = 0;
    bool a_wide = false;
    iconv_t cd = kNinguno;
  };
  Entrada entradas_[kEntradas];
  // Index of the slot to be filled or replaced next.
  int siguiente_ = 0;
};

// Gives each thread its own set, created at its first conversion, so descriptors need no lock.
Descriptores& Descriptores_Hilo() {
  thread_local Descriptores descriptores;
  return descriptores;
}

// Output of a conversion: into the caller's buffer, or only counted when there is none.
class Salida {
 public:
  // The capacity is in bytes, also for UTF-16 output. A null buffer selects counting, and the
  // capacity then plays no part.
  Salida(char* buffer, size_t capacidad) : buffer_(buffer), capacidad_(capacidad) {}
  // Room for iconv to write into: the rest of the buffer, or a scratch area when counting.
  char* Destino() { return buffer_ != nullptr ? buffer_ + usados_ : temporal_; }
  // The used count never exceeds the capacity when there is a buffer, so the subtraction cannot
  // wrap round.
  size_t Libre() const { return buffer_ != nullptr ? capacidad_ - usados_ : sizeof temporal_; }
  // Makes no check of its own: the count comes from iconv, which was given no more room than
  // Libre.
  void Avanza(size_t n) { usados_ += n; }
  // Adds the bytes completely or not at all. The room is compared as a difference, which avoids
  // the overflow that adding `n` to the used count could bring.
  bool Pon(void const* datos, size_t n) {
    if (buffer_ != nullptr) {
      if (n > capacidad_ - usados_) return false;
      std::memcpy(buffer_ + usados_, datos, n);
    }
    usados_ += n;
    return true;
  }
  bool Contando() const { return buffer_ == nullptr; }
  size_t Usados() const { return usados_; }

 private:
  char* buffer_;
  size_t capacidad_;
  size_t usados_ = 0;
  // Overwritten by each iconv call while counting; just the number of bytes produced matters.
  char temporal_[512];
};

// Runs iconv over the whole input. An input it cannot convert becomes the replacement (`reemplazo`, of
// `n_reemplazo` bytes) and the conversion goes on after `paso(posición)` input bytes. False when the
// output does not fit.
template <class Paso>
bool Convierte(iconv_t cd, char const* entrada, size_t n, Salida& salida, void const* reemplazo,
               size_t n_reemplazo, Paso paso) {
  // The iconv interface takes a non-const pointer, though it moves the pointer and does not change
  // the text.
  char* src = const_cast<char*>(entrada);
  size_t quedan = n;
  while (true) {
    char* dst = salida.Destino();
    size_t libre = salida.Libre();
    // With input left this converts it; with none left it asks iconv to write whatever returns the
    // output to its initial state. That second form is needed for encodings such as ISO-2022-JP,
    // whose text may otherwise end in a shifted state.
    size_t rc = quedan > 0 ? iconv(cd, &src, &quedan, &dst, &libre) : iconv(cd, nullptr, nullptr, &dst, &libre);
    // Kept at once, before another library call can change errno.
    int error = errno;
    // Done before the result is examined: iconv also writes output for the good input that
    // precedes an error, and those bytes count.
    salida.Avanza(static_cast<size_t>(dst - salida.Destino()));
    if (rc != static_cast<size_t>(-1)) {
      if (quedan == 0) {
        // The final call above wrote the shift back to the initial state of a stateful encoding.
        if (n == 0 || src == nullptr) return true;
        // Input is used up but the closing call is still to come. The null pointer marks that
        // phase, so the next successful round returns.
        src = nullptr;
        n = 0;
      }
      continue;
    }
    // A full output is final only with a real buffer. While counting, the scratch area is simply
    // used again from its start, so a text with more than 512 bytes of output takes several
    // rounds.
    if (error == E2BIG) {
      if (!salida.Contando()) return false;
      continue;
    }
    if (src == nullptr) return true;
    if (!salida.Pon(reemplazo, n_reemplazo)) return false;
    // The step is cut to what is left, as the last character may be incomplete: a step of 2 with 1
    // byte remaining would make the size_t count wrap round.
    size_t salto = std::min(quedan, paso(reinterpret_cast<unsigned char const*>(src), quedan));
    src += salto;
    quedan -= salto;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

// -1 when the system has no conversion for the code page; 0 when the result does not fit.
int Sistema_A_Wide(int codepage, char const* bytes, int n, char16_t* buffer, int capacidad) {
  iconv_t cd = Descriptores_Hilo().Toma(codepage, true);
  if (cd == Descriptores::kNinguno) return -1;
  // Salida works in bytes, so the capacity in units is doubled here and the bytes used are halved
  // in the result.
  Salida salida(reinterpret_cast<char*>(buffer), buffer != nullptr ? static_cast<size_t>(capacidad) * 2 : 0);
  char16_t reemplazo = kReemplazo;
  // Moving on by a single byte lets the conversion pick up again as early as possible; each byte
  // skipped this way leaves one U+FFFD.
  bool cabe = Convierte(cd, bytes, static_cast<size_t>(n), salida, &reemplazo, sizeof reemplazo,
                        [](unsigned char const*, size_t) { return size_t(1); });
  return cabe ? static_cast<int>(salida.Usados() / 2) : 0;
}

// Mirror of Sistema_A_Wide with the same results: -1 without a conversion, 0 when the buffer is
// too small, otherwise the number of bytes.
int Sistema_Desde_Wide(int codepage, char16_t const* texto, int n, char* buffer, int capacidad) {
  iconv_t cd = Descriptores_Hilo().Toma(codepage, false);
  if (cd == Descriptores::kNinguno) return -1;
  Salida salida(buffer, buffer != nullptr ? static_cast<size_t>(capacidad) : 0);
  // An unconvertible character, or a lone surrogate, gives one '?'; a pair is one character.
  auto paso = [](unsigned char const* p, size_t quedan) {
    // The input is seen as bytes here, so the unit is copied out instead of being read through a
    // cast pointer.
    char16_t u;
    std::memcpy(&u, p, sizeof u);
    // At least 4 bytes must remain before the second unit is looked at. A full pair is skipped as
    // a whole and gives one '?'; a high half followed by something else skips 2 bytes, so the next
    // unit is still converted.
    if (u >= 0xD800 && u <= 0xDBFF && quedan >= 4) {
      char16_t v;
      std::memcpy(&v, p + 2, sizeof v);
      if (v >= 0xDC00 && v <= 0xDFFF) return size_t(4);
    }
    return size_t(2);
  };
  bool cabe = Convierte(cd, reinterpret_cast<char const*>(texto), static_cast<size_t>(n) * 2, salida, "?", 1,
                        paso);
  return cabe ? static_cast<int>(salida.Usados()) : 0;
}

// ---- Arabic contextual forms ----

bool Une_Por_Ambos_Lados(char16_t c) {
  // Letters that connect to the one before and the one after, such as beh (0x0628). In
  // Tabla_A_Wide such a neighbour on either side calls for a joined form.
  switch (c) {
    case 0x062C: case 0x062D: case 0x062E: case 0x0647: case 0x0639: case 0x063A: case 0x0641:
    case 0x0642: case 0x062B: case 0x0635: case 0x0636: case 0x0637: case 0x0643: case 0x0645:
    case 0x0646: case 0x062A: case 0x0644: case 0x0628: case 0x064A: case 0x0633: case 0x0634:
    case 0x0638:
      return true;
    default:
      return false;
  }
}

// Letters that connect only to the one before them, such as alef (0x0627) or waw (0x0648). They
// count as a joining neighbour when they follow a letter, not when they precede it. The lone hamza
// 0x0621 is in neither list and so breaks a join.
bool Une_Por_La_Derecha(char16_t c) {
  switch (c) {
    case 0x0627: case 0x0623: case 0x0625: case 0x0622: case 0x062F: case 0x0630: case 0x0631:
    case 0x0632: case 0x0648: case 0x0624: case 0x0629: case 0x0649:
      return true;
    default:
      return false;
  }
}

// Bytes below 0x80 are ASCII in each table; the others are looked up in the first block, which
// holds the unshaped characters.
char16_t Base(TCodePageQuorv const& r, unsigned char b) {
  return b < 0x80 ? b : r.conversion[b - 0x80];
}

// One byte gives one unit, shaped or not, so the count needs no conversion.
int Tabla_A_Wide(TCodePageQuorv const& r, unsigned char const* p, int n, char16_t* buffer, int capacidad) {
  if (buffer == nullptr) return n;
  if (n > capacidad) return 0;
  for (int i = 0; i < n; ++i) buffer[i] = Base(r, p[i]);
  // Contextual forms exist only in tables with the full number of blocks. The plain characters
  // were written above, and this second pass replaces the Arabic letters among them.
  if (r.bloques == TCodePageQuorv::kMaxBloques) {
    for (int i = 0; i < n; ++i) {
      // The letter and its neighbours are read again from the input, not from the buffer: the unit
      // at i - 1 may already have been replaced by its contextual form, which the joining tests do
      // not know.
      char16_t c = Base(r, p[i]);
      if (c < 0x0621 || c > 0x064A) continue;
      bool previo = i > 0 && Une_Por_Ambos_Lados(Base(r, p[i - 1]));
      bool siguiente = i + 1 < n && (Une_Por_Ambos_Lados(Base(r, p[i + 1])) || Une_Por_La_Derecha(Base(r, p[i + 1])));
      // Block 1 is the isolated form, 2 the initial, 3 the medial and 4 the final one. Three beh
      // in a row get 2, 3 and 4; a single beh between blanks gets 1.
      int bloque = previo && siguiente ? 3 : previo ? 4 : siguiente ? 2 : 1;
      // The index cannot go below the block: a character in the Arabic range can only have come
      // from a byte of 0x80 or more, as lower bytes stand for themselves.
      buffer[i] = r.conversion[bloque * TCodePageQuorv::kEntradasBloque + (p[i] - 0x80)];
    }
  }
  return n;
}

// Searches all blocks, so a contextual form leads back to the same byte as its plain letter: with
// 128 entries a block, index 389 is entry 5 of block 3 and gives 0x85. When a character occurs
// more than once, the last place wins. One that is not in the table gives '?'.
int Tabla_Busca(TCodePageQuorv const& r, char16_t u) {
  int ultimo = -1;
  int entradas = r.bloques * TCodePageQuorv::kEntradasBloque + 1;
  for (int i = 0; i < entradas; ++i) {
    if (r.conversion[i] == u) ultimo = i;
  }
  return ultimo < 0 ? '?' : 0x80 + ultimo % TCodePageQuorv::kEntradasBloque;
}

// Works unit by unit and keeps the length, which is why the count is simply `n`. ASCII units pass
// without a search, whatever the table holds.
int Tabla_Desde_Wide(TCodePageQuorv const& r, char16_t const* t, int n, char* buffer, int capacidad) {
  if (buffer == nullptr) return n;
  if (n > capacidad) return 0;
  for (int i = 0; i < n; ++i) {
    buffer[i] = static_cast<char>(t[i] < 0x80 ? t[i] : Tabla_Busca(r, t[i]));
  }
  return n;
}

// Every method terminates its output when there is room; a result that did not fit (0) reads empty.
template <class Unidad>
int Termina(Unidad* buffer, int capacidad, int n) {
  // A result that fills the buffer exactly gets no terminator, so a caller that needs one must
  // offer one unit more than the count. With a result of 0 the zero goes to the front and hides
  // what a failed conversion left behind.
  if (buffer != nullptr && n < capacidad) buffer[n] = 0;
  return n;
}

// ---- Texts ----

// Rewrites a UTF-8 text character by character through `mapea`, which gets each decoded character and
// whether it is the first. Undecodable bytes stay as they are, unless `roto` (not 0) is given to take
// the place of each sequence the decoder refuses. The count of characters changed.
template <class Mapea>
int Mapea_Utf8(DString& texto, Mapea mapea, char roto = 0) {
  // The input is read through a pointer into the string itself, so the result is built in a
  // separate buffer and copied back only at the end.
  int n = texto.strlen();
  if (n == 0) return 0;
  unsigned char const* p = reinterpret_cast<unsigned char const*>(texto.c_str());
  // Every character takes at least 1 byte and its mapping at most 4.
  std::unique_ptr<unsigned char[]> salida(new unsigned char[static_cast<size_t>(n) * 4 + 1]);
  int escritos = 0;
  int cambiados = 0;
  bool primero = true;
  for (int i = 0; i < n;) {
    int tomados = 0;
    bool valido = false;
    char32_t c = Decodifica_Utf8(p + i, n - i, tomados, valido);
    // The mapping sees only characters that decoded properly. A valid U+FFFD in the text reaches
    // it as well, since `valido` and not the value tells the two apart.
    char32_t m = valido ? mapea(c, primero) : c;
    if (!valido && roto != 0) {
      salida[escritos++] = static_cast<unsigned char>(roto);
      ++cambiados;
    } else if (!valido || m == c) {
      // Copies the original bytes, so unchanged characters and tolerated bad sequences come
      // through exactly as they were.
      std::memcpy(salida.get() + escritos, p + i, static_cast<size_t>(tomados));
      escritos += tomados;
    } else {
      escritos += Codifica_Utf8(m, salida.get() + escritos);
      ++cambiados;
    }
    i += tomados;
    primero = false;
  }
  // A text in which nothing changed is not written to at all. The copied length includes the
  // terminator.
  if (cambiados > 0) {
    salida[escritos] = 0;
    texto.memcpy(reinterpret_cast<char const*>(salida.get()), escritos + 1);
  }
  return cambiados;
}

// Variant letters appended by ExpandeEnyesStrassenEtc.
struct Variantes {
  // The ASCII letter that calls for the variants; upper and lower case have rows of their own.
  char letra;
  // Bytes to append for single-byte pages. A zero ends the list, so each array has room for two
  // entries and the end mark.
  unsigned char cp1252[3];
  // The same for UTF-8 texts, as code points that Expand_Variants encodes. These arrays end with a
  // zero too.
  char32_t unicode[3];
};

// The thorns follow the code page: capital Y gets the capital thorn (0xDE), small y the small one.
constexpr Variantes kVariantes[] = {
    {'A', {0xC6}, {0x00C6}},       {'a', {0xE6}, {0x00E6}},       {'C', {0xC7}, {0x00C7}},
    {'c', {'c'}, {0x00E7}},        {'D', {0xD0}, {0x00D0}},       {'d', {0xF0}, {0x00F0}},
    {'N', {0xD1}, {0x00D1}},       {'n', {0xF1}, {0x00F1}},       {'O', {0x8C, 0xD8}, {0x0152, 0x00D8}},
    {'o', {0x9C, 0xF8}, {0x0153, 0x00F8}}, {'S', {0xDF}, {0x1E9E}}, {'s', {0xDF}, {0x00DF}},
    {'Y', {0xDE}, {0x00DE}},       {'y', {0xFE}, {0x00FE}},
};

// Null means that the letter has no variants, the normal case for most characters of a text.
Variantes const* Variantes_De(char c) {
  for (Variantes const& v : kVariantes) {
    if (v.letra == c) return &v;
  }
  return nullptr;
}


// ---- Table files ----

// The whole file into `contenido` (its length in `n`), read through the file object in binary mode;
// refused when it does not open or is larger than `maximo` bytes.
bool Lee_Fichero_Tabla(char const* nombre, int maximo, DString& contenido, int& n, DString* error) {
  // Set first, so that a caller sees a length of 0 after a failed opening or a refused size.
  n = 0;
  TFicheroZKV fichero;
  if (!fichero.Abre(TStringNomFitx(nombre), FZKV_READ | FZKV_BINARY)) {
    if (error != nullptr) *error += "cannot open the file";
    return false;
  }
  int64_t tam = fichero.FileSize64();
  // Checked before memory is taken and before the cast to int below, which the limit keeps within
  // range.
  if (tam < 0 || tam > maximo) {
    if (error != nullptr) *error += "file too large";
    return false;
  }
  n = static_cast<int>(tam);
  // One byte more than the file, for the zero written at the end. The data is binary and may
  // contain zeros, so callers must rely on `n` and not on the string's length.
  char* datos = contenido.pcharF(n + 1);
  if (n > 0 && !fichero.LeeTokenBin(datos, n, nullptr, -1)) {
    if (error != nullptr) *error += "read error";
    return false;
  }
  datos[n] = 0;
  return true;
}

// The folder is named relative to the program's path and in the engine's backslash form;
// Recorre_Tablas turns it into a system name for the listing.
DString Carpeta_Tablas() {
  DString carpeta(TStringNomFitx::Ret_Path_Exe());
  carpeta += "\\symbols\\codepages";
  return carpeta;
}

// The matching files of the folder in name order, so that the load order does not depend on the disk.
template <class Cada>
void Recorre_Tablas(char const* carpeta, Cada cada) {
  std::vector<plat::DirEntry> entradas;
  if (!plat::ListFolder(TStringNomFitx(carpeta).Nombre_Sistema().c_str(), "codepage*.dat", &entradas)) return;
  for (plat::DirEntry const& e : entradas) {
    // Folders and hidden files may match the pattern too, but are not tables.
    if (e.info.is_dir || e.info.hidden) continue;
    TStringNomFitx nombre;
    // The listing gives a system name, which is turned back into an engine path here because
    // Lee_Fichero_Tabla opens it through TStringNomFitx.
    nombre.Set_Nombre_Sistema(e.name.c_str());
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(carpeta, nombre.c_str());
    cada(ruta.c_str());
  }
}

}  // namespace

// The leading :: selects the function of the unnamed namespace. Without it the name would mean
// this method, and the call would never end.
char32_t TCodePages::Decodifica_Utf8(unsigned char const* p, int n, int& tomados, bool& valido) {
  return ::Decodifica_Utf8(p, n, tomados, valido);
}

// ---- TCodePages: tables ----

TCodePages::TCodePages() : tablas_(0, 10), cache_(Empaqueta(-1, -1)) {}

// Created on the first call; the language guarantees that this happens once, even when several
// threads arrive together.
TCodePages& TCodePages::Global() {
  static TCodePages global;
  return global;
}

// Stores the pair -1, -1, which no real code page matches. Must follow each insertion or removal
// in `tablas_`, as a remembered index, or a remembered "not found", could be wrong afterwards.
void TCodePages::Olvida_Cache() const { cache_.store(Empaqueta(-1, -1), std::memory_order_relaxed); }

// Takes both halves from a single load, so they belong to the same lookup even while another
// thread stores a new one. The casts through int32_t bring a stored -1 back as -1.
void TCodePages::Current_Indexes(int& codepage, int& indice) const {
  uint64_t const cache = cache_.load(std::memory_order_relaxed);
  codepage = static_cast<int32_t>(cache >> 32);
  indice = static_cast<int32_t>(cache & 0xFFFFFFFFu);
}

// Page 0 is looked up as 1252, before the cache is consulted, so both numbers share one cached
// answer. A result of -1 is remembered as well, which spares pages without a table the search on
// each character.
int TCodePages::Find_Table(int codepage) const {
  if (codepage == 0) codepage = 1252;
  uint64_t cache = cache_.load(std::memory_order_relaxed);
  if (static_cast<int32_t>(cache >> 32) == codepage) return static_cast<int32_t>(cache & 0xFFFFFFFFu);
  int encontrado = -1;
  for (int32_t i = 0; i < tablas_.Count(); ++i) {
    if (tablas_[i].codepage == codepage) {
      encontrado = i;
      break;
    }
  }
  cache_.store(Empaqueta(codepage, encontrado), std::memory_order_relaxed);
  return encontrado;
}

// The pointer leads into `tablas_`, so it is good only as long as that record stays in the list.
// Null tells the caller to use the UTF-8 codec, iconv or the built-in rules.
TCodePageQuorv const* TCodePages::Registro(int codepage) const {
  int i = Find_Table(codepage);
  return i < 0 ? nullptr : &tablas_[i];
}

// Fills the four byte tables from the built-in rules, so that a record from a version 1 file can
// be used like one that brought its own. The code page and the conversion entries are not touched.
void TCodePages::Builtin_Tables(int codepage, TCodePageQuorv& r) {
  Regla regla = Regla_De(codepage);
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    r.pliega[b] = Pliega_Interna(regla, c, kPliegaBusqueda);
    r.pliega_estricto[b] = Pliega_Interna(regla, c, kPliegaEstricto);
    // The internal rule covers only bytes from 0x80 up, so ASCII takes its own function here and
    // in the line below.
    r.mayusculas[b] = c < 0x80 ? Mayuscula_Ascii(c) : Mayuscula_Interna(regla, c);
    r.minusculas[b] = c < 0x80 ? Minuscula_Ascii(c) : Minuscula_Interna(regla, c);
  }
}

// Parses a table from memory. The result is assembled in a local record and assigned at the end,
// so a refused file leaves `r` as it was.
bool TCodePages::Load_Table_Bytes(TCodePageQuorv& r, unsigned char const* datos, int64_t n, DString* error) {
  int64_t pos = 0;
  auto falla = [error](char const* texto) {
    if (error != nullptr) *error += texto;
    return false;
  };
  // Reads a little-endian number byte by byte, whatever the machine's byte order and the alignment
  // of the data. It moves the position only when all four bytes are there.
  auto lee32 = [&](int32_t& v) {
    if (n - pos < 4) return false;
    uint32_t u = static_cast<uint32_t>(datos[pos]) | (static_cast<uint32_t>(datos[pos + 1]) << 8) |
                 (static_cast<uint32_t>(datos[pos + 2]) << 16) | (static_cast<uint32_t>(datos[pos + 3]) << 24);
    v = static_cast<int32_t>(u);
    pos += 4;
    return true;
  };
  // The header is a binary text of the file object: 16-bit length, the bytes, a zero byte.
  size_t longitud_cabecera = std::strlen(kCabeceraFichero);
  if (n < 2) return falla("file too short");
  size_t longitud = datos[0] | (datos[1] << 8);
  pos = 2;
  // The tests run from left to right: the length must equal the expected one and the bytes must be
  // present before any of them is compared. With its 28 characters the header takes 2 + 28 + 1 =
  // 31 bytes.
  if (longitud != longitud_cabecera || n - pos < static_cast<int64_t>(longitud) + 1 ||
      std::memcmp(datos + pos, kCabeceraFichero, longitud) != 0 || datos[pos + longitud] != 0) {
    return falla("not a code-page table file");
  }
  pos += static_cast<int64_t>(longitud) + 1;
  int32_t version = 0;
  int32_t codepage = 0;
  int32_t primero = 0;
  int32_t por_bloque = 0;
  int32_t bloques = 1;
  if (!lee32(version)) return falla("file too short");
  if (version != 1 && version != 2) return falla("unknown version");
  if (!lee32(codepage) || !lee32(primero) || !lee32(por_bloque)) return falla("file too short");
  if (primero != 128 || por_bloque != 128) return falla("the table does not describe bytes 128 to 255");
  // 0 and 1 stand for the process and system defaults and 65001 is UTF-8, which the system's own
  // codec serves; a table claiming one of them would silently take over every such text. A number a
  // string's header cannot carry names no code page.
  if (codepage == 0 || codepage == 1 || codepage == 65001 || codepage < 0 || codepage > 65535) {
    return falla("a table for this code page is not allowed");
  }
  // The block count is stored only from version 2 on; a version 1 file keeps the value 1 set
  // above.
  if (version == 2 && !lee32(bloques)) return falla("file too short");
  if (bloques != 1 && bloques != TCodePageQuorv::kMaxBloques) return falla("block count other than 1 or 5");
  // One entry follows the last block, so with 128 entries a block there are 129 for one block and
  // 641 for five.
  int entradas = bloques * TCodePageQuorv::kEntradasBloque + 1;
  int ancho = version == 2 ? 2 : 4;
  // All that follows is measured here once, and the copying below needs no further checks. Version
  // 1 needs 129 * 4 = 516 bytes; version 2 with five blocks needs 641 * 2 + 1024 = 2306.
  int64_t necesarios = static_cast<int64_t>(entradas) * ancho + (version == 2 ? 4 * 256 : 0);
  if (n - pos < necesarios) return falla("file too short");
  TCodePageQuorv nuevo;
  nuevo.codepage = codepage;
  nuevo.bloques = bloques;
  for (int i = 0; i < entradas; ++i) {
    // Version 1 stores 32-bit entries of 16-bit values.
    nuevo.conversion[i] = static_cast<uint16_t>(datos[pos] | (datos[pos + 1] << 8));
    pos += ancho;
  }
  if (version == 2) {
    // The order of this list is the order of the tables in the file and must not change.
    unsigned char* tablas[4] = {nuevo.pliega, nuevo.pliega_estricto, nuevo.mayusculas, nuevo.minusculas};
    for (unsigned char* t : tablas) {
      std::memcpy(t, datos + pos, 256);
      pos += 256;
    }
  } else {
    Builtin_Tables(codepage, nuevo);
  }
  r = nuevo;
  return true;
}

// The length is passed on separately because the contents are binary and hold zero bytes.
bool TCodePages::Load_Table(TCodePageQuorv& r, char const* nombre, DString* error) const {
  DString contenido;
  int n = 0;
  if (!Lee_Fichero_Tabla(nombre, kMaxBytesFichero, contenido, n, error)) return false;
  return Load_Table_Bytes(r, reinterpret_cast<unsigned char const*>(contenido.c_str()), n, error);
}

bool TCodePages::Add_Table_File(char const* nombre) {
  // The record is added first and filled in place; each failure path below has to remove it again
  // from the end of the list.
  TCodePageQuorv& r = tablas_.Insert_New();
  // An earlier search may have stored "not found" for the page this file brings.
  Olvida_Cache();
  DString error;
  if (Load_Table(r, nombre, &error)) {
    // Compares with all records but the new one. A page that already has a table keeps it: the
    // later file is dropped without a message, which is why Recorre_Tablas goes through the folder
    // in a fixed order.
    for (int32_t i = 0; i + 1 < tablas_.Count(); ++i) {
      if (tablas_[i].codepage != r.codepage) continue;
      // `r` refers to the record removed here and must not be used after this line.
      tablas_.Delete_At(tablas_.Count() - 1);
      Olvida_Cache();
      return false;
    }
    return true;
  }
  tablas_.Delete_At(tablas_.Count() - 1);
  Olvida_Cache();
  DString linea("Code-page table refused: ");
  linea << nombre << " (" << error << ")";
  RegistraComun(linea.c_str(), true);
  return false;
}

// The count covers tables that joined the list; refused files and repeated pages are left out, and
// neither stops the run.
int TCodePages::Load_Folder(char const* carpeta) {
  int cargados = 0;
  Recorre_Tablas(carpeta, [this, &cargados](char const* nombre) {
    if (Add_Table_File(nombre)) ++cargados;
  });
  return cargados;
}

int TCodePages::Load_Folder() { return Load_Folder(Carpeta_Tablas().c_str()); }

// ---- TCodePages: conversion ----

int TCodePages::To_Wide(int codepage, char const* bytes, int n, char16_t* buffer, int capacidad) const {
  if (buffer != nullptr && capacidad < 0) capacidad = 0;
  if (n < 1 || bytes == nullptr) {
    if (buffer == nullptr) return 0;
    if (capacidad > 0) buffer[0] = 0;
    return 1;
  }
  unsigned char const* p = reinterpret_cast<unsigned char const*>(bytes);
  // A loaded table goes before the system's conversion, so a file can replace what iconv would
  // give for the same page.
  if (TCodePageQuorv const* r = Registro(codepage)) {
    return Termina(buffer, capacidad, Tabla_A_Wide(*r, p, n, buffer, capacidad));
  }
  if (codepage == kUtf8) return Termina(buffer, capacidad, Utf8_A_Wide(p, n, buffer, capacidad));
  int sistema = Sistema_A_Wide(codepage, bytes, n, buffer, capacidad);
  // A result of 0, the text that did not fit, also ends here; only -1, a page without a
  // conversion, goes on to the plain copy.
  if (sistema >= 0) return Termina(buffer, capacidad, sistema);
  // Last resort: byte for unit, the bytes from 0x80 up as U+0080-U+00FF.
  if (buffer == nullptr) return n;
  if (n > capacidad) return 0;
  for (int i = 0; i < n; ++i) buffer[i] = p[i];
  return Termina(buffer, capacidad, n);
}

// The same order of attempts as To_Wide. A negative `n` means that the text ends with a zero unit,
// which is then searched for. An empty text gives 0 here, with the terminator written if there is
// room.
int TCodePages::From_Wide(int codepage, char16_t const* texto, int n, char* buffer, int capacidad) const {
  if (buffer != nullptr && capacidad < 0) capacidad = 0;
  if (texto == nullptr) {
    if (buffer == nullptr) return 0;
    if (capacidad > 0) buffer[0] = 0;
    return 1;
  }
  if (n < 0) {
    n = 0;
    while (texto[n] != 0) ++n;
  }
  if (n == 0) return Termina(buffer, capacidad, 0);
  if (TCodePageQuorv const* r = Registro(codepage)) {
    return Termina(buffer, capacidad, Tabla_Desde_Wide(*r, texto, n, buffer, capacidad));
  }
  if (codepage == kUtf8) return Termina(buffer, capacidad, Wide_A_Utf8(texto, n, buffer, capacidad));
  int sistema = Sistema_Desde_Wide(codepage, texto, n, buffer, capacidad);
  if (sistema >= 0) return Termina(buffer, capacidad, sistema);
  // Last resort, the reverse of To_Wide's: units above U+00FF have no byte. Cutting them to their low
  // 8 bits would turn a letter into an unrelated byte, a path separator among them.
  if (buffer == nullptr) return n;
  if (n > capacidad) return 0;
  // A unit such as U+012F would be cut to 0x2F, a slash; it becomes '?' instead, while U+00E9
  // keeps its value as byte 0xE9.
  for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(texto[i] <= 0xFF ? texto[i] : '?');
  return Termina(buffer, capacidad, n);
}

// ---- TCodePages: one byte ----

unsigned char TCodePages::Fold_Char(int codepage, unsigned char c, int modo) const {
  // In UTF-8 a byte from 0x80 up is only part of a character and cannot be folded alone. Search
  // mode leaves it, strict mode marks it with '?'. ASCII bytes go on to the rules below.
  if (codepage == kUtf8 && c >= 0x80) return modo == kPliegaBusqueda ? c : '?';
  if (TCodePageQuorv const* r = Registro(codepage)) return modo == kPliegaBusqueda ? r->pliega[c] : r->pliega_estricto[c];
  return Pliega_Interna(Regla_De(codepage), c, modo);
}

// `acentos` has an effect only under the built-in rules: a loaded table is used as it stands, and
// in UTF-8 only ASCII letters change.
unsigned char TCodePages::Upper_Char(int codepage, unsigned char c, bool acentos) const {
  if (codepage == kUtf8) return Mayuscula_Ascii(c);
  if (TCodePageQuorv const* r = Registro(codepage)) return r->mayusculas[c];
  if (c < 0x80) return Mayuscula_Ascii(c);
  return acentos ? Mayuscula_Interna(Regla_De(codepage), c) : c;
}

unsigned char TCodePages::Lower_Char(int codepage, unsigned char c, bool acentos) const {
  if (codepage == kUtf8) return Minuscula_Ascii(c);
  if (TCodePageQuorv const* r = Registro(codepage)) return r->minusculas[c];
  if (c < 0x80) return Minuscula_Ascii(c);
  return acentos ? Minuscula_Interna(Regla_De(codepage), c) : c;
}

// ---- TCodePages: texts ----

void TCodePages::Upper_String(DString& texto, bool acentos) const {
  int codepage = texto.GetCodepage();
  if (codepage == kUtf8) {
    Mapea_Utf8(texto, [](char32_t c, bool) { return Upper_Unicode(c); });
    return;
  }
  int n = texto.strlen();
  if (n == 0) return;
  // Single-byte pages keep their length, so the text can be changed in place.
  char* p = texto.pcharF(n + 1);
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>(Upper_Char(codepage, static_cast<unsigned char>(p[i]), acentos));
}

// With `primera` false the first character keeps its case, so that "MADRID" becomes "Madrid".
void TCodePages::Lower_String(DString& texto, bool primera) const {
  int codepage = texto.GetCodepage();
  if (codepage == kUtf8) {
    Mapea_Utf8(texto, [primera](char32_t c, bool es_primero) { return es_primero && !primera ? c : Lower_Unicode(c); });
    return;
  }
  int n = texto.strlen();
  if (n == 0) return;
  char* p = texto.pcharF(n + 1);
  for (int i = primera ? 0 : 1; i < n; ++i) {
    p[i] = static_cast<char>(Lower_Char(codepage, static_cast<unsigned char>(p[i]), true));
  }
}

int TCodePages::Fold_String(DString& texto, int modo) const {
  int codepage = texto.GetCodepage();
  if (codepage == kUtf8) {
    // The return type is spelled out because the branches return different types, and a lambda
    // could not deduce a common one.
    return Mapea_Utf8(texto, [modo](char32_t c, bool) -> char32_t {
      if (c < 0x80) return Es_Separador_Plegable(static_cast<unsigned char>(c)) && modo == kPliegaBusqueda ? ' ' : c;
      char32_t plegado = Fold_Unicode(c);
      // Strict mode promises pure ASCII for UTF-8 texts: letters without a plain form become '?',
      // and so do undecodable sequences, through the last argument of the call. Search mode leaves
      // both as they are.
      if (modo == kPliegaEstricto && plegado >= 0x80) return '?';
      return plegado;
    }, modo == kPliegaEstricto ? '?' : 0);
  }
  int n = texto.strlen();
  if (n == 0) return 0;
  char* p = texto.pcharF(n + 1);
  int cambiados = 0;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    unsigned char plegado = Fold_Char(codepage, c, modo);
    if (plegado != c) {
      p[i] = static_cast<char>(plegado);
      ++cambiados;
    }
  }
  return cambiados;
}

bool TCodePages::Expand_Variants(DString& texto) const {
  int codepage = texto.GetCodepage();
  // Texts in the Turkish and right-to-left pages are left as they are; the byte list is made for
  // the Western page.
  if (codepage == 1254 || codepage == 1255 || codepage == 1256) return !texto.IsEmpty();
  int n = texto.strlen();
  DString variantes;
  // Variants are collected apart and appended once at the end, in the order of the letters. For
  // the 1252 text "no" they are 0xF1 for the n and 0x9C, 0xF8 for the o, so the text grows to five
  // bytes. A repeated letter adds its variants again.
  for (int i = 0; i < n; ++i) {
    Variantes const* v = Variantes_De(texto.c_str()[i]);
    if (v == nullptr) continue;
    if (codepage == kUtf8) {
      for (char32_t u : v->unicode) {
        if (u == 0) break;
        // Four bytes for the longest character and one that stays zero, since the encoder writes
        // no terminator and the bytes are appended as a C string.
        unsigned char bytes[5] = {};
        Codifica_Utf8(u, bytes);
        variantes += reinterpret_cast<char const*>(bytes);
      }
    } else {
      for (unsigned char b : v->cp1252) {
        if (b == 0) break;
        variantes += static_cast<char>(b);
      }
    }
  }
  texto += variantes.c_str();
  return !texto.IsEmpty();
}

// Turns a key given as a UTF-16 unit into a byte of the code page. ASCII, values that do not fit
// in one unit and pages without a loaded table return the key unchanged; a character absent from
// the table gives '?'.
int TCodePages::Key_To_Codepage(int key, int codepage) const {
  if (codepage < 1) codepage = DUString::default_codepage;
  TCodePageQuorv const* r = Registro(codepage);
  if (r == nullptr || key < 128 || key > 0xFFFF) return key;
  return Tabla_Busca(*r, static_cast<char16_t>(key));
}

// ---- TCodePages: facts and characters ----

DString TCodePages::CodePage_Name(int codepage) { return DString(codepage == kUtf8 ? "UTF-8" : ""); }

// The comparison is exact, case included, so "utf-8" gives -1 just like an unknown name or null.
int TCodePages::CodePage_From_Name(char const* nombre) {
  if (nombre == nullptr) return -1;
  if (std::strcmp(nombre, "UTF-8") == 0) return kUtf8;
  if (std::strcmp(nombre, "ISO-8859-1") == 0) return kLatin1;
  return -1;
}

// Simple mapping, one character to one. The sharp s has no row and stays, as its usual capital
// form would take two letters.
char32_t TCodePages::Upper_Unicode(char32_t c) {
  return Busca_Par(kMayusculas, sizeof kMayusculas / sizeof kMayusculas[0], c);
}

// Not a full inverse of Upper_Unicode: U+0131 goes up to 'I', and 'I' comes down to 'i'.
char32_t TCodePages::Lower_Unicode(char32_t c) {
  return Busca_Par(kMinusculas, sizeof kMinusculas / sizeof kMinusculas[0], c);
}

// Keeps the case of the letter: U+00C9 gives 'E' and U+00E9 gives 'e'. A ligature gives just its
// first letter, so U+00C6 becomes 'A'.
char32_t TCodePages::Fold_Unicode(char32_t c) {
  return Busca_Par(kPliegues, sizeof kPliegues / sizeof kPliegues[0], c);
}
