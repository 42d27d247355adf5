// Writes a standalone search index, for fixtures and tests:
//   make_search_index DESCRIPTION.txt OUT.idx      from the text description (see indice_texto.h)
//   make_search_index --synthetic AREAS STREETS VERSION OUT.idx
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/writer/indice_texto.h"
#include "tools/writer/indice_writer.h"

// Builds one index in memory, either parsed from a text description or generated from three
// numbers, then encodes it and writes the bytes out. Both branches fill the same index and output
// path, so encoding and writing are shared. Exit status 2 means wrong usage, 1 a failed step.
int main(int argc, char** argv) {
  TIdxIndice x;
  std::string error, salida;
  if (argc == 6 && std::string(argv[1]) == "--synthetic") {
    x = Synthetic_Index(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    salida = argv[5];
  } else if (argc == 3) {
    std::ifstream f(argv[1], std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "make_search_index: cannot read %s\n", argv[1]);
      return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!Parse_Index_Text(texto, x, error)) {
      std::fprintf(stderr, "make_search_index: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    salida = argv[2];
  } else {
    std::fprintf(stderr, "usage: make_search_index DESCRIPTION.txt OUT.idx\n"
                         "       make_search_index --synthetic AREAS STREETS VERSION OUT.idx\n");
    return 2;
  }
  TIdxResultado r;
  // Encoding comes before the output is opened, so a failure here leaves an existing file
  // untouched.
  if (!Encode_Index(x, 0, r, error)) {
    std::fprintf(stderr, "make_search_index: %s\n", error.c_str());
    return 1;
  }
  std::ofstream o(salida, std::ios::binary);
  o.write(reinterpret_cast<char const*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
  // A failed open also sets the stream's fail state, so this test reports it too.
  if (!o) {
    std::fprintf(stderr, "make_search_index: cannot write %s\n", salida.c_str());
    return 1;
  }
  return 0;
}
