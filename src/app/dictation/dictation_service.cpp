#include "app/dictation/dictation_service.h"

namespace brindlepot::app {

DictationServiceFactory idle_dictation_service_factory() {
  return [](core::DictationConfig, std::shared_ptr<platform::DictationHud>, std::string) {
    return std::make_unique<IdleDictationService>();
  };
}

}  // namespace brindlepot::app
