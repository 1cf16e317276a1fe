#include "core/base/c_file.h"

#include <gtest/gtest.h>

#include "core/base/shared_file.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::core {
namespace {

TEST(ReadCFileTail, TakesTheLastBytesUpToTheLimit) {
  test::TempDir dir;
  const auto path = dir / "log";
  test::write_file(path, "0123456789");
  struct Case {
    std::uint64_t limit;
    std::string_view tail;
  };
  for (const Case& c : {Case{3, "789"}, Case{10, "0123456789"}, Case{11, "0123456789"}, Case{0, ""}}) {
    auto file = open_shared_read(path);
    ASSERT_TRUE(file);
    const auto tail = read_c_file_tail(file->get(), c.limit);
    ASSERT_TRUE(tail) << tail.error().message();
    EXPECT_EQ(*tail, c.tail) << c.limit;
  }
}

TEST(SharedFile, MissingFilesAndFoldersAreNotFound) {
  test::TempDir dir;
  for (const auto& path : {dir / "missing.log", dir / "no-folder" / "missing.log"}) {
    const auto file = open_shared_read(path);
    ASSERT_FALSE(file);
    EXPECT_TRUE(is_not_found(file.error())) << path.string() << ": " << file.error().message();
  }
  EXPECT_FALSE(is_not_found(std::make_error_code(std::errc::permission_denied)));
}

}  // namespace
}  // namespace brindlepot::core
