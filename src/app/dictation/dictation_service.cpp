#include "app/dictation/dictation_service.h"

namespace brindlepot::app {

DictationServiceFactory idle_dictation_service_factory() {
  return [](DictationServiceStart) {
    return std::make_unique<IdleDictationService>();
  };
}

}  // namespace brindlepot::app
