/*
 * Turns a written key combination into modifier flags and one virtual key code. Parse cuts the
 * text at each "+" and sorts every piece into modifier, known key name, number or plain character.
 * Load reads the stored text and hands it to Parse, so Save needs to write nothing but the text.
 * The constructor is what clears the flags and the key; parsing into a used object adds to what it
 * already holds.
 */
#include "app/uiengine/pdaui_engine_shortcut.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/base/vectores.h"

namespace {

// Codes here must not be negative, since Parse uses -1 for a name that is not in the table.
struct NombreTecla {
  char const* nombre;
  int codigo;
};

// The virtual-key names of the Windows CE key codes.
constexpr NombreTecla kTeclas[] = {
    {"VK_ADD", 107},     {"VK_SUBTRACT", 109}, {"VK_RETURN", 13},   {"VK_ESCAPE", 27},   {"VK_RIGHT", 39},
    {"VK_LEFT", 37},     {"VK_UP", 38},        {"VK_DOWN", 40},     {"VK_CLEAR", 12},    {"VK_NUMPAD0", 96},
    {"VK_NUMPAD1", 97},  {"VK_NUMPAD2", 98},   {"VK_NUMPAD3", 99},  {"VK_NUMPAD4", 100}, {"VK_NUMPAD5", 101},
    {"VK_NUMPAD6", 102}, {"VK_NUMPAD7", 103},  {"VK_NUMPAD8", 104}, {"VK_NUMPAD9", 105}, {"VK_MULTIPLY", 106},
    {"VK_DECIMAL", 110}, {"VK_F1", 112},       {"VK_F2", 113},      {"VK_F3", 114},      {"VK_F4", 115},
    {"VK_F5", 116},      {"VK_F6", 117},       {"VK_F7", 118},      {"VK_F8", 119},      {"VK_F9", 120},
    {"VK_F10", 121},     {"VK_F11", 122},      {"VK_END", 35},      {"VK_HOME", 36},     {"VK_PRIOR", 33},
    {"VK_NEXT", 34},     {"VK_ACCEPT", 30},    {"VK_CANCEL", 27},
};

}  // namespace

TPDAUIEngineShortcut::TPDAUIEngineShortcut() : CTRL(false), ALT(false), SHIFT(false), key(0) {}

void TPDAUIEngineShortcut::Parse(char const* texto) {
  text = texto != nullptr ? texto : "";
  if (text.IsEmpty()) return;
  char const* c = text.c_str();
  while (true) {
    char const* mas = std::strchr(c, '+');
    size_t largo = mas != nullptr ? static_cast<size_t>(mas - c) : std::strlen(c);
    // Empty pieces are passed over, so "CTRL++" sets the flag and leaves the key at 0.
    if (largo > 0) {
      DString pieza;
      pieza.memcpy(c, static_cast<int>(largo));
      int codigo = -1;
      for (NombreTecla const& t : kTeclas) {
        if (pieza == t.nombre) {
          codigo = t.codigo;
          break;
        }
      }
      if (pieza == "CTRL") {
        CTRL = true;
      } else if (pieza == "SHIFT") {
        SHIFT = true;
      } else if (pieza == "ALT") {
        ALT = true;
      } else if (codigo >= 0) {
        key = codigo;
      } else {
        long largo_valor = std::strtol(pieza.c_str(), nullptr, 10);
        // Where long has 64 bits, a number beyond the int range counts as 0 and falls through to
        // the first character: "99999999999" gives '9', 57.
        int valor = largo_valor > 2147483647L || largo_valor < -2147483647L ? 0 : static_cast<int>(largo_valor);
        unsigned char primero = static_cast<unsigned char>(pieza[0]);
        if (valor != 0) {
          // "112" gives 112, the code of VK_F1. "s" has no numeric value and goes on to the letter
          // case, 115 - 97 + 65 = 83.
          key = valor;
        } else if (largo == 1 && primero >= 'a' && primero <= 'z') {
          // Virtual-key codes of letters are their upper-case codes: 'a' is the key A, not the
          // numeric keypad's 1 (97).
          key = primero - 'a' + 'A';
        } else {
          key = primero;
        }
      }
    }
    if (mas == nullptr) break;
    c = mas + 1;
  }
}

void TPDAUIEngineShortcut::Load(TFicheroZKV& fichero) {
  DString leido;
  fichero >> leido;
  Parse(leido.c_str());
}

void TPDAUIEngineShortcut::Save(TFicheroZKV& fichero) const { fichero << text; }
