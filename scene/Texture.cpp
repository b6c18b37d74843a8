/*
 * Holds the texture settings. Each setter stores its value without comparing and calls Changed,
 * which flags a rebuild for the image and sampling settings but not for Disabled or
 * NormalMapScale, then fires the change callback. Apply acts only when the texture is disabled,
 * switching GL_TEXTURE_2D off through RenderState. The build path returns name 0, and the size
 * helpers pass their values through unchanged.
 */
#include "scene/Texture.h"

#include "scene/RenderState.h"

namespace scene {

// One OpenGL texture name tagged with the context it was made in; Handle reads name, and gives 0
// when no record is held.
struct TGLTexture::Shared {
  std::uint64_t contextId = 0;
  GLuint name = 0;
};

TextureCaps TextureCaps::Query() { return {}; }

TGLTexture::TGLTexture() = default;
TGLTexture::~TGLTexture() = default;

// A call with false leaves an earlier rebuild request standing; onChange_ fires either way when it
// is set.
void TGLTexture::Changed(bool rebuild) {
  if (rebuild) needsBuild_ = true;
  if (onChange_) onChange_();
}

void TGLTexture::SetImage(PictureData picture) { image_ = std::move(picture); Changed(true); }
void TGLTexture::SetImageAlpha(TGLTextureImageAlpha v) { imageAlpha_ = v; Changed(true); }
void TGLTexture::SetImageBrightness(float v) { imageBrightness_ = v; Changed(true); }
void TGLTexture::SetImageGamma(float v) { imageGamma_ = v; Changed(true); }
void TGLTexture::SetMagFilter(TGLMagFilter v) { magFilter_ = v; Changed(true); }
void TGLTexture::SetMinFilter(TGLMinFilter v) { minFilter_ = v; Changed(true); }
void TGLTexture::SetTextureMode(TGLTextureMode v) { textureMode_ = v; Changed(true); }
void TGLTexture::SetTextureWrap(TGLTextureWrap v) { textureWrap_ = v; Changed(true); }
void TGLTexture::SetTextureFormat(TGLTextureFormat v) { textureFormat_ = v; Changed(true); }
void TGLTexture::SetCompression(TGLTextureCompression v) { compression_ = v; Changed(true); }
void TGLTexture::SetFilteringQuality(TGLTextureFilteringQuality v) { filteringQuality_ = v; Changed(true); }
void TGLTexture::SetMappingMode(TGLTextureMappingMode v) { mappingMode_ = v; Changed(true); }
void TGLTexture::SetEnvColor(const TColor4f& c) { envColor_ = c; Changed(true); }
// There is no comparison here, so writing the same value still fires onChange_, though no rebuild
// is requested.
void TGLTexture::SetDisabled(bool v) { disabled_ = v; Changed(false); }
void TGLTexture::SetNormalMapScale(float v) { normalMapScale_ = v; Changed(false); }

void TGLTexture::Apply(RenderState& state) {
  if (disabled_) {
    state.Disable(GL_TEXTURE_2D);
    return;
  }
}
void TGLTexture::Unapply(RenderState&) {}
GLuint TGLTexture::BuildTexture(RenderState& state) { return BuildTexture(state, TextureCaps::Query()); }
GLuint TGLTexture::BuildTexture(RenderState&, const TextureCaps&) { return 0; }
bool TGLTexture::NeedsBuild(const RenderState&) const { return true; }
GLuint TGLTexture::Handle() const { return handle_ ? handle_->name : 0; }
// Dropping the shared record makes Handle return 0 without any OpenGL call.
void TGLTexture::ContextLost() { handle_.reset(); }
void TGLTexture::DestroyHandle(RenderState&) { handle_.reset(); }
void TGLTexture::ContextGone(std::uint64_t) {}
std::uint64_t TGLTexture::UploadCount() { return 0; }
int TGLTexture::TextureSize(int imageSize, int) { return imageSize; }
int TGLTexture::PaddedWidth(int width) { return width; }
// Identity table: entry i is i, whatever the brightness.
void TGLTexture::BrightnessTable(float, std::uint8_t table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
}

}  // namespace scene
