// The real `brevan export` on a Firebird shop when something goes wrong:
// kesto.ini names a port where nothing listens or something else answers,
// a wrong password, user or database; the shop lacks a table or column a
// report reads; the server stops while the rows are read; the person
// presses Ctrl+C. Every run ends by itself, says what went wrong with the
// client's own reason, never shows or writes the password, leaves no
// partial or temporary file and keeps the older report at the output path.
//
// The suite's private server hosts the small shops. A server that a test
// stops is one of that test's own (scripts/firebird-test-server start DIR
// with a password made up for it); the suite's server is never stopped.
//
// A login without the right to read a table cannot be made here: the test
// servers run as a boot build, which takes every login for SYSDBA.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/brevan_app.h"
#include "app/brevan_dlg.h"
#include "db/firebird_database.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/scripted_desktop.h"
#include "platform/win32/files.h"
#include "tests/e2e/e2e_support.h"
#include "tests/firebird/firebird_test_support.h"
#include "tests/fixtures/shop_fixture.h"
#include "tests/common/temp_folder.h"
#include "tests/common/time_bounds.h"
#include "tests/spreadsheet/workbook_reader.h"

extern char** environ;

namespace {

const char kConnectFailed[] = "Не удалось подключиться к базе данных: ";
const char kPrepareFailed[] = "Не удалось подготовить запрос к базе данных: ";
const char kQueryFailed[] = "Не удалось выполнить запрос в базе данных: ";
const char kLinkFailed[] = "Не удалось запросить данные о привязке продаж к закупкам из базы данных: ";
const char kReadFailed[] = "Не удалось прочитать данные из базы данных: ";

const char kOldReport[] = "the accountant's report of last month, which a failed run must leave alone";

// ---- servers and passwords ----

// The suite's server, read once. Its password is then taken out of this
// process's environment, which brevan and everything it starts inherit:
// a password found in what they show or write came from kesto.ini.
bool SuiteServer(FirebirdServer* server, std::string* why) {
  static std::string reason;
  static FirebirdServer found;
  static const bool ok = [] {
    bool present = FirebirdServer::FromEnvironment(&found, &reason);
    unsetenv("BREVAN_FB_PASSWORD");
    return present;
  }();
  *server = found;
  *why = reason;
  return ok;
}

#define NEED_SUITE_SERVER(server)                         \
  do {                                                    \
    std::string why_;                                     \
    if (!SuiteServer(&(server), &why_)) BREVAN_MISSING_COMPONENT(why_); \
  } while (0)

// Letters and digits, as the test server script takes them; made up per
// call, so no password is ever written down.
std::string MadeUpPassword() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[20] = {};
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (read(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) std::memset(bytes, 0, sizeof bytes);
    close(fd);
  }
  std::string password = "Pw";
  for (unsigned char b : bytes) password += kAlphabet[b % (sizeof kAlphabet - 1)];
  return password;
}

std::string UniqueName(const std::string& stem) {
  static int counter = 0;
  return stem + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// A loopback port where nothing listens: one the system just handed out
// and took back.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

// A service on a loopback port that is not Firebird: it answers every
// connection with a line of another protocol and hangs up.
class ForeignService {
 public:
  ForeignService() {
    m_listener = ListenOnLoopback(m_port);
    if (m_listener < 0) return;
    m_thread = std::thread([this] {
      for (;;) {
        int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;  // shut down
        char request[512];
        (void)!recv(client, request, sizeof request, 0);
        const char answer[] = "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
        (void)!send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
        close(client);
      }
    });
  }
  ~ForeignService() {
    if (m_listener >= 0) shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) close(m_listener);
  }
  int port() const { return m_port; }

 private:
  int m_listener = -1;
  int m_port = 0;
  std::thread m_thread;
};

// Runs a program without a shell with extra environment entries; its exit
// status, or -1.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extra) {
  std::vector<std::string> argv = arguments, env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(&a[0]);
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private server of the test's own, which the test may stop: the test
// server script in a fresh folder, under a password made up for it.
class OwnServer {
 public:
  ~OwnServer() { Stop(); }

  bool Start(std::string* error) {
    m_server.host = "127.0.0.1";
    m_server.password = MadeUpPassword();
    m_server.folder = m_folder.path();
    // The script's wait for the server stretches as the tests' bounds do.
    if (RunProgram({BREVAN_TEST_SERVER_SCRIPT, "start", m_folder.path()},
                   {"BREVAN_FB_PASSWORD=" + m_server.password,
                    "BREVAN_TEST_TIME_FACTOR=" + std::to_string(kTestTimeFactor)}) != 0) {
      *error = "scripts/firebird-test-server could not start a server in " + m_folder.path();
      return false;
    }
    m_started = true;
    m_server.port = m_folder.Read("port");
    while (!m_server.port.empty() && (m_server.port.back() == '\n' || m_server.port.back() == '\r'))
      m_server.port.pop_back();
    return true;
  }

  // Stops the server by the process id the script wrote; again does nothing.
  void Stop() {
    if (!m_started) return;
    m_started = false;
    RunProgram({BREVAN_TEST_SERVER_SCRIPT, "stop", m_folder.path()}, {});
  }

  // Sends a signal to the server this test started: the process id the
  // script wrote, while that still is a Firebird server.
  bool Signal(int signo) {
    std::string pid = m_folder.Read("server.pid");
    char exe[256] = {};
    if (!m_started || pid.empty() ||
        readlink(("/proc/" + std::to_string(std::stol(pid)) + "/exe").c_str(), exe, sizeof exe - 1) <= 0 ||
        std::string(exe) != "/usr/sbin/firebird")
      return false;
    return kill(static_cast<pid_t>(std::stol(pid)), signo) == 0;
  }

  const FirebirdServer& server() const { return m_server; }

 private:
  TempFolder m_folder;  // removed after the server has stopped
  FirebirdServer m_server;
  bool m_started = false;
};

// ---- what the runs leave ----

std::string NetworkSettings(const std::string& address, const std::string& database, const std::string& login,
                            const std::string& password) {
  return "[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=" + address + "\r\nFIREBIRD DATABASE=" + database +
         "\r\nFIREBIRD LOGIN=" + login + "\r\nFIREBIRD PASSWORD=" + password + "\r\n";
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Every file under a folder (sub-folders too) with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  static std::map<std::string, std::string>* into = nullptr;
  std::map<std::string, std::string> files;
  into = &files;
  nftw(
      folder.c_str(),
      [](const char* path, const struct stat*, int type, struct FTW*) {
        if (type == FTW_F) (*into)[path] = TempFolder::ReadFile(path);
        return 0;
      },
      16, FTW_PHYS);
  into = nullptr;
  return files;
}

// The bytes of a file as the process that wrote it may have hidden them:
// the raw file, and for a workbook its sheet and shared strings.
std::string ReadableContent(const std::string& path, const std::string& bytes) {
  std::string content = bytes;
  if (path.size() > 5 && path.compare(path.size() - 5, 5, ".xlsx") == 0) {
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "docProps/core.xml"}) {
      std::string text;
      if (ReadWorkbookPart(path, part, &text)) content += text;
    }
  }
  return content;
}

void ExpectNoSecret(const std::string& where, const std::string& text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(text.find(secret), std::string::npos) << "a password in " << where;
  }
}

// A folder's files as names with sizes and whether each is last month's
// report, short enough for a failure message.
std::string Described(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& file : files)
    text += file.first + " (" + std::to_string(file.second.size()) + " bytes, hash " +
            std::to_string(std::hash<std::string>()(file.second)) +
            (file.second == kOldReport ? ", last month's report" : "") + ")\n";
  return text;
}

// Sets environment entries for the runs of one test and puts them back.
// (RunBrevan adds its entries after the inherited ones, so an inherited
// HOME would win over one given there.)
class ScopedEnvironment {
 public:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    m_saved.push_back({name, old ? std::unique_ptr<std::string>(new std::string(old)) : nullptr});
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> m_saved;
};

// The folders of a run: the shop (kesto.ini only), the accountant's folder
// with last month's report at the output path, and a home of its own
// (HOME, TMPDIR, the XDG folders) where anything else the program writes
// would land. A fake xdg-open there records how it was started.
class Scene {
 public:
  Scene() {
    m_environment.Set("HOME", m_home.path());
    m_environment.Set("TMPDIR", m_home.path());
    m_environment.Set("XDG_CONFIG_HOME", m_home.Path(".config"));
    m_environment.Set("XDG_CACHE_HOME", m_home.Path(".cache"));
    m_environment.Set("XDG_DATA_HOME", m_home.Path(".local"));
    m_environment.Set("XDG_RUNTIME_DIR", m_home.path());
    mkdir(m_tools.Path("bin").c_str(), 0700);
    // The saved workbook is handed over without a shell: the script sees
    // its arguments one by one and notes its own command line and
    // environment as /proc shows them.
    m_tools.Write("bin/xdg-open",
                  "#!/bin/sh\n"
                  "log=\"$(dirname \"$0\")/../opened\"\n"
                  "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done;\n"
                  "  printf 'cmdline='; tr '\\0' ' ' < /proc/$$/cmdline; printf '\\n';\n"
                  "  printf 'environ='; tr '\\0' ' ' < /proc/$$/environ; printf '\\n'; } >> \"$log\"\n");
    chmod(m_tools.Path("bin/xdg-open").c_str(), 0700);
    const char* path = std::getenv("PATH");
    m_environment.Set("PATH", m_tools.Path("bin") + ":" + (path ? path : "/usr/bin:/bin"));
    m_out.Write(ReportName(), kOldReport);
  }

  void WriteSettings(const std::string& settings) { m_shop.Write("kesto.ini", settings); }

  // The report's file in the accountant's folder.
  static std::string ReportName() { return "Продажи.xlsx"; }
  std::string OutputPath(const std::string& name) const { return m_out.Path(name); }

  BrevanRun Export(const std::string& report, const std::string& output, int timeoutSeconds = 120,
                   const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"export", report, "--from", "2024-01-01", "--to", "2024-12-31",
                                     "--output", m_out.Path(output), "--overwrite", "--folder", m_shop.path()};
    args.insert(args.end(), more.begin(), more.end());
    m_shopBefore = FolderBytes(m_shop.path());
    m_outBefore = FolderBytes(m_out.path());
    // A file is opened only where a display could show it.
    std::vector<std::string> environment = {"TZ=Europe/Moscow"};
    for (const std::string& arg : more)
      if (arg == "--open") environment.push_back("DISPLAY=:99");
    return RunBrevan(args, m_out.path(), environment, timeoutSeconds);
  }

  // No password in what the run showed, in any file it wrote or left in
  // its folders, or in how the opener was started.
  void ExpectNoPassword(const BrevanRun& run, const std::vector<std::string>& passwords) {
    ExpectNoSecret("stdout", run.out, passwords);
    ExpectNoSecret("stderr", run.err, passwords);
    for (const auto& file : FilesUnder(m_out.path()))
      ExpectNoSecret(file.first, ReadableContent(file.first, file.second), passwords);
    for (const auto& file : FilesUnder(m_home.path())) {
      ADD_FAILURE() << "a file outside the output path: " << file.first;
      ExpectNoSecret(file.first, file.second, passwords);
    }
    ExpectNoSecret("the opener's record", m_tools.Read("opened"), passwords);
    EXPECT_EQ(Described(FolderBytes(m_shop.path())), Described(m_shopBefore)) << "the shop folder changed";
  }

  // A failed run: nothing new in the accountant's folder (no partial,
  // temporary or moved-aside file) and last month's report as it was.
  void ExpectOldReportKept() {
    EXPECT_EQ(Described(FolderBytes(m_out.path())), Described(m_outBefore));
    EXPECT_TRUE(m_out.Read(ReportName()) == kOldReport) << "last month's report was replaced";
  }

  std::string Opened() const { return m_tools.Read("opened"); }
  std::string OutFolder() const { return m_out.path(); }
  std::string ShopFolder() const { return m_shop.path(); }

 private:
  TempFolder m_shop, m_out, m_home, m_tools;
  ScopedEnvironment m_environment;
  std::map<std::string, std::string> m_shopBefore, m_outBefore;
};

// ---- a small shop on the suite's server ----

class FirebirdFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NEED_SUITE_SERVER(m_server);
    m_path = m_server.folder + "/databases/" + UniqueName("faults") + ".fdb";
    std::string error;
    ASSERT_TRUE(CreateDialect1Database(Address(), "SYSDBA", m_server.password, &error)) << error;
    m_created = true;
    CFireBirdDatabase database;
    CString message;
    ASSERT_TRUE(database.Connect(Address().c_str(), "SYSDBA", m_server.password.c_str(), message))
        << message.GetString();
    ShopOptions options;
    options.documents = 120;
    bool filled = FillShopDatabase(database, ShopDialect::Firebird, options, &error);
    database.Disconnect();
    ASSERT_TRUE(filled) << error;
  }

  void TearDown() override {
    if (m_created) DropDatabase(Address(), "SYSDBA", m_server.password);
  }

  std::string Address() const { return m_server.Address(m_path); }
  std::string ServerAddress() const { return m_server.host + "/" + m_server.port; }

  FirebirdServer m_server;
  std::string m_path;
  bool m_created = false;
};

// The export on the shop as it is: the control for the faults below.
TEST_F(FirebirdFaultTest, TheShopExportsWithTheRightSettings) {
  Scene scene;
  scene.WriteSettings(NetworkSettings(ServerAddress(), m_path, "SYSDBA", m_server.password));
  BrevanRun run = scene.Export("sales", Scene::ReportName());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(StartsWith(run.out, scene.OutputPath(Scene::ReportName()) + ": ")) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(TempFolder::ReadFile(scene.OutputPath(Scene::ReportName())), kOldReport);
  EXPECT_EQ(FolderNames(scene.OutFolder()), std::set<std::string>{Scene::ReportName()});
  scene.ExpectNoPassword(run, {m_server.password});
}

// The saved workbook is a file the person's umask decides on, never wider;
// it is handed to the opener as one argument, without a shell, and nothing
// that starts holds the password.
struct UmaskCase {
  mode_t mask;
  mode_t mode;
};

TEST_F(FirebirdFaultTest, TheSavedWorkbookTakesTheUmaskAndTheOpenerGetsOnlyItsPath) {
  const UmaskCase cases[] = {{077, 0600}, {027, 0640}, {022, 0644}, {002, 0664}};
  for (const UmaskCase& c : cases) {
    SCOPED_TRACE("umask 0" + std::to_string(c.mask >> 6) + std::to_string((c.mask >> 3) & 7) +
                 std::to_string(c.mask & 7));
    Scene scene;
    scene.WriteSettings(NetworkSettings(ServerAddress(), m_path, "SYSDBA", m_server.password));
    // Quotes, a semicolon and a dollar sign: a shell would make something
    // else of them.
    const std::string name = "Продажи; 'за' $(год) \"2024\".xlsx";
    mode_t old = umask(c.mask);
    BrevanRun run = scene.Export("sales", name, 120, {"--open"});
    umask(old);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st = {};
    ASSERT_EQ(stat(scene.OutputPath(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    // The opener is started without waiting for it.
    for (int i = 0; i < 500 && scene.Opened().find("environ=") == std::string::npos; ++i) usleep(10 * 1000);
    const std::string opened = scene.Opened();
    EXPECT_NE(opened.find("argc=1\narg=" + scene.OutputPath(name) + "\n"), std::string::npos) << opened;
    scene.ExpectNoPassword(run, {m_server.password});
  }
}

// The period the dialog remembers (export1c.ini in the shop folder) is a
// new file as the umask allows, never wider.
TEST(FilesWrittenTest, TheRememberedPeriodTakesTheUmask) {
  TempFolder folder;
  SetProgramFolderOverride(folder.path().c_str());
  ScriptedDesktop desktop;
  CBrevanApp app;
  desktop.modalScripts.push_back([](HWND dialog) { DeliverButtonClick(GetDlgItem(dialog, IDOK)); });
  mode_t old = umask(077);
  {
    CBrevanDlg dialog;
    dialog.DoModal();
  }
  umask(old);
  SetProgramFolderOverride(nullptr);
  struct stat st = {};
  ASSERT_EQ(stat(folder.Path("export1c.ini").c_str(), &st), 0) << "the period was not stored";
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(FolderNames(folder.path()), std::set<std::string>{"export1c.ini"});
}

// A kesto.ini that cannot lead to a connection; `reason` is part of what
// the client says about it.
struct ConnectScene {
  const FirebirdServer& server;
  const std::string& path;   // the shop database on the server
  const std::string& tried;  // a password made up for the case
  int foreignPort;           // where a service that is not Firebird answers
  const std::string& notes;  // a file on the server that is not a database
};

struct ConnectCase {
  const char* name;
  std::string (*settings)(const ConnectScene&);
  const char* reason;
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class FirebirdConnectFaultTest : public FirebirdFaultTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(FirebirdConnectFaultTest, ShowsTheClientsReasonAndKeepsTheOldReport) {
  if (HasFatalFailure() || IsSkipped()) return;
  ForeignService foreign;
  ASSERT_NE(foreign.port(), 0);
  const std::string notes = m_server.folder + "/databases/" + UniqueName("notes") + ".fdb";
  {
    std::ofstream(notes, std::ios::binary) << "a note, not a database\n";
  }
  Scene scene;
  const std::string tried = MadeUpPassword();
  scene.WriteSettings(GetParam().settings(ConnectScene{m_server, m_path, tried, foreign.port(), notes}));
  BrevanRun run = scene.Export("sales", Scene::ReportName());
  unlink(notes.c_str());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(StartsWith(run.err, kConnectFailed)) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  scene.ExpectNoPassword(run, {tried, m_server.password});
  scene.ExpectOldReportKept();
}

std::string OnServer(const ConnectScene& s) { return s.server.host + "/" + s.server.port; }

INSTANTIATE_TEST_SUITE_P(
    Settings, FirebirdConnectFaultTest,
    ::testing::Values(
        ConnectCase{"ServerDown",
                    [](const ConnectScene& s) {
                      return NetworkSettings(s.server.host + "/" + std::to_string(FreePort()), s.path, "SYSDBA",
                                             s.server.password);
                    },
                    "Unable to complete network request to host \"127.0.0.1\""},
        ConnectCase{"WrongPortWhereAnotherServiceAnswers",
                    [](const ConnectScene& s) {
                      return NetworkSettings(s.server.host + "/" + std::to_string(s.foreignPort), s.path, "SYSDBA",
                                             s.server.password);
                    },
                    "connection rejected by remote interface"},
        ConnectCase{"WrongPassword",
                    [](const ConnectScene& s) { return NetworkSettings(OnServer(s), s.path, "SYSDBA", s.tried); },
                    "Your user name and password are not defined"},
        ConnectCase{"UnknownUser",
                    [](const ConnectScene& s) {
                      return NetworkSettings(OnServer(s), s.path, UniqueName("NOBODY"), s.server.password);
                    },
                    "Your user name and password are not defined"},
        ConnectCase{"NoDatabaseAtThePath",
                    [](const ConnectScene& s) {
                      return NetworkSettings(OnServer(s), s.server.folder + "/databases/no-such-shop.fdb", "SYSDBA",
                                             s.server.password);
                    },
                    "I/O error during \"open\" operation for file"},
        // The key left empty: the shop program's default alias, which this
        // server does not know.
        ConnectCase{"DatabaseKeyLeftEmpty",
                    [](const ConnectScene& s) { return NetworkSettings(OnServer(s), "", "SYSDBA", s.server.password); },
                    "I/O error during \"open\" operation for file \"Lumora\""},
        ConnectCase{"NotADatabaseAtThePath",
                    [](const ConnectScene& s) { return NetworkSettings(OnServer(s), s.notes, "SYSDBA", s.server.password); },
                    "I/O error during \"read\" operation for file"}),
    [](const ::testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

// A shop database older or newer than the reports: a table or column
// they read is not there. The report says so with the server's words; the
// reports that do not read it still run.
struct SchemaCase {
  const char* name;
  const char* report;
  const char* change;  // run on the shop before the export
  const char* prefix;  // nullptr: the report does not read what changed
  const char* reason;
};

void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }

class FirebirdSchemaFaultTest : public FirebirdFaultTest, public ::testing::WithParamInterface<SchemaCase> {};

TEST_P(FirebirdSchemaFaultTest, NamesWhatTheShopDoesNotHave) {
  if (HasFatalFailure() || IsSkipped()) return;
  const SchemaCase& c = GetParam();
  std::string error;
  ASSERT_TRUE(RunStatement(Address(), "SYSDBA", m_server.password, c.change, &error)) << error;
  Scene scene;
  scene.WriteSettings(NetworkSettings(ServerAddress(), m_path, "SYSDBA", m_server.password));
  BrevanRun run = scene.Export(c.report, Scene::ReportName());
  scene.ExpectNoPassword(run, {m_server.password});
  if (!c.prefix) {
    EXPECT_EQ(run.status, 0) << run.err;
    return;
  }
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(StartsWith(run.err, c.prefix)) << run.err;
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  scene.ExpectOldReportKept();
}

INSTANTIATE_TEST_SUITE_P(
    Shops, FirebirdSchemaFaultTest,
    ::testing::Values(
        SchemaCase{"PurchasesWithoutPayments", "purchases", "DROP TABLE payments", kQueryFailed,
                   "Table unknown; PAYMENTS"},
        SchemaCase{"ExpensesWithoutPaymentType", "expenses", "ALTER TABLE expenses DROP payment_type", kQueryFailed,
                   "Column unknown; EXPENSES.PAYMENT_TYPE"},
        SchemaCase{"SalesWithoutGoods", "sales", "DROP TABLE goods", kQueryFailed, "Table unknown; GOODS"},
        // The linkage statement is prepared before the report's query.
        SchemaCase{"SalesWithoutShipments", "sales", "DROP TABLE shipment_sales", kPrepareFailed,
                   "Table unknown; SHIPMENT_SALES"},
        SchemaCase{"ExpensesWithoutShipments", "expenses", "DROP TABLE shipment_sales", nullptr, ""}),
    [](const ::testing::TestParamInfo<SchemaCase>& info) { return std::string(info.param.name); });

// ---- a large shop on a server of the test's own ----

// The parent of a process as /proc tells it; 0 when it is gone.
pid_t ParentOf(pid_t pid) {
  std::string stat = TempFolder::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  if (std::sscanf(stat.c_str() + paren + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

// Looks at a running brevan and at the processes it has started: no
// password in their command lines or environments. Returns what was seen,
// for the failure message.
std::string ExpectNoPasswordInProcess(pid_t pid, const std::vector<std::string>& passwords) {
  std::string seen;
  std::vector<pid_t> processes = {pid};
  std::string children =
      TempFolder::ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (size_t at = 0; at < children.size();) {
    size_t end = children.find(' ', at);
    if (end == std::string::npos) end = children.size();
    if (end > at) processes.push_back(static_cast<pid_t>(std::stol(children.substr(at, end - at))));
    at = end + 1;
  }
  for (pid_t process : processes) {
    std::string proc = "/proc/" + std::to_string(process);
    std::string cmdline = TempFolder::ReadFile(proc + "/cmdline");
    std::string environment = TempFolder::ReadFile(proc + "/environ");
    EXPECT_FALSE(cmdline.empty()) << proc;
    ExpectNoSecret(proc + "/cmdline", cmdline, passwords);
    ExpectNoSecret(proc + "/environ", environment, passwords);
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    seen += proc + ": " + cmdline + "\n";
  }
  return seen;
}

// What the tests do to an export once it reads its rows.
using ExportAction = std::function<void(pid_t brevan)>;

// Watches the server, through a connection of its own, for the export
// that reads the sales rows (another attachment with the sales query's
// cursor open) and does `action` to it, with the process id the server
// knows for that attachment, checked to be a child of this test process;
// gives 0 to `action` when no such export shows within `seconds`.
pid_t WatchExport(const FirebirdServer& server, const std::string& path, int seconds, const ExportAction& action) {
  const char kOpenSalesCursor[] =
      "SELECT FIRST 1 a.MON$REMOTE_PID FROM MON$ATTACHMENTS a "
      "JOIN MON$STATEMENTS s ON s.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID "
      "WHERE a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND s.MON$STATE IN (1, 2) "
      "AND s.MON$SQL_TEXT STARTING WITH 'SELECT * FROM ('";
  pid_t found = 0;
  CFireBirdDatabase watcher;
  CString error;
  if (watcher.Connect(server.Address(path).c_str(), "SYSDBA", server.password.c_str(), error)) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!found && std::chrono::steady_clock::now() < until) {
      // Each query runs in a transaction of its own: a new look at the
      // monitoring tables.
      CAbstractRecordset* rs = nullptr;
      if (watcher.OpenRecordset(kOpenSalesCursor, error, &rs)) {
        pid_t pid = rs->Fetch() ? static_cast<pid_t>(rs->GetInt(0)) : 0;
        rs->Close();
        delete rs;
        if (pid > 0 && ParentOf(pid) == getpid()) found = pid;
      }
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    watcher.Disconnect();
  }
  action(found);
  return found;
}

class FirebirdLargeShopTest : public ::testing::Test {
 protected:
  // Tens of thousands of documents: the sales export reads its rows for
  // seconds, long after the watcher has seen it start.
  static const int kDocuments = 20000;

  void SetUp() override {
    // The suite's server is not used; its presence says that Firebird
    // servers can run here.
    FirebirdServer suite;
    NEED_SUITE_SERVER(suite);
    std::string error;
    ASSERT_TRUE(m_own.Start(&error)) << error;
    const FirebirdServer& server = m_own.server();
    m_path = server.folder + "/databases/large-shop.fdb";
    ASSERT_TRUE(CreateDialect1Database(server.Address(m_path), "SYSDBA", server.password, &error)) << error;
    CFireBirdDatabase database;
    CString message;
    ASSERT_TRUE(database.Connect(server.Address(m_path).c_str(), "SYSDBA", server.password.c_str(), message))
        << message.GetString();
    ShopOptions options;
    options.documents = kDocuments;
    bool filled = FillShopDatabase(database, ShopDialect::Firebird, options, &error);
    // The keys the sales report looks up per row, so that the export
    // itself is quick.
    for (const char* index : {"CREATE INDEX payments_waybill ON payments (waybill_id)",
                              "CREATE INDEX shipment_sales_sell ON shipment_sales (sell_item_id)"}) {
      if (filled && !database.ExecuteSQL(index, message)) {
        filled = false;
        error = message.str() + " [" + index + "]";
      }
    }
    database.Disconnect();
    ASSERT_TRUE(filled) << error;
    m_scene.reset(new Scene());
    m_scene->WriteSettings(NetworkSettings(server.host + "/" + server.port, m_path, "SYSDBA", server.password));
  }

  OwnServer m_own;
  std::string m_path;
  std::unique_ptr<Scene> m_scene;
};

// The server goes away under the export: the run ends by itself, with the
// message for what it was doing (reading the rows or a sale's links) and
// the client's reason. With an attachment open the server may take its
// whole grace time to stop, longer than the export takes, so the export is
// held (SIGSTOP) from the moment it reads its rows until the server is
// gone, and then goes on.
TEST_F(FirebirdLargeShopTest, ServerStoppedWhileTheRowsAreReadEndsTheRunWithTheReason) {
  std::string processes;
  pid_t brevan = 0;
  std::thread watch([&] {
    brevan = WatchExport(m_own.server(), m_path, 120, [&](pid_t pid) {
      if (pid) kill(pid, SIGSTOP);
      if (pid) processes = ExpectNoPasswordInProcess(pid, {m_own.server().password});
      m_own.Stop();
      if (pid) kill(pid, SIGCONT);
    });
  });
  // The limit catches a run that hangs on the vanished server.
  BrevanRun run = m_scene->Export("sales", Scene::ReportName(), 180);
  watch.join();
  ASSERT_NE(brevan, 0) << "the export was never seen reading its rows: " << run.status << " " << run.out << run.err;
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  std::string reason;
  for (const char* prefix : {kReadFailed, kLinkFailed})
    if (StartsWith(run.err, prefix)) reason = run.err.substr(std::strlen(prefix));
  EXPECT_GT(reason.size(), 1u) << "no message with the client's reason: " << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  m_scene->ExpectNoPassword(run, {m_own.server().password});
  m_scene->ExpectOldReportKept();
  EXPECT_NE(processes.find("brevan"), std::string::npos) << processes;
}

// Ctrl+C (or a SIGTERM) while the rows are read: the run stops with 128
// + the signal, says only that it was interrupted, and leaves the
// accountant's folder as it was, an older report at the path included.
struct InterruptCase {
  const char* name;
  int signal;
  bool overOldReport;
};

TEST_F(FirebirdLargeShopTest, SignalWhileTheRowsAreReadLeavesNothingAtThePath) {
  const InterruptCase cases[] = {
      {"CtrlCIntoAFreshFile", SIGINT, false},
      {"CtrlCOverLastMonthsReport", SIGINT, true},
      {"TermOverLastMonthsReport", SIGTERM, true},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = c.overOldReport ? Scene::ReportName() : "Продажи за год.xlsx";
    std::string processes;
    std::thread watch([&] {
      WatchExport(m_own.server(), m_path, 120, [&](pid_t pid) {
        if (!pid) return;
        processes = ExpectNoPasswordInProcess(pid, {m_own.server().password});
        kill(pid, c.signal);
      });
    });
    BrevanRun run = m_scene->Export("sales", output, 180);
    watch.join();
    EXPECT_EQ(run.status, 128 + c.signal) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "brevan export: прервано\n");
    if (!c.overOldReport) {
      EXPECT_NE(access(m_scene->OutputPath(output).c_str(), F_OK), 0) << "a file at the path";
    }
    m_scene->ExpectNoPassword(run, {m_own.server().password});
    m_scene->ExpectOldReportKept();
    EXPECT_NE(processes.find("brevan"), std::string::npos) << "the export was never seen reading its rows";
  }
}

// A server that stops answering (frozen, not gone, as a link that drops
// without a reset looks) holds the export in a call it cannot leave.
// There is no timeout by default: the run still waits seconds later. The
// first Ctrl+C or SIGTERM ends it within 2 seconds, whatever call it waits
// in, with 128 + the signal and nothing at the path; --timeout ends it by
// itself with a message naming the server.
struct FrozenCase {
  const char* name;
  int signal;                    // sent after `waitSeconds`; 0: none
  std::vector<std::string> more;  // more arguments
  int status;
  const char* message;  // the start of stderr
};

TEST_F(FirebirdLargeShopTest, AFrozenServerEndsTheRunAtTheFirstSignalOrAtTheTimeout) {
  const std::string server = m_own.server().host + "/" + m_own.server().port + ":" + m_path;
  const FrozenCase cases[] = {
      {"CtrlC", SIGINT, {}, 128 + SIGINT, "brevan export: прервано\n"},
      {"Term", SIGTERM, {}, 128 + SIGTERM, "brevan export: прервано\n"},
      {"Timeout", 0, {"--timeout", "3"}, 1, "brevan export: сервер базы данных "},
  };
  for (const FrozenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = "Продажи за год.xlsx";
    bool frozen = false, stillRunning = false;
    std::chrono::steady_clock::time_point signalled, frozenAt;
    std::thread watch([&] {
      WatchExport(m_own.server(), m_path, 120, [&](pid_t pid) {
        if (!pid) return;
        frozen = m_own.Signal(SIGSTOP);
        frozenAt = std::chrono::steady_clock::now();
        if (!c.signal) return;
        // Three seconds on, the run still waits: nothing gives up by itself.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stillRunning = kill(pid, 0) == 0 && ParentOf(pid) == getpid();
        signalled = std::chrono::steady_clock::now();
        kill(pid, c.signal);
      });
    });
    // The limit catches a run that the signal does not end.
    BrevanRun run = m_scene->Export("sales", output, 120, c.more);
    const auto ended = std::chrono::steady_clock::now();
    watch.join();
    if (frozen) m_own.Signal(SIGCONT);
    ASSERT_TRUE(frozen) << "the export was never seen reading its rows, or the server could not be held";
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(StartsWith(run.err, c.message)) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    if (c.signal) {
      EXPECT_TRUE(stillRunning) << "the run ended before the signal";
      EXPECT_LT(ended - signalled, Stretched(std::chrono::seconds(2))) << "the signal did not end the run at once";
    } else {
      EXPECT_NE(run.err.find(server), std::string::npos) << "the server is not named: " << run.err;
      EXPECT_GE(ended - frozenAt, std::chrono::seconds(3) - std::chrono::milliseconds(100));
      EXPECT_LT(ended - frozenAt, std::chrono::seconds(3) + Stretched(std::chrono::seconds(3)))
          << "the timeout did not end the run";
    }
    EXPECT_NE(access(m_scene->OutputPath(output).c_str(), F_OK), 0) << "a file at the path";
    m_scene->ExpectNoPassword(run, {m_own.server().password});
    m_scene->ExpectOldReportKept();
  }
}

// A server frozen before the connection is made: the client gives up after
// its connect timeout of 30 seconds, and the message says that the server
// did not answer (the client's own words say it rejected the connection).
// A signal meanwhile ends the run at once.
TEST_F(FirebirdLargeShopTest, AServerFrozenBeforeTheConnectionIsNamedAsNotAnswering) {
  ASSERT_TRUE(m_own.Signal(SIGSTOP));
  ChildProcess signalled({BREVAN_EXECUTABLE, "export", "sales", "--from", "2024-01-01", "--to", "2024-12-31",
                          "--output", m_scene->OutputPath("Продажи за год.xlsx"), "--folder", m_scene->ShopFolder()},
                         m_scene->OutFolder(), {"TZ=Europe/Moscow"});
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const auto sent = std::chrono::steady_clock::now();
  signalled.Signal(SIGTERM);
  BrevanRun interrupted = signalled.Wait(60);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, Stretched(std::chrono::seconds(2)));
  EXPECT_EQ(interrupted.status, 128 + SIGTERM) << interrupted.err;
  EXPECT_EQ(interrupted.err, "brevan export: прервано\n");

  const auto start = std::chrono::steady_clock::now();
  BrevanRun run = m_scene->Export("sales", Scene::ReportName(), 120);
  const auto took = std::chrono::steady_clock::now() - start;
  m_own.Signal(SIGCONT);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, std::string(kConnectFailed) +
                         "the server did not answer within 30 seconds (connection rejected by remote interface)\n");
  EXPECT_GE(took, std::chrono::seconds(29));
  EXPECT_LT(took, std::chrono::seconds(30) + Stretched(std::chrono::seconds(10)));
  m_scene->ExpectNoPassword(run, {m_own.server().password});
  m_scene->ExpectOldReportKept();
}

}  // namespace
