#pragma once

// The options tree: the option pages described by "options.qxml" beside the program, read into
// managers that are engine elements, so the generic property page shows and edits them like any other
// element. Each property is bound to one setting of the settings store or is one of a fixed set of
// special kinds; a sub-page is a nested manager shown as one more field of its parent.
//
// The tree is made, read and written on the UI thread (the properties page's): its kinds read and write
// typed settings.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/unidades.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"

class TItemXML;

// One option property.
class QUORV_API TCampoConfigBase {
 public:
  TCampoConfigBase() = default;
  TCampoConfigBase(TCampoConfigBase const&) = delete;
  TCampoConfigBase& operator=(TCampoConfigBase const&) = delete;

  virtual ~TCampoConfigBase();
  // `formato`: the text is meant for display. False when there is no value to show.
  virtual bool Get_Value(TValCampo& valor, bool formato) = 0;
  // False, with the reason in `error`, when nothing was stored.
  virtual bool Set_Value(TValCampo& valor, DString& error) = 0;
  // The choice list; false when the property offers none.
  virtual bool Fill_Values(VectorP<TValCampo>& lista);
  virtual bool Editable();
  virtual bool Visible();
  virtual bool Deletable();
  virtual TEnumTipoMagnitudes Magnitude();
  virtual int32_t Command();
  virtual void Reset_Default();

  TEnumCampo campo = -1;
  // The "visible" text of the file (see TConfigManager::Eval_Condition).
  DString condicion;
  // The "rect" text, handed with the field to the page.
  DString rect;
  int32_t comanda = -1;
  // The user level the field needs ("Advanced_Level").
  int8_t nivel = 0;
};

// A special property: a serial-port entry's port, protocol, speed, datum or flag, the coordinate system,
// the datums, the language, the time zone, a moving-map icon, a data or maps folder, a value of the
// bound element. A kind the system does not know answers false to everything.
class QUORV_API TCampoConfigRaro : public TCampoConfigBase {
 public:
  // `campo` -1 registers the field by its key ("CnfR::" kind, then "aux" when not 0).
  TCampoConfigRaro(int32_t extype, int32_t aux, char const* nombre, TEnumCampo campo, TElementoGPS* elemento);

  bool Get_Value(TValCampo& valor, bool formato) override;
  bool Set_Value(TValCampo& valor, DString& error) override;
  bool Fill_Values(VectorP<TValCampo>& lista) override;
  bool Editable() override;
  bool Visible() override;
  bool Deletable() override;
  TEnumTipoMagnitudes Magnitude() override;

  // The magnitude a kind's field is registered with.
  static TEnumTipoMagnitudes Magnitud_Tipo(int32_t extype);

  TElementoGPS* elemento = nullptr;  // not owned
  int32_t extype;
  int32_t aux;
  // The serial-port list was rebuilt for this property.
  bool puertos_rehechos = false;

 private:
  bool Get_Icono(TValCampo& valor);
  bool Set_Icono(TValCampo& valor);
};

// A property bound to one setting of the store, found by section and key.
class QUORV_API TCampoConfigAdv : public TCampoConfigBase {
 public:
  // "type" 7 makes a unit property: it edits the user's unit of magnitude `mag`.
  static constexpr int32_t kTipoUnidad = 7;

  TCampoConfigAdv(char const* nombre, int32_t tipo, char const* c1, char const* c2, char const* c3, int32_t mag);

  bool Get_Value(TValCampo& valor, bool formato) override;
  bool Set_Value(TValCampo& valor, DString& error) override;
  bool Fill_Values(VectorP<TValCampo>& lista) override;
  void Reset_Default() override;

  // "mag" when not 0, else the magnitude of the kind.
  static TEnumTipoMagnitudes Magnitud_Tipo(int32_t tipo, int32_t mag);

  int32_t tipo;
  DString c1;
  DString c2;
  TEnumTipoMagnitudes magnitud;
  // The "Value" entries of the file, owned.
  VectorP<TValCampo> valores{0, 10, true};
};

// One page of options: its properties and sub-pages in file order.
class QUORV_API TConfigManager : public TElementoGPS {
 public:
  static constexpr int32_t kIndiceSubPagina = 1000;

  explicit TConfigManager(TElementoGPS* padre);
  ~TConfigManager() override;

  void Nom__Elemento(DString& nombre) override;
  void Vacia() override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                bool con_unidad) override;
  TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
  bool PropsGotoParentOk() override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override;
  int32_t GetComandaCampo(TEnumCampo campo) override;
  bool PropiedadDeleteable(TEnumCampo campo) override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  // Reads one "TConfigManager" item of the file into this manager. False only when a nested page
  // failed.
  bool Parse(TItemXML const& item);
  // The "visible" grammar: "0..." hidden; "i<n>" / "s<n>" the number / text of property n (from 1)
  // non-zero / non-empty, optionally followed by "==" or "!=" and a value; anything else visible.
  bool Eval_Condition(char const* condicion);
  // The first property with that field id, or null.
  TCampoConfigBase* Propiedad(TEnumCampo campo) const;

  // The reading filter of "Property", "TConfigManager" and "Value" elements.
  static bool Pasa_Filtro(TItemXML const& item);

  VectorP<TCampoConfigBase> propiedades{10, 10, true};
  VectorP<TConfigManager> sub_paginas{0, 10, true};
  // Per child in file order: a property's index, or a sub-page's index plus kIndiceSubPagina.
  Vector<int32_t> orden{10, 10};
  // The "id" that TConfigManagerMain::Find_Section looks for.
  DString id_seccion;
  bool up_ok = true;
  // The element whose fields kind 50 shows; not owned.
  TElementoGPS* elemento_ligado = nullptr;
  // The field through which the parent shows this page.
  TEnumCampo campo = -1;
  int8_t nivel = 0;
};

// The root of one reading of the options file.
class QUORV_API TConfigManagerMain : public TConfigManager {
 public:
  static constexpr char const* kNombreFichero = "options.qxml";
  static constexpr char const* kErrorLectura = "Error reading xml options";

  // Named after the options file beside the program; the creator then binds its element.
  explicit TConfigManagerMain(TElementoGPS* padre = nullptr);

  // Reads the file the element's name names. False with the XML reader's text when the file cannot be
  // read, or with kErrorLectura when the tree cannot be built.
  bool Read_File(DString& error);
  bool Read_Options(DString& error) { return Read_File(error); }
  // The tree of one property, the language choice, named after the program.
  bool Load_Default_Tree(DString& error);
  bool Build_Language_Tree(DString& error) { return Load_Default_Tree(error); }
  // The root's direct sub-page of exactly that id, standing as a page of its own (no parent, no way
  // up) but still owned by the root; null when none.
  TConfigManager* Find_Section(char const* id);
  TConfigManager* Take_Section(char const* id) { return Find_Section(id); }

  // The binding for this root and the pages read after it.
  void Set_Bound_Element(TElementoGPS* elemento) { elemento_ligado = elemento; }

  // ---- The settings the viewer keeps when the page opens and compares when it closes ----
  // (the tree reads and writes none of them)
  int32_t Datum = 0;                   // "Datum" [Coordenadas]
  int32_t num_idioma = 0;              // "num_idioma" [General]
  int32_t voice = 0;                   // "voice" [General]
  bool Flota_Activa = false;           // the fleet control is live without a selected mobile
  DString Maps2;                       // the maps folder list's text
  int32_t WindowsMaximizeMode = 0;     // [Windows]
  bool Sombreado_Todo_DEM = false;     // [DEM]
  int32_t Salto_Color_Todo_DEM = 0;    // [DEM], as an integer
  bool Pintar_Curvas_Nivel_DEM = false;  // [DEM]
  int32_t UseStaticNavigation_p = 0;   // [TiempoReal], the current profile's
  int32_t Advanced_Level = 0;          // [General]

 private:
  bool Lee_Item(TItemXML& item, DString& error);
};
