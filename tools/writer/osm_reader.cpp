/*
 * Reads an OpenStreetMap XML text, from a file that may be gzipped or from memory, into node, way
 * and relation records that can be looked up by id. Bytes go through a file object to the engine's
 * XML reader, which calls back when an element opens and when a child is complete; a child of a
 * known kind is checked, turned into a record and appended. The vectors and their id indexes grow
 * together, so an index entry is the record's position. A bad value throws from inside the
 * callback, which returns nothing and so cannot report it otherwise. Both reading entries empty
 * the extract first, and again when the document reading returns a failure.
 */
#include "tools/writer/osm_reader.h"

#include <zlib.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"

namespace {

// Bytes inflated at a time.
constexpr int kBloqueGzip = 1 << 16;

// A read-only file object over zlib's gzip reader, so the XML reader takes the extract as it inflates.
// zlib reads a file without the gzip magic as it stands.
class TFicheroGzip : public TFicheroZKV {
 public:
  TFicheroGzip() : buffer_(new char[kBloqueGzip]) { Datos_Propios(FZKV_READ | FZKV_BINARY); }
  ~TFicheroGzip() override {
    // The handle is null when Open was not called or failed, and there is then nothing to close.
    if (gz_ != nullptr) gzclose(gz_);
  }

  bool Open(std::string const& nombre) {
    gz_ = gzopen(nombre.c_str(), "rb");
    return gz_ != nullptr;
  }

  // Refills only when the buffer is used up. At the end it returns 0 with the end flag set; the
  // flag is cleared on each good byte, so a zero byte in the data can be told from the end.
  char fgetc_dir() override {
    if (pos_ == n_ && !Llena()) {
      SetFinLectura(true);
      return 0;
    }
    SetFinLectura(false);
    ++leidos_;
    return buffer_[pos_++];
  }
  // The stream only goes forward; the XML reader never positions it.
  void Posicionate(int) override {}
  int PosActual() override { return leidos_ > INT_MAX ? INT_MAX : static_cast<int>(leidos_); }
  // The inflated size is not known until the whole stream has been read, so none is given.
  uint32_t FileSize() override { return 0; }
  bool eof() override { return fin_; }

  // Inflates what follows the document, so that the gzip trailer (CRC and length) is checked too.
  bool Termina(std::string& error) {
    while (Llena()) pos_ = n_;
    if (error_zlib_.empty()) return true;
    error = error_zlib_;
    return false;
  }

 private:
  // Replaces the whole buffer, so a caller must have used up what it held. After the first false
  // it goes on returning false, and the zlib error text stays for Termina to report.
  bool Llena() {
    if (fin_) return false;
    int n = gzread(gz_, buffer_.get(), kBloqueGzip);
    if (n <= 0) {
      fin_ = true;
      // A count of 0 does not prove a good end, so the stream's own state is asked for in that
      // case too.
      int codigo = Z_OK;
      char const* texto = gzerror(gz_, &codigo);
      // Z_BUF_ERROR is zlib's word for a stream cut short.
      if (n < 0 || codigo != Z_OK) error_zlib_ = std::string("Damaged gzip data: ") + (texto != nullptr ? texto : "");
      return false;
    }
    n_ = n;
    pos_ = 0;
    return true;
  }

  gzFile gz_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  int n_ = 0;
  // The next byte to hand out. It equals n_ when the buffer is used up, as it does before the
  // first read.
  int pos_ = 0;
  // Counted in 64 bits, because a large extract inflates to more bytes than an int can hold;
  // PosActual stops at INT_MAX.
  int64_t leidos_ = 0;
  bool fin_ = false;
  std::string error_zlib_;
};

// The process default code page for the life of the object.
class TCodepageTemporal {
 public:
  explicit TCodepageTemporal(int codepage) : anterior_(DUString::default_codepage) {
    DUString::default_codepage = codepage;
  }
  ~TCodepageTemporal() { DUString::default_codepage = anterior_; }
  // A copy would put the earlier page back a second time, perhaps over a newer setting.
  TCodepageTemporal(TCodepageTemporal const&) = delete;
  TCodepageTemporal& operator=(TCodepageTemporal const&) = delete;

 private:
  int anterior_;
};

[[noreturn]] void Falla(std::string const& texto) { throw std::runtime_error(texto); }

// The whole text must be one number: "12a" stops before the end and fails, as do an empty text, a
// leading space or plus sign, and a value beyond 64 bits. A minus sign is taken, so negative ids
// pass.
bool Entero(std::string const& texto, int64_t& valor) {
  char const* fin = texto.data() + texto.size();
  auto r = std::from_chars(texto.data(), fin, valor);
  return r.ec == std::errc() && r.ptr == fin && !texto.empty();
}

// The same whole-text rule as Entero. from_chars also reads "inf" and "nan", which the finite test
// turns away before a range check could meet them.
bool Real(std::string const& texto, double& valor) {
  char const* fin = texto.data() + texto.size();
  auto r = std::from_chars(texto.data(), fin, valor);
  return r.ec == std::errc() && r.ptr == fin && !texto.empty() && std::isfinite(valor);
}

std::string Valor(TItemXML const& item) { return std::string(item.valor.c_str(), static_cast<size_t>(item.valor.strlen())); }

// The value of the element's attribute; false when it has none of that name.
bool Atributo(TItemXML const& item, char const* nombre, std::string& valor) {
  // The first match wins, and the output is left as it was when there is none. Callers rely on
  // that for optional attributes, whose strings start empty.
  for (int i = 0; i < item.Num_Children(); ++i) {
    TItemXML const& a = item.Child(i);
    if (a.atributo && a == nombre) {
      valor = Valor(a);
      return true;
    }
  }
  return false;
}

}  // namespace

// The streaming reader's user data: it receives each complete child of the root.
class TLectorOsm {
 public:
  explicit TLectorOsm(TOsmExtracto& extracto) : e_(extracto) {}

  static void* Abre(void* usuario, void* padre, char const* nombre) {
    auto* lector = static_cast<TLectorOsm*>(usuario);
    // The root's children have the root's handle; their own children (tags, node references,
    // members) are gathered into them, since they have none.
    if (padre != nullptr || lector->raiz_vista_) return nullptr;
    // The XML declaration and processing instructions come before the root.
    if (std::strncmp(nombre, "xml", 3) == 0) return nullptr;
    // Set for a wrong root too. Its children also have a null parent handle, so without the mark
    // an <osm> nested inside another root would be taken for the root itself.
    lector->raiz_vista_ = true;
    // Not thrown from here: an element opening is still the reader's own.
    if (std::strcmp(nombre, "osm") != 0) {
      lector->raiz_ = nombre;
      return nullptr;
    }
    lector->es_osm_ = true;
    return lector;
  }

  static void Hijo(void* usuario, void*, TItemXML& item) {
    auto* lector = static_cast<TLectorOsm*>(usuario);
    // The root's own attributes (version, generator) say nothing the tools use.
    if (item.atributo) return;
    if (item == "node") {
      lector->Nodo(item);
    } else if (item == "way") {
      lector->Via(item);
    } else if (item == "relation") {
      lector->Relacion(item);
    } else if (item == "bounds") {
      lector->Limites(item);
    }
  }

  // Nothing is left to do at an element's end, since Hijo has already stored the complete record.
  static void Fin(void*, void*) {}

  bool es_osm_ = false;
  // The root's name when it is not <osm>.
  std::string raiz_;

 private:
  template <class T>
  static void Lee_Id(TItemXML& item, T& registro, char const* tipo) {
    // Stays false when the loop meets no id attribute, which tells a missing id from the malformed
    // one that fails at once inside the loop.
    bool visto = false;
    for (int i = 0; i < item.Num_Children(); ++i) {
      TItemXML const& a = item.Child(i);
      if (a.atributo && a == "id") {
        visto = Entero(Valor(a), registro.id);
        if (!visto) Falla(std::string("A ") + tipo + " whose id is not a whole number: \"" + Valor(a) + "\"");
      }
    }
    if (!visto) Falla(std::string("A ") + tipo + " without an id");
  }

  static void Tag(TItemXML const& hijo, std::vector<TOsmTag>& tags) {
    TOsmTag tag;
    // A tag without a key names nothing; one without a value has the empty value.
    if (!Atributo(hijo, "k", tag.clave)) return;
    Atributo(hijo, "v", tag.valor);
    tags.push_back(std::move(tag));
  }

  template <class Mapa>
  static void Registra(Mapa& indice, int64_t id, size_t posicion, char const* tipo) {
    // Must run before the record is appended, with the vector's current size as the position: that
    // is the index the record is about to take. A failed emplace means the id was already there;
    // nodes, ways and relations have an index each, so they may share a number.
    if (!indice.emplace(id, posicion).second) Falla(std::string("The ") + tipo + " id " + std::to_string(id) + " is used twice");
  }

  void Nodo(TItemXML& item) {
    TOsmNodo nodo;
    Lee_Id(item, nodo, "node");
    std::string id = std::to_string(nodo.id);
    bool lat = false, lon = false;
    for (int i = 0; i < item.Num_Children(); ++i) {
      TItemXML const& h = item.Child(i);
      if (h.atributo && h == "lat") {
        // Both limits are allowed, so a node on a pole or on the 180 degree meridian is kept.
        lat = Real(Valor(h), nodo.lat) && nodo.lat >= -90 && nodo.lat <= 90;
        if (!lat) Falla("Node " + id + ": the latitude \"" + Valor(h) + "\" is not one");
      } else if (h.atributo && h == "lon") {
        lon = Real(Valor(h), nodo.lon) && nodo.lon >= -180 && nodo.lon <= 180;
        if (!lon) Falla("Node " + id + ": the longitude \"" + Valor(h) + "\" is not one");
      } else if (!h.atributo && h == "tag") {
        Tag(h, nodo.tags);
      }
    }
    if (!lat || !lon) Falla("Node " + id + " has no position");
    Registra(e_.indice_nodos_, nodo.id, e_.nodos.size(), "node");
    e_.nodos.push_back(std::move(nodo));
  }

  void Via(TItemXML& item) {
    TOsmVia via;
    Lee_Id(item, via, "way");
    for (int i = 0; i < item.Num_Children(); ++i) {
      TItemXML const& h = item.Child(i);
      if (h.atributo) continue;
      if (h == "nd") {
        int64_t ref = 0;
        std::string r;
        if (!Atributo(h, "ref", r) || !Entero(r, ref)) {
          Falla("Way " + std::to_string(via.id) + ": a node reference that is not a node id");
        }
        // The reference is not looked up, because the way may name a node the extract lacks.
        via.nodos.push_back(ref);
      } else if (h == "tag") {
        Tag(h, via.tags);
      }
    }
    Registra(e_.indice_vias_, via.id, e_.vias.size(), "way");
    e_.vias.push_back(std::move(via));
  }

  void Relacion(TItemXML& item) {
    TOsmRelacion rel;
    Lee_Id(item, rel, "relation");
    std::string id = std::to_string(rel.id);
    for (int i = 0; i < item.Num_Children(); ++i) {
      TItemXML const& h = item.Child(i);
      if (h.atributo) continue;
      if (h == "member") {
        TOsmMiembro m;
        std::string t, ref;
        // A member without a type leaves the text empty and so fails below like an unknown type.
        Atributo(h, "type", t);
        if (t == "node") {
          m.tipo = 'n';
        } else if (t == "way") {
          m.tipo = 'w';
        } else if (t == "relation") {
          m.tipo = 'r';
        } else {
          Falla("Relation " + id + ": a member of type \"" + t + "\"");
        }
        if (!Atributo(h, "ref", ref) || !Entero(ref, m.ref)) Falla("Relation " + id + ": a member without a valid ref");
        Atributo(h, "role", m.rol);
        rel.miembros.push_back(std::move(m));
      } else if (h == "tag") {
        Tag(h, rel.tags);
      }
    }
    Registra(e_.indice_relaciones_, rel.id, e_.relaciones.size(), "relation");
    e_.relaciones.push_back(std::move(rel));
  }

  void Limites(TItemXML& item) {
    double v[4];
    char const* nombres[4] = {"minlat", "minlon", "maxlat", "maxlon"};
    for (int k = 0; k < 4; ++k) {
      std::string t;
      if (!Atributo(item, nombres[k], t) || !Real(t, v[k])) Falla(std::string("The extract's bounds lack a valid ") + nombres[k]);
    }
    // A box of no width or height passes. One that crosses the 180 degree meridian does not: with
    // minlon 179 and maxlon -179 the minimum is greater than the maximum.
    if (v[0] > v[2] || v[1] > v[3] || v[0] < -90 || v[2] > 90 || v[1] < -180 || v[3] > 180) {
      Falla("The extract's bounds are not a box on the globe");
    }
    e_.min_lat = v[0];
    e_.min_lon = v[1];
    e_.max_lat = v[2];
    e_.max_lon = v[3];
    e_.con_limites = true;
  }

  TOsmExtracto& e_;
  bool raiz_vista_ = false;
};

namespace {

bool Lee_Documento(TOsmExtracto& extracto, TFicheroZKV& fichero, std::string& error) {
  // Must be in force before the document is read and until its texts have been copied into the
  // records; its destructor puts the old page back on each way out.
  TCodepageTemporal utf8(TCodePages::kUtf8);
  TLectorOsm lector(extracto);
  TXMLDocument doc;
  doc.usuario = &lector;
  doc.callback_open = &TLectorOsm::Abre;
  doc.callback_child = &TLectorOsm::Hijo;
  doc.callback_end = &TLectorOsm::Fin;
  TItemXML raiz;
  DString texto;
  if (!doc.Read_Document(fichero, raiz, texto, nullptr)) {
    error = texto.c_str() != nullptr ? texto.c_str() : "";
    if (error.empty()) error = "The OpenStreetMap file could not be read";
    return false;
  }
  // Well-formed XML is not enough: another root, or none, leaves this mark false although the
  // reading succeeded.
  if (!lector.es_osm_) {
    error = lector.raiz_.empty() ? std::string("Not an OpenStreetMap file: it has no root element")
                                 : "Not an OpenStreetMap file: its root is <" + lector.raiz_ + ">";
    return false;
  }
  return true;
}

}  // namespace

// The pointer leads into the given vector, so it holds only while that vector is neither changed
// nor destroyed. A linear search is enough for the few tags of an element.
std::string const* Osm_Tag(std::vector<TOsmTag> const& tags, char const* clave) {
  for (TOsmTag const& t : tags) {
    if (t.clave == clave) return &t.valor;
  }
  return nullptr;
}

bool Osm_Tag_Es(std::vector<TOsmTag> const& tags, char const* clave, char const* valor) {
  std::string const* v = Osm_Tag(tags, clave);
  return v != nullptr && *v == valor;
}

// Vectors and indexes must be emptied together, or a lookup would use a position that no longer
// exists.
void TOsmExtracto::Vacia() {
  nodos.clear();
  vias.clear();
  relaciones.clear();
  indice_nodos_.clear();
  indice_vias_.clear();
  indice_relaciones_.clear();
  con_limites = false;
  min_lat = min_lon = max_lat = max_lon = 0;
}

bool TOsmExtracto::Read_File(std::string const& nombre, std::string& error) {
  Vacia();
  TFicheroGzip fichero;
  std::error_code ec;
  // zlib would open a folder and fail only at its first read, with a misleading text.
  if (std::filesystem::is_directory(nombre, ec) || !fichero.Open(nombre)) {
    error = "The OpenStreetMap file " + nombre + " does not open";
    return false;
  }
  bool ok = Lee_Documento(*this, fichero, error);
  std::string error_gz;
  if (!fichero.Termina(error_gz)) {
    // A stream damaged inside the document shows as an XML error; the gzip one says why.
    error = error_gz + " in " + nombre;
    ok = false;
  }
  if (!ok) {
    // The name is added once only: the gzip message already carries it.
    if (error.find(nombre) == std::string::npos) error += " (" + nombre + ")";
    Vacia();
  }
  return ok;
}

bool TOsmExtracto::Read_Text(char const* datos, size_t n, std::string& error) {
  Vacia();
  // The memory file takes its length as an int, so a longer text is refused before the cast could
  // change its size.
  if (n > static_cast<size_t>(INT_MAX)) {
    error = "The OpenStreetMap text is too large to read in memory";
    return false;
  }
  TFicheroZKVdatos fichero(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
  bool ok = Lee_Documento(*this, fichero, error);
  if (!ok) Vacia();
  return ok;
}

// The pointer is into the vector and lasts until the extract is read again or its vectors change.
TOsmNodo const* TOsmExtracto::Nodo(int64_t id) const {
  auto it = indice_nodos_.find(id);
  return it == indice_nodos_.end() ? nullptr : &nodos[it->second];
}

TOsmVia const* TOsmExtracto::Via(int64_t id) const {
  auto it = indice_vias_.find(id);
  return it == indice_vias_.end() ? nullptr : &vias[it->second];
}

TOsmRelacion const* TOsmExtracto::Relacion(int64_t id) const {
  auto it = indice_relaciones_.find(id);
  return it == indice_relaciones_.end() ? nullptr : &relaciones[it->second];
}
