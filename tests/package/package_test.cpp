// The Debian packages that scripts/package builds with dpkg-buildpackage
// (scripts/test builds them before the tests run): the files, control
// fields and conffile of the package, its debug symbols package, lintian's
// verdict on the .changes, the hardening of the program, the desktop entry,
// AppStream metainfo, manual pages and bash completion; then its program,
// unpacked into a folder of its own (nothing is installed on the machine),
// exporting the sample shop through each way of naming the shop folder,
// and its dialog started from the desktop entry's Exec line on a virtual
// display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/components.h"
#include "tests/common/temp_folder.h"
#include "tests/ui/x_windows.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line (a pipeline too); its output and errors kept
// apart.
Outcome RunShell(const std::string& command) {
  TempFolder capture;
  Outcome outcome;
  int status = std::system(
      ("{ " + command + "\n} >" + Quoted(capture.Path("out")) + " 2>" + Quoted(capture.Path("err")) + " </dev/null").c_str());
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = capture.Read("out");
  outcome.err = capture.Read("err");
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The package, unpacked with dpkg-deb into a folder of the test.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat package, program;
    if (stat(BREVAN_PACKAGE_FILE, &package) != 0)
      BREVAN_MISSING_COMPONENT("no package " BREVAN_PACKAGE_FILE " (scripts/package builds it)");
    if (stat(BREVAN_EXECUTABLE, &program) == 0 && package.st_mtim.tv_sec < program.st_mtim.tv_sec)
      BREVAN_MISSING_COMPONENT(BREVAN_PACKAGE_FILE " is older than the program built (run scripts/package)");
    Outcome unpacked = RunShell("dpkg-deb -x " + Quoted(BREVAN_PACKAGE_FILE) + " " + Quoted(root.path()));
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  }

  std::string Field(const std::string& name) {
    return RunShell("dpkg-deb -f " + Quoted(BREVAN_PACKAGE_FILE) + " " + name).out;
  }
  // A manual page as man shows it on an 80-column terminal; its warnings
  // (and man's own complaints) in `warnings`.
  std::string Rendered(const std::string& page, std::string* warnings) {
    Outcome shown = RunShell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + Quoted(root.Path(page)));
    EXPECT_EQ(shown.status, 0) << page;
    *warnings = shown.err;
    return shown.out;
  }

  TempFolder root;
};

TEST_F(PackageTest, HoldsTheProgramItsEntryIconsManualPagesAndDocuments) {
  // The package's own listing: its regular files, all owned by root and
  // dated by the changelog's newest entry, whenever the package was built.
  const std::string changed =
      RunShell("date -u -d @\"$(dpkg-parsechangelog -l " BREVAN_SOURCE_DIR "/debian/changelog -S Timestamp)\" "
               "'+%Y-%m-%d %H:%M'").out;
  std::set<std::string> files;
  for (const std::string& line : Lines(RunShell("TZ=UTC dpkg-deb -c " + Quoted(BREVAN_PACKAGE_FILE)).out)) {
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    EXPECT_EQ(date + " " + time + "\n", changed) << line;
    if (mode[0] == '-') files.insert(path.substr(path.rfind("./", 0) == 0 ? 2 : 0));
  }
  std::set<std::string> expected = {
      "etc/brevan/brevan.ini",
      "usr/bin/brevan",
      "usr/share/applications/brevan.desktop",
      "usr/share/bash-completion/completions/brevan",
      "usr/share/icons/hicolor/scalable/apps/brevan.svg",
      "usr/share/man/man1/brevan.1.gz",
      "usr/share/man/ru/man1/brevan.1.gz",
      "usr/share/metainfo/org.example.brevan.metainfo.xml",
      "usr/share/doc/brevan/README.Debian.gz",
      "usr/share/doc/brevan/copyright",
      "usr/share/doc/brevan/changelog.gz",
  };
  const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
  for (int size : sizes)
    expected.insert("usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/brevan.png");
  EXPECT_EQ(files, expected);

  // Each icon is a PNG file of the size its folder names.
  for (int size : sizes) {
    std::string png = TempFolder::ReadFile(root.Path("usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                                     std::to_string(size) + "/apps/brevan.png"));
    ASSERT_GE(png.size(), 24u) << size;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << size;
    auto number = [&](size_t at) {
      return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
             (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
             (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(number(16), static_cast<uint32_t>(size));
    EXPECT_EQ(number(20), static_cast<uint32_t>(size));
  }
  struct stat program;
  ASSERT_EQ(stat(root.Path("usr/bin/brevan").c_str(), &program), 0);
  EXPECT_EQ(program.st_mode & 07777, 0755u);
  EXPECT_NE(TempFolder::ReadFile(root.Path("usr/share/doc/brevan/copyright")).find("Upstream-Name: brevan"),
            std::string::npos);
  // The kept changelog, its newest entry the package's version.
  EXPECT_EQ(RunShell("zcat " + Quoted(root.Path("usr/share/doc/brevan/changelog.gz")) + " | head -n 1").out.rfind(
                "brevan (" BREVAN_PACKAGE_VERSION ") ", 0),
            0u);
  // The user's README speaks of the installed program, not of a build.
  std::string readme = RunShell("zcat " + Quoted(root.Path("usr/share/doc/brevan/README.Debian.gz"))).out;
  EXPECT_NE(readme.find("/etc/brevan/brevan.ini"), std::string::npos);
  for (const char* developers : {"scripts/", "build/", ".png"}) EXPECT_EQ(readme.find(developers), std::string::npos);
}

// The machine's settings file is a conffile, and every setting in it is
// commented out: installing the package changes nothing by itself.
TEST_F(PackageTest, MachineSettingsAreACommentedConffile) {
  TempFolder control;
  ASSERT_EQ(RunShell("dpkg-deb -e " + Quoted(BREVAN_PACKAGE_FILE) + " " + Quoted(control.path())).status, 0);
  EXPECT_EQ(control.Read("conffiles"), "/etc/brevan/brevan.ini\n");
  std::string settings = TempFolder::ReadFile(root.Path("etc/brevan/brevan.ini"));
  for (const std::string& line : Lines(settings))
    EXPECT_TRUE(line.empty() || line[0] == ';' || line == "[General]") << line;
  EXPECT_NE(settings.find(";shop folder="), std::string::npos);
}

// The debug symbols come in brevan-dbgsym, found by the program's build id.
TEST_F(PackageTest, DebugSymbolsPackageMatchesTheProgram) {
  EXPECT_EQ(RunShell("dpkg-deb -f " + Quoted(BREVAN_DBGSYM_FILE) + " Package").out, "brevan-dbgsym\n");
  std::string notes = RunShell("readelf -n " + Quoted(root.Path("usr/bin/brevan"))).out;
  std::smatch id;
  ASSERT_TRUE(std::regex_search(notes, id, std::regex("Build ID: ([0-9a-f]{2})([0-9a-f]+)"))) << notes;
  std::string debug = "usr/lib/debug/.build-id/" + id[1].str() + "/" + id[2].str() + ".debug";
  EXPECT_NE(RunShell("dpkg-deb -c " + Quoted(BREVAN_DBGSYM_FILE)).out.find("./" + debug), std::string::npos) << debug;
}

// Version and dependencies: the build's own version, the libraries the
// program links, nothing the build or the tests alone need.
TEST_F(PackageTest, ControlFieldsNameTheBuildsVersionAndOnlyRuntimeLibraries) {
  EXPECT_EQ(Field("Package"), "brevan\n");
  EXPECT_EQ(Field("Version"), BREVAN_PACKAGE_VERSION "\n");
  EXPECT_EQ(Field("Architecture"), RunShell("dpkg --print-architecture").out);
  std::string depends = Field("Depends");
  for (const char* library : {"libc6", "libsqlite3-0", "libfbclient2", "libwxgtk3.2-1", "zlib1g"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
  // TZ names a zone only where the zone files are.
  EXPECT_EQ(depends.rfind("tzdata, ", 0), 0u) << depends;
  EXPECT_EQ(Field("Recommends"), "xdg-user-dirs, xdg-utils\n");
  // Every name in scripts/packages.txt but tzdata is a build tool, a -dev
  // package or a test's tool: none belongs in Depends.
  std::set<std::string> named;
  const std::regex separator("[,|]"), packageName("[a-z0-9][a-z0-9.+-]*");
  for (std::sregex_token_iterator item(depends.begin(), depends.end(), separator, -1), end; item != end; ++item) {
    std::string text = *item;
    std::smatch name;
    if (std::regex_search(text, name, packageName)) named.insert(name.str());
  }
  std::ifstream list(BREVAN_SOURCE_DIR "/scripts/packages.txt");
  int buildOnly = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#' || line == "tzdata") continue;
    ++buildOnly;
    EXPECT_EQ(named.count(line), 0u) << line << " in Depends: " << depends;
  }
  EXPECT_GT(buildOnly, 0) << "scripts/packages.txt was read";
  for (const std::string& name : named) {
    EXPECT_EQ(name.find("-dev"), std::string::npos) << name;
    EXPECT_EQ(name.find("xlsxwriter"), std::string::npos) << name;
  }
}

TEST_F(PackageTest, LintianFindsNoErrorWarningOrPedanticTagInTheChanges) {
  Outcome lintian =
      RunShell("lintian --tag-display-limit 0 --info --pedantic " + Quoted(BREVAN_CHANGES_FILE));
  ASSERT_NE(lintian.status, 127) << "lintian is not installed";
  std::vector<std::string> tags;
  for (const std::string& line : Lines(lintian.out)) {
    if (line.size() > 2 && line[1] == ':' && line[2] == ' ') std::printf("lintian %s\n", line.c_str());
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 || line.rfind("P: ", 0) == 0) tags.push_back(line);
  }
  EXPECT_TRUE(tags.empty()) << lintian.out;
  EXPECT_TRUE(lintian.status == 0 || !tags.empty()) << "lintian ended with " << lintian.status << ": " << lintian.err;
  // The .changes names both packages.
  std::string changes = TempFolder::ReadFile(BREVAN_CHANGES_FILE);
  EXPECT_NE(changes.find("\nBinary: brevan brevan-dbgsym\n"), std::string::npos) << changes;
}

// The program is built with Debian's build flags and every hardening
// feature. Two lines need more than hardening-check's verdict: it finds
// stack clash protection only in a function with a frame larger than a
// page, so the compiler's record of its options in the debug symbols says
// whether it was on; and the control flow mark of a program is only made
// when every object linked carries it, the C library's start files
// included, which on some releases (Debian 12) carry none.
TEST_F(PackageTest, ProgramIsBuiltWithEveryHardeningFeature) {
  Outcome check = RunShell("hardening-check " + Quoted(root.Path("usr/bin/brevan")));
  ASSERT_NE(check.status, 127) << "hardening-check (devscripts) is not installed";
  std::printf("%s", check.out.c_str());
  std::string startFiles = RunShell("readelf -n \"$(gcc -print-file-name=Scrt1.o)\"").out;
  const bool startFilesMarked = startFiles.find("x86 feature: IBT, SHSTK") != std::string::npos;
  int lines = 0;
  for (const std::string& line : Lines(check.out)) {
    if (line.rfind(" ", 0) != 0) continue;
    ++lines;
    std::string name = line.substr(1, line.find(':') - 1), verdict = line.substr(line.find(':') + 2);
    if (name == "Stack clash protection" && verdict.rfind("unknown", 0) == 0) continue;
    if (name == "Control flow integrity" && !startFilesMarked) {
      EXPECT_EQ(verdict, "no, not found!") << "the C library's start files carry no mark, yet the program does";
      continue;
    }
    EXPECT_EQ(verdict.rfind("yes", 0), 0u) << line;
  }
  EXPECT_GE(lines, 5) << check.out;
  // The options each of our compile units was compiled with, from the debug
  // symbols.
  TempFolder debug;
  ASSERT_EQ(RunShell("dpkg-deb -x " + Quoted(BREVAN_DBGSYM_FILE) + " " + Quoted(debug.path())).status, 0);
  std::string producers = RunShell("find " + Quoted(debug.path()) + " -name '*.debug' -exec readelf --debug-dump=info {} + | "
                                   "grep -A1 'DW_AT_producer' | grep -o 'GNU C.*' | sort -u").out;
  int ours = 0;
  for (const std::string& producer : Lines(producers)) {
    if (producer.find("-fstack-protector-strong") == std::string::npos) continue;  // the C library's own
    ++ours;
    for (const char* option : {"-O2", "-fstack-clash-protection", "-fcf-protection"})
      EXPECT_NE(producer.find(option), std::string::npos) << option << " missing: " << producer;
  }
  EXPECT_GT(ours, 0) << producers;
}

// Apps' catalogues read the metainfo; it is valid and names the package's
// version as its newest release.
TEST_F(PackageTest, AppStreamMetainfoIsValid) {
  std::string metainfo = root.Path("usr/share/metainfo/org.example.brevan.metainfo.xml");
  Outcome valid = RunShell("appstreamcli validate --no-net --pedantic " + Quoted(metainfo));
  ASSERT_NE(valid.status, 127) << "appstreamcli (appstream) is not installed";
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  std::string text = TempFolder::ReadFile(metainfo);
  EXPECT_NE(text.find("<release version=\"" BREVAN_PACKAGE_VERSION "\""), std::string::npos);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">brevan.desktop</launchable>"), std::string::npos);
  EXPECT_NE(text.find("<screenshot type=\"default\">"), std::string::npos);
}

TEST_F(PackageTest, DesktopEntryIsValidAndStartsTheProgram) {
  std::string entry = root.Path("usr/share/applications/brevan.desktop");
  Outcome valid = RunShell("desktop-file-validate " + Quoted(entry));
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_EQ(valid.out + valid.err, "") << "no hints either";
  std::set<std::string> lines;
  for (const std::string& line : Lines(TempFolder::ReadFile(entry))) lines.insert(line);
  for (const char* line : {"Name=Brevan: export to 1C", "Name[ru]=Бреван: выгрузка в 1С", "Categories=Office;Finance;",
                           "Exec=brevan", "Icon=brevan", "Terminal=false", "StartupNotify=true", "Type=Application"})
    EXPECT_EQ(lines.count(line), 1u) << line;
  bool english = false;
  for (const std::string& line : lines) english |= line.rfind("GenericName=", 0) == 0;
  EXPECT_TRUE(english) << "a generic English name";
}

// Both pages render without a warning and name every option that the
// program's own help lists, so a new option cannot go undescribed.
TEST_F(PackageTest, ManualPagesRenderCleanAndDescribeEveryOption) {
  std::set<std::string> options;
  for (const std::string& help : {RunShell(Quoted(root.Path("usr/bin/brevan")) + " --help").out,
                                  RunShell(Quoted(root.Path("usr/bin/brevan")) + " export --help").out}) {
    std::regex option("(^|[^A-Za-z0-9-])(--[a-z][a-z-]*|-h)\\b");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) options.insert((*it)[2]);
  }
  EXPECT_GE(options.size(), 8u) << "the help was read";
  struct Page {
    const char* path;
    std::vector<std::string> sections;
  } pages[] = {
      {"usr/share/man/man1/brevan.1.gz",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "THE EXPORT COMMAND", "EXIT STATUS", "FILES", "ENVIRONMENT", "AUTHOR",
        "COPYRIGHT"}},
      {"usr/share/man/ru/man1/brevan.1.gz",
       {"ИМЯ", "ОБЗОР", "ОПИСАНИЕ", "КОМАНДА ВЫГРУЗКИ", "КОД ВЫХОДА", "ФАЙЛЫ", "ОКРУЖЕНИЕ", "АВТОРЫ",
        "АВТОРСКИЕ ПРАВА"}},
  };
  for (const Page& page : pages) {
    // whatis shows "brevan (1)", padded to 20 columns, " - " and the NAME
    // line's description: on an 80-column terminal, whole.
    Outcome name = RunShell("lexgrog " + Quoted(root.Path(page.path)));
    std::smatch description;
    ASSERT_TRUE(std::regex_search(name.out, description, std::regex("\"brevan - (.*)\"")))
        << page.path << ": " << name.out << name.err;
    std::string line = description[1].str();
    size_t columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(20 + 3 + columns, 80u) << page.path << ": " << line;
    std::string warnings;
    std::string text = Rendered(page.path, &warnings);
    EXPECT_EQ(warnings, "") << page.path;
    // Words broken at a hyphen at the end of a line are joined again.
    text = std::regex_replace(text, std::regex("\u2010\n *"), "");
    std::set<std::string> lines;
    for (const std::string& line : Lines(text)) lines.insert(line);
    for (const std::string& section : page.sections) EXPECT_EQ(lines.count(section), 1u) << page.path << ": " << section;
    for (const std::string& option : options) {
      std::regex shown("(^|[^A-Za-z0-9-])" + option + "([^a-z-]|$)");
      EXPECT_TRUE(std::regex_search(text, shown)) << page.path << " does not describe " << option;
    }
    for (const char* word : {"TZ", "/etc/brevan/brevan.ini", "~/.config/brevan/brevan.ini", "export1c.ini", "130"})
      EXPECT_NE(text.find(word), std::string::npos) << page.path << ": " << word;
  }
}

// The bash completion, loaded as bash-completion loads it, answers partial
// command lines: commands, reports, options, period names, files for
// --output and folders for --folder.
TEST_F(PackageTest, BashCompletionAnswersPartialCommandLines) {
  const char* library = "/usr/share/bash-completion/bash_completion";
  struct stat found;
  if (stat(library, &found) != 0) BREVAN_MISSING_COMPONENT("bash-completion is not installed");
  TempFolder work;
  work.Write("march.xlsx", "");
  work.Write("notes.txt", "");
  ASSERT_EQ(RunShell("mkdir " + Quoted(work.Path("shop")) + " " + Quoted(work.Path("shipped"))).status, 0);
  const std::string script = std::string("source ") + library + "; source " +
                             Quoted(root.Path("usr/share/bash-completion/completions/brevan")) +
                             " && COMP_LINE=$1 && COMP_POINT=${#1} && read -ra COMP_WORDS <<<\"$1\" && "
                             "{ [[ $1 != *' ' ]] || COMP_WORDS+=(''); } && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
                             "_brevan brevan \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"; "
                             "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd ' '";
  const std::pair<const char*, const char*> cases[] = {
      {"brevan ", "export"},
      {"brevan --", "--folder --help --version"},
      {"brevan export ", "expenses purchases sales"},
      {"brevan export s", "sales"},
      {"brevan export sales --p", "--period"},
      {"brevan export sales --o", "--open --output --overwrite"},
      {"brevan export sales --period previous-", "previous-month previous-quarter previous-year"},
      {"brevan export sales --month 2024-03 --output m", "march.xlsx"},
      {"brevan export sales --folder s", "shipped shop"},
      {"brevan --folder s", "shipped shop"},
      {"brevan export --from ", ""},
  };
  for (const auto& c : cases) {
    Outcome answered = RunShell("cd " + Quoted(work.path()) + " && bash --norc --noprofile -c " + Quoted(script) +
                                " bash " + Quoted(c.first));
    EXPECT_EQ(answered.status, 0) << c.first << ": " << answered.err;
    EXPECT_EQ(answered.out, std::string(c.second) + "\n") << c.first;
  }
}

// The unpacked program finds the shop through --folder, the user's
// settings or the machine's (a file of the test stands for
// /etc/brevan/brevan.ini), the first of them that names one; without any
// it looks beside itself.
TEST_F(PackageTest, UnpackedProgramExportsTheSampleShopThroughEachWayOfNamingItsFolder) {
  TempFolder work;
  ASSERT_EQ(RunShell(Quoted(BREVAN_MAKE_SAMPLE_SHOP) + " " + Quoted(work.Path("shop"))).status, 0);
  ASSERT_EQ(RunShell("mkdir -p " + Quoted(work.Path("home/.config/brevan")) + " " + Quoted(work.Path("out"))).status, 0);
  const std::string user = "home/.config/brevan/brevan.ini", machine = "machine.ini";
  const std::string right = "[General]\nshop folder=" + work.Path("shop") + "\n";
  const std::string wrong = "[General]\nshop folder=" + work.Path("nowhere") + "\n";
  struct Case {
    const char* name;
    std::string userIni, machineIni;  // empty: no file
    bool folderOption;
    int status;
  };
  const Case cases[] = {
      {"--folder", "", "", true, 0},
      {"user settings", right, "", false, 0},
      {"machine settings", "", right, false, 0},
      {"user settings before the machine's", right, wrong, false, 0},
      {"--folder before the settings", wrong, wrong, true, 0},
      {"none: how to name it", "", "", false, 1},
  };
  std::string firstRows;
  int n = 0;
  for (const Case& c : cases) {
    std::remove(work.Path(user).c_str());
    std::remove(work.Path(machine).c_str());
    if (!c.userIni.empty()) work.Write(user, c.userIni);
    if (!c.machineIni.empty()) work.Write(machine, c.machineIni);
    std::string output = work.Path("out/" + std::to_string(++n) + ".xlsx");
    Outcome run = RunShell("env -u DISPLAY -u XDG_CONFIG_HOME HOME=" + Quoted(work.Path("home")) +
                      " BREVAN_TEST_SYSTEM_SETTINGS=" + Quoted(work.Path(machine)) + " TZ=Europe/Moscow " +
                      Quoted(root.Path("usr/bin/brevan")) + " export sales --from 2024-01-01 --to 2024-12-31" +
                      (c.folderOption ? " --folder " + Quoted(work.Path("shop")) : std::string()) + " --output " +
                      Quoted(output));
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.out << run.err;
    if (c.status == 0) {
      ASSERT_EQ(run.out.rfind(output + ": ", 0), 0u) << c.name << ": " << run.out;
      std::string rows = run.out.substr(output.size());
      if (firstRows.empty()) firstRows = rows;
      EXPECT_EQ(rows, firstRows) << c.name;
      EXPECT_TRUE(work.Exists("out/" + std::to_string(n) + ".xlsx")) << c.name;
    } else {
      EXPECT_EQ(run.err.rfind("brevan export: не указана папка магазина. В папке " + root.Path("usr/bin") + " нет ", 0),
                0u)
          << c.name << ": " << run.err;
      EXPECT_FALSE(work.Exists("out/" + std::to_string(n) + ".xlsx")) << c.name;
    }
  }
  EXPECT_EQ(TempFolder::Entries(work.Path("shop")), std::vector<std::string>{"kesto.db"}) << "the shop folder is only read";
}

// The desktop entry's Exec line, started as the menu starts it, with the
// package's folder first on PATH: with the shop named in the user's
// settings the main dialog opens; without, the warning comes first.
TEST_F(PackageTest, DialogStartsFromTheDesktopEntrysExecLine) {
  if (!std::getenv("DISPLAY")) BREVAN_MISSING_COMPONENT("no display (DISPLAY unset); run under xvfb-run");
  std::string exec;
  for (const std::string& line : Lines(TempFolder::ReadFile(root.Path("usr/share/applications/brevan.desktop"))))
    if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
  ASSERT_FALSE(exec.empty());
  std::vector<std::string> words;
  std::istringstream split(exec);
  for (std::string word; split >> word;) words.push_back(word);

  TempFolder work;
  ASSERT_EQ(RunShell(Quoted(BREVAN_MAKE_SAMPLE_SHOP) + " " + Quoted(work.Path("shop"))).status, 0);
  ASSERT_EQ(RunShell("mkdir -p " + Quoted(work.Path("home/.config/brevan"))).status, 0);
  std::string path = root.Path("usr/bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");

  struct Case {
    bool configured;
    const char* title;  // the window that shows first
  } cases[] = {{true, "Люмора: Бреван"}, {false, "brevan"}};
  for (const Case& c : cases) {
    std::remove(work.Path("home/.config/brevan/brevan.ini").c_str());
    if (c.configured) work.Write("home/.config/brevan/brevan.ini", "[General]\nshop folder=" + work.Path("shop") + "\n");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("HOME", work.Path("home").c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
      setenv("BREVAN_TEST_SYSTEM_SETTINGS", work.Path("machine.ini").c_str(), 1);
      setenv("PATH", path.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(&word[0]);
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    int seen = 0;
    for (int i = 0; i < 150 && seen <= 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      seen = CountTopLevelWindowsTitled(c.title, pid);
    }
    int mainDialogs = CountTopLevelWindowsTitled("Люмора: Бреван", pid);
    int status = 0;
    bool running = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    EXPECT_EQ(seen, 1) << c.title;
    EXPECT_TRUE(running) << c.title;
    if (!c.configured) {
      EXPECT_EQ(mainDialogs, 0) << "the dialog waits for the warning";
    }
  }
  EXPECT_EQ(TempFolder::Entries(work.Path("shop")), std::vector<std::string>{"kesto.db"});
}

}  // namespace
