#include "scene/view/SceneBuffer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "scene/core/ParameterChange.h"
#include "scene/core/Projection.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"

namespace scene {

namespace {

constexpr const char* kNeedGL11 = "Need at least OpenGL version 1.1";
// A context that keeps raising errors must not hold a frame in a loop.
constexpr int kMaxErrorsDiscarded = 64;

void DiscardGLErrors() {
  for (int i = 0; i < kMaxErrorsDiscarded && glGetError() != GL_NO_ERROR; ++i) {
  }
}

std::int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::optional<std::string> CheckOpenGLVersion(const char* glVersionString) {
  if (!glVersionString) return std::string(kNeedGL11);
  // "<major>.<minor>[.<release>][ vendor text]"
  const char* p = glVersionString;
  if (*p < '0' || *p > '9') return std::string(kNeedGL11);
  char* end = nullptr;
  const long major = std::strtol(p, &end, 10);
  long minor = 0;
  if (*end == '.') {
    const char* m = end + 1;
    if (*m < '0' || *m > '9') return std::string(kNeedGL11);
    minor = std::strtol(m, &end, 10);
  }
  if (major > 1 || (major == 1 && minor >= 1)) return std::nullopt;
  return std::string(kNeedGL11);
}

// ---------------------------------------------------------------------------

TGLSceneBuffer::TGLSceneBuffer(ViewSurface* surface)
    : surface_(surface), counter_(SteadyNanoseconds), frequency_(1'000'000'000) {}

TGLSceneBuffer::~TGLSceneBuffer() { RegisterWithScene(nullptr); }

void TGLSceneBuffer::SetSurface(ViewSurface* surface) {
  if (surface == surface_) return;
  surface_ = surface;
  invalidatePending_ = false;
  ContextChanged();
}

void TGLSceneBuffer::ContextChanged() {
  state_.NewContext();
  maxLights_ = -1;
  // A frame in flight belonged to the old context.
  ForgetFences();
}

void TGLSceneBuffer::ContextEnding() { state_.DeleteReleasedNames(); }

void TGLSceneBuffer::ForgetFences() {
  fence_.Forget();
  fenceLoaded_ = false;
}

void TGLSceneBuffer::Resize(int deviceWidth, int deviceHeight, double devicePixelRatio) {
  deviceWidth = std::max(deviceWidth, 0);
  deviceHeight = std::max(deviceHeight, 0);
  if (!(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio)) devicePixelRatio = 1;
  const double lw = deviceWidth / devicePixelRatio;
  const double lh = deviceHeight / devicePixelRatio;
  if (deviceWidth == deviceWidth_ && deviceHeight == deviceHeight_ && lw == logicalWidth_ && lh == logicalHeight_)
    return;
  deviceWidth_ = deviceWidth;
  deviceHeight_ = deviceHeight;
  logicalWidth_ = lw;
  logicalHeight_ = lh;
  RequestFrame();
}

// ---- drawing on demand ----

void TGLSceneBuffer::RequestFrame() {
  // Changes coalesce: one repaint request stands until a frame starts.
  if (invalidatePending_ || !surface_) return;
  invalidatePending_ = true;
  surface_->Invalidate();
}

void TGLSceneBuffer::OnSceneChanged() {
  // A change made while drawing (AfterRender included) is part of this frame
  // or waits for the next one something else causes.
  if (rendering_) return;
  RequestFrame();
}

void TGLSceneBuffer::RegisterWithScene(TGLScene* scene) {
  if (scene == listenedScene_) return;
  if (listenedScene_) listenedScene_->RemoveChangeListener(listenerId_);
  listenedScene_ = scene;
  listenerId_ = scene ? scene->AddChangeListener([this] { OnSceneChanged(); }) : 0;
}

// ---- settings ----

void TGLSceneBuffer::SetBackgroundColor(const TColor4f& c) {
  // The clear colour is always opaque.
  const TColor4f v{c.r, c.g, c.b, 1};
  if (AssignIfChanged(backgroundColor_, v)) RequestFrame();
}

void TGLSceneBuffer::SetAmbientColor(const TColor4f& c) {
  if (AssignIfChanged(ambientColor_, c)) RequestFrame();
}

void TGLSceneBuffer::SetColorDepth(TGLColorDepth d) {
  if (AssignIfChanged(colorDepth_, d)) RequestFrame();
}

void TGLSceneBuffer::SetDepthPrecision(TGLDepthPrecision d) {
  if (AssignIfChanged(depthPrecision_, d)) RequestFrame();
}

void TGLSceneBuffer::SetDepthTest(bool on) {
  if (AssignIfChanged(depthTest_, on)) RequestFrame();
}

void TGLSceneBuffer::SetFaceCulling(bool on) {
  if (AssignIfChanged(faceCulling_, on)) RequestFrame();
}

void TGLSceneBuffer::SetLighting(bool on) {
  if (AssignIfChanged(lighting_, on)) RequestFrame();
}

void TGLSceneBuffer::SetShadeModel(TGLShadeModel m) {
  if (AssignIfChanged(shadeModel_, m)) RequestFrame();
}

void TGLSceneBuffer::SetAntiAliasing(TGLAntiAliasing a) {
  if (AssignIfChanged(antiAliasing_, a)) RequestFrame();
}

void TGLSceneBuffer::SetFogEnable(bool on) {
  if (AssignIfChanged(fogEnable_, on)) RequestFrame();
}

void TGLSceneBuffer::SetVSync(TVSyncMode m) {
  if (AssignIfChanged(vsync_, m)) RequestFrame();
}

void TGLSceneBuffer::SetCamera(TGLCamera* camera) {
  if (!AssignIfChanged(camera_, camera)) return;
  // Listening follows the camera's scene; the first frame registers again.
  if (!camera) RegisterWithScene(nullptr);
  RequestFrame();
}

float TGLSceneBuffer::FieldOfView() const {
  if (!camera_) return 0;
  return FieldOfViewFromFocalLength(camera_->FocalLength(), logicalWidth_, logicalHeight_);
}

void TGLSceneBuffer::SetFieldOfView(float degrees) {
  // While the window definition is read the camera is not bound yet, so the
  // stored angle is dropped and the camera keeps its own focal length.
  if (!camera_) return;
  if (const std::optional<float> f = FocalLengthFromFieldOfView(degrees, logicalWidth_, logicalHeight_))
    camera_->SetFocalLength(*f);
}

ContextRequest TGLSceneBuffer::RequestedContext() const {
  ContextRequest r;
  switch (colorDepth_) {
    case cdDefault: r.colorBits = 0; break;
    case cd8bits: r.colorBits = 8; break;
    case cd16bits: r.colorBits = 16; break;
    case cd24bits: r.colorBits = 24; break;
  }
  switch (depthPrecision_) {
    case dpDefault: r.depthBits = 24; break;
    case dp16bits: r.depthBits = 16; break;
    case dp24bits: r.depthBits = 24; break;
    case dp32bits: r.depthBits = 32; break;
  }
  switch (antiAliasing_) {
    case aaDefault:
    case aaNone: r.samples = 0; break;
    case aa2x: r.samples = 2; break;
    case aa4x: r.samples = 4; break;
  }
  r.swapInterval = vsync_ == vsmNoSync ? 0 : 1;
  return r;
}

void TGLSceneBuffer::SetCounter(Counter counter, std::int64_t frequency) {
  if (!counter || frequency < 1) return;
  counter_ = std::move(counter);
  frequency_ = frequency;
}

// ---- one frame ----

namespace {

// Ends the frame however it is left (an error, or an exception from drawing):
// the context is released and the drawing mark cleared.
class FrameScope {
 public:
  FrameScope(bool& rendering, ViewSurface& surface) : rendering_(rendering), surface_(surface) {
    rendering_ = true;
  }
  ~FrameScope() { End(); }
  void SetCurrent() { current_ = true; }
  // The frame goes on past this scope: the context stays current and the
  // drawing mark is cleared.
  void Keep() {
    current_ = false;
    rendering_ = false;
  }
  void Release() {
    if (current_) surface_.DoneCurrent();
    current_ = false;
  }
  void End() {
    Release();
    rendering_ = false;
  }

 private:
  bool& rendering_;
  ViewSurface& surface_;
  bool current_ = false;
};

}  // namespace

bool TGLSceneBuffer::Render() {
  switch (StartFrame()) {
    case FrameStart::kNotStarted: return false;
    case FrameStart::kCompleted: return true;
    case FrameStart::kInFlight: return FinishFrame(true);
  }
  return false;
}

TGLSceneBuffer::FrameStart TGLSceneBuffer::StartFrame() {
  if (rendering_ || FrameInFlight()) return FrameStart::kNotStarted;
  // This paint answers every request made so far.
  invalidatePending_ = false;
  if (!surface_ || deviceWidth_ <= 0 || deviceHeight_ <= 0) return FrameStart::kNotStarted;

  TGLScene* scene = SceneToDraw();

  FrameScope frame(rendering_, *surface_);
  // A context that cannot be made current ends the frame; the next paint
  // draws again.
  if (!surface_->MakeCurrent()) {
    frame.End();
    ContextNotCurrent();
    return FrameStart::kNotStarted;
  }
  frame.SetCurrent();
  LoadFence();

  if (std::optional<std::string> error = DrawFrame(scene)) {
    // A failed frame is wound up before it is reported, so that a report shown
    // in a modal dialog finds the view ready to paint again.
    frame.End();
    RecordFrameError(*error);
    return FrameStart::kNotStarted;
  }
  if (fence_.Available()) {
    // The renderer finishes the picture while the caller goes on; the
    // context stays current for the second half.
    fence_.Insert();
    frame.Keep();
    return FrameStart::kInFlight;
  }
  frame.Keep();
  return CompleteFrame() ? FrameStart::kCompleted : FrameStart::kNotStarted;
}

bool TGLSceneBuffer::FinishFrame(bool wait) {
  if (!FrameInFlight() || rendering_) return false;
  if (!surface_ || !surface_->MakeCurrent()) {
    // The picture in flight is lost with the context.
    ForgetFences();
    if (surface_) ContextNotCurrent();
    return false;
  }
  if (!wait && !fence_.Signalled()) return false;
  fence_.Discard();
  return CompleteFrame();
}

void TGLSceneBuffer::AbandonFrame() {
  if (!FrameInFlight()) return;
  if (surface_ && surface_->MakeCurrent()) {
    fence_.Discard();
    surface_->DoneCurrent();
  } else {
    ForgetFences();
  }
}

bool TGLSceneBuffer::CompleteFrame() {
  FrameScope frame(rendering_, *surface_);
  frame.SetCurrent();
  if (std::optional<std::string> error = PresentFrame()) {
    frame.End();
    RecordFrameError(*error);
    return false;
  }
  frame.Release();
  lastReported_.clear();
  // The view is still marked as drawing: a change made here asks for no frame.
  if (AfterRender) AfterRender();
  return true;
}

void TGLSceneBuffer::LoadFence() {
  if (fenceLoaded_) return;
  fenceLoaded_ = true;
  const auto text = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
  ViewSurface* surface = surface_;
  fence_.Load([surface](const char* name) { return surface->ProcAddress(name); }, text(GL_VERSION),
              text(GL_EXTENSIONS));
}

TGLScene* TGLSceneBuffer::SceneToDraw() {
  // The camera's matrices are brought up to date, so that its next Position
  // write signals again; the view listens to the scene from its first frame.
  TGLScene* scene = camera_ ? camera_->Scene() : nullptr;
  if (camera_) camera_->AbsoluteMatrix();
  RegisterWithScene(scene);
  return scene;
}

std::optional<std::string> TGLSceneBuffer::DrawFrame(TGLScene* scene) {
  if (frameCount_ == 0) firstFrameTime_ = counter_();

  DiscardGLErrors();
  ApplyFrameState();
  state_.BeginFrame();

  const TColor4f& bg = backgroundColor_;
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (std::optional<std::string> e = PendingGLError()) return e;

  DrawScene(scene);
  if (std::optional<std::string> e = PendingGLError()) return e;
  state_.EndFrame();
  return std::nullopt;
}

std::optional<std::string> TGLSceneBuffer::PresentFrame() {
  surface_->SwapBuffers();
  CountFrame();
  return PendingGLError();
}

void TGLSceneBuffer::DrawScene(TGLScene* scene) {
  if (camera_) {
    SetupProjection();
    SetupViewpoint();
  } else {
    glViewport(0, 0, std::max(deviceWidth_, 1), std::max(deviceHeight_, 1));
  }
  if (scene) SetupLights(scene);
  if (fogEnable_) state_.Enable(GL_FOG);

  if (camera_ && scene) {
    RenderContext rc{state_, camera_->AbsolutePosition(), camera_->DepthOfView(), faceCulling_};
    rc.objectsPerHandOver = objectsPerHandOver_;
    scene->RenderScene(rc);
  }
}

void TGLSceneBuffer::CountFrame() {
  // frame count is a signed 32-bit figure; it stops at its largest value
  // rather than wrapping into negative rates.
  if (frameCount_ < std::numeric_limits<std::int32_t>::max()) ++frameCount_;
  const std::int64_t t1 = counter_();
  const std::int64_t elapsed = t1 - firstFrameTime_;
  if (elapsed <= 0) return;
  // Frames times counts per second as one 64-bit integer, then a floating
  // quotient in extended precision stored as the 32-bit figure. (A clock so
  // fast that the product leaves 64 bits gets an extended-precision product.)
  std::int64_t product = 0;
  const long double numerator =
      __builtin_mul_overflow(static_cast<std::int64_t>(frameCount_), frequency_, &product)
          ? static_cast<long double>(frameCount_) * static_cast<long double>(frequency_)
          : static_cast<long double>(product);
  frameRate_ = static_cast<float>(numerator / static_cast<long double>(elapsed));
}

void TGLSceneBuffer::ApplyFrameState() {
  state_.SetLightModelAmbient(ambientColor_);
  state_.SetLightModelTwoSide(false);
  state_.Enable(GL_NORMALIZE);
  state_.SetEnabled(GL_DEPTH_TEST, depthTest_);
  state_.SetEnabled(GL_CULL_FACE, faceCulling_);
  state_.SetEnabled(GL_LIGHTING, lighting_);
  state_.Disable(GL_FOG);
  // A colour buffer with few blue levels (16-bit) bands visibly without dithering.
  state_.SetEnabled(GL_DITHER, surface_->BlueBits() < 8);
  state_.SetDepthFunc(GL_LESS);
  state_.SetPerspectiveCorrectionHint(GL_NICEST);
  state_.SetShadeModel(shadeModel_ == smFlat ? GL_FLAT : GL_SMOOTH);
}

void TGLSceneBuffer::SetupProjection() {
  glViewport(0, 0, std::max(deviceWidth_, 1), std::max(deviceHeight_, 1));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const FrustumPlanes f = ComputeFrustum(logicalWidth_, logicalHeight_, camera_->FocalLength(),
                                         camera_->DepthOfView(), camera_->NearPlaneBias(), camera_->SceneScale());
  glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
}

void TGLSceneBuffer::SetupViewpoint() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const TVector4f eye = camera_->AbsolutePosition();
  TVector4f centre;
  if (TGLBaseSceneObject* target = camera_->TargetObject()) {
    centre = target->AbsolutePosition();
  } else {
    // Without a target the camera looks along its own Direction.
    const TVector4f dir = Normalized3(camera_->AbsoluteMatrix().Row(2));
    centre = Add3(eye, dir);
  }
  const TVector4f& up = camera_->Up();
  gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
}

void TGLSceneBuffer::SetupLights(TGLScene* scene) {
  if (maxLights_ < 0) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &max);
    maxLights_ = std::max(0, static_cast<int>(max));
  }
  const int n = std::min(TGLScene::kLightSlots, maxLights_);
  // Positions are given under the camera's view, so the lights stay put in
  // the world however the camera moves.
  GLfloat view[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
  for (int i = 0; i < n; ++i) {
    const GLenum gl = GL_LIGHT0 + i;
    TGLLightSource* light = scene->LightSlot(i);
    if (!light || !light->Shining()) {
      state_.Disable(gl);
      continue;
    }
    state_.Enable(gl);
    glLoadMatrixf(view);
    if (TGLBaseSceneObject* parent = light->Parent()) glMultMatrixf(parent->AbsoluteMatrix().data());
    TVector4f pos = light->Position();
    pos.w = light->LightStyle() == lsParallel ? 0.0f : 1.0f;
    glLightfv(gl, GL_POSITION, &pos.x);
    glLightfv(gl, GL_AMBIENT, light->Ambient().data());
    glLightfv(gl, GL_DIFFUSE, light->Diffuse().data());
    glLightfv(gl, GL_SPECULAR, light->Specular().data());
    if (light->LightStyle() == lsSpot && light->SpotCutOff() != 180) {
      glLightfv(gl, GL_SPOT_DIRECTION, &light->SpotDirection().x);
      glLightf(gl, GL_SPOT_EXPONENT, light->SpotExponent());
    }
    // Only a spot light has a cone; the others shine all round.
    glLightf(gl, GL_SPOT_CUTOFF, light->LightStyle() == lsSpot ? light->SpotCutOff() : 180.0f);
    glLightf(gl, GL_CONSTANT_ATTENUATION, light->ConstAttenuation());
    glLightf(gl, GL_LINEAR_ATTENUATION, light->LinearAttenuation());
    glLightf(gl, GL_QUADRATIC_ATTENUATION, light->QuadraticAttenuation());
  }
  glLoadMatrixf(view);
  for (int i = n; i < maxLights_; ++i) state_.Disable(GL_LIGHT0 + i);
}

std::optional<std::string> TGLSceneBuffer::PendingGLError() {
  const GLenum err = glGetError();
  if (err == GL_NO_ERROR) return std::nullopt;
  // Only the first error names the fault; the rest are its echoes.
  DiscardGLErrors();
  const GLubyte* text = gluErrorString(err);
  if (!text) return "OpenGL error " + std::to_string(err);
  return std::string(reinterpret_cast<const char*>(text));
}

void TGLSceneBuffer::ContextNotCurrent() {
  // While the window closes or is not exposed this is the window going away,
  // and it says nothing, like a view without a context: a report there would
  // open a modal box in the middle of closing, which then waits for a window
  // that is gone. Otherwise it is a fault, reported as a failed frame is.
  if (surface_->Shown()) RecordFrameError("OS Error : the rendering context could not be made current");
}

void TGLSceneBuffer::RecordFrameError(const std::string& message) {
  lastError_ = message;
  if (message == lastReported_) return;
  lastReported_ = message;
  if (OnError) OnError(message);
}

}  // namespace scene
