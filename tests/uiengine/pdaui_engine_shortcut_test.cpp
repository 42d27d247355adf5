#include "app/uiengine/pdaui_engine_shortcut.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"

namespace {

struct CasoAtajo {
  char const* texto;
  bool ctrl;
  bool alt;
  bool shift;
  int key;
};

TEST(Shortcuts, TextGivesFlagsAndKey) {
  CasoAtajo const casos[] = {
      {"SHIFT+VK_F1", false, false, true, 112},
      {"65", false, false, false, 65},
      {"CTRL+S", true, false, false, 83},
      // A lower-case letter is the key of that letter, not the keypad or function key of its code.
      {"a", false, false, false, 65},
      {"CTRL+s", true, false, false, 83},
      {"z", false, false, false, 90},
      {"VK_CANCEL", false, false, false, 27},
      {"VK_ESCAPE", false, false, false, 27},
      {"CTRL+ALT+SHIFT+VK_F8", true, true, true, 119},
      {"+CTRL++", true, false, false, 0},
      {"VK_F1+VK_F2", false, false, false, 113},
      {"A+65+x", false, false, false, 88},
      {"0", false, false, false, 48},
      {"00", false, false, false, 48},
      {"ab", false, false, false, 97},
      {"ctrl", false, false, false, 99},
      {"vk_f1", false, false, false, 118},
      {"12px", false, false, false, 12},
      {"", false, false, false, 0},
  };
  for (CasoAtajo const& c : casos) {
    TPDAUIEngineShortcut atajo;
    atajo.Parse(c.texto);
    EXPECT_EQ(std::string(atajo.text.c_str()), c.texto);
    EXPECT_EQ(atajo.CTRL, c.ctrl) << c.texto;
    EXPECT_EQ(atajo.ALT, c.alt) << c.texto;
    EXPECT_EQ(atajo.SHIFT, c.shift) << c.texto;
    EXPECT_EQ(atajo.key, c.key) << c.texto;
  }
}

TEST(Shortcuts, EveryKeyName) {
  struct Nombre {
    char const* nombre;
    int codigo;
  };
  Nombre const nombres[] = {
      {"VK_ADD", 107},     {"VK_SUBTRACT", 109}, {"VK_RETURN", 13},   {"VK_ESCAPE", 27},   {"VK_RIGHT", 39},
      {"VK_LEFT", 37},     {"VK_UP", 38},        {"VK_DOWN", 40},     {"VK_CLEAR", 12},    {"VK_NUMPAD0", 96},
      {"VK_NUMPAD1", 97},  {"VK_NUMPAD2", 98},   {"VK_NUMPAD3", 99},  {"VK_NUMPAD4", 100}, {"VK_NUMPAD5", 101},
      {"VK_NUMPAD6", 102}, {"VK_NUMPAD7", 103},  {"VK_NUMPAD8", 104}, {"VK_NUMPAD9", 105}, {"VK_MULTIPLY", 106},
      {"VK_DECIMAL", 110}, {"VK_F1", 112},       {"VK_F2", 113},      {"VK_F3", 114},      {"VK_F4", 115},
      {"VK_F5", 116},      {"VK_F6", 117},       {"VK_F7", 118},      {"VK_F8", 119},      {"VK_F9", 120},
      {"VK_F10", 121},     {"VK_F11", 122},      {"VK_END", 35},      {"VK_HOME", 36},     {"VK_PRIOR", 33},
      {"VK_NEXT", 34},     {"VK_ACCEPT", 30},    {"VK_CANCEL", 27},
  };
  EXPECT_EQ(sizeof(nombres) / sizeof(nombres[0]), 38u);
  for (Nombre const& n : nombres) {
    TPDAUIEngineShortcut atajo;
    atajo.Parse((std::string("ALT+") + n.nombre).c_str());
    EXPECT_EQ(atajo.key, n.codigo) << n.nombre;
    EXPECT_TRUE(atajo.ALT);
  }
}

TEST(Shortcuts, CompiledFormHoldsTheTextAndReadsItAgain) {
  TFicheroZKVdatos escrito(FZKV_WRITE | FZKV_BINARY, 100);
  TPDAUIEngineShortcut uno;
  uno.Parse("CTRL+SHIFT+VK_F5");
  TPDAUIEngineShortcut vacio;
  uno.Save(escrito);
  vacio.Save(escrito);
  int largo = 0;
  char* datos = escrito.Vacia_Retornando_Ptr(largo);
  std::string bytes(datos, static_cast<size_t>(largo));

  TFicheroZKVdatos leido(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  TPDAUIEngineShortcut otro;
  TPDAUIEngineShortcut otro_vacio;
  otro.Load(leido);
  otro_vacio.Load(leido);
  EXPECT_FALSE(leido.eof());
  EXPECT_EQ(std::string(otro.text.c_str()), "CTRL+SHIFT+VK_F5");
  EXPECT_TRUE(otro.CTRL);
  EXPECT_TRUE(otro.SHIFT);
  EXPECT_FALSE(otro.ALT);
  EXPECT_EQ(otro.key, 116);
  EXPECT_TRUE(otro_vacio.text.IsEmpty());
  EXPECT_EQ(otro_vacio.key, 0);
}

}  // namespace
