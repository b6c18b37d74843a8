#include "app/Program.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Application.h"
#include "app/FormLoader.h"
#include "app/Unit1.h"

namespace app {

int RunDemo(int argc, char** argv, std::optional<std::uint32_t> reelSeed) {
  // Without a display the toolkit would abort; say why and stop instead.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "OS Error : no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    return 1;
  }
  // The program takes no command line: the toolkit is not shown the arguments
  // either, so its own options (-display, -platform, -style, ...) change nothing.
  int toolkitArgc = argc > 0 ? 1 : 0;
  char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  TApplication application(toolkitArgc, toolkitArgv);

  std::unique_ptr<TForm1> form;
  try {
    form = std::make_unique<TForm1>(WindowDefinition(), reelSeed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    QMessageBox::critical(nullptr, QStringLiteral("quarlendemo"), QString::fromUtf8(e.what()));
    return 1;
  }
  Form1 = form.get();
  form->show();
  const int code = application.exec();
  Form1 = nullptr;
  form.reset();
  return code;
}

}  // namespace app
