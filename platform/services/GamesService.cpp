// Names of the games service's answers, for log lines and the driver.
#include "platform/services/GamesService.h"

namespace platform {

const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::InternalError:
      return "InternalError";
    case SignInStatus::Canceled:
      return "Canceled";
  }
  return "Canceled";
}

}  // namespace platform
