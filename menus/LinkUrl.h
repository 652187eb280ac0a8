// A button that opens a web address in the system's browser; the address is the button's.
#pragma once

#include <string>

#include "platform/core/GameScript.h"

class LinkUrl : public platform::GameScript {
 public:
  void OpenUrl(const std::string& url);
  const char* TypeName() const override { return "LinkUrl"; }
};
