// Opening a web address.
#include "menus/LinkUrl.h"

#include "platform/core/Engine.h"

void LinkUrl::OpenUrl(const std::string& url) {
  engine().application().OpenURL(url);
}
