// The installation as `make install` left it under TORVO_INSTALL_ROOT (the
// DESTDIR) and TORVO_INSTALL_PREFIX: every file where the manual page says
// and no other, the plugin file with the fields xboard reads, and the
// installed program, run from another directory, finding its book and
// writing pages whose images render. Run by tests/install/install_check.sh.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board_shot.h"
#include "console/settings.h"
#include "e2e.h"

namespace fs = std::filesystem;

namespace {

// An unset variable becomes an empty string, since building a std::string from a null pointer is
// undefined; SetUp then treats unset and empty alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The prefix is the path as the installed system would see it, without the root. At() joins by
// plain concatenation, so its argument must start with a slash.
struct Installed {
  std::string root = Env("TORVO_INSTALL_ROOT");
  std::string prefix = Env("TORVO_INSTALL_PREFIX");
  std::string At(const std::string& path) const { return root + path; }
};

// A file that cannot be opened gives an empty string. gzread returns 0 at the end and -1 on an
// error, so a damaged file yields only the text read before the damage.
std::string ReadGzip(const std::string& path) {
  std::string text;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return text;
  char buffer[4096];
  for (int n; (n = gzread(f, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  gzclose(f);
  return text;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The absolute paths the manual page's FILES section names (".I /path").
std::set<std::string> FilesOfTheManualPage(const std::string& page) {
  std::set<std::string> files;
  std::istringstream in(page);
  bool in_files = false;
  for (std::string line; std::getline(in, line);) {
    // Each section heading sets the flag anew, so paths set in italics under other headings are
    // not collected.
    if (line.rfind(".SH", 0) == 0) in_files = line == ".SH FILES";
    // Dropping three characters removes ".I " and keeps the slash: ".I /a/b" becomes "/a/b".
    if (in_files && line.rfind(".I /", 0) == 0) files.insert(line.substr(3));
  }
  return files;
}

class InstalledFiles : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on paths built from an
  // empty root or prefix.
  void SetUp() override {
    ASSERT_FALSE(in.root.empty() || in.prefix.empty())
        << "set TORVO_INSTALL_ROOT and TORVO_INSTALL_PREFIX (tests/install/install_check.sh does)";
  }
  Installed in;
};

}  // namespace

TEST_F(InstalledFiles, EveryFileWhereTheManualPageSays) {
  const std::string page = ReadGzip(in.At(in.prefix + "/share/man/man6/torvo.6.gz"));
  ASSERT_FALSE(page.empty()) << "no manual page at " << in.prefix << "/share/man/man6/torvo.6.gz";
  // The surrounding quotes make the version match whole, not as the start of a longer one.
  EXPECT_NE(page.find(std::string("\"Torvo ") + version_text + "\""), std::string::npos) << "the page's version";
  const std::set<std::string> named = FilesOfTheManualPage(page);
  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(in.root))
    if (!entry.is_directory()) installed.insert("/" + fs::relative(entry.path(), in.root).string());
  EXPECT_EQ(named, installed);
  // The slash after the prefix stops a sibling directory whose name merely begins with the prefix
  // from matching.
  for (const std::string& path : named) EXPECT_EQ(path.rfind(in.prefix + "/", 0), 0u) << path;
}

TEST_F(InstalledFiles, PluginFileHasTheFieldsXboardReads) {
  const std::vector<std::string> plugin = Lines(in.At(in.prefix + "/share/games/plugins/xboard/torvo.eng"));
  ASSERT_EQ(plugin.size(), 3u);
  EXPECT_EQ(plugin[0], "plugin spec 0.0");
  // The command: the installed program by its full path (root's PATH has no
  // /usr/games).
  EXPECT_EQ(plugin[1], in.prefix + "/games/torvo");
  // The plugin names the program without the root, so the root is added to reach the staged copy.
  EXPECT_EQ(access(in.At(plugin[1]).c_str(), X_OK), 0) << plugin[1];
  EXPECT_EQ(plugin[2], "chess");
  std::ifstream logo(in.At(in.prefix + "/share/games/plugins/logos/torvo.png"), std::ios::binary);
  // A missing or short logo leaves zero bytes here, and the signature comparison fails.
  std::string head(8, '\0');
  logo.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST_F(InstalledFiles, ProgramFindsItsBookAndWritesPagesThatRender) {
  // White mates at once with Ra8, so depth 2 is enough. The same placement is later compared with
  // the rendered page.
  constexpr char kPlacement[] = "6k1/5ppp/8/8/8/8/8/R5K1";
  e2e::Options o;
  o.binary = in.At(in.prefix + "/games/torvo");
  o.args = {"-xlog"};
  o.files = {{"mate.epd", std::string(kPlacement) + " w - - bm Ra8;\n"}};
  o.input = "bk\nwrite-html board.html\nsd 2\ntest-html mate.epd mate\nquit\n";
  const e2e::Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find(std::string("\ntorvo build: ") + version_text + "\n"), std::string::npos) << r.out;
  // The expected path includes the root, so a book found under the bare prefix would not pass.
  EXPECT_NE(r.out.find("\nOpening book: \"" + in.At(in.prefix + "/share/games/torvo/book.bin") + "\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nThe opening book was loaded and is ON."), std::string::npos);
  for (const char* image : {"bitmaps/wwk.bm", "mate/bitmaps/wwk.bm", "mate/bitmaps/bsq.bm"})
    EXPECT_TRUE(r.HasFile(image)) << image;
  ASSERT_TRUE(r.HasFile("mate/pos00001.html"));
  // Skipping comes last, so the file and output checks above still count without a browser.
  if (!board_shot::BrowserAvailable()) GTEST_SKIP() << "chromium is not installed";
  EXPECT_TRUE(board_shot::CopyShowsBoard(r.files, "mate/pos00001.html", kPlacement));
}

TEST_F(InstalledFiles, VersionOfTheInstalledProgram) {
  e2e::Options o;
  o.binary = in.At(in.prefix + "/games/torvo");
  for (const char* word : {"--version", "-v"}) {
    o.args = {word};
    const e2e::Result r = e2e::Run(o);
    // The whole output is compared, so a banner or prompt around the version line would fail.
    EXPECT_EQ(r.out, std::string("Torvo ") + version_text + "\n") << word;
    EXPECT_EQ(r.exit_status, 0) << word;
  }
}
