/*
 * Describes each piece of fixed-function state the render-state record keeps as a struct of static
 * members: kKeys lists the keys, Value is the stored type, kName labels Verify's lines, Initial
 * gives the value in a fresh context, Send makes the OpenGL call and Read queries it back.
 * RenderState sizes one slot per key from kKeys and calls these members through templates, so
 * every item must supply all six under these names. Each Value needs an == operator, since the
 * record sends only when the stored and wanted values differ.
 */
#pragma once
// The items of OpenGL state the render-state record keeps, each described
// once: the type of its value, OpenGL's value in a new context, how a value
// is sent and how it is read back (to verify the record). An item may stand
// for several pieces of state told apart by a key (a capability, a face); the
// key is handed to every function of the item.
#include <GL/gl.h>

#include "scene/core/VectorTypes.h"

namespace scene::state_items {

// The keys of an item that is one piece of state, and of one kept per face.
struct Single {
  // A single key of 0 gives these items one slot at index 0; their Send and Read ignore the key.
  static constexpr GLenum kKeys[] = {0};
};
struct PerFace {
  // Front is slot 0 and back slot 1, the same order as RenderState's face index.
  static constexpr GLenum kKeys[] = {GL_FRONT, GL_BACK};
};

// The capabilities the scene switches. OpenGL has at least eight lights, and
// the scene uses no more.
struct Capability {
  // The position in this list is the slot index; a capability not listed is not recorded.
  static constexpr GLenum kKeys[] = {GL_LIGHTING, GL_CULL_FACE,   GL_BLEND,  GL_ALPHA_TEST, GL_TEXTURE_2D,
                                     GL_DEPTH_TEST, GL_NORMALIZE, GL_DITHER, GL_FOG,        GL_LINE_STIPPLE,
                                     GL_LIGHT0,   GL_LIGHT1,      GL_LIGHT2, GL_LIGHT3,     GL_LIGHT4,
                                     GL_LIGHT5,   GL_LIGHT6,      GL_LIGHT7};
  using Value = bool;
  static constexpr const char* kName = "capability";
  // Only dithering is on in a new context.
  static Value Initial(GLenum cap) { return cap == GL_DITHER; }
  // The key is the capability itself, passed straight to glEnable or glDisable.
  static void Send(GLenum cap, Value on) { on ? glEnable(cap) : glDisable(cap); }
  static Value Read(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
};

struct BlendFunc : Single {
  struct Value {
    GLenum src, dst;
    // The defaulted equality compares both factors, so a change to either one sends a new
    // glBlendFunc.
    friend bool operator==(const Value&, const Value&) = default;
  };
  static constexpr const char* kName = "blend function";
  static Value Initial(GLenum) { return {GL_ONE, GL_ZERO}; }
  static void Send(GLenum, Value v) { glBlendFunc(v.src, v.dst); }
  static Value Read(GLenum) {
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    // The integer replies are cast back to GLenum so that the read value compares with the stored
    // one.
    return {GLenum(src), GLenum(dst)};
  }
};

struct AlphaFunc : Single {
  struct Value {
    GLenum func;
    float ref;
    // The reference is compared exactly as a float, so 0.5 and 0.5000001 count as different and
    // both are sent.
    friend bool operator==(const Value&, const Value&) = default;
  };
  static constexpr const char* kName = "alpha function";
  static Value Initial(GLenum) { return {GL_ALWAYS, 0}; }
  static void Send(GLenum, Value v) { glAlphaFunc(v.func, v.ref); }
  static Value Read(GLenum) {
    GLint func = 0;
    GLfloat ref = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    return {GLenum(func), ref};
  }
};

struct LineStipple : Single {
  struct Value {
    int factor;
    unsigned short pattern;
    friend bool operator==(const Value&, const Value&) = default;
  };
  static constexpr const char* kName = "line stipple";
  // Factor 1 with all sixteen pattern bits set draws solid lines.
  static Value Initial(GLenum) { return {1, 0xFFFF}; }
  static void Send(GLenum, Value v) { glLineStipple(v.factor, v.pattern); }
  static Value Read(GLenum) {
    GLint factor = 0, pattern = 0;
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    // The pattern comes back as a GLint; only its low sixteen bits are kept.
    return {factor, static_cast<unsigned short>(pattern)};
  }
};

struct LineWidth : Single {
  using Value = float;
  static constexpr const char* kName = "line width";
  static Value Initial(GLenum) { return 1; }
  static void Send(GLenum, Value w) { glLineWidth(w); }
  static Value Read(GLenum) {
    GLfloat w = 0;
    glGetFloatv(GL_LINE_WIDTH, &w);
    return w;
  }
};

struct DepthMask : Single {
  using Value = bool;
  static constexpr const char* kName = "depth write mask";
  static Value Initial(GLenum) { return true; }
  static void Send(GLenum, Value on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }
  static Value Read(GLenum) {
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
    return on == GL_TRUE;
  }
};

// Reads one integer-valued state and returns it as GLenum, for the items whose value is a single
// enum or flag.
inline GLenum ReadEnum(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return GLenum(v);
}

struct DepthFunc : Single {
  using Value = GLenum;
  static constexpr const char* kName = "depth function";
  static Value Initial(GLenum) { return GL_LESS; }
  static void Send(GLenum, Value f) { glDepthFunc(f); }
  static Value Read(GLenum) { return ReadEnum(GL_DEPTH_FUNC); }
};

struct ShadeModel : Single {
  using Value = GLenum;
  static constexpr const char* kName = "shade model";
  static Value Initial(GLenum) { return GL_SMOOTH; }
  static void Send(GLenum, Value m) { glShadeModel(m); }
  static Value Read(GLenum) { return ReadEnum(GL_SHADE_MODEL); }
};

struct PerspectiveHint : Single {
  using Value = GLenum;
  static constexpr const char* kName = "perspective correction hint";
  static Value Initial(GLenum) { return GL_DONT_CARE; }
  static void Send(GLenum, Value m) { glHint(GL_PERSPECTIVE_CORRECTION_HINT, m); }
  static Value Read(GLenum) { return ReadEnum(GL_PERSPECTIVE_CORRECTION_HINT); }
};

struct LightModelAmbient : Single {
  using Value = TColor4f;
  static constexpr const char* kName = "light model ambient";
  // Grey at 0.2 with alpha 1, OpenGL's default scene ambient.
  static Value Initial(GLenum) { return {0.2f, 0.2f, 0.2f, 1}; }
  static void Send(GLenum, const Value& c) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c.data()); }
  static Value Read(GLenum) {
    Value c;
    // Four floats are written from c.r onward, so TColor4f must keep r, g, b, a next to each other
    // in that order.
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, &c.r);
    return c;
  }
};

struct LightModelTwoSide : Single {
  using Value = bool;
  static constexpr const char* kName = "two-sided lighting";
  static Value Initial(GLenum) { return false; }
  static void Send(GLenum, Value on) { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE); }
  // Any nonzero reply counts as on.
  static Value Read(GLenum) { return ReadEnum(GL_LIGHT_MODEL_TWO_SIDE) != 0; }
};

// The material of one face (the key: GL_FRONT or GL_BACK).
struct MaterialShininess : PerFace {
  using Value = int;
  static constexpr const char* kName = "material shininess";
  static Value Initial(GLenum) { return 0; }
  static void Send(GLenum face, Value s) { glMateriali(face, GL_SHININESS, s); }
  static Value Read(GLenum face) {
    GLfloat s = 0;
    glGetMaterialfv(face, GL_SHININESS, &s);
    // Sent as an integer but read back as a float and truncated, so a reported 32.0 becomes 32.
    return static_cast<int>(s);
  }
};

// Shares Send and Read among the four material colour items; each derived struct adds only its
// name and initial value, and kParameter selects which colour.
template <GLenum kParameter>
struct MaterialColor : PerFace {
  using Value = TColor4f;
  static void Send(GLenum face, const Value& c) { glMaterialfv(face, kParameter, c.data()); }
  static Value Read(GLenum face) {
    Value c;
    glGetMaterialfv(face, kParameter, &c.r);
    return c;
  }
};
struct MaterialEmission : MaterialColor<GL_EMISSION> {
  static constexpr const char* kName = "material emission";
  static Value Initial(GLenum) { return {0, 0, 0, 1}; }
};
struct MaterialAmbient : MaterialColor<GL_AMBIENT> {
  static constexpr const char* kName = "material ambient";
  static Value Initial(GLenum) { return {0.2f, 0.2f, 0.2f, 1}; }
};
// Diffuse starts at 0.8 grey and ambient at 0.2, each with alpha 1; emission and specular start
// black with alpha 1.
struct MaterialDiffuse : MaterialColor<GL_DIFFUSE> {
  static constexpr const char* kName = "material diffuse";
  static Value Initial(GLenum) { return {0.8f, 0.8f, 0.8f, 1}; }
};
struct MaterialSpecular : MaterialColor<GL_SPECULAR> {
  static constexpr const char* kName = "material specular";
  static Value Initial(GLenum) { return {0, 0, 0, 1}; }
};

struct PolygonMode : PerFace {
  using Value = GLenum;
  static constexpr const char* kName = "polygon mode";
  static Value Initial(GLenum) { return GL_FILL; }
  // The face here is GL_FRONT or GL_BACK; RenderState splits GL_FRONT_AND_BACK before it gets this
  // far.
  static void Send(GLenum face, Value mode) { glPolygonMode(face, mode); }
  static Value Read(GLenum face) {
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    // GL_POLYGON_MODE returns the front and back modes together; GL_BACK picks index 1 and any
    // other face index 0.
    return GLenum(modes[face == GL_BACK ? 1 : 0]);
  }
};

// The 2D texture bound on texture unit 0.
struct BoundTexture2D : Single {
  using Value = GLuint;
  static constexpr const char* kName = "bound texture";
  static Value Initial(GLenum) { return 0; }
  // Binds on the GL_TEXTURE_2D target; name 0 binds the default texture.
  static void Send(GLenum, Value name) { glBindTexture(GL_TEXTURE_2D, name); }
  static Value Read(GLenum) { return ReadEnum(GL_TEXTURE_BINDING_2D); }
};

struct TexEnvMode : Single {
  using Value = GLenum;
  static constexpr const char* kName = "texture environment mode";
  static Value Initial(GLenum) { return GL_MODULATE; }
  static void Send(GLenum, Value mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode)); }
  static Value Read(GLenum) {
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return GLenum(mode);
  }
};

struct TexEnvColor : Single {
  using Value = TColor4f;
  static constexpr const char* kName = "texture environment colour";
  // Unlike the material colours, every component starts at 0, alpha included.
  static Value Initial(GLenum) { return {0, 0, 0, 0}; }
  static void Send(GLenum, const Value& c) { glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c.data()); }
  static Value Read(GLenum) {
    Value c;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &c.r);
    return c;
  }
};

}  // namespace scene::state_items
