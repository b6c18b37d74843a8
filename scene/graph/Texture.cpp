#include "scene/graph/Texture.h"

#include "scene/core/ParameterChange.h"
#include "scene/image/ImageScale.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "scene/core/ErrorReport.h"
#include "scene/gl/ContextResources.h"
#include "scene/gl/GLExtensions.h"
#include "scene/gl/RenderState.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace scene {

struct TGLTexture::BuildKey {
  PictureData picture;
  TGLTextureImageAlpha imageAlpha;
  float imageBrightness;
  float imageGamma;
  TGLMagFilter magFilter;
  TGLMinFilter minFilter;
  TGLTextureWrap textureWrap;
  TGLTextureFormat textureFormat;
  TGLTextureCompression compression;
  TGLTextureFilteringQuality filteringQuality;
  float normalMapScale;
  TextureCaps caps;

  bool operator==(const BuildKey& o) const {
    return picture.Identity() == o.picture.Identity() && picture.GetFormat() == o.picture.GetFormat() &&
           imageAlpha == o.imageAlpha && imageBrightness == o.imageBrightness && imageGamma == o.imageGamma &&
           magFilter == o.magFilter && minFilter == o.minFilter && textureWrap == o.textureWrap &&
           textureFormat == o.textureFormat && compression == o.compression &&
           filteringQuality == o.filteringQuality && normalMapScale == o.normalMapScale &&
           caps.maxTextureSize == o.caps.maxTextureSize && caps.anisotropic == o.caps.anisotropic &&
           caps.edgeClamp == o.caps.edgeClamp;
  }
};

// The name goes back to its context with the last texture that uses it.
struct TGLTexture::Shared {
  ContextName name;
  BuildKey key;
  bool hasImage = false;
};

namespace {

std::uint64_t uploadCount = 0;

// The OpenGL textures some texture uses, so that another one with the same
// picture and settings in the same context can use it too. Their names and
// lifetimes are their contexts' (ContextResources); this only finds them.
std::vector<std::weak_ptr<TGLTexture::Shared>>& SharedTextures() {
  static auto* shared = new std::vector<std::weak_ptr<TGLTexture::Shared>>;  // outlives every texture
  return *shared;
}

std::shared_ptr<TGLTexture::Shared> FindShared(std::uint64_t context, const TGLTexture::BuildKey& key) {
  auto& all = SharedTextures();
  std::shared_ptr<TGLTexture::Shared> found;
  for (auto it = all.begin(); it != all.end();) {
    std::shared_ptr<TGLTexture::Shared> s = it->lock();
    if (!s) {
      it = all.erase(it);
      continue;
    }
    if (!found && s->name.LivesIn(context) && s->key == key) found = std::move(s);
    ++it;
  }
  return found;
}

GLint WrapMode(bool clamp, const TextureCaps& caps) {
  if (!clamp) return GL_REPEAT;
  return caps.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

GLint MinFilterMode(TGLMinFilter f) {
  switch (f) {
    case miNearest: return GL_NEAREST;
    case miLinear: return GL_LINEAR;
    case miNearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case miLinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case miNearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case miLinearMipmapLinear: break;
  }
  return GL_LINEAR_MIPMAP_LINEAR;
}

// tfDefault is RGBA; the explicit formats pick their sized equivalent. The
// floating-point formats and the normal map are stored as plain RGBA.
GLint InternalFormat(TGLTextureFormat f) {
  switch (f) {
    case tfRGB: return GL_RGB8;
    case tfRGB16: return GL_RGB5;
    case tfRGBA16: return GL_RGBA4;
    case tfAlpha: return GL_ALPHA8;
    case tfLuminance: return GL_LUMINANCE8;
    case tfLuminanceAlpha: return GL_LUMINANCE8_ALPHA8;
    case tfIntensity: return GL_INTENSITY8;
    case tfNormalMap: return GL_RGB8;
    default: break;
  }
  return GL_RGBA8;
}

// The picture as the 32-bit image that is uploaded: width rounded up to a
// multiple of 4 by repeating columns, alpha 255, bottom row first so that
// t = 0 is the picture's bottom edge.
std::vector<std::uint8_t> ToRGBA(const DecodedImage& src, int paddedWidth) {
  const int w = src.width, h = src.height;
  std::vector<std::uint8_t> out(std::size_t(paddedWidth) * h * 4);
  std::vector<int> column(paddedWidth);
  for (int x = 0; x < paddedWidth; ++x) column[x] = static_cast<int>(std::int64_t(x) * w / paddedWidth);
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* in = src.rgb.data() + std::size_t(h - 1 - row) * w * 3;
    std::uint8_t* o = out.data() + std::size_t(row) * paddedWidth * 4;
    for (int x = 0; x < paddedWidth; ++x, o += 4) {
      const std::uint8_t* p = in + std::size_t(column[x]) * 3;
      o[0] = p[0];
      o[1] = p[1];
      o[2] = p[2];
      o[3] = 255;
    }
  }
  return out;
}

void ApplyTable(std::vector<std::uint8_t>& rgba, const std::uint8_t table[256]) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = table[rgba[i]];
    rgba[i + 1] = table[rgba[i + 1]];
    rgba[i + 2] = table[rgba[i + 2]];
  }
}

// Brightness, then gamma, on red, green and blue. The image alpha rules other
// than tiaDefault (alpha 255) are not built.
void ApplyBrightnessAndGamma(std::vector<std::uint8_t>& rgba, float brightness, float gamma) {
  std::uint8_t table[256];
  if (brightness != 1.0f) {
    TGLTexture::BrightnessTable(brightness, table);
    ApplyTable(rgba, table);
  }
  if (gamma != 1.0f) {
    // Gamma in double: the table has 256 entries, the precision is ample.
    for (int v = 0; v < 256; ++v)
      table[v] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, 1.0 / gamma)));
    ApplyTable(rgba, table);
  }
}

// A 32-bit image ready for upload: power-of-two sides within the limit.
struct TextureImage {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
};

TextureImage ImageForUpload(const DecodedImage& decoded, float brightness, float gamma, int maxTextureSize) {
  const int width = TGLTexture::PaddedWidth(decoded.width);
  const int height = decoded.height;
  TextureImage image{ToRGBA(decoded, width), width, height};
  ApplyBrightnessAndGamma(image.rgba, brightness, gamma);
  const int texWidth = TGLTexture::TextureSize(width, maxTextureSize);
  const int texHeight = TGLTexture::TextureSize(height, maxTextureSize);
  if (texWidth == width && texHeight == height) return image;
  TextureImage scaled{std::vector<std::uint8_t>(std::size_t(texWidth) * texHeight * 4), texWidth, texHeight};
  // Our own separable scaler: same kernels as GLU's (linear when growing,
  // box when shrinking) at a fraction of its time on the first frame's path.
  ScaleImageRGBA(image.rgba.data(), width, height, scaled.rgba.data(), texWidth, texHeight);
  return scaled;
}

// Level 0 and, for a mipmapping filter, every level below it down to 1 x 1,
// each made here from the one above. The levels are not left to OpenGL
// (GL_GENERATE_MIPMAP): a software renderer makes them by drawing into the
// texture, and then kept counting the texture among its drawing targets, so
// that every later frame using it stopped at that object and waited for all
// it had been given so far to be rasterised (4 to 8 ms a frame, during which no
// tick was served: a spin took three times as long).
void Upload(const TextureImage& image, GLint internalFormat, bool mipmapped) {
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  if (!mipmapped) return;
  const std::uint8_t* above = image.rgba.data();
  std::vector<std::uint8_t> level, next;
  int w = image.width, h = image.height;
  for (GLint n = 1; w > 1 || h > 1; ++n) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    next.resize(std::size_t(nw) * nh * 4);
    HalveImageRGBA(above, w, h, next.data());
    glTexImage2D(GL_TEXTURE_2D, n, internalFormat, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    std::swap(level, next);
    above = level.data();
    w = nw;
    h = nh;
  }
}

// Tightly packed rows with 4-byte alignment, as the working image is laid out.
void SetPixelStorage() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // The pack settings too, for anything that reads images back.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

// Wrapping, filtering and anisotropy of the bound texture.
void SetParameters(const TGLTexture& t, const TextureCaps& caps) {
  const TGLTextureWrap wrap = t.TextureWrap();
  const bool clampS = wrap == twNone || wrap == twVertical;
  const bool clampT = wrap == twNone || wrap == twHorizontal;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapMode(clampS, caps));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapMode(clampT, caps));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilterMode(t.MinFilter()));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.MagFilter() == maNearest ? GL_NEAREST : GL_LINEAR);
  if (caps.anisotropic)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    t.FilteringQuality() == tfAnisotropic ? 2.0f : 1.0f);
}

}  // namespace

TextureCaps TextureCaps::Query() {
  TextureCaps caps;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (maxSize > 0) caps.maxTextureSize = maxSize;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  caps.anisotropic = HasExtension(extensions, "GL_EXT_texture_filter_anisotropic");
  int major = 1, minor = 0;
  if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
    std::sscanf(version, "%d.%d", &major, &minor);
  caps.edgeClamp = major > 1 || (major == 1 && minor >= 2) || HasExtension(extensions, "GL_EXT_texture_edge_clamp");
  return caps;
}

TGLTexture::TGLTexture() = default;
TGLTexture::~TGLTexture() = default;

void TGLTexture::Changed(bool rebuild) {
  if (rebuild) needsBuild_ = true;
  if (onChange_) onChange_();
}

void TGLTexture::SetImage(PictureData picture) { Write(*this, Stored::Image, std::move(picture)); }
void TGLTexture::SetImageAlpha(TGLTextureImageAlpha v) { Write(*this, Stored::ImageAlpha, v); }
void TGLTexture::SetImageBrightness(float v) { Write(*this, Stored::ImageBrightness, v); }
void TGLTexture::SetImageGamma(float v) { Write(*this, Stored::ImageGamma, v); }
void TGLTexture::SetMagFilter(TGLMagFilter v) { Write(*this, Stored::MagFilter, v); }
void TGLTexture::SetMinFilter(TGLMinFilter v) { Write(*this, Stored::MinFilter, v); }
void TGLTexture::SetTextureMode(TGLTextureMode v) { Write(*this, Stored::TextureMode, v); }
void TGLTexture::SetTextureWrap(TGLTextureWrap v) { Write(*this, Stored::TextureWrap, v); }
void TGLTexture::SetTextureFormat(TGLTextureFormat v) { Write(*this, Stored::TextureFormat, v); }
void TGLTexture::SetCompression(TGLTextureCompression v) { Write(*this, Stored::Compression, v); }
void TGLTexture::SetFilteringQuality(TGLTextureFilteringQuality v) { Write(*this, Stored::FilteringQuality, v); }
void TGLTexture::SetMappingMode(TGLTextureMappingMode v) { Write(*this, Stored::MappingMode, v); }
void TGLTexture::SetEnvColor(const TColor4f& c) { Write(*this, Stored::EnvColor, c); }
void TGLTexture::SetDisabled(bool v) { Write(*this, Stored::Disabled, v); }
void TGLTexture::SetNormalMapScale(float v) { Write(*this, Stored::NormalMapScale, v); }

bool TGLTexture::NeedsBuild(const RenderState& state) const {
  return needsBuild_ || !handle_ || !handle_->name.LivesIn(state.ContextId());
}

GLuint TGLTexture::Handle() const {
  return handle_ && ContextResources::IsLive(handle_->name.Context()) ? handle_->name.Name() : 0;
}

void TGLTexture::Apply(RenderState& state) {
  enabledByApply_ = false;
  if (!settingsWritten_) return;  // no texture settings: texturing is left as it is
  if (disabled_) {
    state.Disable(GL_TEXTURE_2D);
    return;
  }
  state.Enable(GL_TEXTURE_2D);
  enabledByApply_ = true;
  state.BindTexture2D(NeedsBuild(state) ? BuildTexture(state) : handle_->name.Name());
  static constexpr GLenum kModes[] = {GL_DECAL, GL_MODULATE, GL_BLEND, GL_REPLACE};
  state.SetTexEnvMode(kModes[textureMode_]);
  state.SetTexEnvColor(envColor_);
}

void TGLTexture::Unapply(RenderState& state) {
  if (enabledByApply_) state.Disable(GL_TEXTURE_2D);
  enabledByApply_ = false;
}

GLuint TGLTexture::BuildTexture(RenderState& state) { return BuildTexture(state, TextureCaps::Query()); }

GLuint TGLTexture::BuildTexture(RenderState& state, const TextureCaps& caps) {
  const std::uint64_t context = state.ContextId();
  // A texture of another context is no use here (its name goes back there).
  if (handle_ && !handle_->name.LivesIn(context)) handle_.reset();
  const BuildKey key = MakeBuildKey(caps);
  needsBuild_ = false;  // up to date from here on, whether an image follows or not

  // Another texture with the same picture and settings has built it already.
  if (std::shared_ptr<Shared> same = FindShared(context, key)) {
    handle_ = std::move(same);
    state.BindTexture2D(handle_->name.Name());
    return handle_->name.Name();
  }
  TakeOwnName(state, key);
  SetPixelStorage();
  SetParameters(*this, caps);
  UploadImage(caps);
  return handle_->name.Name();
}

TGLTexture::BuildKey TGLTexture::MakeBuildKey(const TextureCaps& caps) const {
  // The normal-map scale shapes the image only in the normal-map format.
  const float normalMapScale = textureFormat_ == tfNormalMap ? normalMapScale_ : 0;
  return BuildKey{image_,         imageAlpha_,  imageBrightness_,  imageGamma_,    magFilter_, minFilter_,
                  textureWrap_,   textureFormat_, compression_,    filteringQuality_, normalMapScale, caps};
}

void TGLTexture::TakeOwnName(RenderState& state, const BuildKey& key) {
  // A name kept across rebuilds unless another texture still uses it.
  if (!handle_ || handle_.use_count() > 1) {
    GLuint name = 0;
    glGenTextures(1, &name);
    auto s = std::make_shared<Shared>();
    s->name = ContextName(GLNameKind::Texture, state.ContextId(), name);
    SharedTextures().push_back(s);
    handle_ = std::move(s);
  }
  handle_->key = key;
  state.BindTexture2D(handle_->name.Name());
}

void TGLTexture::UploadImage(const TextureCaps& caps) {
  std::shared_ptr<const DecodedImage> decoded;
  if (!image_.Empty()) {
    try {
      decoded = image_.Decoded();
    } catch (const ImageError& e) {
      ReportError(owner_ + ": " + e.what());
    }
  }
  if (!decoded) {
    // Without a picture the texture stays incomplete; a name that held an image loses it.
    if (handle_->hasImage) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    handle_->hasImage = false;
    return;
  }
  const TextureImage image = ImageForUpload(*decoded, imageBrightness_, imageGamma_, caps.maxTextureSize);
  const bool mipmapped = minFilter_ != miNearest && minFilter_ != miLinear;
  Upload(image, InternalFormat(textureFormat_), mipmapped);
  handle_->hasImage = true;
  ++uploadCount;
}

std::uint64_t TGLTexture::UploadCount() { return uploadCount; }

int TGLTexture::TextureSize(int imageSize, int maxSize) {
  int size = 1;
  while (size < imageSize && size < maxSize) size <<= 1;
  return size < maxSize ? size : maxSize;
}

int TGLTexture::PaddedWidth(int width) { return (width & 3) == 0 ? width : (width & ~3) + 4; }

void TGLTexture::BrightnessTable(float b, std::uint8_t table[256]) {
  for (int v = 0; v < 256; ++v) {
    // Product in extended precision, as the program's arithmetic on its
    // 32-bit settings is, rounded to the nearest whole number (ties to even,
    // the processor's rounding) and capped at 255.
    const long double product = static_cast<long double>(v) * static_cast<long double>(b);
    const long double rounded = std::nearbyint(product);
    table[v] = rounded >= 255.0L ? 255 : static_cast<std::uint8_t>(rounded);
  }
}

}  // namespace scene
