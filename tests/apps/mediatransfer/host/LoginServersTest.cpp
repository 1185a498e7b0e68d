#include "host/DataFolders.h"
#include "host/LoginLock.h"
#include "host/LoginOrigin.h"
#include "host/ServerOrigin.h"
#include "options/Failure.h"
#include "support/TemporaryDirectory.h"
#include <BsCloudConfig/BsCloudConfig.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace host {
namespace {

TEST(ServerOrigin, IsSchemeHostAndPort) {
  EXPECT_EQ(originOf("https://Account.Example/token?x=1"), "https://account.example");
  EXPECT_EQ(originOf("HTTPS://account.example:443"), "https://account.example");
  EXPECT_EQ(originOf("http://account.example:80/a"), "http://account.example");
  EXPECT_EQ(originOf("http://account.example:443/a"), "http://account.example:443");
  EXPECT_EQ(originOf("https://me:pass@account.example:8443#x"), "https://account.example:8443");
  EXPECT_EQ(originOf("https://good.example\\@bad.example/"), "https://good.example");
  EXPECT_EQ(originOf("http://[::1]:80/"), "http://[::1]");
  EXPECT_EQ(originOf("ftp://account.example"), "");
  EXPECT_EQ(originOf("account.example"), "");
  EXPECT_EQ(originOf("https:///x"), "");
}

TEST(ServerOrigin, OfTheAccountServerIsAllThatARenewalAsks) {
  KBL::setCloudConfig({{"urlLFServerUserSupportToken", "https://b.example/token"},
                       {"urlLFServerClientCredentials", "https://a.example/own"},
                       {"urlUserSupportQueryConsume", "https://A.example/consume"},
                       {"urlExternlMediaAuthYoutubeUpload", "https://c.example/upload"}});
  EXPECT_EQ(accountServerOrigin(), "https://a.example https://b.example");
  KBL::clearCloudConfig();
  EXPECT_EQ(accountServerOrigin(), "");
}

class LoginServers : public testing::Test {
 protected:
  LoginOrigin at(const std::string& server) const { return {record, server}; }
  static void accept(const LoginOrigin& origin) { EXPECT_NO_THROW(origin.require("sign in")); }
  static void refuse(const LoginOrigin& origin) { EXPECT_THROW(origin.require("sign in"), Failure); }

  TemporaryDirectory folder;
  const std::string record = folder.file("origin");
};

TEST_F(LoginServers, FirstOneUsedIsTheLogins) {
  accept(at("https://a"));
  refuse(at("https://b"));
  accept(at("https://a"));
  accept(at(""));
}

TEST_F(LoginServers, LoginOnItsWayIsNobodysUntilItIsKept) {
  at("https://a").keep();
  LoginOrigin there = at("https://b");
  there.begin();
  refuse(at("https://a"));
  refuse(at("https://b"));
  there.keep();
  accept(at("https://b"));
  refuse(at("https://a"));
}

TEST_F(LoginServers, FailedLoginPutsTheFormerOneBack) {
  LoginOrigin first = at("https://a");
  first.begin();
  first.putBack();
  EXPECT_EQ(folder.read("origin"), "");
  at("https://a").keep();
  LoginOrigin there = at("https://b");
  there.begin();
  there.putBack();
  accept(at("https://a"));
}

TEST_F(LoginServers, OneLockHolderAtATime) {
  const std::string path = folder.file("lock");
  FileLock first;
  FileLock second;
  EXPECT_EQ(first.tryTake(path), FileLock::State::taken);
  EXPECT_EQ(second.tryTake(path), FileLock::State::busy);
  first.release();
  EXPECT_EQ(second.tryTake(path), FileLock::State::taken);
  EXPECT_EQ(second.tryTake(folder.file("none/lock")), FileLock::State::unusable);
}

TEST_F(LoginServers, WaitForTheLockHasAnEnd) {
  const std::string path = folder.file("lock");
  FileLock holder;
  ASSERT_EQ(holder.tryTake(path), FileLock::State::taken);
  LoginLock lock;
  EXPECT_THROW(lock.take(
                   path, [] {}, std::chrono::milliseconds(30)),
               Failure);
  holder.release();
  EXPECT_NO_THROW(lock.take(path, [] {}));
  EXPECT_EQ(holder.tryTake(path), FileLock::State::busy);
  EXPECT_THROW(LoginLock().take(folder.file("none/lock"), [] {}), Failure);
}

TEST(DataFoldersOfStandIns, LieWithThem) {
  const DataFolders real = dataFolders("/some/cache", "", false);
  EXPECT_TRUE(real.cache.ends_with("/some/cache"));
  EXPECT_EQ(real.key, real.cache + ".key");
  const DataFolders standIns = dataFolders("/some/cache", "", true);
  EXPECT_EQ(standIns.sandboxState, real.sandboxState);
  EXPECT_EQ(standIns.sandboxState, real.cache + ".sandbox");
  EXPECT_EQ(standIns.cache, real.sandboxState + "/cache");
  EXPECT_EQ(standIns.key, real.sandboxState);
}

}  // namespace
}  // namespace host
