/*
 * Loads a bitmap font file and lays out and draws text from its glyph atlases. The constructor
 * reads the glyph tables of all heights but only notes where each packed atlas lies; LoadAtlas
 * opens the file again when a range is first needed, so the file must stay in place. Measuring,
 * fitting and drawing share LayoutText, which rewrites its text with line breaks and dots, so each
 * caller hands it a copy of its own. DrawText then walks the rewritten text with the line widths
 * the layout collected. For right-to-left skins the layout also shapes Arabic letters and reverses
 * the text.
 */
#include "app/uiengine/pdaui_engine_font_renderer_qfont.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/idc.h"
#include "platform/wintypes.h"

namespace {

// Atlases are at most 4096 rows of 256 bytes.
constexpr int64_t kMaxAtlas = 256 * 4096;

bool RightToLeft() { return g_PDAUIEngineSkinSettings != nullptr && g_PDAUIEngineSkinSettings->rightToLeft; }
// Zero unless the skin is right-to-left, so callers can add it without asking.
int IncrementRTL() {
  return g_PDAUIEngineSkinSettings != nullptr && g_PDAUIEngineSkinSettings->rightToLeft
             ? g_PDAUIEngineSkinSettings->fontSizeIncrementRightToLeft
             : 0;
}

// Little-endian reading of the loaded file that never passes its end.
class Lector {
 public:
  // Only a reference is kept: the bytes must outlive the reader.
  explicit Lector(std::vector<uint8_t> const& b) : b_(b), p_(0) {}
  // Subtracting the position from the size, rather than adding n to the position, cannot overflow
  // for a large n. Negative lengths are refused, so Skip cannot move backwards.
  bool Quedan(int64_t n) const { return n >= 0 && static_cast<int64_t>(b_.size()) - p_ >= n; }
  bool Int32(int32_t& v) {
    if (!Quedan(4)) return false;
    // Each byte is widened to unsigned before its shift; shifted as an int, a top byte of 128 or
    // more would reach the sign bit.
    uint32_t u = static_cast<uint32_t>(b_[p_]) | static_cast<uint32_t>(b_[p_ + 1]) << 8 |
                 static_cast<uint32_t>(b_[p_ + 2]) << 16 | static_cast<uint32_t>(b_[p_ + 3]) << 24;
    v = static_cast<int32_t>(u);
    p_ += 4;
    return true;
  }
  bool Int16(int16_t& v) {
    if (!Quedan(2)) return false;
    v = static_cast<int16_t>(static_cast<uint16_t>(b_[p_] | b_[p_ + 1] << 8));
    p_ += 2;
    return true;
  }
  bool Byte(uint8_t& v) {
    if (!Quedan(1)) return false;
    v = b_[p_++];
    return true;
  }
  bool Skip(int64_t n) {
    if (!Quedan(n)) return false;
    p_ += n;
    return true;
  }
  int64_t Pos() const { return p_; }

 private:
  std::vector<uint8_t> const& b_;
  int64_t p_;
};

// An empty file counts as read here; Read refuses it afterwards because its header is missing.
bool LeeFichero(std::string const& ruta, std::vector<uint8_t>& bytes) {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(ruta.c_str()), FZKV_READ | FZKV_BINARY)) return false;
  int64_t n = f.FileSize64();
  if (n < 0 || n > (int64_t{1} << 30)) return false;
  bytes.resize(static_cast<size_t>(n));
  return n == 0 || f.LeeBytes(bytes.data(), static_cast<int>(n));
}

// "a/b/c" gives "a/b", and a name without a separator gives ".". Applied twice it yields the
// parent of the file's folder.
std::string Carpeta(std::string const& ruta) {
  size_t b = ruta.find_last_of("/\\");
  return b == std::string::npos ? std::string(".") : ruta.substr(0, b);
}
std::string NombreFichero(std::string const& ruta) {
  size_t b = ruta.find_last_of("/\\");
  return b == std::string::npos ? ruta : ruta.substr(b + 1);
}

// Presentation Forms-B of the letters U+0621 ... U+064A: isolated, final, initial, medial. Letters
// that join on their right only repeat the isolated and final forms.
struct Formas {
  char16_t letra;
  char16_t aislada, final, inicial, media;
};
constexpr Formas kFormas[] = {
    {0x0621, 0xFE80, 0xFE80, 0xFE80, 0xFE80}, {0x0622, 0xFE81, 0xFE82, 0xFE81, 0xFE82},
    {0x0623, 0xFE83, 0xFE84, 0xFE83, 0xFE84}, {0x0624, 0xFE85, 0xFE86, 0xFE85, 0xFE86},
    {0x0625, 0xFE87, 0xFE88, 0xFE87, 0xFE88}, {0x0626, 0xFE89, 0xFE8A, 0xFE8B, 0xFE8C},
    {0x0627, 0xFE8D, 0xFE8E, 0xFE8D, 0xFE8E}, {0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92},
    {0x0629, 0xFE93, 0xFE94, 0xFE93, 0xFE94}, {0x062A, 0xFE95, 0xFE96, 0xFE97, 0xFE98},
    {0x062B, 0xFE99, 0xFE9A, 0xFE9B, 0xFE9C}, {0x062C, 0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0},
    {0x062D, 0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4}, {0x062E, 0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8},
    {0x062F, 0xFEA9, 0xFEAA, 0xFEA9, 0xFEAA}, {0x0630, 0xFEAB, 0xFEAC, 0xFEAB, 0xFEAC},
    {0x0631, 0xFEAD, 0xFEAE, 0xFEAD, 0xFEAE}, {0x0632, 0xFEAF, 0xFEB0, 0xFEAF, 0xFEB0},
    {0x0633, 0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4}, {0x0634, 0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8},
    {0x0635, 0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC}, {0x0636, 0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0},
    {0x0637, 0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4}, {0x0638, 0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8},
    {0x0639, 0xFEC9, 0xFECA, 0xFECB, 0xFECC}, {0x063A, 0xFECD, 0xFECE, 0xFECF, 0xFED0},
    {0x0641, 0xFED1, 0xFED2, 0xFED3, 0xFED4}, {0x0642, 0xFED5, 0xFED6, 0xFED7, 0xFED8},
    {0x0643, 0xFED9, 0xFEDA, 0xFEDB, 0xFEDC}, {0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0},
    {0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4}, {0x0646, 0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8},
    {0x0647, 0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC}, {0x0648, 0xFEED, 0xFEEE, 0xFEED, 0xFEEE},
    {0x0649, 0xFEEF, 0xFEF0, 0xFEEF, 0xFEF0}, {0x064A, 0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4},
};

constexpr char16_t kDobles[] = {0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x0633, 0x0634, 0x0635,
                                0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x0643,
                                0x0644, 0x0645, 0x0646, 0x0647, 0x0628, 0x064A};
constexpr char16_t kDerechas[] = {0x0627, 0x0623, 0x0625, 0x0622, 0x062F, 0x0630,
                                  0x0631, 0x0632, 0x0648, 0x0624, 0x0629, 0x0649};

bool Esta(char16_t c, char16_t const* lista, size_t n) { return std::find(lista, lista + n, c) != lista + n; }
// These letters connect to the one before and the one after, so they can make a following letter
// take a joined form.
bool UneDoble(char16_t c) { return Esta(c, kDobles, sizeof(kDobles) / sizeof(kDobles[0])); }
// These connect only to the letter before them: they give it a joined form but leave the next
// letter unjoined.
bool UneDerecha(char16_t c) { return Esta(c, kDerechas, sizeof(kDerechas) / sizeof(kDerechas[0])); }

// Reverses the order of the lines of the text and of their widths.
void InvierteLineas(DUString& texto, std::vector<int>* anchos, size_t desde) {
  char16_t* t = texto;
  int n = texto.strlen();
  std::vector<std::u16string> lineas(1);
  for (int i = 0; i < n; ++i) {
    if (t[i] == u'\n') {
      lineas.emplace_back();
    } else {
      lineas.back() += t[i];
    }
  }
  if (lineas.size() > 1) {
    int p = 0;
    for (size_t k = lineas.size(); k-- > 0;) {
      for (char16_t c : lineas[k]) t[p++] = c;
      if (k > 0) t[p++] = u'\n';
    }
  }
  if (anchos != nullptr && anchos->size() > desde + 1) std::reverse(anchos->begin() + desde, anchos->end());
}

}  // namespace

TPDAUIEngineFontRendererQFONT::Range::Range()
    : first(0), style(0), glyphs(), atlas(nullptr), atlasTried(false), packedOffset(0), unpackedSize(0),
      packedSize(0) {}

// The range owns its atlas, which is null until LoadAtlas succeeds.
TPDAUIEngineFontRendererQFONT::Range::~Range() { delete[] atlas; }

// The name comes from the path asked for, even if the file is found in the "base" folder. The path
// member keeps the one that opened, since LoadAtlas needs it.
TPDAUIEngineFontRendererQFONT::TPDAUIEngineFontRendererQFONT(char const* ruta, char const* fontFolder)
    : heights_(10, 10, true), fontFolder_(fontFolder != nullptr ? fontFolder : ""), loaded_(false), fileFlag_(false) {
  std::string r = ruta != nullptr ? ruta : "";
  std::string fichero = NombreFichero(r);
  size_t punto = fichero.rfind('.');
  name = (punto == std::string::npos ? fichero : fichero.substr(0, punto)).c_str();
  std::vector<uint8_t> bytes;
  std::string abierta = r;
  if (!LeeFichero(abierta, bytes)) {
    abierta = Carpeta(Carpeta(r)) + "/base/" + fichero;
    if (!LeeFichero(abierta, bytes)) return;
  }
  path = abierta.c_str();
  loaded_ = Read(bytes);
  // Read inserts heights as it goes, so a file that breaks off halfway leaves some behind.
  if (!loaded_) heights_.Clear(true);
}

TPDAUIEngineFontRendererQFONT::~TPDAUIEngineFontRendererQFONT() = default;

// The file holds five bytes that are passed over, a flag, the heights with their ranges, and a
// closing mark. Heights and ranges are inserted before they are filled, so that an early return
// leaves none without an owner.
bool TPDAUIEngineFontRendererQFONT::Read(std::vector<uint8_t> const& bytes) {
  Lector l(bytes);
  uint8_t bandera = 0;
  int32_t nalturas = 0;
  if (!l.Skip(5) || !l.Byte(bandera) || !l.Int32(nalturas)) return false;
  fileFlag_ = bandera != 0;
  // Every height takes at least 8 bytes and every range more than 2 KB: counts that the rest of the
  // file cannot hold are refused before anything is made of them.
  if (nalturas < 0 || !l.Quedan(static_cast<int64_t>(nalturas) * 8)) return false;
  for (int32_t h = 0; h < nalturas; ++h) {
    Height* altura = new Height();
    heights_.Insert(altura);
    int32_t nrangos = 0;
    if (!l.Int32(altura->pixelHeight) || !l.Int32(nrangos)) return false;
    // A line taller than an atlas is no height any font has; it would only overflow the layout.
    if (altura->pixelHeight < 1 || altura->pixelHeight > 4096) return false;
    if (nrangos < 0 || !l.Quedan(static_cast<int64_t>(nrangos) * (4 + 1 + 256 * 6 + 8))) return false;
    for (int32_t k = 0; k < nrangos; ++k) {
      Range* rango = new Range();
      altura->ranges.Insert(rango);
      uint8_t estilo = 0;
      if (!l.Int32(rango->first) || !l.Byte(estilo)) return false;
      rango->style = estilo;
      for (Glyph& g : rango->glyphs) {
        uint8_t w = 0, a = 0, s = 0, e = 0;
        if (!l.Int16(g.x) || !l.Int16(g.y) || !l.Byte(w) || !l.Byte(a) || !l.Byte(s) || !l.Byte(e)) return false;
        // The bytes are signed: 200 becomes -56. A negative spacing draws the next glyph closer,
        // while a negative width or height puts the glyph outside below.
        g.width = static_cast<int8_t>(w);
        g.height = static_cast<int8_t>(a);
        g.spare = static_cast<int8_t>(s);
        g.spacing = static_cast<int8_t>(e);
      }
      if (!l.Int32(rango->packedSize) || !l.Int32(rango->unpackedSize)) return false;
      // An atlas row is 256 bytes, so the unpacked size must be a whole number of rows.
      if (rango->packedSize < 0 || rango->unpackedSize < 0 || rango->unpackedSize % 256 != 0 ||
          rango->unpackedSize > kMaxAtlas) {
        return false;
      }
      // Only the place is kept; the packed bytes are skipped.
      rango->packedOffset = l.Pos();
      if (!l.Skip(rango->packedSize)) return false;
      int filas = rango->unpackedSize / 256;
      // DrawGlyph relies on this mark to stay within the atlas. With x 250, a width of 5 ends at
      // 255 and is inside, while 6 ends at 256 and is not. An empty atlas has no rows, which puts
      // all its glyphs outside.
      for (Glyph& g : rango->glyphs) {
        // The box spans x ... x + width and y ... y + height, both ends included.
        g.outside = g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + g.width > 255 ||
                    g.y + g.height >= filas;
      }
    }
  }
  uint8_t cola[8];
  for (uint8_t& c : cola) {
    if (!l.Byte(c)) return false;
  }
  return std::memcmp(cola, "QFONTEND", 8) == 0;
}

// Loads the atlas on first need. atlasTried is set before the work, so a range that fails is not
// read and unpacked again for every character.
bool TPDAUIEngineFontRendererQFONT::LoadAtlas(Range& rango) {
  if (rango.atlas != nullptr) return true;
  if (rango.atlasTried) return false;
  rango.atlasTried = true;
  if (rango.unpackedSize <= 0) return false;
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(path.c_str()), FZKV_READ | FZKV_BINARY)) return false;
  std::vector<uint8_t> empaquetado(static_cast<size_t>(rango.packedSize));
  if (rango.packedSize > 0 && !f.LeeBytesPos(rango.packedOffset, empaquetado.data(), rango.packedSize)) return false;
  uint8_t* atlas = new uint8_t[static_cast<size_t>(rango.unpackedSize)];
  // n goes in as the room available and must come back as the full size; an atlas filled only in
  // part is thrown away.
  uint32_t n = static_cast<uint32_t>(rango.unpackedSize);
  if (!Desenzipa_MEM_MEM(empaquetado.data(), static_cast<uint32_t>(rango.packedSize), atlas, n) ||
      n != static_cast<uint32_t>(rango.unpackedSize)) {
    delete[] atlas;
    return false;
  }
  rango.atlas = atlas;
  return true;
}

// Takes the first height not below the size, or else the last. With heights 10, 14 and 20, size 12
// gives 14 and size 30 gives 20. This relies on the file listing heights in ascending order, since
// Read does not sort them.
TPDAUIEngineFontRendererQFONT::Height* TPDAUIEngineFontRendererQFONT::FindHeight(int size) {
  if (heights_.Count() == 0) return nullptr;
  for (int i = 0; i < heights_.Count(); ++i) {
    if (heights_[i].pixelHeight >= size) return &heights_[i];
  }
  return &heights_[heights_.Count() - 1];
}

bool TPDAUIEngineFontRendererQFONT::Small(TPDAUIEngineFontDesc const& desc) const {
  int incremento = g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->fontSizeIncrement : 0;
  return desc.size <= incremento + IncrementRTL() + 2;
}

// Rounds down, unlike FindHeight: with heights 10, 14 and 20, size 12 becomes 10, 14 stays, 8
// becomes 10 and 30 becomes 20. Sizes too small to be drawn are left alone.
void TPDAUIEngineFontRendererQFONT::AdjustFontSize(TPDAUIEngineFontDesc& desc) {
  if (Small(desc) || heights_.Count() == 0) return;
  int elegida = heights_[heights_.Count() - 1].pixelHeight;
  for (int i = 0; i < heights_.Count(); ++i) {
    if (heights_[i].pixelHeight >= desc.size) {
      elegida = heights_[i].pixelHeight == desc.size || i == 0 ? heights_[i].pixelHeight
                                                                : heights_[i - 1].pixelHeight;
      break;
    }
  }
  if (elegida != 0) desc.size = elegida;
}

// ultimo remembers the last range found, as neighbouring characters mostly share one. It is reused
// without checking the style, so a caller must start it at null and keep the same height and bold
// flag. The range returned covers c, so c - first is a valid glyph index.
TPDAUIEngineFontRendererQFONT::Range* TPDAUIEngineFontRendererQFONT::Lookup(Height* altura, char16_t c, bool bold,
                                                                            Range*& ultimo) {
  int32_t v = c;
  if (ultimo != nullptr && ultimo->first <= v && v < ultimo->first + 256) return ultimo;
  for (int i = 0; i < altura->ranges.Count(); ++i) {
    Range& r = altura->ranges[i];
    if (r.first <= v && v < r.first + 256 && (r.style != 0) == bold) {
      ultimo = &r;
      return &r;
    }
  }
  return nullptr;
}

// Measures the text and marks its lines in place: a break turns a character into a newline and an
// ellipsis overwrites the tail, so the length does not grow. One width per line goes to anchos
// when it is given. A W below 1 means no limit, and without DT_WORDBREAK newlines are passed over
// and the text is one line.
TSizeIG TPDAUIEngineFontRendererQFONT::LayoutText(Height* altura, TPDAUIEngineFontDesc const& desc, DUString& texto,
                                                  int flags, int W, std::vector<int>* anchos, int maxLines) {
  if (altura == nullptr) return TSizeIG(0, 0);
  // anchos may already hold entries; only those added from here on are reversed at the end.
  size_t primeraLinea = anchos != nullptr ? anchos->size() : 0;
  bool rtl = RightToLeft();
  if (rtl) {
    // Shaping comes before the reversal because it looks at the letters before and after in
    // reading order.
    ShapeArabic(texto, texto.strlen());
    texto.ReverseFrase();
  }
  char16_t* t = texto;
  int const n = texto.strlen();
  int const H = altura->pixelHeight;
  bool const wrap = (flags & DT_WORDBREAK) != 0;
  int ancho = 0, resW = 0, resH = H, desplaza = 0, lineas = 0;
  int corte = -1, anchoCorte = 0;
  // The last six glyphs: position and advance, newest last.
  int ultPos[6], ultAncho[6], nult = 0;
  Range* ultimo = nullptr;
  auto Empuja = [&](int w) {
    if (anchos != nullptr) anchos->push_back(w);
  };
  for (int i = 0; i < n; ++i) {
    char16_t c = t[i];
    if (c == u'\n') {
      ++lineas;
      if (wrap) {
        Empuja(ancho);
        desplaza += H;
        if (i < n - 2) resH = H + desplaza;
        ancho = 0;
        corte = -1;
        nult = 0;
      }
      continue;
    }
    if (c == u'\r') continue;
    Range* r = Lookup(altura, c, desc.bold, ultimo);
    if (r == nullptr) {
      resW += desc.size / 2;
      int tope = W >= 1 ? W : 1024;
      if (resW > tope) resW = tope;
    } else {
      LoadAtlas(*r);
      Glyph const& g = r->glyphs[c - r->first];
      int avance = g.width + g.spacing;
      if (W < 1) {
        ancho += avance;
        resW = ancho;
      } else {
        bool ultimaPermitida = maxLines > 0 && lineas == maxLines - 1;
        // The spacing after the glyph is left out: at 90 of 100 pixels a glyph of width 10 fits,
        // whatever its spacing.
        bool cabe = ancho + g.width <= W;
        // A glyph that does not fit is still placed when there is no break place, no wrapping, or
        // no further line allowed; the line then runs over.
        if (cabe || corte < 0 || !wrap || ultimaPermitida) {
          if (!cabe && (flags & DT_WORD_ELLIPSIS) != 0 &&
              (maxLines <= 0 || (wrap && (ultimaPermitida || (corte < 0 && n < ancho + 5))))) {
            DUString puntos("...");
            // Measured with no flags, so this inner layout cannot reach the ellipsis branch and
            // call itself again.
            int E = MeasureText(desc, "...", 999, 0).cx;
            int devuelto = 0, k = 0;
            int cortePos = i;
            // Gives back the newest glyphs, six at most, until the dots fit. With 95 pixels used,
            // dots of 12, no padding and W 100, 107 is too wide; giving back a glyph of 8 leaves
            // 99, and the dots start at that glyph's place.
            while (desc.paddingEllipsis + E + ancho - devuelto >= W && k < nult) {
              devuelto += ultAncho[nult - 1 - k];
              ++k;
            }
            if (desc.paddingEllipsis + E + ancho - devuelto < W) {
              if (k > 0) cortePos = ultPos[nult - k];
            } else {
              devuelto = 0;
            }
            // The three dots stay inside the text.
            if (cortePos > n - 3) cortePos = std::max(0, n - 3);
            // Blanks after the dots keep the length unchanged.
            for (int p = cortePos; p < n; ++p) t[p] = p < cortePos + 3 ? u'.' : u' ';
            Empuja(ancho - devuelto + E);
            return TSizeIG(resW, resH);
          }
          ancho += avance;
          resW = std::max(resW, ancho);
        } else {
          // Ends the line at the last break place. Going back to corte measures the characters
          // after it again, now as part of the new line; resetting corte keeps the same place from
          // being used twice.
          Empuja(anchoCorte);
          desplaza += H;
          resH = H + desplaza;
          t[corte] = u'\n';
          ++lineas;
          i = corte;
          ancho = 0;
          corte = -1;
          nult = 0;
          continue;
        }
      }
      // When the window is full the oldest glyph drops out.
      if (nult == 6) {
        std::memmove(ultPos, ultPos + 1, sizeof(int) * 5);
        std::memmove(ultAncho, ultAncho + 1, sizeof(int) * 5);
        nult = 5;
      }
      ultPos[nult] = i;
      ultAncho[nult] = avance;
      ++nult;
    }
    // Noted after the advance was added, so anchoCorte includes the break character itself.
    if (c == u' ' || c == u'-' || c == u'_') {
      corte = i;
      anchoCorte = ancho;
    }
  }
  // The last line has no newline to close it, so its width is added here; empty text yields one
  // line of width 0.
  Empuja(ancho);
  if (rtl) InvierteLineas(texto, anchos, primeraLinea);
  return TSizeIG(resW, resH);
}

TSizeIG TPDAUIEngineFontRendererQFONT::MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text,
                                                   int maxWidth, int flags) {
  // DrawText skips the same sizes, so text that is not drawn takes up no room.
  if (Small(desc)) return TSizeIG(0, 0);
  DUString u(text.c_str());
  TSizeIG s = LayoutText(FindHeight(desc.size + IncrementRTL()), desc, u, flags, maxWidth, nullptr, -1);
  // Turned text occupies its line height across and its length down.
  if (desc.orientation == 90) std::swap(s.cx, s.cy);
  return s;
}

// Tries the heights in file order and returns the one before the first that fails, or the first
// height even if it is too big. If 10 and 14 fit but 20 does not, the answer is 14. The size
// returned leaves out the right-to-left increment, because DrawText adds it again.
int TPDAUIEngineFontRendererQFONT::FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text,
                                               TRectIG const& rect, int flags) {
  if (heights_.Count() == 0) return desc.size;
  for (int i = 0; i < heights_.Count(); ++i) {
    // A new copy each round, since the layout rewrites it.
    DUString u(text.c_str());
    // Laid out at the height this size is drawn with, which for a right-to-left skin is larger.
    Height* usada = IncrementRTL() != 0 ? FindHeight(heights_[i].pixelHeight + IncrementRTL()) : &heights_[i];
    TSizeIG s = LayoutText(usada, desc, u, flags, 99999, nullptr, -1);
    int w = rect.right - rect.left;
    int h = rect.bottom - rect.top;
    // The text may be one pixel wider than the rectangle: 100 still fits in 99. The height has no
    // such tolerance.
    if (w < s.cx - 1 || h < s.cy) return heights_[i == 0 ? 0 : i - 1].pixelHeight;
  }
  return heights_[heights_.Count() - 1].pixelHeight;
}

// Draws pixel by pixel and returns false, having drawn nothing, when the atlas is not loaded, the
// glyph is outside it or the angle is neither 0 nor 90.
bool TPDAUIEngineFontRendererQFONT::DrawGlyph(IDC& dc, Range& rango, Glyph const& g, int x, int y,
                                              TColorIG const& colour, int orientation) {
  if (rango.atlas == nullptr || g.outside || (orientation != 0 && orientation != 90)) return false;
  for (int r = 0; r <= g.height; ++r) {
    uint8_t const* fila = rango.atlas + static_cast<size_t>(g.y + r) * 256 + g.x;
    for (int c = 0; c <= g.width; ++c) {
      // Low atlas bytes are ink: 0 is full coverage. A byte of 195 gives 60, drawn at 35; coverage
      // of 50 or less is dropped, and from 100 up it is used as it is.
      int cobertura = 255 - fila[c];
      if (cobertura <= 50) continue;
      int intensidad = cobertura < 100 ? cobertura - 25 : cobertura;
      if (orientation == 0) {
        dc.SetPixel(x + c, y + r, colour, intensidad);
      } else {
        // A quarter turn clockwise: columns run down the screen and rows run to the left.
        dc.SetPixel(x - r, y + c, colour, intensidad);
      }
    }
  }
  return true;
}

// Lays out a copy of the text, finds where the block starts, then draws glyph by glyph. The
// caller's rectangle changes only with DT_CALCRECT, in which case nothing is drawn.
void TPDAUIEngineFontRendererQFONT::DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour,
                                             TColorIG const* background, DString const& text, TRectIG& rect,
                                             int flags, int maxLines) {
  if (Small(desc)) return;
  Height* altura = FindHeight(desc.size + IncrementRTL());
  if (altura == nullptr) return;
  DString simple(text);
  if (desc.simplifyCharacters) simple.SimplificaAcentosEnyesEtc();
  DUString u(simple.c_str());
  std::vector<int> anchos;
  LayoutText(altura, desc, u, flags, rect.right - rect.left, &anchos, maxLines);
  int const n = u.strlen();
  if (n == 0) return;
  if ((flags & DT_CALCRECT) != 0) {
    TSizeIG s = MeasureText(desc, text, rect.right - rect.left, flags);
    rect = TRectIG(rect.left, rect.top, rect.left + s.cx, rect.top + s.cy);
    return;
  }
  int const orientacion = desc.orientation;
  if (orientacion != 0 && orientacion != 90) return;
  TRectIG r = rect;
  if (orientacion == 0) {
    if ((flags & DT_VCENTER) != 0 && (flags & DT_WORDBREAK) != 0) {
      // Three lines of size 20 in a height of 100 start 20 below the top. A block taller than the
      // rectangle starts at its top, so the first lines stay visible.
      int L = static_cast<int>(anchos.size());
      if (maxLines > 0 && L > maxLines) L = maxLines;
      r.top = std::max(r.top, r.top + (r.bottom - r.top - L * desc.size) / 2);
    } else if ((flags & DT_VCENTER) != 0) {
      r.top = r.top + (r.bottom - r.top - desc.size) / 2;
    } else if ((flags & DT_BOTTOM) != 0) {
      r.top = r.bottom - desc.size;
    }
  } else {
    int anchoViejo = rect.right - rect.left;
    int altoViejo = rect.bottom - rect.top;
    // Builds a rectangle with the sides swapped around the same centre. For (0, 0, 20, 100) it is
    // (-40, 40, 60, 60): text is placed there as if horizontal and each position is turned when
    // drawn.
    r.left = (rect.left + rect.right) / 2 - altoViejo / 2;
    r.top = (rect.top + rect.bottom) / 2 - anchoViejo / 2;
    r.right = r.left + altoViejo;
    r.bottom = r.top + anchoViejo;
    if ((flags & DT_VCENTER) != 0) {
      r.top += (anchoViejo - desc.size) / 2;
      r.bottom = r.top + static_cast<int>(anchos.size()) * altura->pixelHeight;
    }
  }
  // The left edge of a line from its laid-out width: a right-aligned line of 30 with the edge at
  // 100 starts at 71. DT_RIGHT wins over DT_CENTER when both are set.
  auto Inicio = [&](size_t linea) {
    int w = linea < anchos.size() ? anchos[linea] : 0;
    if ((flags & DT_RIGHT) != 0) return r.right + 1 - w;
    if ((flags & DT_CENTER) != 0) return r.left + 1 + (r.right - r.left - w) / 2;
    return r.left + 1;
  };
  if (background != nullptr) {
    dc.SetBrush(*background, 0);
    dc.Rectangle(TRectIG(r.left, r.top, r.right + 1, r.bottom));
  }
  // Black surrounds a light colour and white any other. All three channels must exceed 125, so
  // (200, 200, 100) gets white.
  TColorIG borde = colour.Red() > 125 && colour.Green() > 125 && colour.Blue() > 125 ? TColorIG(0, 0, 0)
                                                                                      : TColorIG(255, 255, 255);
  int const cx = (r.left + r.right) / 2;
  int const cy = (r.top + r.bottom) / 2;
  size_t linea = 0;
  int x = Inicio(0);
  int y = r.top;
  Range* ultimo = nullptr;
  char16_t const* t = u;
  for (int i = 0; i < n; ++i) {
    char16_t c = t[i];
    if (c == u'\n') {
      if ((flags & DT_WORDBREAK) == 0) continue;
      ++linea;
      if (maxLines > 0 && static_cast<int>(linea) >= maxLines) break;
      x = Inicio(linea);
      y += altura->pixelHeight;
      continue;
    }
    if (c == u'\r') continue;
    // Stops once fewer than three rows are left, so a line cut off at the bottom still shows if
    // three or more remain.
    if (r.bottom < y + 3) break;
    // Characters beyond the right edge are skipped rather than ending the loop, because a later
    // newline may start a visible line.
    if (x > r.right) continue;
    // Turns the position around the centre. With the rectangle above, the start (-40, 40) lands on
    // (20, 0), the top right corner of the original.
    int gx = orientacion == 0 ? x : cx + cy - y;
    int gy = orientacion == 0 ? y : cy + x - cx;
    Range* rango = Lookup(altura, c, desc.bold, ultimo);
    bool dibujado = false;
    if (rango != nullptr) {
      Glyph const& g = rango->glyphs[c - rango->first];
      if (LoadAtlas(*rango) && !g.outside) {
        // The outline is the glyph drawn four times, one pixel off in each direction; the glyph
        // itself must come last to cover the middle.
        if (desc.bordered) {
          int const dx[4] = {0, 1, 0, -1};
          int const dy[4] = {-1, 0, 1, 0};
          for (int k = 0; k < 4; ++k) DrawGlyph(dc, *rango, g, gx + dx[k], gy + dy[k], borde, orientacion);
        }
        DrawGlyph(dc, *rango, g, gx, gy, colour, orientacion);
        x += g.width + g.spacing;
        dibujado = true;
      }
    }
    // A crossed box stands in for a character with no range, no atlas or a glyph outside it. At
    // size 20 it is 10 wide and 20 high, and x moves on by that width.
    if (!dibujado) {
      int w = desc.size / 2;
      TRectIG caja = orientacion == 0 ? TRectIG(gx, gy, gx + w, gy + desc.size)
                                      : TRectIG(gx - desc.size, gy, gx, gy + w);
      dc.SetPen(colour, 1, 0);
      dc.Rectangle_Vacio(caja);
      dc.MoveTo(caja.left, caja.top);
      dc.LineTo(caja.right, caja.bottom);
      dc.MoveTo(caja.right, caja.top);
      dc.LineTo(caja.left, caja.bottom);
      x += w;
    }
  }
}

void TPDAUIEngineFontRendererQFONT::ShapeArabic(char16_t* t, int n) {
  if (t == nullptr || n <= 0) return;
  // The neighbours are tested in this copy, since t already holds shaped forms that the joining
  // lists do not contain.
  std::u16string antes(t, static_cast<size_t>(n));
  int sale = 0;
  for (int i = 0; i < n; ++i) {
    char16_t c = antes[i];
    Formas const* f = nullptr;
    for (Formas const& x : kFormas) {
      if (x.letra == c) {
        f = &x;
        break;
      }
    }
    if (f == nullptr) {
      t[sale++] = c;
      continue;
    }
    // For 0x0628 followed by 0x0627, the first has only a next neighbour and becomes 0xFE91, its
    // initial form; the second has only a previous one and becomes 0xFE8E, its final form.
    bool previa = i > 0 && UneDoble(antes[i - 1]);
    bool siguiente = i + 1 < n && (UneDoble(antes[i + 1]) || UneDerecha(antes[i + 1]));
    // This pair becomes a single character, so the output falls behind the input; the blanks added
    // at the end keep the length at n.
    if (c == 0x0644 && !previa && i + 1 < n && antes[i + 1] == 0x0627) {
      t[sale++] = 0xFEFB;
      ++i;
      continue;
    }
    t[sale++] = previa && siguiente ? f->media : previa ? f->final : siguiente ? f->inicial : f->aislada;
  }
  while (sale < n) t[sale++] = u' ';
}

// Atlases count only once loaded, so the figure grows as text is used.
int TPDAUIEngineFontRendererQFONT::GetMemorySize() const {
  int total = static_cast<int>(sizeof(*this));
  for (int i = 0; i < heights_.Count(); ++i) {
    Height const& h = heights_[i];
    total += static_cast<int>(sizeof(Height));
    for (int k = 0; k < h.ranges.Count(); ++k) {
      total += static_cast<int>(sizeof(Range));
      if (h.ranges[k].atlas != nullptr) total += h.ranges[k].unpackedSize;
    }
  }
  return total;
}
