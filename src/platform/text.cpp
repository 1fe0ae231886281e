// Text on SDL_ttf: fonts opened per size from privately registered faces, strings rendered
// white once into cached textures and tinted by colour mod when drawn; outlined labels baked
// once into textures of their own.
#include "platform/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/sdl_video.hpp"
#include "platform/system.hpp"

namespace plat {
namespace {

// A registered face: its file, plus the fallback files opened alongside it at each size.
struct Face {
  std::string path;
  std::vector<std::string> fallbacks;
};

// One opened size of a face. used marks a live slot; deleted slots are reset to Font{} and reused
// by createFont.
struct Font {
  bool used = false;
  TTF_Font* primary = nullptr;
  std::vector<TTF_Font*> fallbacks;
  int size = 16;
};

struct CachedText {
  SDL_Texture* texture = nullptr;  // null for text that renders nothing (empty, spaces only)
  int width = 0;                   // advance
  int height = 0;
  // The useClock value at the last lookup; eviction compares these.
  uint64_t lastUse = 0;
};

// Enough for every label of a few screens; chat and changing numbers push out the oldest.
constexpr size_t kCacheLimit = 768;

// A finished outlined label: everything that changes its pixels is part of the key.
struct LabelKey {
  int font = 0;
  std::string text;
  Color colour = 0, edge = 0;
  int width = 0, height = 0;  // the scaled size of the string
  int strength = 255;
  bool bilinear = false;
  // The defaulted equality compares every field, so any change in colour, size, strength or
  // filtering bakes a new label.
  bool operator==(const LabelKey&) const = default;
};

struct LabelKeyHash {
  // Mixes the text hash with three packed words by xor and multiply: colour with edge, width with
  // height, and strength with the bilinear bit.
  size_t operator()(const LabelKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    for (uint64_t v : {static_cast<uint64_t>(k.font), static_cast<uint64_t>(k.colour) << 32 | k.edge,
                       static_cast<uint64_t>(k.width) << 32 | static_cast<uint32_t>(k.height),
                       static_cast<uint64_t>(k.strength) << 1 | k.bilinear})
      h = (h ^ std::hash<uint64_t>()(v)) * 1099511628211ull;
    return h;
  }
};

struct Label {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  uint64_t lastUse = 0;
};

constexpr size_t kLabelLimit = 512;

// cache is keyed by font handle and then by string. cached counts the entries of every font, so
// kCacheLimit bounds the total.
struct TextState {
  bool ttfReady = false;
  std::map<std::string, Face> faces;
  std::vector<Font> fonts{Font{}};  // slot 0 never valid
  std::unordered_map<int, std::unordered_map<std::string, CachedText>> cache;
  size_t cached = 0;
  std::unordered_map<LabelKey, Label, LabelKeyHash> labels;
  uint64_t useClock = 0;
  int defaultFont = 0;
  bool defaultTried = false;
};

TextState& ts() {
  static TextState s;
  return s;
}

// At exit the renderer (and with it every cached texture) may already be gone: close the
// fonts only.
void closeFontsAtExit() {
  auto& s = ts();
  for (Font& f : s.fonts) {
    if (!f.used) continue;
    TTF_CloseFont(f.primary);
    for (TTF_Font* tf : f.fallbacks) TTF_CloseFont(tf);
    f = Font{};
  }
  s.cache.clear();
  s.cached = 0;
  s.labels.clear();
  if (s.ttfReady) TTF_Quit();
  s.ttfReady = false;
}

// The exit hook is registered once per process, even if TTF is started again after
// closeFontsAtExit ran.
bool ensureTtf() {
  if (ts().ttfReady) return true;
  if (TTF_Init() != 0) {
    diagLog(std::string("TTF_Init failed: ") + TTF_GetError());
    return false;
  }
  static bool hooked = false;
  if (!hooked) std::atexit(closeFontsAtExit);
  hooked = true;
  ts().ttfReady = true;
  return true;
}

// Handles 0 and below, handles past the table and freed slots all give null.
Font* font(int handle) {
  auto& f = ts().fonts;
  if (handle <= 0 || handle >= static_cast<int>(f.size()) || !f[handle].used) return nullptr;
  return &f[handle];
}

// Decodes one UTF-8 character at s[i], advancing i; U+FFFD for a broken sequence.
char32_t nextCodepoint(const std::string& s, size_t& i) {
  // The lead-byte mask 0x3F >> extra keeps 5, 4 or 3 payload bits. Example: C3 A9 gives extra 1,
  // cp 0x03, then (0x03 << 6) | 0x29 = 0xE9. A stray continuation byte costs one byte. A sequence
  // cut short stops before the bad byte, without consuming it.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Which font of f draws cp: 0 the primary, k the fallback k − 1 (the primary when none has it).
size_t fontFor(const Font& f, char32_t cp) {
  // ASCII always goes to the primary font, and so does every character when there are no
  // fallbacks.
  if (cp < 0x80 || f.fallbacks.empty() || TTF_GlyphIsProvided32(f.primary, cp)) return 0;
  for (size_t k = 0; k < f.fallbacks.size(); ++k) {
    if (TTF_GlyphIsProvided32(f.fallbacks[k], cp)) return k + 1;
  }
  return 0;
}

struct Run {
  TTF_Font* font;
  std::string text;
};

// Consecutive characters drawn by the same TTF_Font join one run, with their bytes copied
// unchanged. Empty text gives no runs. Example: "AあB", with あ only in a fallback, gives three
// runs.
std::vector<Run> splitRuns(const Font& f, const std::string& text) {
  std::vector<Run> runs;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    size_t which = fontFor(f, nextCodepoint(text, i));
    TTF_Font* tf = which == 0 ? f.primary : f.fallbacks[which - 1];
    if (runs.empty() || runs.back().font != tf) runs.push_back(Run{tf, std::string()});
    runs.back().text.append(text, start, i - start);
  }
  return runs;
}

int runWidth(const Run& r) {
  int w = 0, h = 0;
  if (TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Renders text white on transparent, the runs of fallback faces set on the primary's baseline.
SDL_Surface* renderWhite(const Font& f, const std::string& text) {
  const SDL_Color white{255, 255, 255, 255};
  std::vector<Run> runs = splitRuns(f, text);
  // A single run is rendered directly, so SDL_ttf chooses the surface size.
  if (runs.size() == 1) return TTF_RenderUTF8_Blended(runs[0].font, text.c_str(), white);
  int width = 0;
  for (const Run& r : runs) width += runWidth(r);
  int height = TTF_FontHeight(f.primary);
  // Empty text gives no runs and a width of 0, so nothing is rendered.
  if (width <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  int x = 0;
  for (const Run& r : runs) {
    SDL_Surface* part = TTF_RenderUTF8_Blended(r.font, r.text.c_str(), white);
    if (part) {
      // Blend mode NONE copies each part's alpha into the transparent target instead of blending
      // it over black.
      SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
      // Baselines are aligned: a fallback with a smaller ascent is lowered by the difference.
      SDL_Rect dst{x, TTF_FontAscent(f.primary) - TTF_FontAscent(r.font), part->w, part->h};
      SDL_BlitSurface(part, nullptr, out, &dst);
      SDL_FreeSurface(part);
    }
    x += runWidth(r);
  }
  return out;
}

void evictOldest() {
  auto& s = ts();
  // Drop the older half in one pass, so eviction is rare rather than per string.
  std::vector<uint64_t> uses;
  uses.reserve(s.cached);
  for (auto& [fh, texts] : s.cache)
    for (auto& [t, e] : texts) uses.push_back(e.lastUse);
  // Every lastUse is distinct because useClock only grows. Entries below the median are dropped,
  // so with 768 entries the cut is the 385th smallest and 384 go.
  std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
  uint64_t cut = uses[uses.size() / 2];
  for (auto& [fh, texts] : s.cache) {
    for (auto it = texts.begin(); it != texts.end();) {
      if (it->second.lastUse < cut) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
        s.cached -= 1;
      } else {
        ++it;
      }
    }
  }
}

const CachedText* cachedText(int handle, const std::string& text) {
  Font* f = font(handle);
  if (!f) return nullptr;
  auto& s = ts();
  // operator[] creates the font's empty map on its first lookup.
  auto& texts = s.cache[handle];
  auto it = texts.find(text);
  if (it == texts.end()) {
    // Eviction runs before the insert, so the total never grows past the limit.
    if (s.cached >= kCacheLimit) evictOldest();
    CachedText entry;
    // The advance is summed from the runs without rendering, so textWidth works even without a
    // renderer.
    for (const Run& r : splitRuns(*f, text)) entry.width += runWidth(r);
    entry.height = TTF_FontHeight(f->primary);
    SDL_Renderer* renderer = detail::video().renderer;
    if (!text.empty() && renderer) {
      if (SDL_Surface* surf = renderWhite(*f, text)) {
        entry.texture = SDL_CreateTextureFromSurface(renderer, surf);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        // When a surface was rendered, its height replaces the line height.
        entry.height = surf->h;
        SDL_FreeSurface(surf);
      }
    }
    // Entries without a texture are cached as well, so later lookups skip rendering and sizing.
    it = texts.emplace(text, entry).first;
    s.cached += 1;
  }
  it->second.lastUse = ++s.useClock;
  return &it->second;
}

void dropLabelsOf(int handle) {
  auto& labels = ts().labels;
  for (auto it = labels.begin(); it != labels.end();) {
    if (it->first.font == handle) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = labels.erase(it);
    } else {
      ++it;
    }
  }
}

void dropCacheOf(int handle) {
  // Labels are dropped before strings, and cached is decremented per entry so the total stays in
  // step.
  dropLabelsOf(handle);
  auto& s = ts();
  auto it = s.cache.find(handle);
  if (it == s.cache.end()) return;
  for (auto& [t, e] : it->second) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    s.cached -= 1;
  }
  s.cache.erase(it);
}

void evictOldestLabels() {
  auto& labels = ts().labels;
  std::vector<uint64_t> uses;
  uses.reserve(labels.size());
  for (auto& [k, l] : labels) uses.push_back(l.lastUse);
  std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
  // Same median cut as evictOldest, applied to the baked labels.
  uint64_t cut = uses[uses.size() / 2];
  for (auto it = labels.begin(); it != labels.end();) {
    if (it->second.lastUse < cut) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = labels.erase(it);
    } else {
      ++it;
    }
  }
}

// The coverage (alpha) of the white string drawn at w × h, sampled exactly as the renderer
// samples it when it draws the string scaled.
std::vector<uint8_t> scaledCoverage(SDL_Texture* white, int w, int h) {
  std::vector<uint8_t> coverage;
  auto& v = detail::video();
  // The white string is drawn with the current filter into a cleared, transparent target of
  // exactly w × h. Its alpha is then read back, so the baked outline matches what a scaled draw
  // would produce.
  SDL_Texture* scratch = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scratch) return coverage;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  SDL_SetRenderTarget(v.renderer, scratch);
  SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 0);
  SDL_RenderClear(v.renderer);
  SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(white, 255);
  SDL_SetTextureColorMod(white, 255, 255, 255);
  detail::applyFilter(white);
  SDL_Rect dst{0, 0, w, h};
  if (SDL_RenderCopy(v.renderer, white, nullptr, &dst) == 0 &&
      SDL_RenderReadPixels(v.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0) {
    coverage.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) coverage[i] = static_cast<uint8_t>(px[i] >> 24);
  }
  // Restores the render target the video layer currently draws to.
  SDL_SetRenderTarget(v.renderer, detail::currentTargetTexture());
  SDL_DestroyTexture(scratch);
  return coverage;
}

// The outline at the four diagonals, then the text over it, composited once into straight
// alpha: laying the label over any picture gives what the five draws in a row gave.
SDL_Texture* bakeLabel(const std::vector<uint8_t>& coverage, int w, int h, Color colour, Color edge,
                       int strength) {
  // A one-pixel margin on each side holds the diagonal offsets. The text pass sits at (1, 1), so
  // drawing the label at x − 1, y − 1 puts the text at x, y.
  const int lw = w + 2, lh = h + 2;
  std::vector<float> a(static_cast<size_t>(lw) * lh, 0.0f), r(a.size(), 0.0f), g(a.size(), 0.0f), b(a.size(), 0.0f);
  struct Pass {
    int dx, dy;
    Color c;
  };
  const Pass passes[] = {{0, 0, edge}, {2, 0, edge}, {0, 2, edge}, {2, 2, edge}, {1, 1, colour}};
  for (const Pass& p : passes) {
    int pr, pg, pb;
    splitColor(p.c, &pr, &pg, &pb);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Source alpha is coverage × strength / 255². Example: coverage 255 with strength 128
        // gives about 0.502.
        float sa = coverage[static_cast<size_t>(y) * w + x] * strength / (255.0f * 255.0f);
        if (sa <= 0.0f) continue;
        size_t i = static_cast<size_t>(y + p.dy) * lw + (x + p.dx);
        // Compositing is "over" in straight alpha: the new alpha is sa + a(1 − sa), and colour is
        // the alpha-weighted average. Example: text at sa 0.5 over an opaque edge keeps alpha 1
        // and gives a half-and-half colour.
        float keep = a[i] * (1.0f - sa);
        float out = sa + keep;
        r[i] = (pr * sa + r[i] * keep) / out;
        g[i] = (pg * sa + g[i] * keep) / out;
        b[i] = (pb * sa + b[i] * keep) / out;
        a[i] = out;
      }
    }
  }
  std::vector<uint32_t> px(a.size());
  // Rounds to the nearest integer and clamps to 0–255.
  auto byte = [](float f) { return static_cast<uint32_t>(std::clamp(std::lround(f), 0L, 255L)); };
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = byte(a[i] * 255.0f) << 24 | byte(r[i]) << 16 | byte(g[i]) << 8 | byte(b[i]);
  SDL_Texture* tex =
      SDL_CreateTexture(detail::video().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, lw, lh);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, px.data(), lw * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return tex;
}

const Label* cachedLabel(const LabelKey& key, SDL_Texture* white) {
  auto& s = ts();
  auto it = s.labels.find(key);
  // A label is cached even when baking failed and its texture is null, so later draws return 0 at
  // once. Its size is the key size plus the two-pixel margin.
  if (it == s.labels.end()) {
    if (s.labels.size() >= kLabelLimit) evictOldestLabels();
    Label label;
    std::vector<uint8_t> coverage = scaledCoverage(white, key.width, key.height);
    if (!coverage.empty()) label.texture = bakeLabel(coverage, key.width, key.height, key.colour, key.edge, key.strength);
    label.width = key.width + 2;
    label.height = key.height + 2;
    it = s.labels.emplace(key, label).first;
  }
  it->second.lastUse = ++s.useClock;
  return &it->second;
}

TTF_Font* openAt(const std::string& path, int size, bool bold) {
  TTF_Font* tf = TTF_OpenFont(path.c_str(), size);
  // Bold is a style applied after opening. createFont asks for it from thickness 7 up.
  if (tf && bold) TTF_SetFontStyle(tf, TTF_STYLE_BOLD);
  return tf;
}

// The platform's own face, for default-font text when the game registered none.
int builtinDefaultFont() {
  for (const std::string& path : systemFontFiles()) {
    // The first system file that opens is registered as the "#platform" face and opened at size
    // 16.
    if (addFontFile(path, "#platform") > 0) return createFont("#platform", 16, 6);
  }
  return -1;
}

}  // namespace

int addFontFile(const std::string& path, const std::string& faceName) {
  if (!ensureTtf()) return 0;
  // The probe open at size 16 only checks that the file loads. Registering an existing name
  // replaces its path but keeps its fallbacks, and fonts already created keep the files they
  // opened.
  TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
  if (!probe) return 0;
  TTF_CloseFont(probe);
  ts().faces[faceName].path = path;
  return 1;
}

int addFallbackFontFile(const std::string& faceName, const std::string& path) {
  if (!ensureTtf()) return 0;
  auto it = ts().faces.find(faceName);
  // A fallback needs its face to be registered first.
  if (it == ts().faces.end()) return 0;
  TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
  if (!probe) return 0;
  TTF_CloseFont(probe);
  it->second.fallbacks.push_back(path);
  return 1;
}

int createFont(const std::string& faceName, int size, int thickness) {
  if (!ensureTtf() || size <= 0) return -1;
  auto it = ts().faces.find(faceName);
  if (it == ts().faces.end()) return -1;
  bool bold = thickness >= 7;
  Font f;
  f.primary = openAt(it->second.path, size, bold);
  if (!f.primary) return -1;
  for (const std::string& path : it->second.fallbacks) {
    if (TTF_Font* tf = openAt(path, size, bold)) f.fallbacks.push_back(tf);
  }
  f.size = size;
  f.used = true;
  auto& fonts = ts().fonts;
  // The first free slot after the reserved slot 0 is reused before the table grows.
  for (size_t i = 1; i < fonts.size(); ++i) {
    if (!fonts[i].used) {
      fonts[i] = f;
      return static_cast<int>(i);
    }
  }
  fonts.push_back(f);
  return static_cast<int>(fonts.size() - 1);
}

int deleteFont(int handle) {
  Font* f = font(handle);
  if (!f) return -1;
  // Cached strings and labels for the handle are destroyed before its fonts are closed.
  dropCacheOf(handle);
  TTF_CloseFont(f->primary);
  for (TTF_Font* tf : f->fallbacks) TTF_CloseFont(tf);
  *f = Font{};
  if (ts().defaultFont == handle) ts().defaultFont = 0;
  return 0;
}

void resetFonts() {
  // deleteFont returns -1 for unused slots, so this loop frees only live fonts before the table
  // shrinks back to its reserved slot.
  for (size_t i = 1; i < ts().fonts.size(); ++i) deleteFont(static_cast<int>(i));
  ts().fonts.resize(1);
  ts().faces.clear();
  ts().defaultFont = 0;
  // With defaultTried cleared, the next drawDefaultText looks for a system font again.
  ts().defaultTried = false;
}

void setDefaultFont(const std::string& faceName, int size) {
  int h = createFont(faceName, size, 6);
  // The default changes only when the font opens; the previous default font stays open.
  if (h > 0) ts().defaultFont = h;
}

int drawTextScaled(float x, float y, double scaleX, double scaleY, const std::string& text, Color c, int handle) {
  const CachedText* t = cachedText(handle, text);
  if (!t) return -1;
  auto& v = detail::video();
  // Empty text or a missing renderer draws nothing and still returns 0.
  if (!t->texture || !v.renderer) return 0;
  detail::prepareTexture(t->texture, true);
  int r, g, b;
  splitColor(c, &r, &g, &b);
  // The colour is scaled per channel by the screen brightness: red 200 with brightR 128 gives 100.
  SDL_SetTextureColorMod(t->texture, static_cast<Uint8>(r * v.brightR / 255), static_cast<Uint8>(g * v.brightG / 255),
                         static_cast<Uint8>(b * v.brightB / 255));
  int tw = 0, th = 0;
  SDL_QueryTexture(t->texture, nullptr, nullptr, &tw, &th);
  SDL_FRect dst{x, y, static_cast<float>(tw * scaleX), static_cast<float>(th * scaleY)};
  return SDL_RenderCopyF(v.renderer, t->texture, nullptr, &dst) == 0 ? 0 : -1;
}

int drawOutlinedText(float x, float y, double scaleX, double scaleY, const std::string& text, Color colour,
                     Color edge, int handle) {
  auto& v = detail::video();
  const auto blend = static_cast<Blend>(v.blend);
  // Under other blend modes, four edge copies at the diagonals are drawn first, then the text on
  // top.
  if (blend != Blend::None && blend != Blend::Alpha) {
    // Adding or multiplying five times is not one layer: draw them one by one.
    const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : offsets) drawTextScaled(x + o[0], y + o[1], scaleX, scaleY, text, edge, handle);
    return drawTextScaled(x, y, scaleX, scaleY, text, colour, handle);
  }
  const CachedText* t = cachedText(handle, text);
  if (!t) return -1;
  if (!t->texture || !v.renderer) return 0;
  int tw = 0, th = 0;
  SDL_QueryTexture(t->texture, nullptr, nullptr, &tw, &th);
  LabelKey key;
  key.font = handle;
  key.text = text;
  auto bright = [&](Color c) {
    int r, g, b;
    splitColor(c, &r, &g, &b);
    return rgb(r * v.brightR / 255, g * v.brightG / 255, b * v.brightB / 255);
  };
  key.colour = bright(colour);
  key.edge = bright(edge);
  // The renderer truncates a scaled size to whole pixels.
  key.width = static_cast<int>(static_cast<float>(tw * scaleX));
  key.height = static_cast<int>(static_cast<float>(th * scaleY));
  if (key.width <= 0 || key.height <= 0) return 0;
  // Strength applies only under alpha blending; with no blending the label is baked opaque.
  key.strength = blend == Blend::Alpha ? v.strength : 255;
  // Filtering enters the key only when the size actually changes, because an unscaled copy looks
  // the same either way.
  key.bilinear = v.bilinear && (key.width != tw || key.height != th);
  const Label* label = cachedLabel(key, t->texture);
  if (!label->texture) return 0;
  // Colour and alpha mods are reset because the label already has its colours and strength baked
  // in.
  SDL_SetTextureAlphaMod(label->texture, 255);
  SDL_SetTextureColorMod(label->texture, 255, 255, 255);
  SDL_FRect dst{x - 1, y - 1, static_cast<float>(label->width), static_cast<float>(label->height)};
  return SDL_RenderCopyF(v.renderer, label->texture, nullptr, &dst) == 0 ? 0 : -1;
}

int drawDefaultText(int x, int y, const std::string& text, Color c) {
  auto& s = ts();
  if (!s.defaultFont && !s.defaultTried) {
    // The built-in font is tried only once. If it fails, defaultFont stays 0 and drawTextScaled
    // returns -1.
    s.defaultTried = true;
    int h = builtinDefaultFont();
    if (h > 0) s.defaultFont = h;
  }
  return drawTextScaled(static_cast<float>(x), static_cast<float>(y), 1.0, 1.0, text, c, s.defaultFont);
}

int textWidth(const std::string& text, int handle) {
  const CachedText* t = cachedText(handle, text);
  return t ? t->width : -1;
}

int textHeightVertical(const std::string& text, int handle) {
  Font* f = font(handle);
  if (!f) return -1;
  int line = TTF_FontHeight(f->primary);
  int halves = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = nextCodepoint(text, i);
    // Narrow (Latin, half-width kana) characters stand upright at half a line each.
    bool narrow = cp < 0x1100 || (cp >= 0xFF61 && cp <= 0xFFDC);
    // Example: "ab漢" counts 1 + 1 + 2 = 4 halves, which is two lines high.
    halves += narrow ? 1 : 2;
  }
  // The integer division rounds an odd count of halves down.
  return line * halves / 2;
}

int fontLineHeight(int handle) {
  Font* f = font(handle);
  return f ? TTF_FontHeight(f->primary) : -1;
}

std::vector<char32_t> missingGlyphs(int handle, const std::string& text) {
  std::vector<char32_t> missing;
  Font* f = font(handle);
  if (!f) return missing;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = nextCodepoint(text, i);
    if (cp < 0x20) continue;  // line breaks and other controls draw nothing
    bool found = TTF_GlyphIsProvided32(f->primary, cp) != 0;
    for (TTF_Font* tf : f->fallbacks) found = found || TTF_GlyphIsProvided32(tf, cp) != 0;
    // Each missing character is reported once, in the order it first appears.
    if (!found && std::find(missing.begin(), missing.end(), cp) == missing.end()) missing.push_back(cp);
  }
  return missing;
}

size_t textCacheSize() { return ts().cached; }
size_t labelCacheSize() { return ts().labels.size(); }

const std::vector<std::string>& systemFontFiles() {
  // builtinDefaultFont tries these candidates in order.
  static const std::vector<std::string> files = {
      "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf",
      "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  return files;
}

}  // namespace plat
