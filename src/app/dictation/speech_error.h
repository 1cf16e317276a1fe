#pragma once

#include <string>
#include <utility>

namespace brindlepot::app {

// Why speech could not be turned into text (or why the recogniser took no request). The texts
// reach the dictation HUD after the service's own suffix; library texts follow the fixed prefix.
class SpeechError {
 public:
  enum class Kind {
    TooShort,            // fewer than 1.1 s of audio, before padding
    Silent,              // too quiet to hold speech
    ModelPath,           // the models folder or model path could not be made (its own text)
    ModelNotDownloaded,  // no model file
    ModelPathNotText,    // the path has no Unicode form whisper.cpp could open
    ModelLoad,           // whisper.cpp made no context from the file
    NoState,             // whisper.cpp made no recognition state
    Detection,           // the language pass or the language probabilities failed
    Recognition,         // the transcription pass failed or was stopped
    NoWords,             // only silence marks or empty segments came back
    NotRunning,          // the recogniser thread is gone
    Processor,           // the processor lacks instruction sets the library was built for (their list)
  };

  explicit SpeechError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // The library's or the path's own text, empty for the fixed texts.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const SpeechError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

// A clear text for a non-zero result of whisper.cpp's full recognition, language detection or
// state creation.
std::string whisper_result_text(int result);

}  // namespace brindlepot::app
