#include "app/FormLoader.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Anchors.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/definition/WindowDefinition.h"
#include "assets/Pictures.h"
#include "scene/core/FontStyle.h"
#include "scene/definition/PropertyValues.h"
#include "scene/loader/SceneLoader.h"
#include "scene/view/SceneBuffer.h"

namespace app {

const scene::DefNode& WindowDefinition() {
  static const scene::DefNode root = scene::ParseDefinition(kWindowDefinitionText);
  return root;
}

namespace {

using scene::DefNode;
using scene::DefProperty;
using scene::DefValue;
using scene::DefinitionError;

constexpr std::pair<const char*, unsigned> kAnchors[] = {
    {"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};

// The names of settings the window class is built with one way: each table
// holds every name the property takes, so that a name outside it is unknown.
constexpr std::pair<const char*, bool> kBooleans[] = {{"True", true}, {"False", false}};
constexpr std::pair<const char*, int> kBorderStyles[] = {{"bsNone", 0},       {"bsSingle", 1},     {"bsSizeable", 2},
                                                         {"bsDialog", 3},     {"bsToolWindow", 4}, {"bsSizeToolWin", 5}};
constexpr std::pair<const char*, int> kPositions[] = {
    {"poDesigned", 0},     {"poDefault", 1},         {"poDefaultPosOnly", 2},  {"poDefaultSizeOnly", 3},
    {"poScreenCenter", 4}, {"poDesktopCenter", 5},   {"poMainFormCenter", 6}, {"poOwnerFormCenter", 7}};
constexpr std::pair<const char*, int> kBevels[] = {{"bvNone", 0}, {"bvLowered", 1}, {"bvRaised", 2}, {"bvSpace", 3}};

// A setting the window class is built with: the stored value must be a name
// the property takes, and the one the class has.
template <class E, std::size_t N>
void RequireBuiltWith(const std::string& owner, const std::string& path, const DefValue& v,
                      const std::pair<const char*, E> (&names)[N], const char* builtWith) {
  scene::IdentValue(owner, path, v, names);
  if (v.text != builtWith)
    throw DefinitionError(owner + "." + path + ": the window is built with " + builtWith + ", not " + v.text);
}

constexpr std::pair<const char*, interaction::TThreadPriority> kThreadPriorities[] = {
    {"tpIdle", interaction::tpIdle},       {"tpLowest", interaction::tpLowest},
    {"tpLower", interaction::tpLower},     {"tpNormal", interaction::tpNormal},
    {"tpHigher", interaction::tpHigher},   {"tpHighest", interaction::tpHighest},
    {"tpTimeCritical", interaction::tpTimeCritical},
};

QColor ColorValue(const std::string& owner, const std::string& path, const DefValue& v) {
  const scene::ColorBytes c = scene::IdentValue(owner, path, v, scene::kWindowColorNames);
  return QColor(c.red, c.green, c.blue);
}

void SetBackground(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
}

struct FontSpec {
  std::string name = "MS Sans Serif";
  int height = -11;
  bool bold = false;
  QColor color = QColor(0, 0, 0);  // clWindowText
};

bool ApplyFontProperty(FontSpec& f, const std::string& owner, const DefProperty& p) {
  const DefValue& v = p.value;
  if (p.path == "Font.Name") f.name = v.text;
  else if (p.path == "Font.Height") f.height = v.AsInt();
  else if (p.path == "Font.Style") f.bold = scene::NameSetBits(owner, p.path, v, scene::kFontStyles) & scene::fsBold;
  else if (p.path == "Font.Color") f.color = ColorValue(owner, p.path, v);
  else if (p.path == "Font.Charset") {
    // The character set only picks a code page; the toolkit's text is Unicode.
  } else
    return false;
  return true;
}

void ApplyFont(QWidget* w, const FontSpec& f) {
  QFont font(QString::fromStdString(f.name));
  // Negative heights are character heights in pixels; "MS Sans Serif" and
  // "Tahoma" fall back to the system's sans-serif face where they are missing.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(f.height < 0 ? -f.height : f.height);
  font.setBold(f.bold);
  w->setFont(font);
  // Only the enabled look takes the stored colour: a disabled button still greys out.
  QPalette pal = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, f.color);
    pal.setColor(group, QPalette::ButtonText, f.color);
  }
  w->setPalette(pal);
}

// Handlers by the names the definition binds them with.
using Handlers = std::map<std::string, std::function<void()>>;

Handlers ClickHandlers(TForm1& form) {
  return {
      {"Button1Click", [&form] { form.Button1Click(); }},   {"Button2Click", [&form] { form.Button2Click(); }},
      {"Button3Click", [&form] { form.Button3Click(); }},   {"Button4Click", [&form] { form.Button4Click(); }},
      {"Button5Click", [&form] { form.Button5Click(); }},   {"Button6Click", [&form] { form.Button6Click(); }},
      {"Button7Click", [&form] { form.Button7Click(); }},   {"Button8Click", [&form] { form.Button8Click(); }},
      {"Button9Click", [&form] { form.Button9Click(); }},   {"Button10Click", [&form] { form.Button10Click(); }},
      {"Button11Click", [&form] { form.Button11Click(); }},
  };
}

Handlers TimerHandlers(TForm1& form) {
  return {
      {"AsyncTimer1Timer", [&form] { form.AsyncTimer1Timer(); }},
      {"AsyncTimer2Timer", [&form] { form.AsyncTimer2Timer(); }},
      {"Timer_zoombackTimer", [&form] { form.Timer_zoombackTimer(); }},
      {"Timer_zoomfrontTimer", [&form] { form.Timer_zoomfrontTimer(); }},
  };
}

std::function<void()> HandlerNamed(const Handlers& handlers, const DefValue& v, const std::string& owner) {
  auto it = handlers.find(v.text);
  if (it == handlers.end()) throw DefinitionError(owner + ": no handler named " + v.text);
  return it->second;
}

// A control where its definition puts it, for the window's layout.
struct PlacedControl {
  QWidget* widget;
  QRect design;
  unsigned anchors;
  bool fitsText;
};

// What reading the components collects for the steps that need all of them.
struct FormReading {
  explicit FormReading(TForm1& f) : form(f), clicks(ClickHandlers(f)), timerHandlers(TimerHandlers(f)) {}

  TForm1& form;
  FontSpec formFont;
  Handlers clicks;
  Handlers timerHandlers;
  std::map<std::string, QWidget*> byName;
  std::vector<PlacedControl> placed;
  std::vector<std::pair<int, QWidget*>> tabbed;
  std::string viewCameraName;
  const DefNode* viewNode = nullptr;
};

void ReadFormProperties(const DefNode& def, FormReading& r) {
  TForm1& form = r.form;
  int clientWidth = kDesignClientWidth, clientHeight = kDesignClientHeight;
  for (const auto& p : def.properties) {
    const DefValue& v = p.value;
    if (ApplyFontProperty(r.formFont, def.name, p)) continue;
    if (p.path == "Caption") form.setWindowTitle(QString::fromStdString(v.text));
    else if (p.path == "ClientWidth") clientWidth = v.AsInt();
    else if (p.path == "ClientHeight") clientHeight = v.AsInt();
    else if (p.path == "Color") SetBackground(&form, ColorValue(def.name, p.path, v));
    // Fixed by the window class itself: a single border (which the frame
    // widens to a resizable one, see TForm1), centred when restored, key
    // preview, FormCreate after loading, shown when the program starts.
    else if (p.path == "BorderStyle") RequireBuiltWith(def.name, p.path, v, kBorderStyles, "bsSingle");
    else if (p.path == "Position") RequireBuiltWith(def.name, p.path, v, kPositions, "poScreenCenter");
    else if (p.path == "KeyPreview") RequireBuiltWith(def.name, p.path, v, kBooleans, "True");
    else if (p.path == "OldCreateOrder") RequireBuiltWith(def.name, p.path, v, kBooleans, "False");
    else if (p.path == "Visible") RequireBuiltWith(def.name, p.path, v, kBooleans, "True");
    else if (p.path == "OnCreate" || p.path == "OnKeyDown") {
      const char* handler = p.path == "OnCreate" ? "FormCreate" : "FormKeyDown";
      if (v.text != handler) throw DefinitionError(def.name + ": no handler named " + v.text + " for " + p.path);
    } else
      throw DefinitionError("Form1: unknown property " + p.path);
  }
  form.resize(clientWidth, clientHeight);
  ApplyFont(&form, r.formFont);
}

// One visual control as its class made it: a button, a caption (label or
// panel) or the view.
struct Control {
  QWidget* widget;
  QPushButton* button = nullptr;
  QLabel* label = nullptr;
  TGLSceneViewer* view = nullptr;
  bool fitsText = false;  // sized to its text at all times (the labels)
};

// Where a control sits and how it looks, as its properties state them.
struct ControlLook {
  QRect design{0, 0, 0, 0};
  unsigned anchors = akLeft | akTop;
  FontSpec font;
  bool ownFont = false;
  std::optional<bool> parentFont;  // as stored; unset: the control's own font where it has one
  int tabOrder = -1;
};

bool ReadPlacement(ControlLook& look, const std::string& owner, const DefProperty& p) {
  const DefValue& v = p.value;
  if (p.path == "Left") look.design.moveLeft(v.AsInt());
  else if (p.path == "Top") look.design.moveTop(v.AsInt());
  else if (p.path == "Width") look.design.setWidth(v.AsInt());
  else if (p.path == "Height") look.design.setHeight(v.AsInt());
  else if (p.path == "Anchors") look.anchors = scene::NameSetBits(owner, p.path, v, kAnchors);
  else if (p.path == "TabOrder") look.tabOrder = v.AsInt();
  else
    return false;
  return true;
}

bool IsViewProperty(const std::string& path) {
  // View settings go to the view below; its handlers are bound by the view's builder.
  return path.rfind("Buffer.", 0) == 0 || path == "FieldOfView" || path == "AfterRender" || path == "OnMouseDown" ||
         path == "OnMouseMove";
}

void ReadControlProperty(const DefNode& c, const DefProperty& p, const Control& ctl, ControlLook& look,
                         FormReading& r) {
  const DefValue& v = p.value;
  if (ApplyFontProperty(look.font, c.name, p)) {
    look.ownFont = true;
    return;
  }
  if (ReadPlacement(look, c.name, p) || IsViewProperty(p.path)) return;
  if (p.path == "ParentFont") {
    look.parentFont = scene::IdentValue(c.name, p.path, v, kBooleans);
  } else if (p.path == "TabStop") {
    // The buttons are the tab stops; the view and the panel never are.
    RequireBuiltWith(c.name, p.path, v, kBooleans, ctl.button ? "True" : "False");
  } else if (p.path == "BevelOuter") {
    RequireBuiltWith(c.name, p.path, v, kBevels, "bvNone");  // the panel is flat
  } else if (p.path == "Caption") {
    // No accessible name is set: Qt reads a button's or label's name
    // from its text at the moment it is asked, so the name follows
    // every later caption (readouts, light buttons) by itself.
    const QString text = QString::fromStdString(v.text);
    if (ctl.button) ctl.button->setText(text);
    else if (ctl.label) ctl.label->setText(text);
  } else if (p.path == "OnClick" && ctl.button) {
    auto h = HandlerNamed(r.clicks, v, c.name);
    QObject::connect(ctl.button, &QPushButton::clicked, &r.form, [h] { RunHandler(h); });
  } else if (p.path == "Color") {
    SetBackground(ctl.widget, ColorValue(c.name, p.path, v));
  } else if (ctl.view && p.path == "Camera") {
    r.viewCameraName = v.text;
  } else {
    throw DefinitionError(c.name + ": unknown property " + p.path);
  }
}

void ReadControl(const DefNode& c, const Control& ctl, FormReading& r) {
  ctl.widget->setObjectName(QString::fromStdString(c.name));
  ControlLook look;
  look.font = r.formFont;
  for (const auto& p : c.properties) ReadControlProperty(c, p, ctl, look, r);
  // A control that takes its parent's font shows the window's, whatever it stores.
  if (look.parentFont.value_or(false)) look.font = r.formFont;
  if (look.ownFont || ctl.label) ApplyFont(ctl.widget, look.font);
  ctl.widget->setGeometry(look.design);
  r.placed.push_back({ctl.widget, look.design, look.anchors, ctl.fitsText});
  if (look.tabOrder >= 0) r.tabbed.emplace_back(look.tabOrder, ctl.widget);
  r.byName[c.name] = ctl.widget;
}

void BuildLabel(const DefNode& c, FormReading& r) {
  auto* label = new TLabel(&r.form);
  // The readouts stand above the view, so they get an opaque background to be read on.
  label->setAutoFillBackground(true);
  ReadControl(c, {.widget = label, .label = label, .fitsText = true}, r);
}

void BuildButton(const DefNode& c, FormReading& r) {
  auto* button = new TButton(&r.form);
  button->setAutoDefault(false);
  ReadControl(c, {.widget = button, .button = button}, r);
}

void BuildPanel(const DefNode& c, FormReading& r) {
  auto* panel = new TPanel(&r.form);
  ReadControl(c, {.widget = panel, .label = panel}, r);
}

void BuildView(const DefNode& c, FormReading& r) {
  TForm1& form = r.form;
  auto* view = new TGLSceneViewer(&form);
  view->AfterRender = [&form](auto... event) { form.GLSceneViewer1AfterRender(event...); };
  view->OnMouseDown = [&form](auto... event) { form.GLSceneViewer1MouseDown(event...); };
  view->OnMouseMove = [&form](auto... event) { form.GLSceneViewer1MouseMove(event...); };
  r.viewNode = &c;
  ReadControl(c, {.widget = view, .view = view}, r);
}

void BuildScene(const DefNode& c, FormReading& r) {
  r.form.GLScene1 = scene::LoadScene(c, [](const std::string& name) { return assets::PictureRecord(name); });
}

void BuildAsyncTimer(const DefNode& c, FormReading& r) {
  auto timer = std::make_unique<interaction::TAsyncTimer>();
  for (const auto& p : c.properties) {
    if (p.path == "Enabled") timer->SetEnabled(p.value.AsBool());
    else if (p.path == "Interval") timer->SetInterval(static_cast<std::uint16_t>(p.value.AsInt()));
    else if (p.path == "ThreadPriority")
      timer->SetThreadPriority(scene::IdentValue(c.name, p.path, p.value, kThreadPriorities));
    else if (p.path == "OnTimer") {
      auto h = HandlerNamed(r.timerHandlers, p.value, c.name);
      timer->SetOnTimer([h](interaction::TAsyncTimer&) { h(); });
    } else
      throw DefinitionError(c.name + ": unknown property " + p.path);
  }
  (c.name == "AsyncTimer1" ? r.form.AsyncTimer1 : r.form.AsyncTimer2) = std::move(timer);
}

void BuildTimer(const DefNode& c, FormReading& r) {
  auto* timer = new TTimer(&r.form);
  timer->setObjectName(QString::fromStdString(c.name));
  for (const auto& p : c.properties) {
    if (p.path == "Enabled") timer->SetEnabled(p.value.AsBool());
    else if (p.path == "Interval") timer->SetInterval(p.value.AsInt());
    else if (p.path == "OnTimer") {
      auto h = HandlerNamed(r.timerHandlers, p.value, c.name);
      timer->OnTimer = [h](TTimer*) { h(); };
    } else
      throw DefinitionError(c.name + ": unknown property " + p.path);
  }
  (c.name == "Timer_zoomback" ? r.form.Timer_zoomback : r.form.Timer_zoomfront) = timer;
}

// The builder of each component class the window holds.
using Builder = void (*)(const DefNode&, FormReading&);
const std::map<std::string_view, Builder> kBuilders = {
    {"TLabel", BuildLabel},         {"TButton", BuildButton}, {"TPanel", BuildPanel},
    {"TGLSceneViewer", BuildView},  {"TGLScene", BuildScene}, {"TAsyncTimer", BuildAsyncTimer},
    {"TTimer", BuildTimer},
};

void BuildComponent(const DefNode& c, FormReading& r) {
  auto it = kBuilders.find(c.className);
  if (it == kBuilders.end()) throw DefinitionError(c.name + ": unknown component class " + c.className);
  it->second(c, r);
}

// The form's control fields by name; every one must be defined.
void BindControls(const FormReading& r) {
  TForm1& form = r.form;
  auto widget = [&](const std::string& name) -> QWidget* {
    auto it = r.byName.find(name);
    if (it == r.byName.end()) throw DefinitionError("the definition has no " + name);
    return it->second;
  };
  form.Label1 = static_cast<TLabel*>(widget("Label1"));
  form.Label2 = static_cast<TLabel*>(widget("Label2"));
  form.GLSceneViewer1 = static_cast<TGLSceneViewer*>(widget("GLSceneViewer1"));
  TButton** buttons[] = {&form.Button1, &form.Button2, &form.Button3, &form.Button4,  &form.Button5, &form.Button6,
                         &form.Button7, &form.Button8, &form.Button9, &form.Button10, &form.Button11};
  for (int i = 0; i < 11; ++i) *buttons[i] = static_cast<TButton*>(widget("Button" + std::to_string(i + 1)));
  form.Panel1 = static_cast<TPanel*>(widget("Panel1"));
  if (!form.GLScene1 || !form.AsyncTimer1 || !form.AsyncTimer2 || !form.Timer_zoomback || !form.Timer_zoomfront)
    throw DefinitionError("the definition lacks the scene or a timer");
}

// The scene objects the window works with, now that the scene exists.
void BindSceneObjects(TForm1& form, const std::string& viewCameraName) {
  scene::TGLScene& sc = *form.GLScene1;
  form.GLCamera1 = dynamic_cast<scene::TGLCamera*>(sc.FindObject(viewCameraName));
  if (!form.GLCamera1) throw DefinitionError("GLSceneViewer1: no camera named " + viewCameraName);
  form.GLLightSource1 = dynamic_cast<scene::TGLLightSource*>(sc.FindObject("GLLightSource1"));
  form.GLLightSource2 = dynamic_cast<scene::TGLLightSource*>(sc.FindObject("GLLightSource2"));
  for (int k = 0; k < 9; ++k)
    form.Reels[k] = dynamic_cast<scene::TGLCylinder*>(sc.FindObject("GLCylinder" + std::to_string(k + 1)));
  form.GLSphere1 = sc.FindObject("GLSphere1");
  form.GLSpaceText2 = sc.FindObject("GLSpaceText2");
  if (!form.GLLightSource1 || !form.GLLightSource2 || !form.GLSphere1 || !form.GLSpaceText2)
    throw DefinitionError("the scene lacks an object the window works with");
  for (auto* r : form.Reels)
    if (!r) throw DefinitionError("the scene lacks a reel");
}

}  // namespace

void FormLoader::Load(TForm1& form, const DefNode& def) {
  if (def.className != "TForm1") throw DefinitionError("the main window must be a TForm1, found " + def.className);
  FormReading r(form);
  ReadFormProperties(def, r);
  for (const DefNode& c : def.children) BuildComponent(c, r);
  BindControls(r);

  for (const PlacedControl& p : r.placed) form.placed_.push_back({p.widget, p.design, p.anchors, p.fitsText});
  std::stable_sort(r.tabbed.begin(), r.tabbed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [order, w] : r.tabbed) form.tabOrder_.push_back(w);

  BindSceneObjects(form, r.viewCameraName);
  // The view's stored settings come before its camera is bound, so the stored
  // field of view changes nothing and the camera keeps its focal length.
  scene::TGLSceneBuffer& buffer = form.GLSceneViewer1->Buffer();
  if (r.viewNode) scene::LoadViewSettings(*r.viewNode, buffer);
  buffer.SetCamera(form.GLCamera1);
}

}  // namespace app
