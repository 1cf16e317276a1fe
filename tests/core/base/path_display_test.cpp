#include "core/base/path_display.h"

#include <gtest/gtest.h>

namespace brindlepot::core {
namespace {

namespace fs = std::filesystem;

TEST(PathDisplay, PathThatIsNotTextShowsTheReplacementCharacter) {
#ifdef _WIN32
  // A Windows path is UTF-16 and a narrow string would go through the ANSI code page, so the
  // inputs are UTF-16 units there; what is not text is an unpaired surrogate.
  const fs::path text(L"/cfg/caf\u00e9");
  const fs::path not_text(L"/cfg/bad\xD800.json");
#else
  const fs::path text("/cfg/caf\xc3\xa9");
  const fs::path not_text("/cfg/bad\xff.json");
#endif
  EXPECT_EQ(path_display(text), "/cfg/caf\xc3\xa9");
  EXPECT_EQ(path_display(not_text), "/cfg/bad\xef\xbf\xbd.json");
}

}  // namespace
}  // namespace brindlepot::core
