/*
 * Turns a TVmapFichero into the bytes of a vector map in one growing vector, then puts them on
 * disk. Header writes the version-dependent rows and the level count, and Encode_Vmap follows with
 * the level offset table and, for each present level, its header, cell offset table and cells.
 * Header and Encode_Vmap append to the same vector from empty, so its size at any moment is the
 * file offset of the next byte. Offsets known only later are reserved as zeros and patched in
 * place.
 */
#include "tools/writer/vmap_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tools/writer/bytes_le.h"

namespace {

struct TBytes {
  std::vector<uint8_t>& b;
  // Cleared by a text the 16-bit length cannot hold, so the header reports it instead of writing a
  // file whose rows would shift.
  bool ok = true;
  template <class T>
  void Pon(T v) {
    Pon_LE<T>(b, v);
  }
  // The length leaves out the closing zero: a 5-byte text takes 2 + 5 + 1 = 8 bytes. Header
  // ignores the result and relies on `ok`, which stays false once cleared.
  bool Texto(std::string const& s) {
    if (s.size() > 0xFFFF) {
      ok = false;
      return false;
    }
    Pon<uint16_t>(static_cast<uint16_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return true;
  }
  void Bytes(std::vector<uint8_t> const& d) { b.insert(b.end(), d.begin(), d.end()); }
};

// The style set's block, as its own writer makes it, in memory.
bool Style_Block(TVmapFichero const& m, std::vector<uint8_t>& salida, std::string& error) {
  // A null `capas` still has to produce a block, because the rows after it have no offsets of
  // their own and are found by reading through it.
  TCapasPolilineasMain vacio;
  TCapasPolilineasMain* capas = m.capas ? m.capas : &vacio;
  TFicheroZKVdatos f(FZKV_WRITE | FZKV_BINARY, 4096);
  bool ok = false;
  try {
    ok = capas->Write_Block(f, 0, m.nombre_compartido.empty() ? nullptr : m.nombre_compartido.c_str());
  } catch (TErrorTexto const& e) {
    error = e.Texto();
    return false;
  }
  if (!ok) {
    error = "cannot write the layer-style block";
    return false;
  }
  int n = 0;
  char* datos = f.Vacia_Retornando_Ptr(n);
  salida.assign(datos, datos + n);
  return true;
}

bool Header(TVmapFichero const& m, std::vector<uint8_t>& b, std::string& error) {
  TBytes o{b};
  int v = m.version;
  if (v < 4 || v > 26) {
    error = "version outside 4 to 26";
    return false;
  }
  // The counts the rows store in fewer bits than the description may hold.
  if (m.tablas.size() > 32767) {
    error = "more than 32767 name-table entries";
    return false;
  }
  for (auto const& e : m.tablas) {
    if (e.size() > 255) {
      error = "a name-table entry with more than 255 variants";
      return false;
    }
  }
  if (m.niveles.size() > 100) {
    error = "more than 100 levels";
    return false;
  }
  if (m.iconos.size() > 0x7FFFFFFF || m.datos_indice.size() > 0x7FFFFFF0) {
    error = "an icon or index block beyond its 32-bit length";
    return false;
  }
  o.Pon<int32_t>(v);
  o.Texto(m.datum);
  if (v >= 24) o.Texto(m.lista_nombres);
  for (double d : m.esquina1) o.Pon(d);
  for (double d : m.esquina2) o.Pon(d);
  o.Texto(m.proyeccion);
  // Without an explicit type, Pon takes the width from the field's declaration, so changing a
  // field's type in TVmapFichero changes the file layout.
  o.Pon(m.oeste);
  o.Pon(m.norte);
  o.Pon(m.este);
  o.Pon(m.sur);
  if (v >= 11) o.Pon(m.factor_detalle);
  if (v >= 14) o.Pon(m.tipo);
  if (v >= 19) o.Pon(m.codepage);
  if (v >= 26) {
    o.Pon<int32_t>(static_cast<int32_t>(m.idiomas.size()));
    for (auto const& t : m.idiomas) o.Texto(t);
  }
  if (v >= 23) {
    o.Pon(m.id_red);
    o.Pon(m.valor_red);
    o.Pon<uint8_t>(m.con_tablas ? 1 : 0);
    if (m.con_tablas) {
      o.Pon<int16_t>(static_cast<int16_t>(m.tablas.size()));
      for (auto const& e : m.tablas) {
        // An entry with no variants still writes an empty string, keeping the number of strings
        // equal to the count above and later names at their index.
        if (v < 26) {
          o.Texto(e.empty() ? std::string() : e[0].first);
          continue;
        }
        o.Pon<uint8_t>(static_cast<uint8_t>(e.size()));
        for (auto const& [t, i] : e) {
          o.Texto(t);
          o.Pon(i);
        }
      }
    }
  }
  if (v >= 26) {
    o.Pon<int32_t>(m.borde.empty() ? 0 : 1);
    if (!m.borde.empty()) {
      o.Pon(m.tipo_borde);
      o.Pon<int32_t>(static_cast<int32_t>(m.borde.size()));
      for (auto const& p : m.borde)
        for (double d : p) o.Pon(d);
    }
  }
  if (v >= 6) {
    if (v >= 19) o.Texto(m.fichero_iconos);
    if (v >= 20) {
      o.Pon<int32_t>(static_cast<int32_t>(m.iconos.size()));
      o.Bytes(m.iconos);
    }
    std::vector<uint8_t> estilos;
    if (!Style_Block(m, estilos, error)) return false;
    o.Bytes(estilos);
    o.Pon<uint8_t>(m.con_red ? 1 : 0);
    if (m.con_red) {
      o.Pon<int64_t>(static_cast<int64_t>(m.red.size()) + 8);
      size_t const inicio = o.b.size();
      o.Bytes(m.red);
      // Positions in `red` count from its own start and become file offsets here: with the stream
      // at 500, a stored 40 becomes 540. Each p must leave eight bytes inside `red`; memcpy is
      // used since the value may be unaligned.
      for (size_t p : m.red_posiciones) {
        int64_t pos;
        std::memcpy(&pos, &o.b[inicio + p], 8);
        pos += static_cast<int64_t>(inicio);
        std::memcpy(&o.b[inicio + p], &pos, 8);
      }
    }
  }
  if (v >= 7) o.Pon(m.codificacion);
  if (v >= 9) {
    o.Pon<int32_t>(0);
    o.Texto("");
  }
  if (v >= 10) {
    o.Pon<uint8_t>(m.indice);
    if (m.indice) {
      bool con_x = v >= 24 && m.indice > 1;
      // The length counts its own 4 bytes and the optional position: 100 index bytes give 108 with
      // it, 104 without.
      o.Pon<int32_t>(static_cast<int32_t>(m.datos_indice.size() + 4 + (con_x ? 4 : 0)));
      if (con_x) o.Pon(m.pos_pois);
      o.Bytes(m.datos_indice);
    }
  }
  if (v >= 15) {
    o.Pon(m.anyo);
    o.Pon(m.mes);
    o.Pon(m.dia);
    o.Pon(m.doble);
    o.Texto(m.texto);
  }
  o.Pon<int32_t>(static_cast<int32_t>(m.niveles.size()));
  if (!o.ok) {
    error = "a text longer than 65535 bytes";
    return false;
  }
  return true;
}

}  // namespace

// Builds the real header and measures it, so it cannot drift from what Encode_Vmap writes; -1 when
// Header refuses the description. The value of `pos_pois` does not affect the result, but the size
// of `datos_indice` does.
int64_t Vmap_Header_End(TVmapFichero const& m) {
  std::vector<uint8_t> b;
  std::string error;
  if (!Header(m, b, error)) return -1;
  return static_cast<int64_t>(b.size() + 8 * m.niveles.size());
}

bool Encode_Vmap(TVmapFichero const& m, std::vector<uint8_t>& b, std::string& error) {
  b.clear();
  if (!Header(m, b, error)) return false;
  // Kept as an index, not a pointer, because `b` reallocates as it grows. A skipped level leaves
  // its zero in the table.
  size_t tabla_niveles = b.size();
  b.resize(b.size() + 8 * m.niveles.size(), 0);
  TCeldaOpciones opciones;
  opciones.nivel = Coding_Level(m.version);
  opciones.codificacion = m.codificacion;
  TBytes o{b};
  for (size_t i = 0; i < m.niveles.size(); ++i) {
    TVmapNivel const& n = m.niveles[i];
    if (!n.presente) continue;
    if (n.columnas < 1 || n.filas < 1 ||
        (!n.celdas.empty() && n.celdas.size() != static_cast<size_t>(n.columnas) * n.filas)) {
      error = "a level's cells do not fill its grid";
      return false;
    }
    int64_t pos = static_cast<int64_t>(b.size());
    std::memcpy(b.data() + tabla_niveles + 8 * i, &pos, 8);
    o.Pon(n.columnas);
    o.Pon(n.filas);
    o.Pon(n.escala);
    if (m.version >= 20) o.Pon(n.ancho);
    size_t tabla = b.size();
    b.resize(b.size() + 8 * static_cast<size_t>(n.columnas) * n.filas, 0);
    // Before version 20 the level header has no width, so the cells are coded with 12 whatever
    // `ancho` says.
    opciones.ancho = m.version >= 20 ? n.ancho : 12;
    for (size_t c = 0; c < n.celdas.size(); ++c) {
      std::vector<uint8_t> celda;
      if (!Encode_Cell(n.celdas[c], opciones, celda, error)) return false;
      // Taken after encoding and before appending, so it is the cell's first byte. With 3 columns,
      // column 1 of row 2 is c = 7, patched at `tabla` + 56.
      int64_t p = static_cast<int64_t>(b.size());
      std::memcpy(b.data() + tabla + 8 * c, &p, 8);
      o.Bytes(celda);
    }
  }
  return true;
}

bool Write_Vmap(TVmapFichero const& m, std::string const& nombre, std::string& error) {
  std::vector<uint8_t> b;
  if (!Encode_Vmap(m, b, error)) return false;
  // Written beside the target and renamed onto it, so a failed write never leaves half a map under
  // the name (nor destroys the map that was there).
  std::string const temporal = nombre + ".$$$";
  std::ofstream out(temporal, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(b.data()), static_cast<std::streamsize>(b.size()));
  out.close();
  // Tested after close, so that a failure while flushing the last bytes also prevents the rename.
  if (!out || std::rename(temporal.c_str(), nombre.c_str()) != 0) {
    std::remove(temporal.c_str());
    error = "cannot write " + nombre;
    return false;
  }
  return true;
}
