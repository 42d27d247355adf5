/*
 * Keeps lists of commands, such as menus with nested submenus, and reads, writes, edits and
 * searches them. An item owns its submenu, which is again a list, so reading, writing and copying
 * recurse between the two types. Loading by name tries several files in order of preference, and
 * the extension then picks the XML or the binary reader; saving without a name goes to XML. Binary
 * records have no field marks: reader and writer must agree on the order of fields and on the
 * version that introduced each, and the file object carries that version.
 */
#include "engine/facade/vector_comandas.h"

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/version_programa.h"

namespace {

constexpr char const* kErrorLeeVector = "Error en Lee_Vector";
// The command placed ahead of a group added by Anyade_Cjto_Comandas.
constexpr TComandasQuorvGPS kSeparador = 10;

// Whether a typed read of the file failed since its last positioning (a cut record, a string longer
// than what is left).
class TLecturaFichero : public TFicheroZKV {
 public:
  // A protected member can be named through the derived class, and the resulting pointer has the
  // base's type. It therefore applies to a plain TFicheroZKV without a cast.
  static bool Fallida(TFicheroZKV const& fichero) { return (fichero.*(&TLecturaFichero::Lectura_Fallida))(); }
};

int Atributo_Int(TItemXML const& atributo) { return atributo.valor.atoi(); }

}  // namespace

// The assignment ends by deleting the submenu held before, so this relies on that member starting
// as null.
TItemComanda::TItemComanda(TItemComanda const& otro) { *this = otro; }

TItemComanda& TItemComanda::operator=(TItemComanda const& otro) {
  if (this == &otro) return *this;
  comanda = otro.comanda;
  tecla = otro.tecla;
  nombre = otro.nombre;
  param = otro.param;
  defecto = otro.defecto;
  valor_extra = otro.valor_extra;
  icono = otro.icono;
  vista = otro.vista;
  inverso = otro.inverso;
  // The copy is finished before the old submenu is deleted, because the source may be an item
  // inside that very submenu; deleting first would destroy what is being copied.
  TVectorComandas* copia = nullptr;
  if (otro.submenu != nullptr) {
    copia = new TVectorComandas;
    for (int32_t i = otro.submenu->Base(); i < otro.submenu->Base() + otro.submenu->Count(); ++i) {
      if (otro.submenu->Exists(i)) copia->Insert(new TItemComanda((*otro.submenu)[i]));
    }
  }
  delete submenu;
  submenu = copia;
  return *this;
}

TItemComanda::~TItemComanda() { delete submenu; }

// The item takes ownership of the list and deletes it in its destructor; the caller must not
// delete it or share it with another item.
void TVectorComandas::Anyade_Popup(char const* nombre, TVectorComandas* lista, TComandasQuorvGPS comanda) {
  auto* item = new TItemComanda(comanda);
  item->nombre = nombre;
  item->submenu = lista;
  Insert(item);
}

void TVectorComandas::Anyade_Comanda(TComandasQuorvGPS comanda, bool defecto, char const* nombre,
                                     char const* param, char const* icono, int32_t posicion) {
  // Keeps at most one default in this list: marking a new one clears the others. Submenus are not
  // touched.
  if (defecto) {
    for (int32_t i = Base(); i < Base() + Count(); ++i) {
      if (Exists(i)) (*this)[i].defecto = false;
    }
  }
  auto* item = new TItemComanda(comanda);
  item->defecto = defecto;
  if (nombre != nullptr) item->nombre = nombre;
  if (param != nullptr) item->param = param;
  if (icono != nullptr) item->icono = icono;
  // A position past the end appends, so the list never holds empty slots.
  Insert(item, posicion >= Base() + Count() ? -1 : posicion);
}

void TVectorComandas::Anyade_Vector_Copia(TVectorComandas const& otra) {
  // Appending a list to itself needs a copy in between. The loop below reads the count at each
  // turn, and it would grow with each insertion and never end.
  if (&otra == this) {
    TVectorComandas copia;
    copia.Anyade_Vector_Copia(otra);
    Anyade_Vector_Copia(copia);
    return;
  }
  for (int32_t i = otra.Base(); i < otra.Base() + otra.Count(); ++i) {
    if (otra.Exists(i)) Insert(new TItemComanda(otra[i]));
  }
}

// Two items are equal when they run the same command with the same parameter; name, shortcut, icon
// and submenu do not count.
bool TItemComanda::operator==(TItemComanda const& otro) const {
  return comanda == otro.comanda && param.Strcmp(otro.param.c_str()) == 0;
}

// A name set on the item wins over the general name of its command.
DString TItemComanda::Nombre() const {
  if (!nombre.IsEmpty()) return nombre;
  DString texto;
  NomComanda(comanda, texto);
  return texto;
}

// Reads the fields in the order Guarda writes them, with the submenu's records in the middle,
// before the later fields. A version 2 record ends after the name and submenu, version 3 adds
// defecto, 4 adds valor_extra and 6 adds icono. Version 5 changes the file's head, not the items.
bool TItemComanda::Lee(TFicheroZKV& fichero, DString& error, int nivel) {
  int const version = fichero.GetVersion();
  bool tiene_submenu = false;
  fichero >> comanda >> tecla >> param >> tiene_submenu;
  if (version >= 2) fichero >> nombre;
  // Checked before tiene_submenu is acted on, as a cut record would otherwise start reading a
  // submenu from nothing.
  if (TLecturaFichero::Fallida(fichero)) {
    error = kErrorLeeVector;
    return false;
  }
  if (tiene_submenu) {
    delete submenu;
    submenu = new TVectorComandas;
    // Limits the nesting, so that a damaged file cannot drive the recursion ever deeper. The new
    // submenu already belongs to the item and is freed with it.
    if (nivel + 1 > TVectorComandas::kMaxNivelesSubmenu) {
      error = kErrorLeeVector;
      return false;
    }
    if (!submenu->Lee_Vector(fichero, error, nivel + 1)) return false;
  }
  if (version >= 3) fichero >> defecto;
  if (version >= 4) fichero >> valor_extra;
  if (version >= 6) fichero >> icono;
  if (TLecturaFichero::Fallida(fichero)) {
    error = kErrorLeeVector;
    return false;
  }
  return true;
}

// The mirror of Lee: a change in the order or in a version test here must be made there too. The
// view is not part of this record; it travels in the XML form.
void TItemComanda::Guarda(TFicheroZKV& fichero) const {
  // A file object whose version was never set writes the newest record, losing no field.
  int const version = fichero.GetVersion() >= 1 ? fichero.GetVersion() : TVectorComandas::kVersionFichero;
  fichero << comanda << tecla << param << (submenu != nullptr);
  if (version >= 2) fichero << nombre;
  if (submenu != nullptr) submenu->Guarda_Vector(fichero);
  if (version >= 3) fichero << defecto;
  if (version >= 4) fichero << valor_extra;
  if (version >= 6) fichero << icono;
}

// Attributes fill the fields and a child element "Submenu" fills the submenu; unknown names are
// ignored. proto and adv are not stored in the item but handed to Lee_Vector_XML, which decides by
// them whether to keep it.
bool TItemComanda::Lee_XML(TItemXML const& item, DString& error, bool& proto, int& adv) {
  proto = false;
  adv = 0;
  for (int i = 0; i < item.Num_Children(); ++i) {
    TItemXML const& hijo = item.Child(i);
    if (!hijo.atributo) {
      if (hijo == "Submenu") {
        delete submenu;
        submenu = new TVectorComandas;
        submenu->Lee_Vector_XML(hijo, error);
      }
      continue;
    }
    if (hijo == "name") {
      nombre = hijo.valor.c_str();
    } else if (hijo == "command") {
      comanda = Atributo_Int(hijo);
    } else if (hijo == "param") {
      param = hijo.valor.c_str();
    } else if (hijo == "icon") {
      icono = hijo.valor.c_str();
    } else if (hijo == "view") {
      vista = hijo.valor.c_str();
    } else if (hijo == "shortcut") {
      tecla = Atributo_Int(hijo);
    } else if (hijo == "inverse") {
      inverso = Atributo_Int(hijo) != 0;
    } else if (hijo == "adv") {
      adv = Atributo_Int(hijo);
    } else if (hijo == "proto") {
      proto = Atributo_Int(hijo) != 0;
    }
  }
  return true;
}

// Empty texts and a zero shortcut are left out, which reads back as the same values on a new item.
// The command is written in each case.
bool TItemComanda::Guarda_XML(TItemXML& item) const {
  if (!nombre.IsEmpty()) item.Add_Child("name", nombre.c_str(), true);
  item.Add_Child_Int("command", comanda, true);
  if (!param.IsEmpty()) item.Add_Child("param", param.c_str(), true);
  if (!icono.IsEmpty()) item.Add_Child("icon", icono.c_str(), true);
  if (!vista.IsEmpty()) item.Add_Child("view", vista.c_str(), true);
  if (tecla != 0) item.Add_Child_Int("shortcut", tecla, true);
  if (submenu != nullptr) {
    TItemXML* sub = item.New_Child("Submenu");
    // Marks the child as an element. Lee_XML looks for "Submenu" just among children that are not
    // attributes.
    sub->atributo = false;
    submenu->Guarda_Vector_XML(*sub);
  }
  return true;
}

// ---- TVectorComandas ----

TVectorComandas::TVectorComandas(char const* nombre, int32_t tipo_lista)
    : VectorP<TItemComanda>(10, 10, true), fichero(nombre), tipo(tipo_lista) {}

TVectorComandas& TVectorComandas::operator=(TVectorComandas const& otra) {
  if (&otra == this) return *this;
  // The file name is copied too, so saving this list afterwards writes to the same file as the
  // source. Asigna leaves it alone.
  fichero = otra.fichero;
  tipo = otra.tipo;
  cambiado = otra.cambiado;
  version_programa = otra.version_programa;
  // Assigning a menu gives that menu, never this one's items with it.
  Vacia();
  Anyade_Vector_Copia(otra);
  return *this;
}

// Tries, in order, the skin's copy, the XML file, the "qgp" file, the name as given and the "qgd"
// file, and stops at the first that reads whole. A file that exists but fails does not end the
// search.
bool TVectorComandas::Lee(DString& error) {
  Vacia();
  TStringNomFitx nombre = fichero;
  if (!nombre.Path_Absoluto()) nombre.Set_Path_Exe();
  // The skin's own copy. A skin name is a folder or archive name of the skins folder: one that would
  // lead out of it is not followed.
  DString const skin = static_cast<DString>(TConfig::Global().UISkin_Name);
  if (!skin.IsEmpty() && skin.strstr("..") < 0 && skin.strchr('/') < 0 && skin.strchr('\\') < 0) {
    TStringNomFitx en_skin;
    DString carpeta = TStringNomFitx::Ret_Path_Exe();
    carpeta << "\\symbols\\skins\\" << skin;
    en_skin.Set_Path_y_Fitx(carpeta.c_str(), nombre.nom_fitx_ext());
    // A skin named with the "qskin" extension is tried without the existence test; for a plain
    // folder the file has to be found first.
    if (en_skin.Verifica_Existencia_Archivo() || TStringNomFitx(skin).es_extension("qskin")) {
      if (Lee(en_skin, error)) return true;
    }
  }
  TStringNomFitx xml = nombre;
  xml.Cambia_Ext("qxml");
  // Without a file for the variant, the common one is used: "Menu_ONROAD.qxml" falls back to
  // "Menu.qxml".
  if (!xml.Verifica_Existencia_Archivo()) {
    DString base = xml.nom_fitx_sinext();
    base.Sustituye("_ONROAD", "");
    base.Sustituye("_OFFROAD", "");
    xml.Set_nom_fitx_sinext(base.c_str());
  }
  if (xml.Verifica_Existencia_Archivo() && Lee(xml, error)) return true;
  TStringNomFitx qgp = nombre;
  qgp.Cambia_Ext("qgp");
  // Tried without an existence test, so when none of the files is there the error text names this
  // one.
  if (Lee(qgp, error)) return true;
  if (nombre.Verifica_Existencia_Archivo() && Lee(nombre, error)) return true;
  TStringNomFitx qgd = nombre;
  qgd.Cambia_Ext("qgd");
  if (qgd.Verifica_Existencia_Archivo() && Lee(qgd, error)) return true;
  Vacia();
  return false;
}

bool TVectorComandas::Lee(TStringNomFitx const& nombre, DString& error) {
  Vacia();
  bool ok = false;
  try {
    if (nombre.es_extension("qxml")) {
      ok = Lee_Vector_XML(nombre, error);
    } else {
      TFicheroZKV f;
      // The opening reads the file version into the file object, which the item records follow.
      if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY | FZKV_VERSION)) {
        error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"), nombre.c_str());
        return false;
      }
      int const version = f.GetVersion();
      if (TLecturaFichero::Fallida(f)) {
        error = kErrorLeeVector;
        return false;
      }
      // A newer version may hold fields this reader does not know. With no field marks it could
      // not skip them, so the file is refused.
      if (version > kVersionFichero) {
        error = nombre.c_str();
        error << " v1 " << TIdiomaDefGPS::Texto('E', 49);
        return false;
      }
      version_programa = 0;
      // Files below version 5 have no program version at their head; reading one there would
      // consume the item count.
      if (version >= 5) f >> version_programa;
      ok = Lee_Vector(f, error);
    }
  } catch (TErrorTexto const&) {
    error = "Undef Err. TVectorComandas::Lee ";
    ok = false;
  }
  // A menu is read whole or not at all.
  if (!ok) {
    Vacia();
    return false;
  }
  cambiado = false;
  return true;
}

bool TVectorComandas::Lee_Vector(TFicheroZKV& f, DString& error, int nivel) {
  // Starting at -1 makes a count that could not be read fail the range test. Zero is valid and
  // gives an empty list.
  int32_t n = -1;
  f >> n;
  if (TLecturaFichero::Fallida(f) || n < 0 || n > kMaxItems) {
    error = kErrorLeeVector;
    return false;
  }
  Vacia();
  for (int32_t i = 0; i < n; ++i) {
    auto* item = new TItemComanda;
    // Inserted before it is read, so the list owns the item and a failed read leaks nothing.
    Insert(item);
    if (!item->Lee(f, error, nivel)) return false;
  }
  return true;
}

bool TVectorComandas::Lee_Vector_XML(TItemXML const& elemento, DString& error) {
  Vacia();
  int const nivel = static_cast<int>(TConfig::Global().Advanced_Level);
  for (int i = 0; i < elemento.Num_Children(); ++i) {
    TItemXML const& hijo = elemento.Child(i);
    if (hijo.atributo || hijo != "Item") continue;
    auto* item = new TItemComanda;
    bool proto = false;
    int adv = 0;
    item->Lee_XML(hijo, error, proto, adv);
    // At level 2, items with adv 0, 1 or 2 pass. A negative level takes just its exact match: at
    // -1 an item without adv counts as 0 and is left out.
    bool const pasa = nivel >= 0 ? (adv >= 0 && adv <= nivel) : adv == nivel;
    if (proto || !pasa) {
      delete item;
      continue;
    }
    Insert(item);
  }
  return true;
}

bool TVectorComandas::Lee_Vector_XML(TStringNomFitx const& nombre, DString& error) {
  Vacia();
  TXMLDocument documento;
  TItemXML raiz;
  if (!documento.Read_File(nombre, raiz, error)) return false;
  // Reset first, so that a document without a version does not keep the value of an earlier load.
  version_programa = 0;
  for (int i = 0; i < raiz.Num_Children(); ++i) {
    TItemXML const& hijo = raiz.Child(i);
    if (hijo.atributo && hijo == "version") version_programa = Atributo_Int(hijo);
  }
  return Lee_Vector_XML(raiz, error);
}

bool TVectorComandas::Guarda(TStringNomFitx const& nombre, DString& error) {
  if (nombre.es_extension("qxml")) return Guarda_Vector_XML(nombre, error);
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE, &error)) {
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"), nombre.c_str());
    return false;
  }
  try {
    version_programa = Version_Number();
    // Must come before the items are written, as each one asks the file object which fields its
    // record has.
    f.SetVersion(kVersionFichero);
    f << version_programa;
    Guarda_Vector(f);
  } catch (TErrorTexto const& e) {
    f.Abandona();
    error = e.Texto();
    return false;
  }
  DString cierre;
  bool cerrado = f.Cierra(&cierre);
  cerrado = f.Cierra(&cierre) && cerrado;
  if (cerrado) return true;
  error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"), nombre.c_str());
  if (!cierre.IsEmpty()) error << " (" << cierre << ")";
  return false;
}

bool TVectorComandas::GuardaXML(DString& error) {
  TStringNomFitx nombre = fichero;
  if (!nombre.Path_Absoluto()) nombre.Set_Path_Exe();
  // The extension is replaced whatever the name had: "Menu.qgd" is saved as "Menu.qxml", which Lee
  // looks for ahead of the binary files, so the saved menu is the one found next time.
  nombre.Cambia_Ext("qxml");
  return Guarda(nombre, error);
}

bool TVectorComandas::GuardaXML() {
  DString error;
  return GuardaXML(error);
}

bool TVectorComandas::Guarda() { return GuardaXML(); }

void TVectorComandas::Guarda_Vector(TFicheroZKV& f) const {
  // Counts the occupied slots and not the list's size, because Lee_Vector reads exactly as many
  // items as this number says.
  int32_t n = 0;
  for (int32_t i = Base(); i < Base() + Count(); ++i) n += Exists(i) ? 1 : 0;
  f << n;
  for (int32_t i = Base(); i < Base() + Count(); ++i) {
    if (Exists(i)) (*this)[i].Guarda(f);
  }
}

void TVectorComandas::Guarda_Vector_XML(TItemXML& elemento) const {
  for (int32_t i = Base(); i < Base() + Count(); ++i) {
    if (!Exists(i)) continue;
    TItemXML* item = elemento.New_Child("Item");
    item->atributo = false;
    (*this)[i].Guarda_XML(*item);
  }
}

bool TVectorComandas::Guarda_Vector_XML(TStringNomFitx const& nombre, DString& error) {
  TItemXML raiz("Menu");
  raiz.atributo = false;
  // The program version goes into the document just for lists of type 0; for others Lee_Vector_XML
  // then leaves version_programa at 0.
  if (tipo == 0) {
    version_programa = Version_Number();
    raiz.Add_Child_Int("version", version_programa, true);
  }
  Guarda_Vector_XML(raiz);
  TXMLDocument documento;
  return documento.Write_File(nombre, raiz, error);
}

// Goes by the command alone: an item with the same command and another parameter already prevents
// the insertion.
void TVectorComandas::Anyade_Comanda_norep(TComandasQuorvGPS comanda) {
  if (Busca(comanda) < 0) Insert(new TItemComanda(comanda));
}

// Returns false and changes nothing when the whole set is already present, an empty set included.
// Otherwise it regroups: a list of 5, 7 given the set 7, 8 loses its 7 and becomes 5, separator,
// 7, 8. The new items carry just the command codes.
bool TVectorComandas::Anyade_Cjto_Comandas(TVectorComandas const& conjunto) {
  bool todas = true;
  for (int32_t i = conjunto.Base(); todas && i < conjunto.Base() + conjunto.Count(); ++i) {
    if (conjunto.Exists(i) && Busca(conjunto[i].comanda) < 0) todas = false;
  }
  if (todas) return false;
  // Goes backwards so that a deletion does not shift the items still to be visited.
  for (int32_t i = Base() + Count() - 1; i >= Base(); --i) {
    if (Exists(i) && conjunto.Busca((*this)[i].comanda) >= 0) Delete_At(i);
  }
  Insert(new TItemComanda(kSeparador));
  for (int32_t i = conjunto.Base(); i < conjunto.Base() + conjunto.Count(); ++i) {
    if (conjunto.Exists(i)) Insert(new TItemComanda(conjunto[i].comanda));
  }
  return true;
}

// Removes one item, the last with that command, whereas Busca finds the first.
bool TVectorComandas::Elimina_Comanda(TComandasQuorvGPS comanda) {
  for (int32_t i = Base() + Count() - 1; i >= Base(); --i) {
    if (Exists(i) && (*this)[i].comanda == comanda) {
      Delete_At(i);
      return true;
    }
  }
  return false;
}

// Searches this level and not the submenus; -1 means not found.
int32_t TVectorComandas::Busca(TComandasQuorvGPS comanda) const {
  for (int32_t i = Base(); i < Base() + Count(); ++i) {
    if (Exists(i) && (*this)[i].comanda == comanda) return i;
  }
  return -1;
}

// Returns 0 when nothing matches, the same value as for an item without a shortcut. A null
// parameter matches items whose parameter is empty.
int32_t TVectorComandas::Busca_Tecla_Comm(TComandasQuorvGPS comanda, char const* param) const {
  for (int32_t i = Base(); i < Base() + Count(); ++i) {
    if (!Exists(i)) continue;
    TItemComanda const& item = (*this)[i];
    if (item.comanda == comanda && item.param.Strcmp(param != nullptr ? param : "") == 0) return item.tecla;
  }
  return 0;
}

TComandasQuorvGPS TVectorComandas::GetComandaDefault() const {
  for (int32_t i = Base(); i < Base() + Count(); ++i) {
    if (Exists(i) && (*this)[i].defecto) return (*this)[i].comanda;
  }
  return -1;
}

// A narrower copy than the assignment operator: this list keeps its own file name and type, and
// the items come without icono, vista, inverso and valor_extra. Submenus are copied in the same
// way, level by level.
void TVectorComandas::Asigna(TVectorComandas const& otra) {
  if (&otra == this) return;
  Vacia();
  for (int32_t i = otra.Base(); i < otra.Base() + otra.Count(); ++i) {
    if (!otra.Exists(i)) continue;
    TItemComanda const& de = otra[i];
    auto* item = new TItemComanda(de.comanda);
    item->tecla = de.tecla;
    item->nombre = de.nombre;
    item->param = de.param;
    item->defecto = de.defecto;
    if (de.submenu != nullptr) {
      item->submenu = new TVectorComandas;
      item->submenu->Asigna(*de.submenu);
    }
    Insert(item);
  }
}

bool TVectorComandas::Verifica_Teclas_Ok(DString& error) const {
  TItemComanda const* mal = nullptr;
  for (int32_t i = Base(); i < Base() + Count(); ++i) {
    if (!Exists(i)) continue;
    // The 0x2000 bit is dropped before the test: 0x2041 becomes 0x41 and is refused, while 0x1041
    // keeps its other bit, falls outside the ranges and passes.
    int32_t const tecla = (*this)[i].tecla & ~0x2000;
    bool const reservada = (tecla >= 0x30 && tecla <= 0x39) || (tecla >= 0x41 && tecla <= 0x5A) ||
                           (tecla >= 0x60 && tecla <= 0x69) || tecla == 0x70;
    // The loop runs on, so with several refused keys the message names the last one. Submenus are
    // not looked into.
    if (reservada) mal = &(*this)[i];
  }
  if (mal == nullptr) return true;
  DString nombre;
  NomComanda(mal->comanda, nombre);
  error = "Fast Key file with error, in this command:";
  error << nombre;
  return false;
}
