#pragma once

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

// One element of the toolkit's own lenient XML: skin descriptions, page files, the key file and
// user-control templates are read with it. Attributes are kept as "name=value" strings in document
// order (duplicates included); character data is not kept. A node owns its attribute strings and its
// children; destroying it destroys the whole subtree.
//
// Attribute getters know two conventions of skins: a value may hold up to four comma-separated values,
// one per theme mode (the variant: 0 day, 1 night, 2 off-road day, 3 off-road night, -1 the whole
// value), and integer sizes are multiplied by a factor (the skin scale) as they are read.
class TPDAUIEngineXml {
 public:
  // Elements nested deeper than this are not read: the parse answers false instead of recursing until
  // the stack runs out on a crafted skin. Skins nest a few levels.
  static constexpr int kMaxDepth = 256;

  TPDAUIEngineXml();
  ~TPDAUIEngineXml();
  TPDAUIEngineXml(TPDAUIEngineXml const&) = delete;
  TPDAUIEngineXml& operator=(TPDAUIEngineXml const&) = delete;

  // Parses the first element of the NUL-terminated text into this node. The buffer is modified: markup
  // declarations ("<!" up to the next ">", comments among them) are overwritten with spaces. False,
  // with the node left as it was, when the text holds no element or nests too deep.
  bool Parse(char* texto);
  // Parses one element found between the indexes first and last (both included) into this node,
  // children recursively. Every scan stops at the end of the range and at the text's NUL.
  bool ParseRange(char* texto, int primero, int ultimo);

  // The value of the first attribute of that name, the piece of the variant (see above); the default
  // when there is no such attribute, the empty text when its value is empty. A variant outside -1..3
  // passes over every attribute and gives the default. The result is also left in `resultado`.
  DString& GetAttribute(DString& resultado, char const* nombre, char const* defecto, int variante) const;
  DString& GetAttribute(DString& resultado, char const* nombre, char const* defecto) const {
    return GetAttribute(resultado, nombre, defecto, -1);
  }
  // The decimal value ('12px' gives 12, a non-number 0), or the default when the text is empty, times
  // the factor and truncated toward zero.
  int GetAttributeInt(char const* nombre, int defecto, float factor, int variante) const;
  int GetAttributeInt(char const* nombre, int defecto, float factor) const {
    return GetAttributeInt(nombre, defecto, factor, 0);
  }
  // A decimal floating-point value (C locale), or the default when the text is empty.
  float GetAttributeFloat(char const* nombre, float defecto, int variante) const;
  // "True" and "true" are true, every other text false; an empty text gives the default.
  bool GetAttributeBool(char const* nombre, bool defecto, int variante) const;
  bool GetAttributeBool(char const* nombre, bool defecto) const { return GetAttributeBool(nombre, defecto, 0); }

  // Removes the first attribute of that name and appends name=value at the end of the list.
  void SetAttribute(char const* nombre, char const* valor);
  // Appends, for every attribute in order, the text before its first "=" (empty when there is none).
  void GetAttributeNames(Vector<DString>& nombres) const;

  // The first direct child of that name (exact case), or null.
  TPDAUIEngineXml* FindChild(char const* nombre) const;
  // Depth first in document order, every descendant of that name (not the node itself); the list
  // does not own them.
  void FindDescendants(char const* nombre, VectorP<TPDAUIEngineXml>& encontrados) const;
  // The attribute lookup on the first child of that name; the default when there is no such child.
  DString& GetChildAttribute(DString& resultado, char const* hijo, char const* nombre, char const* defecto,
                             int variante) const;

  // Sets every attribute of the other node on this one (the first value of a name twice in the other)
  // and appends copies of its children; what this node holds stays, attributes of the same name are
  // replaced.
  void CopyFrom(TPDAUIEngineXml const& otro);

  DString name;
  Vector<DString> attributes;
  VectorP<TPDAUIEngineXml> children;
  TPDAUIEngineXml* parent;

 private:
  struct Lectura;
  bool Lee(Lectura& lectura, int primero, int ultimo, int profundidad);
  // Takes the other node's name, attributes and children (which it loses).
  void Toma(TPDAUIEngineXml& otro);
};
