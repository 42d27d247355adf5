/*
 * Finds skin texts, compiled pages and images on disk and keeps loaded images for reuse. Lookups
 * try the skin before the default skin and prefer landscape variants when the screen is wide;
 * texts also fall back to a base folder. GetImage and GetImageFrame share one cache keyed by name:
 * a bracketed name is passed to GetImageFrame, which asks GetImage for the strip it cuts from. The
 * cache owns the images, so returned pointers are borrowed and end with Clear. The margins and
 * paddings at the end are scaled in memory but stored as unscaled bytes.
 */
#include "app/uiengine/pdaui_engine_resources.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

std::string WithoutAll(std::string text, char const* piece) {
  std::string const p = piece;
  // The piece must not be empty: an empty one would be found again at the same place forever.
  for (size_t i = text.find(p); i != std::string::npos; i = text.find(p, i)) text.erase(i, p.size());
  return text;
}

std::string Join(std::string const& folder, std::string const& name) {
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// "Landscape" between the file name and the dot of its extension.
std::string LandscapeName(std::string const& name) {
  size_t slash = name.find_last_of("\\/");
  size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "skins.v2\icon" becomes
  // "skins.v2\iconLandscape", while "icon.png" becomes "iconLandscape.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "Landscape";
  return name.substr(0, dot) + "Landscape" + name.substr(dot);
}

// The plain candidate of a name that may already carry the landscape variant.
std::string PlainName(std::string const& name) {
  size_t slash = name.find_last_of("\\/");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  // Only the part after the last slash is cleaned, so "Landscape\mainLandscape.xml" gives
  // "Landscape\main.xml" and the folder keeps its name.
  return name.substr(0, start) + WithoutAll(name.substr(start), "Landscape");
}

bool Exists(std::string const& path) { return TStringNomFitx(path.c_str()).Verifica_Existencia_Archivo(); }

// A decimal number of at most nine digits, with an optional minus sign.
bool Number(std::string const& text, int& value) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  size_t const digits = text.size() - i;
  // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot
  // overflow. A lone minus sign has no digits and is refused.
  if (digits == 0 || digits > 9) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  value = std::atoi(text.c_str());
  return true;
}

// 'strip[index,width,height]' with exactly three numbers.
bool FrameReference(std::string const& name, std::string& strip, int values[3]) {
  // "icons.png[2,32,32]" gives the strip "icons.png" and the values 2, 32 and 32.
  size_t open = name.find('[');
  if (open == std::string::npos || name.back() != ']' || name.size() < open + 2) return false;
  strip = name.substr(0, open);
  std::string inner = name.substr(open + 1, name.size() - open - 2);
  int n = 0;
  size_t start = 0;
  while (true) {
    size_t comma = inner.find(',', start);
    std::string piece = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The count is tested first, so a fourth piece is refused before it could be written past the
    // end of values. An empty piece fails in Number.
    if (n == 3 || !Number(piece, values[n])) return false;
    ++n;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return n == 3 && !strip.empty();
}

// Pages ask for their images every time they are built: one line per bad name is enough.
void ReportBadFrame(std::string const& name) {
  // Lives as long as the process, so a name is reported once even across several engines.
  static std::set<std::string> reported;
  if (!reported.insert(name).second) return;
  RegistraComun(("bad frame reference " + name).c_str(), true);
}

float Scale() { return g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f; }

int Scaled(TFicheroZKV& stream) {
  char c = 0;
  stream >> c;
  // The skin's scale may be any number: a product beyond an int becomes the nearest int.
  double const v = static_cast<double>(static_cast<signed char>(c)) * static_cast<double>(Scale());
  // True only for NaN, which an infinite scale times a zero byte gives as well; it must not reach
  // the conversion to int.
  if (v != v) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The inverse of Scaled, cut toward zero and held to a signed byte: 12 at scale 1.5 is written as
// 8, and 300 at scale 1 as 127. A zero scale writes the value undivided.
void Unscaled(TFicheroZKV& stream, int value) {
  float const scale = Scale();
  // Clamped before the conversion: a quotient beyond an int has no int to become.
  float const q = scale != 0.0f ? static_cast<float>(value) / scale : static_cast<float>(value);
  int const v = q != q ? 0 : static_cast<int>(std::clamp(q, -128.0f, 127.0f));
  stream << static_cast<char>(static_cast<signed char>(v));
}

}  // namespace

TPDAUIEngineResource::~TPDAUIEngineResource() { delete image; }

TPDAUIEngineResources::TPDAUIEngineResources(TPDAUIEngine* e) : engine(e), cache(20, 20, true) {}

TPDAUIEngineResources::~TPDAUIEngineResources() { Clear(); }

// Returns the first candidate that can be read. An absolute name is its own single candidate; a
// relative one is looked for in the skin, the default skin and "base", in that order.
DString TPDAUIEngineResources::ReadSkinTextFile(char const* fileName, DString& error) {
  TPDAUIEngineSkinSettings const& s = engine->skinSettings;
  std::string const name = fileName != nullptr ? fileName : "";
  std::vector<std::string> candidates;
  if (TStringNomFitx(name.c_str()).Path_Absoluto()) {
    candidates.push_back(name);
  } else {
    std::string const folders = engine->skinsFolder.c_str();
    std::string const skin = TPDAUIEngine::IsSkinName(s.skinName) ? s.skinName.c_str() : "";
    // Left empty when it equals the current skin, so the same files are not tried twice.
    std::string const def =
        TPDAUIEngine::IsSkinName(s.defaultSkinName) && s.defaultSkinName != s.skinName ? s.defaultSkinName.c_str() : "";
    for (std::string const& folder : {skin, def, std::string("base")}) {
      if (folder.empty()) continue;
      std::string const base = Join(Join(folders, folder), name);
      // For "main.xml" on a wide screen each folder offers "mainLandscape.xml" first, then
      // "main.xml", before the next folder gets its turn.
      if (s.landscape) candidates.push_back(LandscapeName(base));
      candidates.push_back(PlainName(base));
    }
  }
  DString text;
  DString last;
  for (std::string const& c : candidates) {
    TFicheroZKV f;
    DString message;
    if (!f.Abre(TStringNomFitx(c.c_str()), FZKV_READ | FZKV_TEXT, &message)) {
      last = message;
      continue;
    }
    if (f.Lee_Todo_Str(text)) return text;
    // Drops whatever a failed read left behind, so it cannot be returned as the result.
    text.Vacia();
  }
  // Set only when no candidate was read; it holds the message of the last file that failed to
  // open.
  error = last;
  return text;
}

// Returns an open stream that the caller must delete, or null. The error may carry an earlier
// candidate's message even on success, so test the pointer and not the text.
TFicheroZKV* TPDAUIEngineResources::OpenCompiledPage(char const* pageName, DString& error) {
  TPDAUIEngineSkinSettings const& s = engine->skinSettings;
  static char const* const kSuffixes[4] = {"", "Night", "OffRoad", "OffRoadNight"};
  std::string const page = std::string(pageName != nullptr ? pageName : "") +
                           (s.themeMode >= 0 && s.themeMode < 4 ? kSuffixes[s.themeMode] : "");
  std::string const folders = engine->skinsFolder.c_str();
  std::vector<std::string> candidates;
  for (DString const* folder : {&s.skinName, &s.defaultSkinName}) {
    // Comparing addresses tells which of the two names this pass is on; the default skin is
    // skipped when it repeats the current one.
    if (!TPDAUIEngine::IsSkinName(*folder) || (folder == &s.defaultSkinName && s.defaultSkinName == s.skinName)) {
      continue;
    }
    std::string const base = Join(Join(folders, folder->c_str()), page);
    if (s.landscape) candidates.push_back(base + "Landscape.qpage");
    candidates.push_back(base + ".qpage");
  }
  for (std::string const& c : candidates) {
    auto* f = new TFicheroZKV;
    DString message;
    if (f->Abre(TStringNomFitx(c.c_str()), FZKV_READ | FZKV_BINARY, &message)) return f;
    delete f;
    error = message;
  }
  return nullptr;
}

TDibIG* TPDAUIEngineResources::Cached(char const* name) const {
  for (int i = 0; i < cache.Count(); ++i) {
    if (cache[i].name == name) return cache[i].image;
  }
  return nullptr;
}

TDibIG* TPDAUIEngineResources::Keep(char const* name, TDibIG* image) {
  // From here the cache entry owns the image, and its destructor deletes it.
  cache.Insert(new TPDAUIEngineResource(DString(name), image));
  return image;
}

TDibIG* TPDAUIEngineResources::GetImage(char const* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  std::string const n = name;
  // Any bracket marks a frame reference; a malformed one is reported and never tried as a file
  // name.
  if (n.find('[') != std::string::npos) {
    std::string strip;
    int v[3] = {0, 0, 0};
    if (!FrameReference(n, strip, v)) {
      ReportBadFrame(n);
      return nullptr;
    }
    return GetImageFrame(strip.c_str(), v[0], v[1], v[2]);
  }
  if (TDibIG* c = Cached(name)) return c;

  TPDAUIEngineSkinSettings const& s = engine->skinSettings;
  std::string file = n;
  if (*TStringNomFitx(name).extension() == 0) file += std::string(".") + s.bitmapExtension.c_str();
  bool const absolute = TStringNomFitx(name).Path_Absoluto();
  std::string const folders = engine->skinsFolder.c_str();
  std::string const skin = TPDAUIEngine::IsSkinName(s.skinName) ? Join(folders, s.skinName.c_str()) : "";
  bool const hasDefault = TPDAUIEngine::IsSkinName(s.defaultSkinName) && s.defaultSkinName != s.skinName;
  std::string const def = hasDefault ? Join(folders, s.defaultSkinName.c_str()) : "";

  // The folder and the name inside it: the night rule looks at the name only, never at the folders.
  std::string folder = absolute ? "" : skin;
  std::string inside = file;
  // A relative name needs a valid current skin; without one the default skin is not tried either.
  if (!absolute && skin.empty()) return nullptr;
  if (s.landscape && !absolute) {
    std::string const l = LandscapeName(file);
    if (Exists(Join(skin, l))) {
      inside = l;
    } else if (hasDefault && Exists(Join(def, l))) {
      // The folder changes along with the name, so that the night check and the load below look
      // where the landscape file was found.
      folder = def;
      inside = l;
    }
  }
  if (inside.find("Night") != std::string::npos) {
    // "iconNight.png" becomes "icon.png" when night colours are turned off or the night file is
    // missing.
    if (s.avoidNightColors || !Exists(absolute ? inside : Join(folder, inside))) inside = WithoutAll(inside, "Night");
  }

  // Loaded whole: a wide strip would otherwise come back as a dynamic image without pixels.
  auto load = [](std::string const& path) -> TDibIG* {
    auto* image = new TDibIGformat;
    DString error;
    if (image->Lee(path.c_str(), error, nullptr, "/notiles") && !image->EsDinamico() && image->GetBits() != nullptr) {
      return image;
    }
    delete image;
    return nullptr;
  };
  TDibIG* image = load(absolute ? inside : Join(folder, inside));
  // The last resort is the default skin's file under the name as asked, without the landscape or
  // night changes made above.
  if (image == nullptr && hasDefault && !absolute) image = load(Join(def, file));
  // Stored under the requested name, not the file found. A cached name therefore keeps its image
  // after a change of skin, orientation or night setting until Clear is called. Failures are not
  // stored, so the next request searches again.
  return image != nullptr ? Keep(name, image) : nullptr;
}

TDibIG* TPDAUIEngineResources::GetImageFrame(char const* strip, int index, int width, int height) {
  if (index < 0 || strip == nullptr) return nullptr;
  std::string const key = std::string(strip) + "_" + std::to_string(index);
  if (TDibIG* c = Cached(key.c_str())) return c;
  TDibIG* source = GetImage(strip);
  if (source == nullptr) return nullptr;
  int const stripWidth = source->Width();
  int const stripHeight = source->AHeight();
  bool const topDown = source->Height() < 0;
  if (width < 1 || height < 1 || width > stripWidth || height > stripHeight) return nullptr;
  // Computed in 64 bits, since a large index times the width can exceed an int.
  int64_t const left = static_cast<int64_t>(index) * width;
  if (left >= stripWidth) return nullptr;

  auto* frame = new TDibIG;
  int colours = 0;
  // Only images of up to 8 bits per pixel need a palette. The array is freed here once Crea has
  // used it.
  uint32_t* palette = source->Bits_Per_Pixel() <= 8 ? source->GetPalete(colours) : nullptr;
  // The frame gets the strip's row order, marked by the sign of the height, so rows can be copied
  // without turning them over.
  bool ok = frame->Crea(width, topDown ? -height : height, source->Bits_Per_Pixel(), colours, palette);
  delete[] palette;
  if (!ok) {
    delete frame;
    return nullptr;
  }
  TColorIG const transparent = engine->skinSettings.transparentColor;
  frame->SetTransparentColor(transparent, 0);
  // Filled first because the last frame may run past the strip's edge: with a strip 100 wide and
  // frames of 32, index 3 starts at 96, copies 4 columns and leaves the other 28 transparent.
  frame->SetAllPixels(transparent);
  int const inside = static_cast<int>(std::min<int64_t>(width, stripWidth - left));
  // Memory rows: a bottom-up strip keeps its top rows at the end of its memory.
  int const top = topDown ? 0 : stripHeight - height;
  // For a bottom-up strip 40 rows high and a frame of 32, top is 8, so memory rows 8 to 39 are
  // copied.
  TRectIG const from(static_cast<int>(left), top, static_cast<int>(left) + inside, top + height);
  if (!frame->StretchDIBits(TRectIG(0, 0, inside, height), from, *source)) {
    delete frame;
    return nullptr;
  }
  return Keep(key.c_str(), frame);
}

void TPDAUIEngineResources::Clear() { cache.Clear(true); }

int TPDAUIEngineResources::GetMemorySize() const {
  int64_t total = 0;
  // No null test is needed: GetImage and GetImageFrame call Keep only with an image they have
  // made.
  for (int i = 0; i < cache.Count(); ++i) total += cache[i].name.memsize() + cache[i].image->MemoriaUsada();
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

void TPDAUIEngineImageFilterFlipH::Apply(TDibIG& image) {
  if (image.Bits_Per_Pixel() != 16) image.ConvertDIB_16xAlpha();
  // Checked again because the conversion may fail; the image then stays unflipped. The loop below
  // relies on two bytes per pixel.
  if (image.Bits_Per_Pixel() != 16 || image.GetBits() == nullptr) return;
  int const width = image.Width();
  if (width < 2) return;
  int const stride = image.LineSizeBytes();
  // The alpha plane has a line size of its own, and its rows must be reversed with the pixels or
  // the transparency would no longer match them.
  int const alphaStride = image.AlphaLineSize();
  for (int y = 0; y < image.AHeight(); ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image.GetBits() + static_cast<int64_t>(y) * stride);
    std::reverse(row, row + width);
    if (image.Tiene_AlphaBuffer()) {
      uint8_t* alpha = image.GetAlphaBits() + static_cast<int64_t>(y) * alphaStride;
      std::reverse(alpha, alpha + width);
    }
  }
  image.Modificado();
}

// One signed byte per side, and the order of reads is the stored format: Save must write the same
// sides in the same order.
void TPDAUIEngineMargin::Load(TFicheroZKV& stream) {
  left = Scaled(stream);
  top = Scaled(stream);
  right = Scaled(stream);
  bottom = Scaled(stream);
}

void TPDAUIEngineMargin::Save(TFicheroZKV& stream) const {
  for (int v : {left, top, right, bottom}) Unscaled(stream, v);
}

// Like the margin, with inner as a fifth byte; reading one byte too few or too many would shift
// whatever follows in the stream.
void TPDAUIEnginePadding::Load(TFicheroZKV& stream) {
  left = Scaled(stream);
  top = Scaled(stream);
  right = Scaled(stream);
  bottom = Scaled(stream);
  inner = Scaled(stream);
}

void TPDAUIEnginePadding::Save(TFicheroZKV& stream) const {
  for (int v : {left, top, right, bottom, inner}) Unscaled(stream, v);
}

// The value is added to sides that are already scaled, so it has to be in scaled units too. Inner
// grows along with the four sides.
void TPDAUIEnginePadding::Add(int value) {
  left += value;
  top += value;
  right += value;
  bottom += value;
  inner += value;
}
