// The map's entry to the address search of its index.

#include <cstdint>

#include "engine/base/error_texto.h"
#include "engine/base/registra.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// The reverse geocode that refines a place found by name looks this far around it (metres: the
// map's projected units).
constexpr float kRadioRefinado = 4000.0f;
constexpr int32_t kFlagPuntoDeCapa = 8;

// The query's texts that the search reads: taken into the map's code page for the search and given
// back exactly as they were (bytes and code page) when it ends, whichever way it ends.
class TTextosConsulta {
 public:
  explicit TTextosConsulta(TGeoCode& q)
      : campos_{&q.pais, &q.ciudad, &q.barrio, &q.calle, &q.calle_corta, &q.prefijo, &q.sufijo, &q.calle_cruce,
                &q.nombre_lugar} {
    for (int i = 0; i < kCampos; ++i) {
      guardados_[i] = *campos_[i];
      codepages_[i] = campos_[i]->GetCodepage();
    }
  }
  ~TTextosConsulta() {
    for (int i = 0; i < kCampos; ++i) {
      *campos_[i] = guardados_[i];
      campos_[i]->SetCodepage(codepages_[i]);
    }
  }
  TTextosConsulta(TTextosConsulta const&) = delete;
  TTextosConsulta& operator=(TTextosConsulta const&) = delete;

  // False when a text holds a character the map's code page lacks: converted, it would become "?",
  // which the word trees read as any character.
  bool Convierte(int32_t codepage) {
    for (int i = 0; i < kCampos; ++i) {
      if (campos_[i]->IsEmpty()) continue;
      DString c = *campos_[i];
      c.ChangeCodepage(codepage);
      DString vuelta = c;
      vuelta.ChangeCodepage(codepages_[i]);
      if (vuelta != guardados_[i]) return false;
      *campos_[i] = c;
    }
    return true;
  }
  int32_t Codepage_Pais() const { return codepages_[0]; }
  DString const& Pais() const { return guardados_[0]; }

 private:
  static constexpr int kCampos = 9;
  DString* campos_[kCampos];
  DString guardados_[kCampos];
  int codepages_[kCampos];
};

void A_Codepage(TGeoCode& g, int32_t codepage) {
  for (DString* t : {&g.pais, &g.ciudad, &g.ruta_area, &g.barrio, &g.calle, &g.prefijo, &g.calle_corta,
                     &g.nombre_lugar, &g.calle_cruce})
    t->ChangeCodepage(codepage);
}

}  // namespace

int32_t TMapaVectorialBase::Search_Address(TGeoCode& q, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                                           DString& siguientes, TPuntoCoord const& referencia) {
  siguientes.Empty();
  if (indice_busqueda == nullptr) return -1;
  int32_t const cp = indice_busqueda->codepage;
  int32_t const base = resultados.Count();
  TTextosConsulta textos(q);
  try {
    if (!textos.Convierte(cp)) return 0;
    if (!q.pais.IsEmpty() && nombres.Count() > 0) {
      DString pais = q.pais;
      pais.A_Mayusculas(true);
      bool listado = false;
      for (int32_t i = 0; i < nombres.Count() && !listado; ++i) {
        DString primario = nombres[i];
        primario.A_Mayusculas(true);
        listado = pais == primario;
        if (!listado && i < nombres_localizados.Count()) {
          DString alternativo = nombres_localizados[i];
          alternativo.A_Mayusculas(true);
          if (!alternativo.IsEmpty() && pais == alternativo) {
            listado = true;
            q.pais = nombres[i];
            q.pais.ChangeCodepage(cp);
          }
        }
      }
      if (!listado) return 0;
    }
    int32_t total = indice_busqueda->Search(q, resultados, flags, limite, siguientes, referencia);
    bool const refina = !q.nombre_lugar.IsEmpty() && (flags & 1);
    TCapasPolilineas* capas = Get_Layer_Styles(0);
    for (int32_t i = base; i < resultados.Count(); ++i) {
      TGeoCode& r = resultados[i];
      if (refina && r.nombre_lugar != "...") {
        r.calle = q.calle;
        TGeoCode respuesta(r);
        if (Reverse_Geocode(r.posicion, kRadioRefinado, respuesta, kFlagPuntoDeCapa, 1.0f, 0.0f)) {
          r = respuesta;
          r.distancia = referencia.Distance(r.posicion, 1);
        }
        if (r.id_capa >= 0 && capas != nullptr) {
          if (TCapaPolilineas* capa = capas->Find_Layer_By_Id(r.id_capa)) capa->Nom__Elemento(r.nombre_capa);
        }
      }
      if (r.id_capa > 0 && capas != nullptr) {
        TCapaPolilineas* capa = capas->Find_Layer_By_Id(r.id_capa);
        if (capa != nullptr && capa->Current_Style().icono != nullptr) r.Set_Simbolo(capa->Current_Style().icono);
      }
      if (!r.pais.IsEmpty()) r.pais = textos.Pais();
      A_Codepage(r, textos.Codepage_Pais());
    }
    siguientes.ChangeCodepage(textos.Codepage_Pais());
    return total;
  } catch (TErrorTexto const& e) {
    // The next map of the set still gets its turn: this one answers that it cannot.
    while (resultados.Count() > base) resultados.Delete_At(resultados.Count() - 1);
    siguientes.Empty();
    if (!fallo_busqueda_registrado) {
      fallo_busqueda_registrado = true;
      DString t("Address search of ");
      t += indice_busqueda->nombre_mapa;
      t += ": ";
      t += e.Texto();
      RegistraComun(t.c_str(), true);
    }
    return -1;
  }
}
