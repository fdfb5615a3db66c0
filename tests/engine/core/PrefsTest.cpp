/*
 * Runs PrefStore against a real database file and checks what a second open finds there. The
 * file-based tests share a fixture that gives them a private folder, and they reopen the same path
 * to tell stored values from ones held only in memory. Two tests fork a child process, one to be
 * killed while writing and one to hold a lock, with a pipe telling the parent how far the child
 * has got. LogCapture objects are created before the calls whose warnings are examined.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

#include <sqlite3.h>

using namespace kemudi;
namespace fs = std::filesystem;

namespace {
struct PrefsFile : ::testing::Test {
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders. This must stay declared before path, which is built from it during member
    // initialisation.
    fs::path dir = fs::temp_directory_path() /
                   ("kemudi-prefs-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "prefs.db").string();
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};
}  // namespace

TEST_F(PrefsFile, TypedKeysHasDeleteAndReopen) {
    {
        // The inner scope destroys this store before the open below, so the later checks read what
        // reached the file.
        auto p = PrefStore::Open(path);
        p->SetString("GameType", "Offline");
        p->SetInt("VehicleID", 2);
        p->SetFloat("farClip", 450.5f);
        EXPECT_TRUE(p->HasKey("VehicleID"));
        EXPECT_EQ(p->GetString("VehicleID", "none"), "none");  // another type reads as the default
        EXPECT_EQ(p->GetInt("GameType", -1), -1);
        p->SetInt("GameType", 5);  // a set of another type replaces the key's type
        EXPECT_EQ(p->GetInt("GameType"), 5);
        p->SetString("GameType", "Online");
        p->SetInt("Temp", 1);
        p->DeleteKey("Temp");
        EXPECT_FALSE(p->HasKey("Temp"));
    }
    auto p = PrefStore::Open(path);
    EXPECT_EQ(p->GetString("GameType"), "Online");
    EXPECT_EQ(p->GetInt("VehicleID"), 2);
    EXPECT_FLOAT_EQ(p->GetFloat("farClip"), 450.5f);
    EXPECT_FALSE(p->HasKey("Temp"));
    p->DeleteAll();
    EXPECT_FALSE(p->HasKey("VehicleID"));
    // Opened while p is still alive, so the deletion must already be visible to a second store.
    EXPECT_TRUE(PrefStore::Open(path)->All().empty());
}

// The child writes without end and sends each finished index through the pipe. The parent kills it
// once index 400 has arrived, then reopens the file and looks for everything that was reported.
TEST_F(PrefsFile, EveryCompletedWriteSurvivesSigkill) {
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipefd[0]);
        auto p = PrefStore::Open(path);
        for (int i = 0;; ++i) {
            p->SetInt("Counter", i);
            // Fifty keys are reused in turn: index 437 writes "437" to Key37, replacing "387".
            p->SetString("Key" + std::to_string(i % 50), std::to_string(i));
            // Report each completed pair of writes to the parent.
            if (::write(pipefd[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(pipefd[1]);
    // The parent has closed its own write end, so if the child dies early the read returns 0 and
    // the loop ends instead of blocking.
    int last = -1, v;
    while (last < 400 && ::read(pipefd[0], &v, sizeof v) == sizeof v) last = v;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(pipefd[0]);
    ASSERT_GE(last, 400);

    auto p = PrefStore::Open(path);
    EXPECT_GE(p->GetInt("Counter", -1), last);  // no completed write lost
    // The last 50 indexes touch each key once. The child may have run on after the last index
    // read, so with last at 400, Key1 may hold 351 or a later 401, but the remainder by 50 must
    // still match.
    for (int i = last - 49; i <= last; ++i) {
        const int got = std::stoi(p->GetString("Key" + std::to_string(i % 50), "-1"));
        EXPECT_GE(got, i);
        EXPECT_EQ(got % 50, i % 50);
    }
}

TEST_F(PrefsFile, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    {
        std::ofstream f(path, std::ios::binary);
        f << "this is not a preference store, just some bytes that used to be one";
    }
    LogCapture log;
    auto p = PrefStore::Open(path);
    ASSERT_TRUE(p);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "moved to"));
    p->SetInt("VehicleID", 1);
    EXPECT_EQ(PrefStore::Open(path)->GetInt("VehicleID"), 1);
    int aside = 0;
    // Exactly one file is expected, so the second open above must have accepted the fresh store
    // and not moved it aside as well.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST(Prefs, NonFiniteFloatIsRefused) {
    auto p = PrefStore::InMemory();
    LogCapture log;
    p->SetFloat("farClip", 300.0f);
    // The refused write must leave the earlier 300 in place and log one warning, while the valid
    // write before it logs none.
    p->SetFloat("farClip", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(p->GetFloat("farClip"), 300.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(PrefsFile, AForeignPrefsTableIsMovedAsideLikeADamagedFile) {
    {
        // This is a valid SQLite file, so opening it succeeds at that level; only the columns of
        // its prefs table differ from what the store can use.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(
            db, "CREATE TABLE prefs (name TEXT, value TEXT); INSERT INTO prefs VALUES ('a', 'b');",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    LogCapture log;
    auto p = PrefStore::Open(path);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "moved to"));
    p->SetInt("VehicleID", 1);
    EXPECT_EQ(PrefStore::Open(path)->GetInt("VehicleID"), 1);  // kept this time
}

TEST_F(PrefsFile, AStoreThatCannotBeWrittenIsReadAndTheRunKeepsChangesInMemory) {
    // The temporary store is destroyed at the end of this statement, so the parent no longer has
    // it open when the child takes its lock.
    PrefStore::Open(path)->SetInt("VehicleID", 2);
    // Another process holds the file: an exclusive lock in rollback-journal mode.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The journal mode matters: in write-ahead mode an exclusive transaction would still let
        // other connections read.
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c;
    // Blocks until the child has run its SQL, so the open below doesn't race with the locking.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        // The scope ends before the child is killed, so the store is also destroyed while the file
        // is still locked.
        LogCapture log;
        auto p = PrefStore::Open(path);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "will not be saved"));
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_FALSE(log.Contains("moved to"));
        EXPECT_EQ(p->GetInt("VehicleID"), 2);  // what the file holds is read
        p->SetInt("VehicleID", 5);             // kept for this run only
        EXPECT_EQ(p->GetInt("VehicleID"), 5);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child's death releases the lock. Reading 2 and not 5 shows that the change made in
    // memory never reached the file.
    EXPECT_EQ(PrefStore::Open(path)->GetInt("VehicleID"), 2);  // the file kept its settings
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos);
}
