// The address search per keystroke: every city and street of an index typed letter by letter through
// the map's Search_Address (the street in its city), on the Andorra sample map and on a synthetic index
// of 100 000 streets in 2000 cities (a sample of it, the same each run). Beside it, on the same folded
// names: a sorted array searched with std::lower_bound for the whole-name prefix range and its next
// letters (the floor: no index, no file, no code page), and SQLite FTS5 prefix queries. Each side
// reports its matches per keystroke: the street search matches anywhere in a name, FTS5 by word
// prefix, the array by whole-name prefix, so the counts differ by design.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_folder.h"
#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/datum.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tools/writer/indice_texto.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

// The synthetic index is sampled: every kPasoCalles-th street and kPasoCiudades-th city.
constexpr int kPasoCalles = 100;
constexpr int kPasoCiudades = 10;
constexpr int32_t kLimite = 10;

struct Calle {
  int32_t ciudad;
  std::string nombre;
};

struct Indice {
  CarpetaBench carpeta;
  TMapaVectorialFast mapa{nullptr};
  std::string pais;
  // Folded, as typed: the sample typed, and every name (what the peers hold).
  std::vector<std::string> ciudades, todas_ciudades;
  std::vector<Calle> calles, todas_calles;
  bool ok = false;

  bool Abre(std::string const& ruta, int paso_ciudades, int paso_calles) {
    DString error;
    if (!mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false) ||
        mapa.indice_busqueda == nullptr) {
      std::fprintf(stderr, "%s: %s\n", ruta.c_str(), error.c_str());
      return false;
    }
    TIndiceGeoCodesMPVF& i = *mapa.indice_busqueda;
    pais = i.Area_Name(0).c_str();
    int k = 0;
    for (int32_t a = 1; a < i.Area_Count(); ++a) {
      if (i.Area_Level(a) < 8) continue;
      todas_ciudades.push_back(i.Fold(i.Area_Name(a).c_str()).c_str());
      if (k++ % paso_ciudades == 0) ciudades.push_back(todas_ciudades.back());
    }
    k = 0;
    TCriticalSectionLock bloqueo(&i.seccion, true);
    for (int32_t b = 0; b < i.Block_Count(); ++b) {
      int32_t tam = 0;
      uint8_t const* d = i.Read_Block(b, i.Block_Key(b), &tam);
      TIndiceGeoCodesMPVF::TRecorrido r(i, d, tam, i.Block_Records(b));
      for (TCalleIndice c; r.Next(c);) {
        todas_calles.push_back({c.area, c.nombre});
        if (k++ % paso_calles == 0) calles.push_back(todas_calles.back());
      }
    }
    ok = !ciudades.empty() && !calles.empty();
    return ok;
  }
};

bool Datums() {
  static bool const ok = [] {
    DString error;
    bool r = Datums_Engine().Load(error);
    if (!r) std::fprintf(stderr, "%s\n", error.c_str());
    return r;
  }();
  return ok;
}

Indice& Andorra() {
  static Indice* i = [] {
    auto* x = new Indice();
    if (Datums()) x->Abre(std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap", 1, 1);
    return x;
  }();
  return *i;
}

Indice& Sintetico() {
  static Indice* i = [] {
    auto* x = new Indice();
    if (!Datums()) return x;
    TVmapFichero m;
    m.codepage = 1252;
    m.niveles.push_back(TVmapNivel());
    std::string e;
    std::string const ruta = x->carpeta.Ruta() + "/sintetico.vmap";
    if (!Embed_Index(m, Synthetic_Index(2000, 100000, 8), e) || !Write_Vmap(m, ruta, e)) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return x;
    }
    x->Abre(ruta, kPasoCiudades, kPasoCalles);
    return x;
  }();
  return *i;
}

Indice& De(int64_t cual) { return cual == 0 ? Andorra() : Sintetico(); }

// ---- Ours ----

void BM_Ciudades_Search_Address(benchmark::State& state) {
  Indice& x = De(state.range(0));
  if (!x.ok) return state.SkipWithError("datumsb.dat is not beside the program, or the map was not made");
  VectorP<TGeoCode> lista(16, 16, true);
  DString siguientes;
  TPuntoCoord ref;
  int64_t teclas = 0, coincidencias = 0;
  for (auto _ : state) {
    for (std::string const& c : x.ciudades) {
      for (size_t n = 1; n <= c.size(); ++n) {
        TGeoCode q;
        q.pais = x.pais.c_str();
        q.ciudad = c.substr(0, n).c_str();
        coincidencias += std::max(0, x.mapa.Search_Address(q, lista, 0, kLimite, siguientes, ref));
        lista.Clear(true);
        ++teclas;
      }
    }
  }
  state.SetItemsProcessed(teclas);
  state.counters["matches_per_key"] = teclas ? static_cast<double>(coincidencias) / teclas : 0;
}

void BM_Calles_Search_Address(benchmark::State& state) {
  Indice& x = De(state.range(0));
  if (!x.ok) return state.SkipWithError("datumsb.dat is not beside the program, or the map was not made");
  VectorP<TGeoCode> lista(16, 16, true);
  DString siguientes;
  TPuntoCoord ref;
  int64_t teclas = 0, coincidencias = 0;
  for (auto _ : state) {
    for (Calle const& c : x.calles) {
      for (size_t n = 1; n <= c.nombre.size(); ++n) {
        TGeoCode q;
        q.pais = x.pais.c_str();
        q.indice_area = c.ciudad;
        q.calle = c.nombre.substr(0, n).c_str();
        coincidencias += std::max(0, x.mapa.Search_Address(q, lista, 0, kLimite, siguientes, ref));
        lista.Clear(true);
        ++teclas;
      }
    }
  }
  state.SetItemsProcessed(teclas);
  state.counters["matches_per_key"] = teclas ? static_cast<double>(coincidencias) / teclas : 0;
}

// ---- Sorted array: whole-name prefix ranges and their next letters ----

// One sorted list per city (streets) or one list (cities).
struct Ordenado {
  std::map<int32_t, std::vector<std::string>> listas;

  int64_t Busca(int32_t clave, std::string const& prefijo, std::set<char>& siguientes) const {
    auto it = listas.find(clave);
    if (it == listas.end()) return 0;
    std::vector<std::string> const& v = it->second;
    int64_t n = 0;
    for (auto p = std::lower_bound(v.begin(), v.end(), prefijo);
         p != v.end() && p->compare(0, prefijo.size(), prefijo) == 0; ++p, ++n)
      if (p->size() > prefijo.size()) siguientes.insert((*p)[prefijo.size()]);
    return n;
  }
};

template <bool kCalles>
void BM_Array(benchmark::State& state) {
  Indice& x = De(state.range(0));
  if (!x.ok) return state.SkipWithError("datumsb.dat is not beside the program, or the map was not made");
  Ordenado o;
  if (kCalles) {
    for (Calle const& c : x.todas_calles) o.listas[c.ciudad].push_back(c.nombre);
  } else {
    o.listas[0] = x.todas_ciudades;
  }
  for (auto& [k, v] : o.listas) std::sort(v.begin(), v.end());
  int64_t teclas = 0, coincidencias = 0;
  std::set<char> siguientes;
  for (auto _ : state) {
    auto teclea = [&](int32_t clave, std::string const& nombre) {
      for (size_t n = 1; n <= nombre.size(); ++n) {
        siguientes.clear();
        coincidencias += o.Busca(clave, nombre.substr(0, n), siguientes);
        benchmark::DoNotOptimize(siguientes.size());
        ++teclas;
      }
    };
    if (kCalles) {
      for (Calle const& c : x.calles) teclea(c.ciudad, c.nombre);
    } else {
      for (std::string const& c : x.ciudades) teclea(0, c);
    }
  }
  state.SetItemsProcessed(teclas);
  state.counters["matches_per_key"] = teclas ? static_cast<double>(coincidencias) / teclas : 0;
}

// ---- SQLite FTS5: word-prefix queries ----

struct Fts {
  sqlite3* db = nullptr;
  sqlite3_stmt* consulta = nullptr;
  ~Fts() {
    sqlite3_finalize(consulta);
    sqlite3_close(db);
  }
  bool Prepara(std::vector<std::pair<int32_t, std::string>> const& filas) {
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return false;
    if (sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(nombre, ciudad, prefix='1 2 3')", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
      return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(nombre, ciudad) VALUES(?, ?)", -1, &ins, nullptr);
    for (auto const& [ciudad, nombre] : filas) {
      sqlite3_bind_text(ins, 1, nombre.c_str(), -1, SQLITE_TRANSIENT);
      char c[16];
      std::snprintf(c, sizeof c, "c%d", ciudad);
      sqlite3_bind_text(ins, 2, c, -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE t MATCH ?", -1, &consulta, nullptr) ==
           SQLITE_OK;
  }
  // The city's token, and the typed text as one phrase whose last word is a prefix.
  int64_t Cuenta(int32_t ciudad, std::string const& tecleado) {
    char cabeza[48];
    std::snprintf(cabeza, sizeof cabeza, "ciudad : c%d AND nombre : \"", ciudad);
    std::string frase = cabeza;
    for (char c : tecleado) frase += c == '"' ? std::string("\"\"") : std::string(1, c);
    frase += "\" *";
    sqlite3_bind_text(consulta, 1, frase.c_str(), -1, SQLITE_TRANSIENT);
    int64_t n = sqlite3_step(consulta) == SQLITE_ROW ? sqlite3_column_int64(consulta, 0) : 0;
    sqlite3_reset(consulta);
    return n;
  }
};

template <bool kCalles>
void BM_Fts5(benchmark::State& state) {
  Indice& x = De(state.range(0));
  if (!x.ok) return state.SkipWithError("datumsb.dat is not beside the program, or the map was not made");
  std::vector<std::pair<int32_t, std::string>> filas, todas;
  if (kCalles) {
    for (Calle const& c : x.calles) filas.push_back({c.ciudad, c.nombre});
    for (Calle const& c : x.todas_calles) todas.push_back({c.ciudad, c.nombre});
  } else {
    for (std::string const& c : x.ciudades) filas.push_back({0, c});
    for (std::string const& c : x.todas_ciudades) todas.push_back({0, c});
  }
  Fts f;
  if (!f.Prepara(todas)) return state.SkipWithError(f.db ? sqlite3_errmsg(f.db) : "sqlite3_open failed");
  int64_t teclas = 0, coincidencias = 0;
  for (auto _ : state) {
    for (auto const& [ciudad, nombre] : filas) {
      for (size_t n = 1; n <= nombre.size(); ++n) {
        // A text ending in a blank or a mark has no word to take as a prefix yet.
        std::string tecleado = nombre.substr(0, n);
        if (!std::isalnum(static_cast<unsigned char>(tecleado.back()))) continue;
        coincidencias += f.Cuenta(ciudad, tecleado);
        ++teclas;
      }
    }
  }
  state.SetItemsProcessed(teclas);
  state.counters["matches_per_key"] = teclas ? static_cast<double>(coincidencias) / teclas : 0;
}

// Argument 0: the Andorra sample map; 1: the synthetic index.
BENCHMARK(BM_Ciudades_Search_Address)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Array<false>)->Name("BM_Ciudades_Sorted_Array")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fts5<false>)->Name("BM_Ciudades_Fts5")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Calles_Search_Address)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Array<true>)->Name("BM_Calles_Sorted_Array")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fts5<true>)->Name("BM_Calles_Fts5")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
