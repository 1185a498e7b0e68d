#include "support/Seed.h"
#include <KblLogger/LogSinks.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using KBL::maskSecrets;

namespace {

struct Masked {
  std::string text;
  std::string expected;
};

void expectMasked(const std::vector<Masked>& rows) {
  for (const Masked& row : rows) EXPECT_EQ(maskSecrets(row.text), row.expected);
}

void expectUnchanged(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) EXPECT_EQ(maskSecrets(text), text);
}

}  // namespace

TEST(SecretMask, HidesQueryParameters) {
  expectMasked({
      {"https://h/p?access_token=ya29.a-b_c&x=1", "https://h/p?access_token=***&x=1"},
      {"https://h/p?x=1&refresh_token=1//0g", "https://h/p?x=1&refresh_token=***"},
      {"token=abc", "token=***"},
      {"token=a-b._~c!*()d", "token=***"},
      {"https://h/cb?state=s&code=4/0AY-x#end", "https://h/cb?state=s&code=***#end"},
      {"client_secret=GOCSPX-1&app_secret=two", "client_secret=***&app_secret=***"},
      {"oauth_verifier=a&code_verifier=b&x=1", "oauth_verifier=***&code_verifier=***&x=1"},
      {"oauth_token=a&oauth_token_secret=b", "oauth_token=***&oauth_token_secret=***"},
      {"POST body grant_type=x&auth_code=q&open_id=o-1 sent",
       "POST body grant_type=x&auth_code=***&open_id=*** sent"},
      {"(https://h?token=abc) next", "(https://h?token=*** next"},
      {"a?token=abc\nb?token=def", "a?token=***\nb?token=***"},
      {"'https://h?token=abc'", "'https://h?token=***'"},
      {"token=a~b.c_d-e+f/g= rest", "token=*** rest"},
  });
}

TEST(SecretMask, TakesNamesInAnyCase) {
  expectMasked({
      {"ACCESS_TOKEN=abc", "ACCESS_TOKEN=***"},
      {"accessToken=abc", "accessToken=***"},
      {"{\"Refresh_Token\": \"abc\"}", "{\"Refresh_Token\": \"***\"}"},
      {"AUTHORIZATION: BEARER abc", "AUTHORIZATION: BEARER ***"},
  });
}

TEST(SecretMask, HidesParametersInsideAnEncodedAddress) {
  expectMasked({
      {"redirect=https%3A%2F%2Fh%3Fcode%3D4-abc%26state%3Ds",
       "redirect=https%3A%2F%2Fh%3Fcode%3D***%26state%3Ds"},
      {"x=a%26access_token%3dabc&y=2", "x=a%26access_token%3d***&y=2"},
      {"x=a%26user_code%3d7x", "x=a%26user_code%3d***"},
  });
}

TEST(SecretMask, HidesJsonMembers) {
  expectMasked({
      {R"({"access_token":"abc","expires_in":3600})", R"({"access_token":"***","expires_in":3600})"},
      {R"({"refresh_token" : "a\"b\\", "x":"y"})", R"({"refresh_token" : "***", "x":"y"})"},
      {R"({"code":"4/abc"})", R"({"code":"***"})"},
      {R"({"client_secret":"s","open_id":"o","app_secret":"q"})",
       R"({"client_secret":"***","open_id":"***","app_secret":"***"})"},
      {R"({'access_token': 'abc'})", R"({'access_token': '***'})"},
      {R"("{\"token\":\"a\\\"b\\\\\",\"x\":\"y\"}")", R"("{\"token\":\"***\",\"x\":\"y\"}")"},
      {R"({"token":"never closed)", R"({"token":"***)"},
      {R"("{\"access_token\":\"abc\",\"x\":\"y\"}")", R"("{\"access_token\":\"***\",\"x\":\"y\"}")"},
  });
}

TEST(SecretMask, HidesBearersAndOtherCredentials) {
  expectMasked({
      {"Authorization: Bearer ya29.abc", "Authorization: Bearer ***"},
      {"authorization: bearer  abc, next", "authorization: bearer  ***, next"},
      {R"({"Authorization": "Bearer abc"})", R"({"Authorization": "Bearer ***"})"},
      {"sent Bearer abc=", "sent Bearer ***"},
      {"sent Bearer a~b.c_d-e+f/g= rest", "sent Bearer *** rest"},
      {"Proxy-Authorization: Basic dXNlcjpw", "Proxy-Authorization: ***"},
      {"Authorization: OAuth realm=\"x\"", "Authorization: ***\"x\""},
  });
}

TEST(SecretMask, HidesHeadersThatAServerQuotes) {
  expectMasked({
      {"X-App-Secret: v-1, X-Lang: de", "X-App-Secret: ***, X-Lang: de"},
      {"x-app-secret:1234\r\nX-Lang: de", "x-app-secret:***\r\nX-Lang: de"},
      {"you sent Bearer: v and nothing else", "you sent Bearer: *** and nothing else"},
      {"X-Access-Token:\tv", "X-Access-Token:\t***"},
      {R"({"sent":"X-App-Secret: v\r\n"})", R"({"sent":"X-App-Secret: ***\r\n"})"},
      {"password: p", "password: ***"},
  });
  expectUnchanged(
      {"error code: none", "last token: 12", "AccessToken::tick", "X-App-Secret:", "X-App-Secret: "});
}

TEST(SecretMask, HidesMembersThatAreNumbersOrArrays) {
  expectMasked({
      {R"({"access_token":123456789,"expires_in":3600})", R"({"access_token":***,"expires_in":3600})"},
      {R"({"access_token" : -1.5e+3})", R"({"access_token" : ***})"},
      {R"({"access_token":["a","b\"c"],"x":["y"]})", R"({"access_token":["***","***"],"x":["y"]})"},
      {R"({"access_token": [ 12 , "b" ],"x":1})", R"({"access_token": [ *** , "***" ],"x":1})"},
      {R"({"access_token":[["a"],"b"]})", R"({"access_token":[["***"],"b"]})"},
      {R"("{\"access_token\":[\"a\",\"b\"],\"x\":\"y\"}")",
       R"("{\"access_token\":[\"***\",\"***\"],\"x\":\"y\"}")"},
      {R"({"access_token":["never closed)", R"({"access_token":["***)"},
  });
  expectUnchanged({R"({"access_token":true})", R"({"access_token":[]})", R"({"code":140013})",
                   R"({"access_token":{"kind":"none"}})"});
}

TEST(SecretMask, HidesUserAndPasswordOfAnAddress) {
  expectMasked({
      {"proxy http://me:p%40ss@proxy.test:8080 refused", "proxy http://***@proxy.test:8080 refused"},
      {"socks5://me:p@s@s@proxy.test/a@b", "socks5://***@proxy.test/a@b"},
      {"https://token@h/p?x=1", "https://***@h/p?x=1"},
  });
  expectUnchanged({"https://h/p?mail=me@h", "https://h", "me@h", "://", "see https://h, or write to me@h"});
}

TEST(SecretMask, HidesTheSessionOfAnUpload) {
  expectMasked({
      {"https://h/upload?uploadType=resumable&upload_id=AB-c_9&x=1",
       "https://h/upload?uploadType=resumable&upload_id=***&x=1"},
      {R"({"upload_id":"AB"})", R"({"upload_id":"***"})"},
  });
}

TEST(SecretMask, HidesTheStoredLoginsOfScripts) {
  expectMasked({
      {"py_msg: mt1.eNqLVkpLTE5N_ys-PVt", "py_msg: mt1.***"},
      {"token \"mt1.abc\" given", "token \"mt1.***\" given"},
  });
  expectUnchanged({"mt1 alone", "amt1.abc", "mt1.***"});
}

TEST(SecretMask, LeavesWhatIsMaskedAlready) {
  expectUnchanged({
      "access_token=abc***hij!",
      "token=***",
      R"({"refresh_token":"ab**efg"})",
      "Authorization: Bearer ***",
      "Bearer ab**efg",
      "ema_youtube.1, refresh token:abc***hij!",
  });
  const std::string once = maskSecrets("https://h?access_token=abc&code=def Bearer ghi {\"token\":\"jkl\"}");
  EXPECT_EQ(maskSecrets(once), once);
}

TEST(SecretMask, StarsInTheWrongPlaceHideNothing) {
  expectMasked({
      {"token=*secret-secret", "token=***"},
      {"token=secret*secret", "token=***"},
      {"token=**", "token=***"},
  });
}

TEST(SecretMask, LeavesEverythingElse) {
  expectUnchanged({
      "",
      "plain words about a token and a code",
      "error code=140013, text",
      R"({"code":0,"msg":"token expired"})",
      R"({"code":"-10003"})",
      "is_callback_token: 1",
      "token=",
      R"({"access_token":""})",
      R"({"access_token":null})",
      "barcode=abc",
      "tokens=5",
      "the bearer",
      "Authorization",
      "100% of %3",
      "\xE6\xB5\x8B=\xE8\xAF\x95",
  });
}

TEST(SecretMask, NoTextMakesItFailOrForget) {
  std::mt19937_64 random = seededGenerator();
  const std::vector<std::string> pieces = {"token",
                                           "=",
                                           "%3D",
                                           "\"",
                                           "'",
                                           ":",
                                           "\\",
                                           "Bearer",
                                           " ",
                                           "code",
                                           "Authorization",
                                           "&",
                                           "***",
                                           "x",
                                           "\n",
                                           "{",
                                           "}",
                                           std::string(1, '\0'),
                                           "\xFF"};
  constexpr int rounds = 20'000;
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    const std::size_t count = random() % 12;
    for (std::size_t piece = 0; piece < count; ++piece) text += pieces[random() % pieces.size()];

    const std::string masked = maskSecrets(text);

    ASSERT_EQ(masked.find("SECRET"), std::string::npos);
    ASSERT_EQ(maskSecrets(text + "&access_token=SECRET").find("SECRET"), std::string::npos) << text;
  }
}

TEST(SecretMask, LongTextsTakeLinearTime) {
  std::string text;
  for (int count = 0; count < 100'000; ++count) text += "token\"\"\"\\ bearer";
  const auto begin = std::chrono::steady_clock::now();

  (void)maskSecrets(text);

  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}
