// The safe area's watcher.
#include "menus/SafeAreaDetection.h"

#include "platform/core/Engine.h"

// Compares the safe area with the last one stored every frame, and raises the shared event when
// they differ.
SafeAreaDetection::SafeAreaChanged SafeAreaDetection::OnSafeAreaChanged;

void SafeAreaDetection::OnCreated() {
  // This baseline raises no event.
  _safeArea = engine().screen().SafeArea();
}

void SafeAreaDetection::OnFrame() {
  const platform::Rect area = engine().screen().SafeArea();
  if (area == _safeArea) return;
  _safeArea = area;
  OnSafeAreaChanged.Raise(area);
}
