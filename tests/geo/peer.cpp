/*
 * Runs external programs as child commands so that tests can compare their own results with
 * independent ones. Both the Python and the cct helpers end in RunPeer, which passes input and
 * output through temporary files named from one shared counter. A program that is not installed,
 * an input that cannot be written or a nonzero exit becomes a failed assertion with the reason in
 * its text.
 */
#include "tests/geo/peer.h"

#include <atomic>
#include <sstream>

#include "tests/support/test_env.h"

namespace quorv_test {

namespace {

// Tests may run peers from several threads; each run gets its own files.
std::string NombreUnico(char const* raiz) {
  static std::atomic<int> contador{0};
  // fetch_add hands out the old value, so names run peer0, peer1 and so on; a RunPython call uses
  // one number for its script and another for the streams.
  return TempDir() + "/" + raiz + std::to_string(contador.fetch_add(1));
}

}  // namespace

testing::AssertionResult RunPeer(std::string const& programa, std::string const& argumentos,
                                 std::string const& entrada, std::string& salida, char const* paquete) {
  if (!HaveProgram(programa.c_str()))
    return testing::AssertionFailure() << "peer " << programa << " is missing: install the Debian package "
                                       << paquete;
  std::string const base = NombreUnico("peer");
  std::string const in = base + ".in", out = base + ".out", err = base + ".err";
  if (!WriteFileBytes(in, entrada)) return testing::AssertionFailure() << "cannot write " << in;
  // The paths are quoted for the shell, but argumentos goes in as it is: it may hold several
  // arguments, and the caller quotes its own, as RunPython does.
  int const rc = RunCommand(programa + " " + argumentos + " < '" + in + "' > '" + out + "' 2> '" + err + "'");
  salida = ReadFileBytes(out);
  if (rc != 0)
    return testing::AssertionFailure() << "peer " << programa << " (" << paquete << ") failed with " << rc << ": "
                                       << ReadFileBytes(err);
  return testing::AssertionSuccess();
}

testing::AssertionResult RunPython(std::string const& programa_py, std::string const& entrada,
                                   std::string& salida, char const* paquete) {
  std::string const script = NombreUnico("peer") + ".py";
  if (!WriteFileBytes(script, programa_py)) return testing::AssertionFailure() << "cannot write " << script;
  return RunPeer("/usr/bin/python3", "'" + script + "'", entrada, salida, paquete);
}

testing::AssertionResult Cct(char const* proj, std::vector<vector2D> const& lonlat, std::vector<vector2D>& xy) {
  std::ostringstream entrada;
  entrada.precision(17);
  // cct reads four values per point, so height and time are filled with zeros.
  for (vector2D const& p : lonlat) entrada << p.x << ' ' << p.y << " 0 0\n";
  std::string texto;
  testing::AssertionResult r = RunPeer("cct", std::string("-d 6 ") + proj, entrada.str(), texto, "proj-bin");
  if (!r) return r;
  std::istringstream lector(texto);
  xy.clear();
  for (size_t i = 0; i < lonlat.size(); ++i) {
    double x = 0, y = 0, z = 0, t = 0;
    if (!(lector >> x >> y >> z >> t)) return testing::AssertionFailure() << "cct gave too little: " << texto;
    xy.emplace_back(x, y);
  }
  return testing::AssertionSuccess();
}

}  // namespace quorv_test
