// Makes the UTF-16 language file "idioma.def" from its readable UTF-8 source (tools/idioma_en.txt):
//
//   make_idioma tools/idioma_en.txt data/idioma.def
//
// The source holds sections in file order. "[Idiomas]" is followed by one language line per language
// ("name|short|code page|shown|right to left|keyboard..."); every other "[name]" by lines
// "number text", where the numbers not listed become empty lines and "numero=" is the highest number
// plus one. A ";" that does not follow a "\" starts a comment. A text is written in double quotes; a
// text that is already quoted keeps its quotes inside, which the reader needs for blanks at its ends.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Seccion {
  std::string nombre;
  char letra = 0;
  std::vector<std::string> idiomas;
  std::map<int, std::string> lineas;
};

std::string Recorta(std::string const& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Cuts the comment: the first ";" that does not follow a "\".
std::string Sin_Comentario(std::string const& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ';' && (i == 0 || s[i - 1] != '\\')) return s.substr(0, i);
  }
  return s;
}

bool A_UTF16(std::string const& utf8, std::u16string& salida) {
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(extra) >= utf8.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += 1 + extra;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      salida.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      salida.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      salida.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_idioma source.txt idioma.def\n";
    return 2;
  }
  std::ifstream entrada(argv[1]);
  if (!entrada) {
    std::cerr << "make_idioma: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::vector<Seccion> secciones;
  std::string linea;
  int numero_linea = 0;
  while (std::getline(entrada, linea)) {
    ++numero_linea;
    std::string texto = Recorta(Sin_Comentario(linea));
    if (texto.empty()) continue;
    if (texto.front() == '[' && texto.back() == ']') {
      Seccion s;
      s.nombre = texto.substr(1, texto.size() - 2);
      s.letra = static_cast<char>('A' + secciones.size());
      secciones.push_back(s);
      continue;
    }
    if (secciones.empty()) {
      std::cerr << "make_idioma: line " << numero_linea << " before the first section\n";
      return 1;
    }
    Seccion& s = secciones.back();
    if (secciones.size() == 1) {
      s.idiomas.push_back(texto);
      continue;
    }
    size_t fin = texto.find_first_of(" \t");
    std::string num = texto.substr(0, fin);
    if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos || fin == std::string::npos) {
      std::cerr << "make_idioma: line " << numero_linea << " is not \"number text\"\n";
      return 1;
    }
    int n = std::stoi(num);
    if (s.lineas.count(n) != 0) {
      std::cerr << "make_idioma: line " << numero_linea << " repeats " << s.letra << n << "\n";
      return 1;
    }
    s.lineas[n] = Recorta(texto.substr(fin));
  }

  std::ostringstream salida;
  salida << "; Made by make_idioma from tools/idioma_en.txt: edit that file, not this one.\r\n";
  for (Seccion const& s : secciones) {
    salida << "\r\n[" << s.nombre << "]\r\n";
    if (&s == &secciones.front()) {
      for (std::string const& idioma : s.idiomas) salida << "\"" << idioma << "\"\r\n";
      salida << "FINIDIOMA\r\n";
      continue;
    }
    int total = s.lineas.empty() ? 0 : s.lineas.rbegin()->first + 1;
    salida << "numero=" << total << "\r\n";
    for (int i = 0; i < total; ++i) {
      char etiqueta[16];
      std::snprintf(etiqueta, sizeof etiqueta, "%c%03d", s.letra, i);
      salida << etiqueta << "\r\n";
      auto it = s.lineas.find(i);
      if (it != s.lineas.end()) salida << "\"" << it->second << "\"\r\n";
      salida << "FINIDIOMA\r\n";
    }
  }

  std::u16string utf16;
  if (!A_UTF16(salida.str(), utf16)) {
    std::cerr << "make_idioma: " << argv[1] << " is not UTF-8\n";
    return 1;
  }
  std::string bytes = "\xFF\xFE";
  for (char16_t u : utf16) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  std::ofstream fichero(argv[2], std::ios::binary);
  fichero.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!fichero) {
    std::cerr << "make_idioma: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
