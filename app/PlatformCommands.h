// Driver commands that reach what the platform gives the game: fingers on the screen, the sound
// mix, the application and the screen.
//   touch ID began|moved|ended|canceled [X Y]  a finger, as the window delivers one
//   mixer                                      the group levels, pitch and reverb
//   app                                        addresses opened, quit asked, sleep setting, frame rate
//   screen [safearea X Y W H]                  the screen (setting its safe area first)
//   net [wait SECONDS]                         requests in flight (after waiting, in real time and
//                                              without frames, until there are none)
#pragma once

#include "app/Driver.h"

namespace sparkbot {

// {"groups":{"Master":{"db":0,"gain":1},"Music":{...},"SFX":{...}},"pitch":1,"reverb":-10000}
nlohmann::json DescribeMixer(platform::Engine& engine);
// {"openedURLs":[...],"quitRequested":false,"sleepTimeout":"SystemSetting",
//  "sleepTimeoutRequests":[...],"targetFrameRate":120,"fullScreen":false}
nlohmann::json DescribeApplication(platform::Engine& engine);
// {"width":1080,"height":1920,"dpi":160,"safeArea":[0,0,1080,1920],"sleepTimeout":"SystemSetting"}
nlohmann::json DescribeScreen(platform::Engine& engine);

void AddPlatformCommands(DriverCommands& commands);

}  // namespace sparkbot
