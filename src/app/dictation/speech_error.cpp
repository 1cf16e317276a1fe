/*
 * Turns a failed recognition into text for people. The message starts from the error's kind and
 * adds the stored detail where the kind alone doesn't say enough. Separately, whisper.cpp's
 * numeric results become short phrases that fit as such a detail.
 */
#include "app/dictation/speech_error.h"

#include <fmt/format.h>

namespace brindlepot::app {

std::string SpeechError::message() const {
  switch (kind_) {
    case Kind::TooShort:
      return "Hold the Dictate key while you speak";
    case Kind::Silent:
      return "Couldn't hear anything";
    case Kind::ModelPath:
      return detail_;
    case Kind::ModelNotDownloaded:
      return "the speech model is not downloaded";
    case Kind::ModelPathNotText:
      return "the model path is not valid text";
    case Kind::ModelLoad:
      return "could not load the speech model: " + detail_;
    // Both kinds read alike to the user, so only kind() tells them apart. With
    // whisper_result_text(-7) as detail the message is "speech recognition failed: no memory for
    // the decoder".
    case Kind::NoState:
    case Kind::Recognition:
      return "speech recognition failed: " + detail_;
    case Kind::Detection:
      return "language detection failed: " + detail_;
    case Kind::NoWords:
      return "Couldn't make out any words";
    case Kind::NotRunning:
      return "the speech recognizer is not running";
    case Kind::Processor:
      return "the processor lacks " + detail_ + ", which speech recognition needs";
  }
  // The switch has no default, so a compiler can warn when a new kind lacks a text.
  return detail_;
}

std::string whisper_result_text(int result) {
  switch (result) {
    case -1:
    case -2:
      return "could not compute the audio's spectrogram";
    case -3:
      return "could not detect the language";
    case -4:
      return "too many decoders requested";
    case -5:
      return "the audio context is larger than the model's";
    case -6:
      return "the audio could not be encoded (stopped or failed)";
    case -7:
      return "no memory for the decoder";
    case -8:
    case -9:
      return "the audio could not be decoded (stopped or failed)";
    // Unlisted numbers keep their value: -20 gives "whisper.cpp error -20".
    default:
      return fmt::format("whisper.cpp error {}", result);
  }
}

}  // namespace brindlepot::app
