// HTTP downloads from a loopback server in this process: 50 MB into a file, and the largest body a
// download to memory takes (THttpClient::kMaxMemoria, 32 MiB) into memory, beside libcurl's easy
// interface on the same server and the same bodies. Both sides pay the same server; timed on the wall
// clock, since the server runs on its own thread.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_folder.h"
#include "bench/informe_tiempos.h"
#include "engine/gps/http_client.h"
#include "platform/file_system.h"
#include "tests/support/servidor_crudo.h"

namespace {

constexpr size_t kFichero = 50u * 1000 * 1000;
constexpr size_t kMemoria = static_cast<size_t>(THttpClient::kMaxMemoria);

// Text without zero bytes, so a memory download holds all of it.
std::string Respuesta(size_t n) {
  std::string r = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n";
  size_t const cabecera = r.size();
  r.resize(cabecera + n);
  for (size_t i = 0; i < n; ++i) r[cabecera + i] = static_cast<char>('a' + i % 26);
  return r;
}

struct Servidores {
  Servidores() : fichero(Respuesta(kFichero)), memoria(Respuesta(kMemoria)) {
    if (fichero.Puerto() == 0 || memoria.Puerto() == 0) std::abort();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  quorv_test::ServidorCrudo fichero;
  quorv_test::ServidorCrudo memoria;
  CarpetaBench carpeta;
};

Servidores& Los_Servidores() {
  static Servidores s;
  return s;
}

size_t A_Texto(char* datos, size_t, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(datos, n);
  return n;
}

size_t A_Fichero(char* datos, size_t, size_t n, void* destino) {
  return std::fwrite(datos, 1, n, static_cast<std::FILE*>(destino));
}

void Curl_Get(std::string const& url, curl_write_callback escribe, void* destino) {
  CURL* c = curl_easy_init();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribe);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, destino);
  if (curl_easy_perform(c) != CURLE_OK) std::abort();
  curl_easy_cleanup(c);
}

void BM_Memoria_Nuestro(benchmark::State& state) {
  Servidores& s = Los_Servidores();
  for (auto _ : state) {
    THttpClient cliente;
    DString texto, error;
    if (!cliente.Download_To_Memory(s.memoria.Url().c_str(), texto, error, nullptr)) std::abort();
    benchmark::DoNotOptimize(texto.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemoria));
}
BENCHMARK(BM_Memoria_Nuestro)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memoria_libcurl(benchmark::State& state) {
  Servidores& s = Los_Servidores();
  for (auto _ : state) {
    std::string texto;
    Curl_Get(s.memoria.Url(), A_Texto, &texto);
    if (texto.size() != kMemoria) std::abort();
    benchmark::DoNotOptimize(texto.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemoria));
}
BENCHMARK(BM_Memoria_libcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fichero_Nuestro(benchmark::State& state) {
  Servidores& s = Los_Servidores();
  std::string const destino = s.carpeta.Ruta() + "/nuestro.bin";
  for (auto _ : state) {
    THttpClient cliente;
    DString error;
    if (!cliente.Download_To_File(s.fichero.Url().c_str(), plat::InternalName(destino.c_str()).c_str(), error,
                                  nullptr)) {
      std::abort();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFichero));
}
BENCHMARK(BM_Fichero_Nuestro)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fichero_libcurl(benchmark::State& state) {
  Servidores& s = Los_Servidores();
  std::string const destino = s.carpeta.Ruta() + "/curl.bin";
  for (auto _ : state) {
    std::FILE* f = std::fopen(destino.c_str(), "wb");
    Curl_Get(s.fichero.Url(), A_Fichero, f);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFichero));
}
BENCHMARK(BM_Fichero_libcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The ratio to the peer, from the wall-clock runs ("/real_time" in their names).
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  for (char const* caso : {"Memoria", "Fichero"}) {
    std::string const base = std::string("BM_") + caso;
    double const a = informe.Tiempo(base + "_Nuestro/real_time");
    double const b = informe.Tiempo(base + "_libcurl/real_time");
    if (a > 0 && b > 0) std::printf("%-20s %.2fx libcurl\n", caso, b / a);
  }
  benchmark::Shutdown();
  return 0;
}
