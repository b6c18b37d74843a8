#include "scene/graph/AxisLines.h"

#include <GL/gl.h>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

void AxisLines::Draw(RenderContext& rc) {
  RenderState& st = rc.state;
  const bool lighting = st.IsEnabled(GL_LIGHTING);
  const bool stipple = st.IsEnabled(GL_LINE_STIPPLE);
  const bool blend = st.IsEnabled(GL_BLEND);
  // The line state is put back too, so the dashes never reach other lines.
  const auto stippleWas = st.LineStipple();
  const float lineWidth = st.LineWidth();

  st.Disable(GL_LIGHTING);
  st.Enable(GL_LINE_STIPPLE);
  st.SetLineStipple(1, 0xCCCC);
  st.Enable(GL_BLEND);
  st.SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  st.SetLineWidth(1);

  const float L = rc.depthOfView;
  glBegin(GL_LINES);
  glColor3f(0.5f, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(-L, 0, 0);
  glColor3f(1, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(L, 0, 0);
  glColor3f(0, 0.5f, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, -L, 0);
  glColor3f(0, 1, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, L, 0);
  glColor3f(0, 0, 0.5f);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, -L);
  glColor3f(0, 0, 1);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, L);
  glEnd();

  // The blend function stays: every blended material sets its own before drawing.
  st.SetEnabled(GL_LIGHTING, lighting);
  st.SetEnabled(GL_LINE_STIPPLE, stipple);
  st.SetEnabled(GL_BLEND, blend);
  st.SetLineStipple(stippleWas.factor, stippleWas.pattern);
  st.SetLineWidth(lineWidth);
}

}  // namespace scene
