#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TItemsGPX;

// One item of the engine's XML tree: an element or an attribute, with its name, its text value (in
// the process code page), and its children, attributes and elements in one list in document order.
// The item owns its children.
class QUORV_API TItemXML {
 public:
  // An empty value, the attribute mark set, no children, handle 0.
  explicit TItemXML(char const* nombre = nullptr);
  ~TItemXML();
  TItemXML(TItemXML const&) = delete;
  TItemXML& operator=(TItemXML const&) = delete;

  // Destroys the children; the name becomes empty, the attribute mark set, the declaration mark clear.
  // The value and the handle stay.
  void Clear();
  // Exchanges names, values, marks, children and handles.
  void Swap(TItemXML& otro);

  // Appends a new item with the value as given (no conversion).
  void Add_Child(char const* nombre, char const* valor, bool atributo);
  void Add_Child_Int(char const* nombre, int valor, bool atributo);
  // Appends an existing heap item; the list takes ownership.
  void Add_Item(TItemXML* item);
  // Appends a new item (attribute mark set) and returns it for the caller to fill.
  TItemXML* New_Child(char const* nombre);

  int Num_Children() const;
  bool Has_Child(int indice) const;
  // Through the container's index check: a bad index throws the container error.
  TItemXML& Child(int indice);
  TItemXML const& Child(int indice) const;

  // This item when its name matches, else the first match of a depth-first walk of the children in
  // order; null when none. Names compare byte-exact.
  TItemXML* Find(char const* nombre);
  TItemXML const* Find(char const* nombre) const;
  // The value of the first direct child of that name (attribute or element); a null view when none.
  CDString Child_Value(char const* nombre) const;
  // Whether the name is exactly the text.
  bool operator==(char const* nombre) const { return this->nombre.Strcmp(nombre) == 0; }
  bool operator!=(char const* nombre) const { return !(*this == nombre); }

  // The value in UTF-8 with the five XML characters written as entities, and line breaks, tabs, runs of
  // blanks and blanks at the ends as character references, so that a reader gives the value back as
  // it was; characters XML 1.0 cannot hold (most control characters, bytes that are no UTF-8) are left
  // out.
  DString Value_Escaped() const;
  // The value becomes the raw text read in `codepage` (below 1: the process code page), converted to
  // the process code page, with the five named entities and the numeric character references decoded.
  // An "&" that starts neither stays as written.
  void Set_Value_Decoded(char const* crudo, int codepage);

  DString nombre;
  DString valor;
  // True for an attribute (and for every new item); clear for elements read from a file.
  bool atributo = true;
  // True for an item read from a "<?" tag: the XML declaration or a processing instruction.
  bool declaracion = false;
  // Null until the first child is added.
  TItemsGPX* hijos = nullptr;
  // Set by a streaming reader's open callback; null otherwise.
  void* handle = nullptr;
};

// The child list of an item: it owns its items, keeps their order and starts with room for 20.
class QUORV_API TItemsGPX : public VectorP<TItemXML> {
 public:
  TItemsGPX();
};

// The raw bytes of a value read in `codepage` (below 1, or unknown: the process code page) turned into
// the process code page, with the named entities and the numeric character references decoded when
// `entidades` is set (a CDATA section's text is literal). Writes `valor` and its code-page header.
void Decodifica_Valor_XML(DString& valor, char const* crudo, int n, int codepage, bool entidades);
