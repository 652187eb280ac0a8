// A store that is fine but cannot be written (or read) is never moved aside: the game hears why,
// reads what it can, keeps nothing it cannot store, and writes again once it can.
//
// Permissions mean nothing to root, so the cases that need them run in a child process that
// drops to the unprivileged "nobody" user first (or runs as it is when the tests are not root).
// A full disk is a small tmpfs mounted in the child's own mount namespace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SqlitePreferenceStore.h"
#include "tests/store/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferenceStore;
using sparkbot::test::ReadFile;
using sparkbot::test::TempFolder;
using sparkbot::test::WriteFile;
using ::testing::HasSubstr;

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process and returns the lines it printed; "exit N" ends them when the
// child did not exit 0. The child drops to "nobody" first when asked and the tests run as root.
std::vector<std::string> InChild(bool unprivileged, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {"exit pipe"};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(90);
    const std::string out = body();
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      const ssize_t n = write(fds[1], p, left);
      if (n <= 0) _exit(91);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    lines.push_back("exit " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
  }
  return lines;
}

// Hands a path to the unprivileged user (when the tests run as root, so that it can be handed).
void GiveAway(const fs::path& p) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0) << p;
  }
}

bool AnyMovedAside(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
  }
  return false;
}

struct UnwritableCase {
  const char* name;
  // Makes the store at `file` (holding 500 coins, cleanly closed) impossible to write.
  void (*spoil)(const fs::path& file);
  int moneyRead;  // what the game can still read: 500, or the default 0
};

void FileReadOnly(const fs::path& file) {
  GiveAway(file.parent_path());  // the folder is the player's: only the file is read-only
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

void FileUnreadable(const fs::path& file) {
  GiveAway(file.parent_path());
  fs::permissions(file, fs::perms::none);
}

void FolderReadOnly(const fs::path& file) {
  fs::permissions(file.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  if (geteuid() != 0) fs::permissions(file.parent_path(), fs::perms::owner_write, fs::perm_options::remove);
}

void WalIsAFolder(const fs::path& file) {
  GiveAway(file.parent_path());
  fs::create_directory(file.string() + "-wal");
}

class UnwritableStoreTest : public ::testing::TestWithParam<UnwritableCase> {
 protected:
  UnwritableStoreTest() {
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(file_.parent_path());
    auto store = SqlitePreferenceStore::Open(file_, nullptr);
    store->WriteInt("money", 500);
  }
  ~UnwritableStoreTest() override {
    std::error_code ec;
    fs::permissions(file_.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(file_, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  TempFolder folder_;
  fs::path file_ = folder_ / "data" / "prefs.sqlite";
};

TEST_P(UnwritableStoreTest, IsLeftWhereItIsAndTheGameHearsWhy) {
  GetParam().spoil(file_);
  const std::string before = ReadFile(file_);
  const auto lines = InChild(true, [&] {
    std::string notice;
    auto store = SqlitePreferenceStore::Open(file_, &notice);
    std::ostringstream out;
    out << notice << "\n" << store->ReadInt("money", 0) << "\n";
    out << store->WriteInt("money", 600) << "\n" << store->ReadInt("money", 0) << "\n";
    out << store->WriteProblem() << "\n" << store->WriteString("username", "ada") << "\n";
    return out.str();
  });
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], HasSubstr(file_.string()));
  EXPECT_THAT(lines[0], HasSubstr("nothing"));
  EXPECT_THAT(lines[0], ::testing::Not(HasSubstr("damaged")));
  EXPECT_EQ(lines[1], std::to_string(GetParam().moneyRead)) << "plays on with what it could read";
  EXPECT_EQ(lines[2], "0") << "the write is refused";
  EXPECT_EQ(lines[3], lines[1]) << "nothing it cannot store is kept";
  EXPECT_FALSE(lines[4].empty()) << "the write says why";
  EXPECT_EQ(lines[5], "0");

  EXPECT_FALSE(AnyMovedAside(file_.parent_path()));
  // Once the store can be written again, everything is there as it was.
  std::error_code ec;
  fs::permissions(file_.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove(file_.string() + "-wal", ec);
  EXPECT_EQ(ReadFile(file_), before);
  std::string notice;
  auto store = SqlitePreferenceStore::Open(file_, &notice);
  EXPECT_EQ(notice, "");
  EXPECT_EQ(store->ReadInt("money", 0), 500);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnwritableStoreTest,
                         ::testing::Values(UnwritableCase{"FileReadOnly", FileReadOnly, 500},
                                           UnwritableCase{"FileUnreadable", FileUnreadable, 0},
                                           UnwritableCase{"FolderReadOnly", FolderReadOnly, 500},
                                           UnwritableCase{"WalIsAFolder", WalIsAFolder, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// The next write after the cause is gone goes through, without a restart.
TEST(UnwritableStore, WritesAgainOnceItCan) {
  TempFolder folder;
  const fs::path file = folder / "prefs.sqlite";
  SqlitePreferenceStore::Open(file, nullptr)->WriteInt("money", 500);
  fs::create_directory(file.string() + "-wal");
  auto store = SqlitePreferenceStore::Open(file, nullptr);
  EXPECT_FALSE(store->WriteInt("money", 600));
  EXPECT_FALSE(store->WriteProblem().empty());
  fs::remove(file.string() + "-wal");
  EXPECT_TRUE(store->WriteInt("money", 600));
  EXPECT_EQ(store->WriteProblem(), "");
  store.reset();
  EXPECT_EQ(SqlitePreferenceStore::Open(file, nullptr)->ReadInt("money", 0), 600);
}

// On a full disk a write fails and says so, every write that returned true is there, and once
// space is freed the next write goes through. Needs root for the mount; skipped elsewhere.
TEST(UnwritableStore, FullDiskRefusesWritesAndLosesNoAcknowledgedOne) {
  TempFolder folder;
  const auto lines = InChild(false, [&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=256k") != 0) {
      return "skip\n";
    }
    const fs::path file = folder / "prefs.sqlite";
    const fs::path filler = folder / "filler";
    WriteFile(filler, std::string(32 * 1024, 'f'));
    int acked = 0;
    bool refused = false;
    bool retried = false;
    std::string problem;
    {
      auto store = SqlitePreferenceStore::Open(file, nullptr);
      for (int i = 0; i < 2000 && !refused; ++i) {
        if (store->WriteString("k" + std::to_string(i), std::string(1000, 'v'))) {
          ++acked;
        } else {
          refused = true;
          problem = store->WriteProblem();
        }
      }
      fs::remove(filler);
      retried = store->WriteInt("afterwards", 1) && store->WriteProblem().empty();
    }
    int stored = 0;
    auto store = SqlitePreferenceStore::Open(file, nullptr);
    for (int i = 0; i < acked; ++i)
      stored += store->ReadString("k" + std::to_string(i)) == std::string(1000, 'v');
    std::ostringstream out;
    out << acked << "\n"
        << refused << "\n"
        << problem << "\n"
        << stored << "\n"
        << retried << store->ReadInt("afterwards") << "\n";
    return out.str();
  });
  if (!lines.empty() && lines[0] == "skip") GTEST_SKIP() << "no tmpfs mount here";
  ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_GT(std::stoi(lines[0]), 5);
  EXPECT_EQ(lines[1], "1") << "the disk never filled";
  EXPECT_THAT(lines[2], HasSubstr("full"));
  EXPECT_EQ(lines[3], lines[0]) << "acknowledged writes were lost";
  EXPECT_EQ(lines[4], "11") << "the write after space was freed did not go through";
}

}  // namespace
