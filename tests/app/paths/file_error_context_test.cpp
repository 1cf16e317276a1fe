#include "app/paths/file_error_context.h"

#include <gtest/gtest.h>

#include "app/base/app_error.h"

namespace brindlepot::app {
namespace {

namespace fs = std::filesystem;

using Helper = std::expected<void, AppError> (*)(std::expected<void, std::error_code>, const fs::path&);

TEST(FileErrorContext, EachHelperPutsItsLineBeforeThePathAndKeepsTheCause) {
  const struct {
    Helper helper;
    const char* line;
  } cases[] = {
      {read_error_context<void, std::error_code>, "could not read /cfg/a.json"},
      {parse_error_context<void, std::error_code>, "could not parse /cfg/a.json"},
      {create_error_context<void, std::error_code>, "could not create /cfg/a.json"},
      {create_error_context_path<void, std::error_code>, "could not create /cfg/a.json"},
      {write_error_context<void, std::error_code>, "could not write /cfg/a.json"},
      {log_file_error_context<void, std::error_code>, "could not open the log file /cfg/a.json"},
  };
  const auto denied = std::make_error_code(std::errc::permission_denied);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(c.helper({}, "/cfg/a.json")) << "success passes through";
    const auto failed = c.helper(std::unexpected(denied), "/cfg/a.json");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), c.line);
    ASSERT_NE(failed.error().cause_if<std::error_code>(), nullptr);
    EXPECT_EQ(*failed.error().cause_if<std::error_code>(), denied);
    EXPECT_EQ(failed.error().error_code(), denied);
    EXPECT_EQ(failed.error().full_message(), std::string(c.line) + ": " + denied.message());
  }
}

TEST(FileErrorContext, SuccessValueIsPassedOnUnchanged) {
  const auto text = read_error_context(std::expected<std::string, std::error_code>("bytes"), "/x");
  EXPECT_EQ(text, "bytes");
}

TEST(FileErrorContext, ParseFailureKeepsTheReadersText) {
  const auto failed = parse_error_context(
      std::expected<int, core::SerializationError>(std::unexpected(core::SerializationError("missing field `a`"))),
      "/cfg/r.json");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "could not parse /cfg/r.json");
  ASSERT_NE(failed.error().cause_if<core::SerializationError>(), nullptr);
  EXPECT_EQ(failed.error().cause_if<core::SerializationError>()->text(), "missing field `a`");
  EXPECT_FALSE(failed.error().error_code());
}

TEST(FileErrorContext, PathThatIsNotTextShowsTheReplacementCharacter) {
#ifdef _WIN32
  // A Windows path is UTF-16: what is not text there is an unpaired surrogate, not a stray byte.
  const fs::path not_text(L"/d\xD800/x");
#else
  const fs::path not_text("/d\xc3/x");
#endif
  const AppError error = file_error(kCouldNotWrite, not_text, std::error_code());
  EXPECT_EQ(error.message(), "could not write /d\xef\xbf\xbd/x");
}

TEST(AppError, CoreErrorCauseKeepsItsTextDebugAndOwnCause) {
  const auto io = std::make_error_code(std::errc::no_space_on_device);
  const AppError error("could not write /x", core::CoreError(io));
  const auto* core = error.cause_if<core::CoreError>();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->message(), "i/o error: " + io.message());
  EXPECT_EQ(core->debug(), "Io(" + core::debug_error_code(io) + ")");
  EXPECT_EQ(error.error_code(), io);
  EXPECT_EQ(error.chain(),
            (std::vector<std::string>{"could not write /x", "i/o error: " + io.message(), io.message()}));
  EXPECT_EQ(error.debug(), "AppError { text: \"could not write /x\", cause: Core(Io(" + core::debug_error_code(io) +
                               ")) }");
}

TEST(AppError, BareSystemErrorHasItsOwnTextAndNoCause) {
  const auto io = std::make_error_code(std::errc::read_only_file_system);
  const AppError error = AppError::io(io);
  EXPECT_EQ(error.message(), io.message());
  EXPECT_FALSE(error.cause());
  EXPECT_EQ(error.error_code(), io);
  EXPECT_EQ(error.full_message(), io.message());
}

TEST(AppError, PlainTextHasNeitherCauseNorCode) {
  const AppError error("could not determine a folder");
  EXPECT_FALSE(error.cause());
  EXPECT_FALSE(error.error_code());
  EXPECT_EQ(error.debug(), "AppError { text: \"could not determine a folder\" }");
}

}  // namespace
}  // namespace brindlepot::app
