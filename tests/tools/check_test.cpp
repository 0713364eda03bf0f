// wz check, from its pieces to what it says of folders. What is spoiled in one way gets exactly the
// code of that way.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "packaging/ignore_rules.h"
#include "tests/builders/zip_builder.h"
#include "tests/tools/sample_application.h"
#include "tools/wz/check/engine_features.h"
#include "tools/wz/check/folder_check.h"
#include "tools/wz/check/json_tree.h"
#include "tools/wz/check/references.h"
#include "tools/wz/words/nearest.h"

namespace wzapp_test {
namespace {

namespace fs = std::filesystem;
using packaging::IgnoreRules;
using packaging::matchesGlob;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Codes = std::vector<std::string>;

// ---- JSON with places --------------------------------------------------------------------------

TEST(JsonTreeTest, KnowsWhereEachPartStands) {
  const std::string text = "{\n  \"a\\\"b\": [1, \"x,y\", {}],\n  \"c\" : true\n}\n";

  const wz::JsonText json = wz::readJsonText(text);

  ASSERT_TRUE(json.isJson) << json.problem;
  ASSERT_EQ(json.root.members.size(), 2U);
  const wz::JsonMember& list = json.root.members[0];
  EXPECT_EQ(list.key, "a\"b");
  EXPECT_EQ(list.offset, text.find("\"a"));
  EXPECT_EQ(list.value.offset, text.find('['));
  ASSERT_EQ(list.value.items.size(), 3U);
  EXPECT_EQ(list.value.items[1].offset, text.find("\"x,y\""));
  EXPECT_EQ(list.value.items[2].offset, text.find("{}"));
  EXPECT_EQ(json.root.members[1].offset, text.find("\"c\""));
  EXPECT_EQ(json.root.members[1].value.offset, text.find("true"));
}

TEST(JsonTreeTest, NamesThePlaceOfAMistake) {
  const wz::JsonText json = wz::readJsonText("{\n  \"a\": 1,\n}");

  EXPECT_FALSE(json.isJson);
  const wz::TextPlace place = wz::placeIn("{\n  \"a\": 1,\n}", json.offset);
  EXPECT_EQ(place.line, 3U);
  EXPECT_EQ(place.column, 1U);
}

TEST(JsonTreeTest, NestingHasALimit) {
  EXPECT_TRUE(wz::readJsonText(std::string(200, '[') + std::string(200, ']')).isJson);
  EXPECT_THAT(wz::readJsonText(std::string(1000000, '[')).problem, HasSubstr("256 levels"));
}

TEST(JsonTreeTest, ATextMayEndAnywhere) {
  const std::string whole = R"({"a": ["\u0041\\", -1.5e3, null], "b": {"c": false}})";
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(wz::readJsonText(whole.substr(0, size)).isJson) << size;
  }
  EXPECT_TRUE(wz::readJsonText(whole).isJson);
}

// ---- .wzignore ---------------------------------------------------------------------------------

struct GlobCase {
  const char *pattern, *text;
  bool matches;
};

TEST(GlobTest, FollowsTheSyntaxOfGit) {
  const GlobCase cases[] = {
      {"*.js", "a.js", true},  {"*.js", "a/b.js", false},
      {"a?c", "abc", true},    {"a?c", "a/c", false},
      {"**/x", "x", true},     {"**/x", "a/b/x", true},
      {"a/**", "a/b/c", true}, {"a/**", "a", false},
      {"a/**/b", "a/b", true}, {"a/**/b", "a/x/y/b", true},
      {"[a-c]x", "bx", true},  {"[!a-c]x", "bx", false},
      {"[]]x", "]x", true},    {"\\*", "*", true},
      {"\\*", "a", false},     {"a[", "a[", false},
      {"", "", true},          {"*", "", true},
  };
  for (const GlobCase& row : cases) {
    EXPECT_EQ(matchesGlob(row.pattern, row.text), row.matches) << row.pattern << " " << row.text;
  }
}

TEST(GlobTest, StarsDoNotTakeForEver) {
  EXPECT_FALSE(matchesGlob("*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a')));
}

TEST(IgnoreRulesTest, TheLastLineThatFitsDecides) {
  const IgnoreRules rules("# comment\n\n*.psd\n!keep.psd\n/top.txt\nsrc/\ndocs/*.md\nblank \r\n");

  EXPECT_TRUE(rules.isIgnored("img/a.psd", false));
  EXPECT_FALSE(rules.isIgnored("img/keep.psd", false));
  EXPECT_TRUE(rules.isIgnored("top.txt", false));
  EXPECT_FALSE(rules.isIgnored("a/top.txt", false));
  EXPECT_TRUE(rules.isIgnored("a/src", true));
  EXPECT_FALSE(rules.isIgnored("a/src", false));
  EXPECT_TRUE(rules.isIgnored("docs/a.md", false));
  EXPECT_FALSE(rules.isIgnored("x/docs/a.md", false));
  EXPECT_TRUE(rules.isIgnored("blank", false));
}

// ---- Nearest words -----------------------------------------------------------------------------

TEST(NearestTest, FindsWhatWasMeant) {
  const std::vector<std::string> known{"application", "sponsors", "desktop"};

  EXPECT_EQ(wz::nearest("aplication", known), "application");
  EXPECT_EQ(wz::nearest("Sponsor", known), "sponsors");
  EXPECT_EQ(wz::nearest("window", known), "");
}

// ---- References --------------------------------------------------------------------------------

std::vector<std::string> addressesIn(const std::string& name, const std::string& text) {
  std::vector<std::string> addresses;
  for (const wz::Reference& reference : wz::referencesIn(name, text)) {
    EXPECT_EQ(text.substr(reference.offset, reference.address.size()), reference.address);
    addresses.push_back(reference.address);
  }
  return addresses;
}

TEST(ReferencesTest, OfAPage) {
  EXPECT_THAT(addressesIn("a.html",
                          "<!-- <img src='no.png'> --><link href=a.css>"
                          "<img alt=\"src=x\" src=\"b.png?v=1\">"
                          "<a href='https://x.y/'>x</a><a href='#top'></a>"
                          "<script>var s = '<img src=\"no.png\">';\n"
                          "import './c.js';</script>"
                          "<style>p { background: url(d.png) }</style>"),
              ElementsAre("a.css", "b.png", "./c.js", "d.png"));
}

TEST(ReferencesTest, OfAStyle) {
  EXPECT_THAT(addressesIn("a.css",
                          "@import 'x.css'; /* url(no.png) */ a { b: url( \"y z.png\" ); "
                          "c: url(data:image/png;base64,AA) }"),
              ElementsAre("x.css", "y z.png"));
}

TEST(ReferencesTest, OfAScript) {
  EXPECT_THAT(addressesIn("a.mjs",
                          "import {\n  a,\n  b\n} from './b.mjs';\nimport 'bare';\n"
                          "export * from \"../c.mjs\";\nexport const u = './no.html';\nconst t = "
                          "'import \"./no.js\"';\n"),
              ElementsAre("./b.mjs", "../c.mjs"));
}

TEST(ReferencesTest, OtherFilesAskForNothing) {
  EXPECT_THAT(wz::referencesIn("a.txt", "<img src=x>"), IsEmpty());
}

TEST(ReferencesTest, LeadSomewhere) {
  EXPECT_EQ(wz::targetOf("../img/a%20b.png", "css/x/app.css").name, "css/img/a b.png");
  EXPECT_EQ(wz::targetOf("/a.js", "css/app.css").name, "a.js");
  EXPECT_FALSE(wz::targetOf("../a.js", "css/app.css").leaves);
  EXPECT_TRUE(wz::targetOf("../a.js", "app.css").leaves);
}

// ---- Engines -----------------------------------------------------------------------------------

TEST(EngineTest, NewerThingsAreNamedOnce) {
  const std::string script = "const a = b?.c ?? 1; // x?.y\nconst d = e?.f;\n";

  const auto found = wz::newerFeaturesIn("a.js", script, 60);

  ASSERT_EQ(found.size(), 2U);
  EXPECT_STREQ(found[0].name, "optional chaining");
  EXPECT_EQ(found[0].offset, script.find("?."));
  EXPECT_THAT(wz::newerFeaturesIn("a.js", script, 80), IsEmpty());
  EXPECT_EQ(wz::newerFeaturesIn("a.css", "a { inset: 0 }", 80).size(), 1U);
}

// ---- Folders -----------------------------------------------------------------------------------

Codes codesOf(const wz::CheckReport& report) {
  Codes codes;
  for (const wz::Diagnostic& diagnostic : report.diagnostics) codes.push_back(diagnostic.code);
  return codes;
}

TEST(FolderCheckTest, ASoundFolderHasNoFinding) {
  const SampleApplication app;

  const wz::CheckReport report = wz::checkFolder(app.path(), {});

  EXPECT_THAT(codesOf(report), IsEmpty());
  EXPECT_THAT(report.ids, ElementsAre("shop"));
}

struct Spoiling {
  const char* code;
  std::function<void(const SampleApplication& app)> spoil;
  unsigned engine = 0;
};

// The sample's manifest with something else at the end.
std::string manifestWith(const std::string& member) {
  return R"({"application": {"id": "shop", "version": "1.2"}, "sponsors": ["123456"],
 "desktop": {"file": "index.html"}, )" +
         member + "}";
}

Spoiling manifest(const char* code, const std::string& text) {
  return {code, [text](const SampleApplication& app) { app.write("manifest.mft", text); }};
}

Spoiling member(const char* code, const std::string& text) {
  return manifest(code, manifestWith(text));
}

Spoiling file(const char* code, const std::string& name, const std::string& content,
              unsigned engine = 0) {
  return {code, [name, content](const SampleApplication& app) { app.write(name, content); },
          engine};
}

std::string sections(const std::string& id) {
  return "[application]\nid = " + id +
         "\n[install]\nappid = shop\nsponsor = 123456\n[desktop]\nfile = index.html\n";
}

const std::vector<Spoiling>& spoilings() {
  static const std::vector<Spoiling> rows = {
      {"WZ-0701", [](const SampleApplication& app) { fs::remove(app / "manifest.mft"); }},
      manifest("WZ-0702", "{\"application\": {\"id\": \"shop\",}}"),
      manifest("WZ-0703", std::string(wz::kByteOrderMark) + kShopManifest),
      manifest("WZ-0704", "neither\n"),
      manifest("WZ-0705", sections("shop")),
      member("WZ-0706", R"("exports_api": [], "exports_api": [])"),
      member("WZ-0707", R"("export_api": [])"),
      member("WZ-0708", R"("imports_api": {})"),
      manifest("WZ-0710", R"({"application": {}, "desktop": {"file": "index.html"}})"),
      manifest("WZ-0711", R"({"application": {"id": "a/b"}, "desktop": {"file": "index.html"}})"),
      file("WZ-0712", "data/other.mft", "{}"),
      manifest("WZ-0713", sections("till")),
      manifest("WZ-0714", R"({"application": {"id": "shop"}, "sponsors": ["12"],
                              "desktop": {"file": "index.html"}})"),
      member("WZ-0720", R"("exports_sdk": {"triggers_version": 1.10})"),
      member("WZ-0721", R"("exports_sdk": {"triggers_version": "v1"})"),
      member("WZ-0722", R"("imports_sdk": {"triggers_min_version": "1.2.0"})"),
      member("WZ-0723", R"("imports_sdk": {"triggers_min_version": "2",
                           "triggers_max_version": "1"})"),
      member("WZ-0724", R"("imports_sdk": {"wzruntime_max_version": "2.46"})"),
      member("WZ-0730", R"("imports_hardware": {"platforms": []})"),
      member("WZ-0732", R"("imports_trigger": [{"name": "x"}])"),
      file("WZ-0740", "confApp.json", "{,}"),
      file("WZ-0740", "confOwner.json", "{,}"),
      {"WZ-0803",
       [](const SampleApplication& app) { fs::create_symlink("index.html", app / "link"); }},
      file("WZ-0804", "a\\b", ""),
      file("WZ-0805", std::string(100, 'a') + "/" + std::string(160, 'b'), ""),
      manifest("WZ-0810", R"({"application": {"id": "shop"}, "desktop": {"file": "none.html"}})"),
      manifest("WZ-0811", R"({"application": {"id": "shop"}})"),
      manifest("WZ-0812", R"({"application": {"id": "shop"}, "desktop": {"file": "index.html",
                              "icon": "none.svg"}})"),
      file("WZ-0813", "index.html", "<img src=img/none.svg>"),
      file("WZ-0814", "index.html", "<img src=img/Logo.svg>"),
      file("WZ-0815", "index.html", "<img src=../logo.svg>"),
      file("WZ-0816", "app.js", "a = b?.c;", 60),
      file("WZ-0820", "my.pem", "-----BEGIN RSA PRIVATE KEY-----\n"),
      file("WZ-0821", "node_modules/x/index.js", ""),
      file("WZ-0822", "CVS/Root", ""),
      file("WZ-0823", "index.html~", ""),
      file("WZ-0824", "film.mp4", std::string(std::size_t{7} << 20, 'x')),
      file("WZ-0825", "shop-1.0.zip",
           ZipBuilder().stored("SHOP.ZIP", "").stored("SHOP.P7S", "").build()),
  };
  return rows;
}

TEST(FolderCheckTest, WhatIsSpoiledInOneWayGetsItsCode) {
  for (const Spoiling& row : spoilings()) {
    const SampleApplication app;
    row.spoil(app);
    wz::CheckOptions options;
    options.engine = row.engine;

    const Codes codes = codesOf(wz::checkFolder(app.path(), options));

    // A manifest that is replaced by a few sections or members may lack more than one thing.
    EXPECT_THAT(codes, testing::Contains(row.code));
    for (const std::string& code : codes) {
      const bool isAlso = code == "WZ-0707" && std::string(row.code) == "WZ-0732";
      const bool isForm = code == "WZ-0705" && std::string(row.code) == "WZ-0713";
      EXPECT_TRUE(code == row.code || isAlso || isForm) << row.code << " also gives " << code;
    }
  }
}

// Of the families of manifests and files.
TEST(FolderCheckTest, EveryCodeIsProvoked) {
  std::set<std::string> provoked;
  for (const Spoiling& row : spoilings()) provoked.insert(row.code);
  // In tests of their own below.
  for (const char* const code : {"WZ-0731", "WZ-0801", "WZ-0802"}) provoked.insert(code);
  for (const auto family : {wz::manifestCodes, wz::fileCodes}) {
    for (const wz::Code& code : family()) EXPECT_TRUE(provoked.contains(code.id)) << code.id;
  }
}

TEST(FolderCheckTest, AMistakeHasLineAndColumn) {
  const SampleApplication app;
  app.write("manifest.mft", "{\n  \"application\": {\"id\": \"shop\"},\n  \"sponsers\": []\n}\n");

  const wz::CheckReport report = wz::checkFolder(app.path(), {});

  ASSERT_FALSE(report.diagnostics.empty());
  EXPECT_EQ(wz::textOf(report.diagnostics[0]),
            app / "manifest.mft" +
                ":3:3: warning: the manifest has no key sponsers; did you mean "
                "sponsors? [WZ-0707]");
}

TEST(FolderCheckTest, WhatIsNoFolderIsSaid) {
  EXPECT_THAT(codesOf(wz::checkFolder("/nowhere", {})), ElementsAre("WZ-0801"));
}

TEST(FolderCheckTest, AManifestThatIsNotThereIsSaidSo) {
  const TemporaryDirectory folder;

  const wz::CheckReport report = wz::checkFolder(folder.path(), {});

  ASSERT_THAT(codesOf(report), ElementsAre("WZ-0701"));
  EXPECT_THAT(report.diagnostics[0].message, HasSubstr("manifest.mft is not there; every"));
}

// Root may read every file, but nobody one whose path is too long.
TEST(FolderCheckTest, AFolderThatCannotBeReadIsSaid) {
  const SampleApplication app;
  int at = open(app.path().c_str(), O_RDONLY | O_DIRECTORY);
  const std::string name(250, 'd');
  for (int depth = 0; depth < 20; ++depth) {
    ASSERT_EQ(mkdirat(at, name.c_str(), 0700), 0);
    const int below = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(at);
    at = below;
  }
  close(at);

  EXPECT_THAT(codesOf(wz::checkFolder(app.path(), {})), ElementsAre("WZ-0802"));
}

TEST(FolderCheckTest, IgnoredFilesAreNotLookedAt) {
  const SampleApplication app;
  app.write(".wzignore", "node_modules/\n*.pem\n");
  app.write("node_modules/x.js", "");
  app.write("my.pem", "-----BEGIN PRIVATE KEY-----\n");

  EXPECT_THAT(codesOf(wz::checkFolder(app.path(), {})), IsEmpty());
}

TEST(FolderCheckTest, AFileThatIsIgnoredIsMissed) {
  const SampleApplication app;
  app.write(".wzignore", "*.svg\n");
  app.write("index.html", "<img src=img/logo.svg>");

  EXPECT_THAT(codesOf(wz::checkFolder(app.path(), {})), ElementsAre("WZ-0813"));
}

TEST(FolderCheckTest, TwoOfOneIdAreSaid) {
  const SampleApplication app, other;
  std::vector<wz::CheckReport> reports{wz::checkFolder(app.path(), {}),
                                       wz::checkFolder(other.path(), {})};

  wz::checkTogether(reports);

  EXPECT_THAT(codesOf(reports[1]), ElementsAre("WZ-0712"));
}

TEST(FolderCheckTest, ExportsThatEndWithAnotherApplicationAreSaid) {
  const SampleApplication app, other;
  other.write("manifest.mft",
              R"({"application": {"id": "shop2"}, "desktop": {"file": "index.html"}})");
  std::vector<wz::CheckReport> reports{wz::checkFolder(app.path(), {}),
                                       wz::checkFolder(other.path(), {})};

  wz::checkTogether(reports);

  EXPECT_THAT(codesOf(reports[0]), IsEmpty());
  EXPECT_THAT(codesOf(reports[1]), ElementsAre("WZ-0731"));
}

TEST(FolderCheckTest, WhatIsAllowedDoesNotCount) {
  const SampleApplication app;
  app.write("node_modules/x.js", "");
  std::vector<wz::CheckReport> reports{wz::checkFolder(app.path(), {})};

  wz::dropAllowed({"WZ-0821"}, reports);

  EXPECT_THAT(codesOf(reports[0]), IsEmpty());
}

}  // namespace
}  // namespace wzapp_test
