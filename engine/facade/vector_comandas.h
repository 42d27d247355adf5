#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

class TFicheroZKV;
class TItemXML;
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

  // Same command and same parameter text.
  bool operator==(TItemComanda const& otro) const;
  // The item's own name, else the catalogue's.
  DString Nombre() const;

  // The binary item record in the file's version (its submenu nested at most kMaxNivelesSubmenu deep);
  // false with the reason when the record is cut or a list of it is out of bounds.
  bool Lee(TFicheroZKV& fichero, DString& error) { return Lee(fichero, error, 0); }
  bool Lee(TFicheroZKV& fichero, DString& error, int nivel);
  // The record of the file's version (the newest when the file object has none).
  void Guarda(TFicheroZKV& fichero) const;
  // The attributes of an element `Item` and its `Submenu`; `proto` and `adv` give the item's prototype
  // mark and advanced level, which decide whether the list keeps it.
  bool Lee_XML(TItemXML const& item, DString& error, bool& proto, int& adv);
  // Fills the element `Item` (named by the caller).
  bool Guarda_XML(TItemXML& item) const;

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
  // Submenus of a binary file deeper than this are refused.
  static constexpr int kMaxNivelesSubmenu = 32;
  static constexpr int32_t kMaxItems = 1000;
  // The binary form this program writes.
  static constexpr int kVersionFichero = 6;

  TVectorComandas() : VectorP<TItemComanda>(10, 10, true) {}
  TVectorComandas(char const* fichero, int32_t tipo);
  TVectorComandas(TVectorComandas const&) = delete;
  // Takes the other list's file, kind, flag and version, and copies of its items in place of its own.
  TVectorComandas& operator=(TVectorComandas const& otra);

  // Reads the bound file: the skin's copy, the ".qxml" beside it (with or without its layout suffix),
  // the ".qgp", the bound name, the ".qgd", the first that reads whole. False with the last attempt's
  // reason and an empty list when none does.
  bool Lee(DString& error);
  // Reads one file, XML for ".qxml", binary otherwise; a failed read leaves the list empty.
  bool Lee(TStringNomFitx const& nombre, DString& error);
  bool Lee_Vector(TFicheroZKV& fichero, DString& error, int nivel = 0);
  // The items of an element `Menu` or `Submenu` that the prototype mark and the advanced level let
  // through.
  bool Lee_Vector_XML(TItemXML const& elemento, DString& error);
  bool Lee_Vector_XML(TStringNomFitx const& nombre, DString& error);

  // Writes the list through a safe save: XML for ".qxml", the binary form otherwise. False with the
  // reason when it could not be written; the old file then stays as it was.
  bool Guarda(TStringNomFitx const& nombre, DString& error);
  // Writes the ".qxml" beside the bound file, where the next reading finds it.
  bool GuardaXML(DString& error);
  bool GuardaXML();
  bool Guarda();
  void Guarda_Vector(TFicheroZKV& fichero) const;
  // Adds the items as `Item` children of the element.
  void Guarda_Vector_XML(TItemXML& elemento) const;
  bool Guarda_Vector_XML(TStringNomFitx const& nombre, DString& error);

  // Inserts an item for the command at the position (-1 appends) with the texts that are not null;
  // a default item first takes the default mark from every other item.
  void Anyade_Comanda(TComandasQuorvGPS comanda, bool defecto, char const* nombre, char const* param,
                      char const* icono, int32_t posicion);

  // Appends an item with the name and the command whose submenu is the list, which it takes over (made
  // with new).
  void Anyade_Popup(char const* nombre, TVectorComandas* lista, TComandasQuorvGPS comanda);

  // Appends copies of every item of the other list.
  void Anyade_Vector_Copia(TVectorComandas const& otra);
  // Appends a plain item for the command unless one is there.
  void Anyade_Comanda_norep(TComandasQuorvGPS comanda);
  // Unless every command of the set is there already (false), moves the set's commands to the end,
  // once each, after a separator.
  bool Anyade_Cjto_Comandas(TVectorComandas const& conjunto);
  // Removes the last item of the command; false when there is none.
  bool Elimina_Comanda(TComandasQuorvGPS comanda);
  // Index of the first item of the command, -1 when none.
  int32_t Busca(TComandasQuorvGPS comanda) const;
  // The key of the first item of the command and parameter, 0 when none.
  int32_t Busca_Tecla_Comm(TComandasQuorvGPS comanda, char const* param) const;
  // The command of the first default item, -1 when none.
  TComandasQuorvGPS GetComandaDefault() const;
  // Becomes a copy of the other list's commands, keys, names, parameters, default marks and submenus
  // (without their extra values, icons, views and inverse marks).
  void Asigna(TVectorComandas const& otra);
  // A key list must leave digits, letters, the numeric pad's digits and F1 to text entry and help:
  // false naming the last item that takes one.
  bool Verifica_Teclas_Ok(DString& error) const;
  void Vacia() { Clear(true); }

  TStringNomFitx fichero;
  int32_t tipo = 0;
  bool cambiado = false;
  int32_t version_programa = 0;
};
