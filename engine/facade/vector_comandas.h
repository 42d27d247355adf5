#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

class TVectorComandas;

// A command id of the command catalogue; 10 is a separator.
using TComandasQuorvGPS = int32_t;

// One menu item: a command with its own name, parameter and icon texts (empty: the catalogue's).
class QUORV_API TItemComanda {
 public:
  TItemComanda() = default;
  explicit TItemComanda(TComandasQuorvGPS comanda) : comanda(comanda) {}
  // The submenu is copied as a new list, so that each item owns its own.
  TItemComanda(TItemComanda const& otro);
  TItemComanda& operator=(TItemComanda const& otro);
  virtual ~TItemComanda();

  TComandasQuorvGPS comanda = -1;
  int32_t tecla = 0;
  DString nombre;
  DString param;
  // The list's default command (at most one item has it).
  bool defecto = false;
  int32_t valor_extra = 0;
  TVectorComandas* submenu = nullptr;  // owned
  DString icono;
  DString vista;
  bool inverso = false;
};

// An ordered list of menu items: a menu, a submenu, a context menu built at run time or a key list.
class QUORV_API TVectorComandas : public VectorP<TItemComanda> {
 public:
  TVectorComandas() : VectorP<TItemComanda>(10, 10, true) {}

  // Inserts an item for the command at the position (-1 appends) with the texts that are not null;
  // a default item first takes the default mark from every other item.
  void Anyade_Comanda(TComandasQuorvGPS comanda, bool defecto, char const* nombre, char const* param,
                      char const* icono, int32_t posicion);

  // Appends an item with the name and the command whose submenu is the list, which it takes over (made
  // with new).
  void Anyade_Popup(char const* nombre, TVectorComandas* lista, TComandasQuorvGPS comanda);

  // Appends copies of every item of the other list.
  void Anyade_Vector_Copia(TVectorComandas const& otra);

  TStringNomFitx fichero;
  int32_t tipo = 0;
  bool cambiado = false;
  int32_t version_programa = 0;
};
