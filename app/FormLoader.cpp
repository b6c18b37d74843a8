#include "app/FormLoader.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <functional>
#include <map>
#include <string_view>

#include "app/Anchors.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/definition/WindowDefinition.h"
#include "assets/Pictures.h"
#include "scene/view/SceneBuffer.h"
#include "scene/loader/SceneLoader.h"

namespace app {

const scene::DefNode& WindowDefinition() {
  static const scene::DefNode root = scene::ParseDefinition(kWindowDefinitionText);
  return root;
}

namespace {

using scene::DefNode;
using scene::DefValue;
using scene::DefinitionError;

QColor NamedColor(const std::string& name) {
  if (name == "clNavy") return QColor(0, 0, 128);
  if (name == "clGreen") return QColor(0, 128, 0);
  if (name == "clWhite") return QColor(255, 255, 255);
  if (name == "clBlack" || name == "clWindowText") return QColor(0, 0, 0);
  if (name == "clBtnFace") return QColor(240, 240, 240);
  throw DefinitionError("unknown colour " + name);
}

struct FontSpec {
  std::string name = "MS Sans Serif";
  int height = -11;
  bool bold = false;
  std::string color = "clWindowText";
};

bool ApplyFontProperty(FontSpec& f, const std::string& path, const DefValue& v) {
  if (path == "Font.Name") f.name = v.text;
  else if (path == "Font.Height") f.height = v.AsInt();
  else if (path == "Font.Style") f.bold = v.HasMember("fsBold");
  else if (path == "Font.Color") f.color = v.text;
  else if (path == "Font.Charset") {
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
    pal.setColor(group, QPalette::WindowText, NamedColor(f.color));
    pal.setColor(group, QPalette::ButtonText, NamedColor(f.color));
  }
  w->setPalette(pal);
}

unsigned AnchorsFrom(const DefValue& v) {
  unsigned a = 0;
  for (const auto& m : v.items) {
    if (m == "akLeft") a |= akLeft;
    else if (m == "akTop") a |= akTop;
    else if (m == "akRight") a |= akRight;
    else if (m == "akBottom") a |= akBottom;
    else throw DefinitionError("unknown anchor " + m);
  }
  return a;
}

interaction::TThreadPriority ThreadPriorityFrom(const DefValue& v, const std::string& owner) {
  static const std::map<std::string, interaction::TThreadPriority> names = {
      {"tpIdle", interaction::tpIdle},         {"tpLowest", interaction::tpLowest},
      {"tpLower", interaction::tpLower},       {"tpNormal", interaction::tpNormal},
      {"tpHigher", interaction::tpHigher},     {"tpHighest", interaction::tpHighest},
      {"tpTimeCritical", interaction::tpTimeCritical},
  };
  auto it = names.find(v.text);
  if (it == names.end()) throw DefinitionError(owner + ": unknown thread priority " + v.text);
  return it->second;
}

}  // namespace

void FormLoader::Load(TForm1& form, const DefNode& def) {
  if (def.className != "TForm1") throw DefinitionError("the main window must be a TForm1, found " + def.className);

  // Handlers by the names the definition binds them with.
  std::map<std::string, std::function<void()>> clicks = {
      {"Button1Click", [&form] { form.Button1Click(); }},   {"Button2Click", [&form] { form.Button2Click(); }},
      {"Button3Click", [&form] { form.Button3Click(); }},   {"Button4Click", [&form] { form.Button4Click(); }},
      {"Button5Click", [&form] { form.Button5Click(); }},   {"Button6Click", [&form] { form.Button6Click(); }},
      {"Button7Click", [&form] { form.Button7Click(); }},   {"Button8Click", [&form] { form.Button8Click(); }},
      {"Button9Click", [&form] { form.Button9Click(); }},   {"Button10Click", [&form] { form.Button10Click(); }},
      {"Button11Click", [&form] { form.Button11Click(); }},
  };
  std::map<std::string, std::function<void()>> timerHandlers = {
      {"AsyncTimer1Timer", [&form] { form.AsyncTimer1Timer(); }},
      {"AsyncTimer2Timer", [&form] { form.AsyncTimer2Timer(); }},
      {"Timer_zoombackTimer", [&form] { form.Timer_zoombackTimer(); }},
      {"Timer_zoomfrontTimer", [&form] { form.Timer_zoomfrontTimer(); }},
  };
  auto handler = [](auto& table, const DefValue& v, const std::string& owner) {
    auto it = table.find(v.text);
    if (it == table.end()) throw DefinitionError(owner + ": no handler named " + v.text);
    return it->second;
  };

  FontSpec formFont;
  int clientWidth = kDesignClientWidth, clientHeight = kDesignClientHeight;
  for (const auto& p : def.properties) {
    const DefValue& v = p.value;
    if (ApplyFontProperty(formFont, p.path, v)) continue;
    if (p.path == "Caption") form.setWindowTitle(QString::fromStdString(v.text));
    else if (p.path == "ClientWidth") clientWidth = v.AsInt();
    else if (p.path == "ClientHeight") clientHeight = v.AsInt();
    else if (p.path == "Color") {
      QPalette pal = form.palette();
      pal.setColor(QPalette::Window, NamedColor(v.text));
      form.setPalette(pal);
    } else if (p.path == "BorderStyle" || p.path == "Position" || p.path == "KeyPreview" ||
               p.path == "OldCreateOrder" || p.path == "Visible" || p.path == "OnCreate" || p.path == "OnKeyDown") {
      // Fixed by the window class itself: a single border, centred when
      // restored, key preview, FormCreate after loading, FormKeyDown.
    } else
      throw DefinitionError("Form1: unknown property " + p.path);
  }
  form.resize(clientWidth, clientHeight);
  ApplyFont(&form, formFont);

  std::map<std::string, QWidget*> byName;
  std::vector<std::pair<int, QWidget*>> tabbed;
  std::string viewCameraName;
  const DefNode* viewNode = nullptr;

  for (const DefNode& c : def.children) {
    const std::string& cls = c.className;
    if (cls == "TLabel" || cls == "TButton" || cls == "TPanel" || cls == "TGLSceneViewer") {
      QWidget* w = nullptr;
      TButton* button = nullptr;
      QLabel* label = nullptr;
      if (cls == "TLabel") {
        label = new TLabel(&form);
        // The readouts stand above the view, so they get an opaque background to be read on.
        label->setAutoFillBackground(true);
        w = label;
      } else if (cls == "TButton") {
        button = new TButton(&form);
        button->setAutoDefault(false);
        w = button;
      } else if (cls == "TPanel") {
        label = new TPanel(&form);
        w = label;
      } else {
        auto* view = new TGLSceneViewer(&form);
        view->AfterRender = [&form](TGLSceneViewer* s) { form.GLSceneViewer1AfterRender(s); };
        view->OnMouseDown = [&form](TGLSceneViewer* s, TMouseButton b, TShiftState sh, int x, int y) {
          form.GLSceneViewer1MouseDown(s, b, sh, x, y);
        };
        view->OnMouseMove = [&form](TGLSceneViewer* s, TShiftState sh, int x, int y) {
          form.GLSceneViewer1MouseMove(s, sh, x, y);
        };
        viewNode = &c;
        w = view;
      }
      w->setObjectName(QString::fromStdString(c.name));
      QRect design(0, 0, 0, 0);
      unsigned anchors = akLeft | akTop;
      FontSpec font = formFont;
      bool ownFont = false;
      int tabOrder = -1;
      for (const auto& p : c.properties) {
        const DefValue& v = p.value;
        if (ApplyFontProperty(font, p.path, v)) { ownFont = true; continue; }
        if (p.path == "Left") design.moveLeft(v.AsInt());
        else if (p.path == "Top") design.moveTop(v.AsInt());
        else if (p.path == "Width") design.setWidth(v.AsInt());
        else if (p.path == "Height") design.setHeight(v.AsInt());
        else if (p.path == "Anchors") anchors = AnchorsFrom(v);
        else if (p.path == "Caption") {
          // No accessible name is set: Qt reads a button's or label's name
          // from its text at the moment it is asked, so the name follows
          // every later caption (readouts, light buttons) by itself.
          const QString text = QString::fromStdString(v.text);
          if (button) button->setText(text);
          else if (label) label->setText(text);
        } else if (p.path == "TabOrder") tabOrder = v.AsInt();
        else if (p.path == "OnClick" && button) {
          auto h = handler(clicks, v, c.name);
          QObject::connect(button, &QPushButton::clicked, &form, [h] { RunHandler(h); });
        } else if (p.path == "Color") {
          QPalette pal = w->palette();
          pal.setColor(QPalette::Window, NamedColor(v.text));
          w->setPalette(pal);
        } else if (cls == "TGLSceneViewer" && p.path == "Camera") viewCameraName = v.text;
        else if (p.path == "ParentFont" || p.path == "TabStop" || p.path == "BevelOuter" ||
                 p.path.rfind("Buffer.", 0) == 0 || p.path == "FieldOfView" || p.path == "AfterRender" ||
                 p.path == "OnMouseDown" || p.path == "OnMouseMove") {
          // View settings go to the view below; the rest is how these controls always are.
        } else
          throw DefinitionError(c.name + ": unknown property " + p.path);
      }
      if (ownFont || label) ApplyFont(w, font);
      w->setGeometry(design);
      form.placed_.push_back({w, design, anchors});
      if (tabOrder >= 0) tabbed.emplace_back(tabOrder, w);
      byName[c.name] = w;
    } else if (cls == "TGLScene") {
      form.GLScene1 = scene::LoadScene(c, [](const std::string& name) { return assets::PictureRecord(name); });
    } else if (cls == "TAsyncTimer") {
      auto timer = std::make_unique<interaction::TAsyncTimer>();
      for (const auto& p : c.properties) {
        if (p.path == "Enabled") timer->SetEnabled(p.value.AsBool());
        else if (p.path == "Interval") timer->SetInterval(static_cast<std::uint16_t>(p.value.AsInt()));
        else if (p.path == "ThreadPriority") timer->SetThreadPriority(ThreadPriorityFrom(p.value, c.name));
        else if (p.path == "OnTimer") {
          auto h = handler(timerHandlers, p.value, c.name);
          timer->SetOnTimer([h](interaction::TAsyncTimer&) { h(); });
        } else
          throw DefinitionError(c.name + ": unknown property " + p.path);
      }
      (c.name == "AsyncTimer1" ? form.AsyncTimer1 : form.AsyncTimer2) = std::move(timer);
    } else if (cls == "TTimer") {
      auto* timer = new TTimer(&form);
      timer->setObjectName(QString::fromStdString(c.name));
      for (const auto& p : c.properties) {
        if (p.path == "Enabled") timer->SetEnabled(p.value.AsBool());
        else if (p.path == "Interval") timer->SetInterval(p.value.AsInt());
        else if (p.path == "OnTimer") {
          auto h = handler(timerHandlers, p.value, c.name);
          timer->OnTimer = [h](TTimer*) { h(); };
        } else
          throw DefinitionError(c.name + ": unknown property " + p.path);
      }
      (c.name == "Timer_zoomback" ? form.Timer_zoomback : form.Timer_zoomfront) = timer;
    } else {
      throw DefinitionError(c.name + ": unknown component class " + cls);
    }
  }

  // Fields by name.
  auto widget = [&](const char* name) -> QWidget* {
    auto it = byName.find(name);
    if (it == byName.end()) throw DefinitionError(std::string("the definition has no ") + name);
    return it->second;
  };
  form.Label1 = static_cast<TLabel*>(widget("Label1"));
  form.Label2 = static_cast<TLabel*>(widget("Label2"));
  form.GLSceneViewer1 = static_cast<TGLSceneViewer*>(widget("GLSceneViewer1"));
  TButton** buttons[] = {&form.Button1, &form.Button2, &form.Button3, &form.Button4,  &form.Button5, &form.Button6,
                         &form.Button7, &form.Button8, &form.Button9, &form.Button10, &form.Button11};
  for (int i = 0; i < 11; ++i)
    *buttons[i] = static_cast<TButton*>(widget(("Button" + std::to_string(i + 1)).c_str()));
  form.Panel1 = static_cast<TPanel*>(widget("Panel1"));
  if (!form.GLScene1 || !form.AsyncTimer1 || !form.AsyncTimer2 || !form.Timer_zoomback || !form.Timer_zoomfront)
    throw DefinitionError("the definition lacks the scene or a timer");

  std::stable_sort(tabbed.begin(), tabbed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [order, w] : tabbed) form.tabOrder_.push_back(w);

  // References between components, now that all exist.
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

  // The view's stored settings come before its camera is bound, so the stored
  // field of view changes nothing and the camera keeps its focal length.
  scene::TGLSceneBuffer& buffer = form.GLSceneViewer1->Buffer();
  if (viewNode) scene::LoadViewSettings(*viewNode, buffer);
  buffer.SetCamera(form.GLCamera1);
}

}  // namespace app
