// Drives the credential store from the command line, for the platform test's session-bus runs:
//   credential_child kind            prints "secret-service" or "file: <why>"
//   credential_child store <name>    stores the text read from standard input (empty removes it)
//   credential_child lookup <name>   prints the stored text; exit 3 when there is none
// Exit 1 with why on standard error when the store fails; 2 for a wrong command line.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/credential_store.h"

int main(int argc, char** argv) {
  std::string const orden = argc > 1 ? argv[1] : "";
  if (orden == "kind" && argc == 2) {
    std::string nota;
    if (plat::CredentialStoreInUse(nota) == plat::CredentialStoreKind::kSecretService) {
      std::cout << "secret-service\n";
    } else {
      std::cout << "file: " << nota << "\n";
    }
    return 0;
  }
  if (argc != 3 || (orden != "store" && orden != "lookup")) {
    std::fprintf(stderr, "usage: credential_child kind | store <name> | lookup <name>\n");
    return 2;
  }
  std::string motivo;
  if (orden == "store") {
    std::string const valor((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (!plat::StoreCredential(argv[2], valor, motivo)) {
      std::fprintf(stderr, "%s\n", motivo.c_str());
      return 1;
    }
    return 0;
  }
  std::string valor;
  bool existe = false;
  if (!plat::LoadCredential(argv[2], valor, existe, motivo)) {
    std::fprintf(stderr, "%s\n", motivo.c_str());
    return 1;
  }
  if (!existe) return 3;
  std::cout << valor;
  return 0;
}
