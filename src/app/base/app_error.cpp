#include "app/base/app_error.h"

#include <ostream>
#include <type_traits>

#include <fmt/format.h>

#include "core/base/debug_text.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

AppError AppError::io(std::error_code error) {
  AppError bare(error.message());
  bare.code_ = error;
  return bare;
}

std::optional<std::error_code> AppError::error_code() const {
  if (code_) return code_;
  if (const auto* io = cause_if<std::error_code>()) return *io;
  if (const auto* core = cause_if<core::CoreError>()) {
    if (const auto* wrapped = core->get_if<core::CoreError::Io>()) return wrapped->error;
  }
  if (const auto* net = cause_if<net::NetError>(); net != nullptr && net->kind() == net::NetErrorKind::Io) {
    return net->io_error().code;
  }
  return std::nullopt;
}

std::vector<std::string> AppError::chain() const {
  std::vector<std::string> texts{text_};
  if (!cause_) return texts;
  texts.push_back(cause_message(*cause_));
  if (const auto* core = cause_if<core::CoreError>()) {
    if (auto inner = core->cause()) texts.push_back(core::cause_message(*inner));
  }
  return texts;
}

std::string AppError::full_message() const {
  std::string out;
  for (const auto& text : chain()) {
    if (!out.empty()) out += ": ";
    out += text;
  }
  return out;
}

std::string AppError::debug() const {
  std::string out = fmt::format("AppError {{ text: {}", core::debug_quoted(text_));
  if (code_) out += ", io: " + core::debug_error_code(*code_);
  if (cause_) out += ", cause: " + cause_debug(*cause_);
  return out + " }";
}

bool AppError::operator==(const AppError& other) const {
  if (text_ != other.text_ || code_ != other.code_ || cause_.has_value() != other.cause_.has_value()) return false;
  if (!cause_) return true;
  if (cause_->index() != other.cause_->index()) return false;
  return std::visit(
      [&](const auto& mine) {
        using Kind = std::decay_t<decltype(mine)>;
        const Kind& theirs = std::get<Kind>(*other.cause_);
        if constexpr (std::is_same_v<Kind, net::NetError>) {
          return mine.debug() == theirs.debug();
        } else {
          return mine == theirs;
        }
      },
      *cause_);
}

std::string cause_message(const AppError::Cause& cause) {
  return std::visit(core::Overloaded{
                        [](const std::error_code& e) { return e.message(); },
                        [](const core::SerializationError& e) { return e.message(); },
                        [](const core::CoreError& e) { return e.message(); },
                        [](const net::NetError& e) { return e.message(); },
                        [](const platform::PlatformError& e) { return e.message(); },
                        [](const HttpError& e) { return e.message(); },
                    },
                    cause);
}

std::string cause_debug(const AppError::Cause& cause) {
  return std::visit(core::Overloaded{
                        [](const std::error_code& e) { return fmt::format("Io({})", core::debug_error_code(e)); },
                        [](const core::SerializationError& e) { return fmt::format("Json({})", e.debug()); },
                        [](const core::CoreError& e) { return fmt::format("Core({})", e.debug()); },
                        [](const net::NetError& e) { return fmt::format("Net({})", e.debug()); },
                        [](const platform::PlatformError& e) { return fmt::format("Platform({})", e.debug()); },
                        [](const HttpError& e) { return fmt::format("Http({})", e.debug()); },
                    },
                    cause);
}

std::ostream& operator<<(std::ostream& out, const AppError& error) { return out << error.message(); }

}  // namespace brindlepot::app
