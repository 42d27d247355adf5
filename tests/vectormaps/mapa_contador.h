#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace vect_test {

// A vector map that records every cell read asked of it. Opened from a file it reads the file's
// cells; made with levels of its own (`Pon_Niveles`) it makes a small cell of `puntos` points for
// each read, and fails the cells listed in `fallan`.
class TMapaContador : public TMapaVectorialFast {
 public:
  struct Lectura {
    int nivel, fila, columna;
  };
  TMapaContador() : TMapaVectorialFast(nullptr) {}

  void Pon_Niveles(std::vector<std::pair<int, int>> const& columnas_filas) {
    propio = true;
    niveles.Clear(true);
    for (size_t i = 0; i < columnas_filas.size(); ++i) {
      auto* n = new TLevelVectorialFast(this, static_cast<int32_t>(i));
      n->columnas = columnas_filas[i].first;
      n->filas = columnas_filas[i].second;
      n->cabecera_leida = 1;
      niveles.Insert(n);
    }
  }

  bool Read_Cell(TDibVect& celda, TLevelVectorialFast& nivel, int32_t fila, int32_t columna) override {
    {
      std::lock_guard<std::mutex> g(m_);
      lecturas.push_back({nivel.indice, fila, columna});
      if (fallan.count(std::make_tuple(nivel.indice, fila, columna))) return false;
    }
    ++cuenta;
    if (!propio) return TMapaVectorialFast::Read_Cell(celda, nivel, fila, columna);
    int const n = puntos + fila + columna;
    celda.num_puntos = n;
    celda.puntos = new uint8_t[3 * static_cast<size_t>(n)]();
    return true;
  }

  int Lecturas() {
    std::lock_guard<std::mutex> g(m_);
    return static_cast<int>(lecturas.size());
  }
  // The reads of one level.
  int Lecturas_Nivel(int nivel) {
    std::lock_guard<std::mutex> g(m_);
    int k = 0;
    for (Lectura const& l : lecturas) k += l.nivel == nivel;
    return k;
  }

  bool propio = false;
  int puntos = 10;
  std::set<std::tuple<int, int, int>> fallan;
  std::vector<Lectura> lecturas;
  std::atomic<int> cuenta{0};

 private:
  std::mutex m_;
};

}  // namespace vect_test
