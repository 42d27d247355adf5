#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The reader of OpenStreetMap XML extracts (".osm", ".osm.gz") for the tools that make maps and
// indexes from them. The file goes through zlib's gzip reader (a plain ".osm" reads as it stands) and
// the engine's streaming XML reader, so a large extract is never held as an XML tree: each top-level
// element is read, turned into its record and dropped.
//
// What is kept: every node with its position and tags, every way with its node references and tags,
// every relation with its members and tags, and the extract's <bounds> when it has one. Changesets,
// users, versions and timestamps are not kept. Texts (tag keys and values, member roles) are UTF-8
// whatever the file's declared encoding.
//
// Checked, each failing the whole reading with a text naming the element: an id that is missing, not
// a whole number or used twice for the same kind; a node position that is missing, not a number or
// outside -90..90 / -180..180; a way's node or a relation's member without a valid reference; a member
// type other than node, way or relation; a file whose root is not <osm>; damaged gzip data (its CRC is
// checked at the end) and malformed XML. A way may name nodes that the extract does not hold (extracts
// are cut at a border): the references are kept, and Nodo() answers null for them.
//
// Reading sets the process default code page to UTF-8 for its duration (the XML reader gives values in
// that code page) and puts the previous one back: it is meant for the single-threaded tools and their
// tests, not for a running engine.

struct TOsmTag {
  std::string clave;
  std::string valor;
};

struct TOsmNodo {
  int64_t id = 0;
  double lat = 0;
  double lon = 0;
  std::vector<TOsmTag> tags;
};

struct TOsmVia {
  int64_t id = 0;
  // In the way's order; a closed way repeats its first node at the end.
  std::vector<int64_t> nodos;
  std::vector<TOsmTag> tags;
};

struct TOsmMiembro {
  // 'n' node, 'w' way, 'r' relation.
  char tipo = 'n';
  int64_t ref = 0;
  // "outer", "inner", "" ...
  std::string rol;
};

struct TOsmRelacion {
  int64_t id = 0;
  std::vector<TOsmMiembro> miembros;
  std::vector<TOsmTag> tags;
};

// The value of the first tag with the key, or null.
std::string const* Osm_Tag(std::vector<TOsmTag> const& tags, char const* clave);
// Whether the key holds exactly that value.
bool Osm_Tag_Es(std::vector<TOsmTag> const& tags, char const* clave, char const* valor);

class TOsmExtracto {
 public:
  // The whole extract, in file order; false with the reason (the extract is then empty).
  bool Read_File(std::string const& nombre, std::string& error);
  // The same from the bytes of an XML text (tests and fuzzing).
  bool Read_Text(char const* datos, size_t n, std::string& error);

  // Null when the extract holds no such element.
  TOsmNodo const* Nodo(int64_t id) const;
  TOsmVia const* Via(int64_t id) const;
  TOsmRelacion const* Relacion(int64_t id) const;

  std::vector<TOsmNodo> nodos;
  std::vector<TOsmVia> vias;
  std::vector<TOsmRelacion> relaciones;
  // The extract's own <bounds>, when it has one (degrees).
  bool con_limites = false;
  double min_lat = 0, min_lon = 0, max_lat = 0, max_lon = 0;

 private:
  friend class TLectorOsm;
  void Vacia();

  // Id to index into the vectors above.
  std::unordered_map<int64_t, size_t> indice_nodos_;
  std::unordered_map<int64_t, size_t> indice_vias_;
  std::unordered_map<int64_t, size_t> indice_relaciones_;
};
