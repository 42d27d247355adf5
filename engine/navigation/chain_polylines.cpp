/*
 * Grows the list's first polyline in rounds: each round measures both ends of every waiting piece
 * against both ends of the chain and attaches the closest piece there. The chain's ends are read
 * afresh each round, because the last join moved one of them.
 */
#include "engine/navigation/chain_polylines.h"

#include <vector>

#include "engine/geo/polilinea_coords.h"

namespace {

double Distancia(TPuntoCoord const& a, TPuntoCoord const& b) { return a.Distance(b, 1); }

}  // namespace

int32_t ChainPolylines(VectorP<TPolilineaCoords>& piezas) {
  if (piezas.Count() == 0 || !piezas.Exists(0)) return 0;
  TPolilineaCoords& cadena = piezas[0];
  std::vector<TPolilineaCoords*> trabajo;
  // Empty pieces are left out, since the search reads each piece's first and last point.
  for (int32_t i = 1; i < piezas.Count(); ++i)
    if (piezas.Exists(i) && piezas[i].puntos.Count() > 0) trabajo.push_back(&piezas[i]);
  while (!trabajo.empty()) {
    if (cadena.puntos.Count() == 0) {
      cadena.Append_Points(*trabajo.front());
      trabajo.erase(trabajo.begin());
      continue;
    }
    TPuntoCoord const s = cadena.puntos[0];
    TPuntoCoord const e = cadena.puntos[cadena.puntos.Count() - 1];
    size_t ganador = 0;
    int modo = 0;
    double mejor = 0;
    for (size_t k = 0; k < trabajo.size(); ++k) {
      TPolilineaCoords const& p = *trabajo[k];
      TPuntoCoord const f = p.puntos[0];
      TPuntoCoord const l = p.puntos[p.puntos.Count() - 1];
      // S-F, S-L, E-L, E-F: the earlier wins a tie.
      double const d[4] = {Distancia(s, f), Distancia(s, l), Distancia(e, l), Distancia(e, f)};
      int m = 0;
      for (int j = 1; j < 4; ++j)
        if (d[j] < d[m]) m = j;
      if (k == 0 || d[m] < mejor) {
        mejor = d[m];
        ganador = k;
        modo = m;
      }
    }
    TPolilineaCoords& p = *trabajo[ganador];
    trabajo.erase(trabajo.begin() + static_cast<std::ptrdiff_t>(ganador));
    // Modes 0 and 2 match like ends (start with start, end with end), so the piece must be turned.
    // For a chain A..B and a piece A..C, mode 0 turns it to C..A and the result runs C..A..B.
    if (modo == 0 || modo == 2) p.Reverse();
    if (modo <= 1) {
      // In front; the chain's first point is not repeated when the piece ends on it, as appending
      // does not repeat the chain's last.
      TPolilineaCoords nueva;
      nueva.Append_Points(p);
      nueva.Append_Points(cadena);
      cadena.puntos.Clear(true);
      cadena.Append_Points(nueva);
    } else {
      cadena.Append_Points(p);
    }
  }
  return 0;
}
