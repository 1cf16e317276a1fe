#include "core/base/path_display.h"

#include <gtest/gtest.h>

namespace brindlepot::core {
namespace {

namespace fs = std::filesystem;

TEST(PathDisplay, PathThatIsNotTextShowsTheReplacementCharacter) {
  EXPECT_EQ(path_display(fs::path("/cfg/caf\xc3\xa9")), "/cfg/caf\xc3\xa9");
  EXPECT_EQ(path_display(fs::path("/cfg/bad\xff.json")), "/cfg/bad\xef\xbf\xbd.json");
}

}  // namespace
}  // namespace brindlepot::core
