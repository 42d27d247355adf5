#pragma once

// What detailing leaves on a route, one line per waypoint, for comparing two detailings exactly: the
// manoeuvre code, names, symbol, position, attachments and warnings, the stretch's shape and the
// on-road point with its arrow. The on-road metres and seconds are sums of floats, which joins made in
// another order round differently: they are kept apart, for a comparison within tolerance.

#include <sstream>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"

namespace detalle_volcado {

inline void Puntos(std::ostringstream& s, TPolilineaCoords const& f) {
  for (int32_t k = 0; k < f.puntos.Count(); ++k) {
    if (f.puntos.Exists(k)) s << ' ' << f.puntos[k].lon << ',' << f.puntos[k].lat;
  }
}

struct TVolcado {
  std::vector<std::string> lineas;
  std::vector<float> metros;
  std::vector<float> segundos;
};

inline TVolcado Volcado(TRuta& r) {
  TThreadBlockElem lectura(&r, BlockElem_Lectura);
  TVolcado volcado;
  std::vector<std::string>& v = volcado.lineas;
  TRutaOnRoad const* datos = r.On_Road();
  for (int32_t i = 0; i < r.Numero(); ++i) {
    std::ostringstream s;
    s << i << ": ";
    if (!r.Existe(i)) {
      v.push_back(s.str() + "none");
      continue;
    }
    TBaliza const& b = r.Waypoint(i);
    s << "code " << Manoeuvre_Code(b) << " name '" << b.nom.c_str() << "' desc '" << b.descripcion.c_str()
      << "' symbol '" << b.simbolo.c_str() << "' at " << b.posicion.lon << ',' << b.posicion.lat << " radius "
      << b.radio.Get();
    if (b.contenedor != nullptr) {
      for (int32_t k = 0; k < b.contenedor->ficheros.Count(); ++k) {
        if (b.contenedor->ficheros.Exists(k)) {
          s << " file '" << b.contenedor->ficheros[k].nom.c_str() << "' kind " << int(b.contenedor->ficheros[k].tipo);
        }
      }
      for (int32_t k = 0; k < b.contenedor->avisos.Count(); ++k) {
        s << " warning " << b.contenedor->avisos[k].distancia << '/' << int(b.contenedor->avisos[k].tipo);
      }
    }
    if (b.polilinea != nullptr) {
      s << " shape '" << b.polilinea->nom.c_str() << "'";
      Puntos(s, *b.polilinea);
    }
    TPuntRutaOnRoad const* p = datos != nullptr ? datos->Point(i) : nullptr;
    if (p != nullptr) {
      s << " | node " << p->nodo << " road " << p->carretera << " arrow state " << int(p->flag);
      volcado.metros.push_back(p->longitud);
      volcado.segundos.push_back(p->tiempo);
      if (p->flecha != nullptr) {
        s << " arrow";
        Puntos(s, *p->flecha);
      }
    }
    v.push_back(s.str());
  }
  return volcado;
}

}  // namespace detalle_volcado
