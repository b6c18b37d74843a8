#pragma once
// Everything one 3D view does per frame, without any window toolkit: the
// view settings, the per-frame OpenGL state, the camera's projection and
// viewpoint, the lights, drawing the scene, the frame statistics and drawing
// on demand. The window that owns the OpenGL context hands it over through
// ViewSurface and calls Resize and Render (or StartFrame and FinishFrame)
// from its resize and paint events.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scene/core/VectorTypes.h"
#include "scene/gl/FrameFence.h"
#include "scene/gl/RenderState.h"

namespace scene {

class TGLCamera;
class TGLScene;

// The window side of a view: its OpenGL context and its repaint request.
struct ViewSurface {
  // False when the context cannot be made current (the frame is then not drawn).
  virtual bool MakeCurrent() = 0;
  virtual void DoneCurrent() = 0;
  virtual void SwapBuffers() = 0;
  // Blue bits of the colour buffer the platform gave; dithering is on below 8.
  virtual int BlueBits() const = 0;
  // Ask the window toolkit for a paint; it is to call Render() soon after.
  virtual void Invalidate() = 0;
  // The current context's OpenGL entry point of this name, null when it has
  // none. A surface that offers none gets its frames drawn whole.
  using GLProc = void (*)();
  virtual GLProc ProcAddress(const char* /*name*/) const { return nullptr; }
  // False while the window closes, is hidden or is not exposed: a context
  // that cannot be made current then is the window going away, not a fault.
  virtual bool Shown() const { return true; }
  virtual ~ViewSurface() = default;
};

enum TGLColorDepth { cdDefault, cd8bits, cd16bits, cd24bits };
enum TGLDepthPrecision { dpDefault, dp16bits, dp24bits, dp32bits };
enum TGLShadeModel { smDefault, smSmooth, smFlat };
enum TGLAntiAliasing { aaDefault, aaNone, aa2x, aa4x };
enum TVSyncMode { vsmSync, vsmNoSync };

// What the window should ask the platform for when it creates the context.
struct ContextRequest {
  int colorBits = 0;   // 0: whatever the desktop uses
  int depthBits = 24;
  int stencilBits = 0;
  int alphaBits = 0;
  int samples = 0;     // 0: no multisample buffer
  bool doubleBuffer = true;
  // Frames to wait for the vertical retrace at each swap: 0 with vsmNoSync. It is
  // part of the context's format, set when the context is made.
  int swapInterval = 0;
};

// "Need at least OpenGL version 1.1" when the GL_VERSION text is missing or
// below 1.1, nothing when the context will do.
std::optional<std::string> CheckOpenGLVersion(const char* glVersionString);

class TGLSceneBuffer {
 public:
  using Counter = std::function<std::int64_t()>;

  // The surface is not owned and must outlive the buffer (or be unset first).
  explicit TGLSceneBuffer(ViewSurface* surface = nullptr);
  ~TGLSceneBuffer();
  TGLSceneBuffer(const TGLSceneBuffer&) = delete;
  TGLSceneBuffer& operator=(const TGLSceneBuffer&) = delete;

  void SetSurface(ViewSurface* surface);
  ViewSurface* Surface() const { return surface_; }

  // The window's size in device pixels and its device pixel ratio. The
  // viewport uses device pixels; the projection uses logical pixels
  // (device / ratio) as its 96-dots-per-inch pixels, so the picture keeps its
  // size on a high-DPI screen.
  void Resize(int deviceWidth, int deviceHeight, double devicePixelRatio = 1.0);
  int DeviceWidth() const { return deviceWidth_; }
  int DeviceHeight() const { return deviceHeight_; }
  double Width() const { return logicalWidth_; }
  double Height() const { return logicalHeight_; }

  // One frame, drawn and waited for. Returns true when a frame was completed
  // (AfterRender raised); false when it was not started (already drawing or
  // one in flight, no surface, empty view, context not current) or ended by
  // an OpenGL error.
  bool Render();

  // The same frame in two halves, so that the caller's thread is free while
  // the renderer works. StartFrame draws everything up to the swap and sends
  // it to the renderer, leaving the context current; FinishFrame later swaps
  // the picture in, counts the frame, releases the context and raises
  // AfterRender. Between the two the view is not drawing: a change asks for
  // the next frame, which cannot start before this one is finished. Where
  // the context has no fences the whole frame is drawn at once (kCompleted).
  enum class FrameStart { kNotStarted, kInFlight, kCompleted };
  FrameStart StartFrame();
  // Finishes the frame in flight once the renderer is done with it; with
  // wait, at once (the swap waits for the renderer). True when a frame was
  // completed; false when none is in flight, the renderer is not done yet
  // (the frame stays in flight), or the frame ended by an error.
  bool FinishFrame(bool wait);
  // Drawn and sent to the renderer, not yet swapped in: its fence is pending.
  bool FrameInFlight() const { return fence_.Pending(); }
  // The fence of the frame in flight (null when none): a thread with a
  // context sharing this view's can wait on it and have FinishFrame called
  // the moment it signals.
  GLsync FrameFenceHandle() const { return fence_.Handle(); }
  // Drops the frame in flight without showing it (no AfterRender), as when
  // the context is about to go.
  void AbandonFrame();
  // The objects drawn between two hand-overs of a frame's work to the
  // renderer (a flush), from the next frame on; 0 (the default, and what a
  // negative count means): the frame goes to the renderer whole, at its end.
  // A software renderer rasterises each batch while the next objects are
  // drawn, so the frame is done sooner after its last object; each batch
  // costs it a little of its own.
  int ObjectsPerHandOver() const { return objectsPerHandOver_; }
  void SetObjectsPerHandOver(int objects) { objectsPerHandOver_ = objects > 0 ? objects : 0; }

  bool Rendering() const { return rendering_; }
  // A repaint has been asked for and no frame has started since.
  bool InvalidatePending() const { return invalidatePending_; }

  // Call when the window's OpenGL context was recreated: everything recorded
  // about the old one is forgotten.
  void ContextChanged();
  // Call as the window's OpenGL context ends, with it current: the names
  // handed back in it and not deleted yet are deleted now. Names the scene's
  // objects still hold die with the context (its id is retired with the
  // surface), so the scene itself need not be alive any more.
  void ContextEnding();

  // ---- view settings (a change asks for a frame) ----
  const TColor4f& BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const TColor4f& c);
  const TColor4f& AmbientColor() const { return ambientColor_; }
  void SetAmbientColor(const TColor4f& c);
  TGLColorDepth ColorDepth() const { return colorDepth_; }
  void SetColorDepth(TGLColorDepth d);
  TGLDepthPrecision DepthPrecision() const { return depthPrecision_; }
  void SetDepthPrecision(TGLDepthPrecision d);
  bool DepthTest() const { return depthTest_; }
  void SetDepthTest(bool on);
  bool FaceCulling() const { return faceCulling_; }
  void SetFaceCulling(bool on);
  bool Lighting() const { return lighting_; }
  void SetLighting(bool on);
  TGLShadeModel ShadeModel() const { return shadeModel_; }
  void SetShadeModel(TGLShadeModel m);
  TGLAntiAliasing AntiAliasing() const { return antiAliasing_; }
  void SetAntiAliasing(TGLAntiAliasing a);
  bool FogEnable() const { return fogEnable_; }
  void SetFogEnable(bool on);
  TVSyncMode VSync() const { return vsync_; }
  void SetVSync(TVSyncMode m);
  TGLCamera* Camera() const { return camera_; }
  void SetCamera(TGLCamera* camera);

  // Degrees of view across the smaller side, read from the camera's focal
  // length; 0 without a camera. Writing sets the focal length, and does
  // nothing while no camera is bound (as when the window definition is read).
  float FieldOfView() const;
  void SetFieldOfView(float degrees);

  // The pixel format these settings ask for: what the window asks the platform
  // for when it makes the view's context.
  ContextRequest RequestedContext() const;

  // ---- frame statistics (never reset) ----
  std::int32_t FrameCount() const { return frameCount_; }
  std::int64_t FirstFrameTime() const { return firstFrameTime_; }
  float FrameRate() const { return frameRate_; }
  // Replaces the clock (default: a monotonic clock in nanoseconds). For tests;
  // a frequency below 1 is refused.
  void SetCounter(Counter counter, std::int64_t frequency);
  std::int64_t CounterFrequency() const { return frequency_; }

  // ---- events ----
  // Raised after every completed frame while the view is still marked as
  // drawing: a change made here does not ask for another frame.
  std::function<void()> AfterRender;
  // An OpenGL error ended a frame; the text is GLU's description of it.
  // A message is reported once until a frame completes without error, so a
  // fault that hits every frame shows one report, not one per paint.
  std::function<void(const std::string&)> OnError;
  const std::string& LastError() const { return lastError_; }

  RenderState& State() { return state_; }

 private:
  void RequestFrame();
  void OnSceneChanged();
  void RegisterWithScene(TGLScene* scene);
  // The camera's scene (null without a camera or scene), its matrices up to
  // date and the view listening to it.
  TGLScene* SceneToDraw();
  // The frame's OpenGL work in the current context, from the frame state to
  // the last object. Returns the first OpenGL error that ended it, nothing
  // when the frame is ready to be swapped in.
  std::optional<std::string> DrawFrame(TGLScene* scene);
  // The swap and the frame statistics, then the frame's last error check.
  std::optional<std::string> PresentFrame();
  // The second half of a frame whose context is current: swap, count,
  // release the context, AfterRender. False when an OpenGL error ended it.
  bool CompleteFrame();
  // Finds the context's fences at its first frame.
  void LoadFence();
  // Drops the fence functions and any pending fence without OpenGL calls (no
  // context to make them in); the next frame looks the functions up again.
  void ForgetFences();
  // Projection, viewpoint, lights and fog, then the scene's objects.
  void DrawScene(TGLScene* scene);
  // Counts a swapped frame and updates FrameRate.
  void CountFrame();
  void ApplyFrameState();
  void SetupProjection();
  void SetupViewpoint();
  void SetupLights(TGLScene* scene);
  // GLU's text for the first pending OpenGL error (the rest are discarded).
  std::optional<std::string> PendingGLError();
  // Keeps the message as LastError and raises OnError with it, unless the
  // same message was raised since the last completed frame.
  void RecordFrameError(const std::string& message);
  // A frame whose context could not be made current: reported unless the
  // surface is going away.
  void ContextNotCurrent();

  ViewSurface* surface_ = nullptr;
  int deviceWidth_ = 0, deviceHeight_ = 0;
  double logicalWidth_ = 0, logicalHeight_ = 0;

  // A view's own defaults; the window definition sets the program's navy
  // background and white ambient light.
  TColor4f backgroundColor_{0, 0, 0, 1};
  TColor4f ambientColor_{0.2f, 0.2f, 0.2f, 1};
  TGLColorDepth colorDepth_ = cdDefault;
  TGLDepthPrecision depthPrecision_ = dpDefault;
  bool depthTest_ = true;
  bool faceCulling_ = true;
  int objectsPerHandOver_ = 0;
  bool lighting_ = true;
  TGLShadeModel shadeModel_ = smDefault;
  TGLAntiAliasing antiAliasing_ = aaDefault;
  bool fogEnable_ = false;
  TVSyncMode vsync_ = vsmNoSync;
  TGLCamera* camera_ = nullptr;

  TGLScene* listenedScene_ = nullptr;
  int listenerId_ = 0;

  bool rendering_ = false;
  bool invalidatePending_ = false;
  bool fenceLoaded_ = false;  // the context's fences looked for
  FrameFence fence_;
  int maxLights_ = -1;  // GL_MAX_LIGHTS of the context, read at its first frame

  std::int32_t frameCount_ = 0;
  std::int64_t firstFrameTime_ = 0;
  float frameRate_ = 0;
  Counter counter_;
  std::int64_t frequency_ = 0;

  std::string lastError_;
  std::string lastReported_;  // cleared by a frame that completes

  RenderState state_;
};

}  // namespace scene
