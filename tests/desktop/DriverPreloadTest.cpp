// The GL driver's libraries named for the next start: only system libraries are taken from the
// list, a start without a list writes one, a list that missed a library is dropped so that the
// next start names them afresh, and the listed libraries really are loaded by the preload.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/DriverPreload.h"

namespace {

namespace fs = std::filesystem;
using platform::DecideDriverList;
using platform::DriverListChange;
using platform::DriverPreload;
using platform::LoadedLibraries;
using platform::ReadDriverList;
using platform::WriteDriverList;

class DriverPreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sparkbot-driver-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    list_ = dir_ / "cache" / "gl-libraries";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static bool Loaded(const std::string& path) {
    const std::vector<std::string> all = LoadedLibraries();
    return std::find(all.begin(), all.end(), path) != all.end();
  }
  // The C library this test runs on: a system library every process has loaded.
  static std::string LibC() {
    for (const std::string& l : LoadedLibraries()) {
      if (fs::path(l).filename().string().rfind("libc.so", 0) == 0) return l;
    }
    return {};
  }
  // A system library beside the C library that this process has not loaded and that needs
  // nothing but the C library, so that opening it loads exactly one library; each test takes
  // a different one, as a loaded library stays loaded.
  static std::string Unloaded(int which) {
    const fs::path dir = fs::path(LibC()).parent_path();
    int seen = 0;
    for (const char* name :
         {"libjbig.so.0", "libbz2.so.1.0", "libuuid.so.1", "libxxhash.so.0", "libtinfo.so.6", "libgmp.so.10",
          "libltdl.so.7", "libnettle.so.8", "liblz4.so.1", "libexpat.so.1"}) {
      const fs::path p = dir / name;
      if (!fs::exists(p) || Loaded(p.string())) continue;
      if (void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(h);
        continue;
      }
      if (seen++ == which) return p.string();
    }
    return {};
  }
  void Write(const std::vector<std::string>& lines) {
    fs::create_directories(list_.parent_path());
    std::ofstream out(list_);
    for (const std::string& l : lines) out << l << '\n';
  }

  fs::path dir_;
  fs::path list_;
};

TEST_F(DriverPreloadTest, TheListKeepsOnlySystemLibraries) {
  const std::string libc = LibC();
  ASSERT_FALSE(libc.empty());
  const fs::path open = dir_ / "open";  // a folder anyone may write to
  fs::create_directories(open);
  fs::permissions(open, fs::perms::all);
  const fs::path planted = open / "libplanted.so";
  std::ofstream(planted) << "not a library";
  const fs::path writable = dir_ / "libwritable.so";
  std::ofstream(writable) << "not a library";
  fs::permissions(writable, fs::perms::all);
  Write({libc, "", "relative/libx.so", "lib/x86_64-linux-gnu/libc.so.6", planted.string(), writable.string(),
         (dir_ / "missing.so").string(), dir_.string(), libc, std::string(5000, '/')});
  EXPECT_EQ(ReadDriverList(list_), std::vector<std::string>{libc});
  EXPECT_TRUE(ReadDriverList(dir_ / "no-such-list").empty());
}

TEST_F(DriverPreloadTest, WhatToKeepAfterAWindowOpened) {
  struct Case {
    const char* what;
    std::vector<std::string> listed, loaded;
    DriverListChange change;
  };
  const Case cases[] = {
      {"no list yet: what the window loaded is named", {}, {"/a", "/b"}, DriverListChange::Write},
      {"the list held everything", {"/a", "/b"}, {"/a", "/b"}, DriverListChange::Keep},
      {"a listed library no longer loaded by itself", {"/a", "/b"}, {"/a"}, DriverListChange::Keep},
      {"the driver needed one more: dropped", {"/a"}, {"/a", "/c"}, DriverListChange::Drop},
      {"nothing new loaded (GL was in already)", {"/a"}, {}, DriverListChange::Keep},
      {"nothing new and no list", {}, {}, DriverListChange::Keep},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideDriverList(c.listed, c.loaded), c.change) << c.what;
}

TEST_F(DriverPreloadTest, AStartWithoutAListNamesWhatTheWindowLoaded) {
  const std::string lib = Unloaded(0);
  if (lib.empty()) GTEST_SKIP() << "no unloaded system library to open";
  DriverPreload preload;
  preload.Start(list_);
  ASSERT_NE(dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);  // what the context would load
  preload.Finish();
  EXPECT_EQ(ReadDriverList(list_), std::vector<std::string>{lib});
}

TEST_F(DriverPreloadTest, TheListedLibrariesAreLoadedAndTheListStands) {
  const std::string lib = Unloaded(1);
  if (lib.empty()) GTEST_SKIP() << "no unloaded system library to open";
  ASSERT_TRUE(WriteDriverList(list_, {lib}));
  ASSERT_FALSE(Loaded(lib));
  DriverPreload preload;
  preload.Start(list_);
  preload.Finish();
  EXPECT_TRUE(Loaded(lib));
  EXPECT_EQ(ReadDriverList(list_), std::vector<std::string>{lib});
}

TEST_F(DriverPreloadTest, AListThatMissedALibraryIsDropped) {
  const std::string missed = Unloaded(2);
  if (missed.empty()) GTEST_SKIP() << "no unloaded system library to open";
  ASSERT_TRUE(WriteDriverList(list_, {LibC()}));
  DriverPreload preload;
  preload.Start(list_);
  ASSERT_NE(dlopen(missed.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
  preload.Finish();
  EXPECT_FALSE(fs::exists(list_));
}

TEST_F(DriverPreloadTest, NoFolderNoPreloadNorList) {
  DriverPreload preload;
  preload.Start({});
  preload.Finish();
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
