// quarlendemo: nine slot-machine reels in a small 3D cabinet.
#include <optional>

#include "app/Program.h"

int main(int argc, char** argv) { return app::RunDemo(argc, argv, std::nullopt); }
