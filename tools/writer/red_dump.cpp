/*
 * Turns a road network into plain text, one record a line, by walking it block by block: first the
 * block's nodes, each followed by its links, then the block's edges, then its values. Records are
 * fetched through the network object and decoded by its static accessors.
 */
#include "tools/writer/red_dump.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/navigation/red_mapa.h"

namespace {

// A line is cut at 255 characters, but the newline is still added. The values go through C
// variable arguments, so each must match its format letter, which is why sizes are cast to int by
// the callers.
void Linea(std::string& s, char const* formato, auto... valores) {
  char b[256];
  std::snprintf(b, sizeof b, formato, valores...);
  s += b;
  s += '\n';
}

}  // namespace

// Needs a modifiable network because it switches names on, and they are left on afterwards.
std::string Dump_Network(TRedMapa& red) {
  std::string s;
  red.Enable_Names(true);
  Linea(s, "network version %d encoding %d nodes %d blocks %d crossings %d", red.version_formato,
        red.codificacion_bloques, red.num_nodos, red.num_bloques, static_cast<int>(red.cruces.size()));
  for (int32_t b = 0; b < red.num_bloques; ++b) {
    int32_t const primero = red.Block_First(b);
    std::shared_ptr<TDataRed const> d;
    uint8_t const* aristas = nullptr;
    // Called for the block data and the start of its edges; the node record it returns is not
    // needed here.
    red.Get_Node(primero, d, &aristas, b);
    Linea(s, "block %d nodes %d..%d edges %d values %d names %d", b, primero, red.bloques[static_cast<size_t>(b)].ultimo,
          d->num_aristas, d->num_valores, static_cast<int>(d->nombres.size()));
    // The block's last node index is inclusive.
    for (int32_t i = primero; i <= red.bloques[static_cast<size_t>(b)].ultimo; ++i) {
      uint8_t const* r = red.Get_Node(i, d, nullptr, b);
      int32_t x = 0, y = 0;
      red.Node_Units(i, x, y, b);
      Linea(s, " node %d x %d y %d %s links %d", i, x, y, TRedMapa::Compact(r) ? "compact" : "normal",
            TRedMapa::Link_Count(r));
      for (int32_t k = 0; k < TRedMapa::Link_Count(r); ++k) {
        DString nombre;
        // Without a name both closing strings are empty, so the line ends at the mask.
        bool con_nombre = red.Link_Name(i, k, nombre);
        Linea(s, "  link %d target %d edge %d usable %d cross %d mask %04x%s%s", k, TRedMapa::Link_Target(r, k, i),
              TRedMapa::Link_Edge_Index(r, k), TRedMapa::Link_Usable(r, k) ? 1 : 0, TRedMapa::Link_Crosses(r, k) ? 1 : 0,
              TRedMapa::Turn_Mask(r, k), con_nombre ? " name " : "", con_nombre ? nombre.c_str() : "");
      }
    }
    for (int32_t k = 0; k < d->num_aristas; ++k) {
      uint8_t const* e = TRedMapa::Edge(aristas, k);
      Linea(s, " edge %d speed %d class %d road %d length %u arterial %d toll %d attr2 %d level %d attr8 %d", k,
            TRedMapa::Edge_Speed_Code(e), TRedMapa::Edge_Class(e), TRedMapa::Edge_Road_Id(e), TRedMapa::Edge_Length(e),
            TRedMapa::Edge_Arterial(e) ? 1 : 0, TRedMapa::Edge_Toll(e) ? 1 : 0, TRedMapa::Edge_Attribute2(e),
            TRedMapa::Edge_Level(e), TRedMapa::Edge_Attribute8(e));
    }
    for (int32_t k = 0; k < d->num_valores; ++k) {
      uint32_t v;
      // Copied bytewise because the offset need not be aligned for a 32-bit read; value 3 starts
      // 12 bytes after the first.
      std::memcpy(&v, d->buffer.data() + d->valores + 4 * k, 4);
      Linea(s, " value %d %u", k, v);
    }
  }
  return s;
}
