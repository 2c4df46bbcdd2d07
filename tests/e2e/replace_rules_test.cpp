// What a save may put its workbook in place of, and how, through the real
// binary as a hostile user or a careful administrator would try it: only a
// regular file that this user may write, reached through links that the
// kernel would follow too; the replaced report readable by exactly those who
// could read the older one; sticks whose file systems have neither links
// nor a rename that refuses; every file the program reads as its settings.
// Each case arranges its world, runs brevan (as another user, under strace,
// on a FUSE mount) and looks at what the path and the files around it hold.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/components.h"
#include "tests/common/temp_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

const int kSeconds = 300;
const char kSave[] = "Не удалось сохранить файл Excel: ";
const char kSaveCall[] =
    "Не удалось сохранить файл Excel: Не удалось сохранить файл Excel: Функция IDispatch::Invoke(\"SaveAs\"=0000011c) "
    "вернула ошибку ";
const char kHidden[] = ".~brevan-";
// 2024-03-05 12:00 in Moscow.
const char kMarchDay[] = "1709629200";

std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string NotARegularFile(const std::string& path) {
  return std::string(kSave) + "\"" + path + "\" — это не обычный файл, отчёт не записывается на его место";
}

std::string AccessDenied(const std::string& path) {
  return std::string(kSaveCall) + "0x80070005 (отказано в доступе: " + path + ")";
}

// A command's standard output, or "" when it fails.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    if (pclose(pipe) != 0) return "";
  }
  return text;
}

bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The cells of a workbook as openpyxl reads them.
std::map<std::string, std::string> Cells(const std::string& path) {
  WorkbookContent content;
  std::string error;
  if (!ReadWorkbook(path, &content, &error)) return {{"unreadable", error}};
  return content.cells;
}

std::set<std::string> HiddenNames(const std::string& folder) {
  std::set<std::string> hidden;
  for (const std::string& name : FolderNames(folder))
    if (name.compare(0, sizeof kHidden - 1, kHidden) == 0) hidden.insert(name);
  return hidden;
}

// What each case needs beyond the binary.
enum Needs : unsigned {
  kRoot = 1,       // other users, device nodes, mounts
  kStrace = 2,     // a system call made to fail
  kAcl = 4,        // setfacl, getfacl, setfattr and a /tmp that keeps them
  kFuse = 8,       // FUSE, exFAT and FAT tools
  kBindfs = 16,    // FUSE and bindfs
};

// A shop of 300 payments, readable by every user, an output folder and a
// spare one; the runs and what they need.
struct World {
  TempFolder shop, out, spare;

  World() {
    std::vector<std::string> rows = {
        "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')",
        "INSERT INTO suppliers (id, name) VALUES (1, 'ИП Петров')",
        std::string("INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, "
                    "cost, paid, is_deleted) VALUES (10, ") +
            kMarchDay + ", 'З-1', 1, 1, 1, 300, 300, 0)",
        std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO "
                    "payments (id, waybill_id, payment_date, cost, is_deleted) SELECT 1000 + i, 10, ") +
            kMarchDay + ", 1, 0 FROM n"};
    std::string error;
    if (!MakeSQLiteShop(shop.Path("kesto.db"), rows, &error)) ADD_FAILURE() << error;
    chmod(shop.path().c_str(), 0755);
    chmod(shop.Path("kesto.db").c_str(), 0644);
    chmod(out.path().c_str(), 0755);
    chmod(spare.path().c_str(), 0755);
  }
  std::string Output(const std::string& name = "report.xlsx") const { return out.Path(name); }

  // brevan export of the March payments to `output`, after the programs
  // of `before` (setpriv, strace, a shell).
  BrevanRun Run(const std::string& output, bool overwrite, const std::vector<std::string>& before = {}) const {
    ChildProcess child(Command(output, overwrite, before), out.path(), {"TZ=Europe/Moscow"});
    return child.Wait(kSeconds);
  }
  std::vector<std::string> Command(const std::string& output, bool overwrite,
                                   const std::vector<std::string>& before = {}) const {
    std::vector<std::string> argv = before;
    for (const char* a : {BREVAN_EXECUTABLE, "export", "purchases", "--from", "2024-03-01", "--to", "2024-03-31",
                          "--folder"})
      argv.push_back(a);
    argv.push_back(shop.path());
    argv.push_back("--output");
    argv.push_back(output);
    if (overwrite) argv.push_back("--overwrite");
    return argv;
  }
};

std::vector<std::string> AsUser(const struct passwd* user) {
  return {"setpriv", "--reuid", std::to_string(user->pw_uid), "--regid", std::to_string(user->pw_gid),
          "--clear-groups"};
}

// brevan under strace, its calls changed as `injects` say; `threads`:
// every thread traced, else the first alone.
std::vector<std::string> Traced(const std::vector<std::string>& injects, bool threads = true) {
  std::vector<std::string> before = {"strace", "-E", kNoLeakCheckUnderStrace, "-qq", "-o", "/dev/null"};
  if (threads) before.push_back("-f");
  for (const std::string& inject : injects) before.insert(before.end(), {"-e", "inject=" + inject});
  return before;
}

const struct passwd* Nobody() { return getpwnam("nobody"); }

// A file system image on a FUSE mount: exFAT through exfat-fuse (on a loop
// device: it takes only block devices when run as root) or FAT through
// fusefat. Unmounted, and its loop device freed, at the end.
class FuseStick {
 public:
  FuseStick(const std::string& kind, const TempFolder& folder) : m_mount(folder.Path("stick")) {
    std::string image = folder.Path("stick.img");
    mkdir(m_mount.c_str(), 0755);
    if (!Succeeds("truncate -s 64M " + image)) return;
    if (kind == "exfat") {
      if (!Succeeds("mkfs.exfat " + image)) return;
      m_loop = Output("losetup -f --show " + image);
      while (!m_loop.empty() && m_loop.back() == '\n') m_loop.pop_back();
      m_mounted = !m_loop.empty() && Succeeds("mount.exfat-fuse " + m_loop + " " + m_mount);
    } else {
      m_mounted = Succeeds("mkfs.fat " + image) && Succeeds("fusefat -o rw+ " + image + " " + m_mount);
    }
  }
  ~FuseStick() {
    if (m_mounted) Succeeds("fusermount -u " + m_mount);
    if (!m_loop.empty()) Succeeds("losetup -d " + m_loop);
  }
  bool mounted() const { return m_mounted; }
  std::string Path(const std::string& name) const { return m_mount + "/" + name; }
  const std::string& path() const { return m_mount; }

 private:
  std::string m_mount, m_loop;
  bool m_mounted = false;
};

// An entry's type and bytes (a device: its numbers), for "left as it was".
std::string Describe(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (S_ISCHR(st.st_mode)) return "device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISDIR(st.st_mode)) return "folder";
  return "file of uid " + std::to_string(st.st_uid) + ", mode " + std::to_string(st.st_mode & 07777) + ": " +
         TempFolder::ReadFile(path);
}

struct RuleCase {
  const char* name;
  unsigned needs;
  std::function<void(World&)> body;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ReplaceRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ReplaceRulesTest, Holds) {
  const RuleCase& c = GetParam();
  if ((c.needs & kRoot) && geteuid() != 0) BREVAN_MISSING_COMPONENT("root: run the suite as root");
  if ((c.needs & kRoot) && !Nobody()) BREVAN_MISSING_COMPONENT("the user nobody");
  if ((c.needs & kStrace) && access("/usr/bin/strace", X_OK) != 0) BREVAN_MISSING_COMPONENT("strace");
  if (c.needs & kAcl) {
    for (const char* tool : {"/usr/bin/setfacl", "/usr/bin/getfacl", "/usr/bin/setfattr", "/usr/bin/getfattr"})
      if (access(tool, X_OK) != 0) BREVAN_MISSING_COMPONENT(std::string(tool) + " (packages acl, attr)");
    TempFolder probe;
    probe.Write("f", "x");
    if (!Succeeds("setfacl -m u:nobody:r " + probe.Path("f")) || !Succeeds("setfattr -n user.probe -v 1 " + probe.Path("f")))
      BREVAN_MISSING_COMPONENT("ACLs and user.* attributes on /tmp");
  }
  if (c.needs & kFuse) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) BREVAN_MISSING_COMPONENT("/dev/fuse");
    for (const char* tool : {"/usr/sbin/mkfs.exfat", "/usr/sbin/mount.exfat-fuse", "/usr/sbin/mkfs.fat",
                             "/usr/bin/fusefat", "/usr/bin/fusermount", "/usr/sbin/losetup"})
      if (access(tool, X_OK) != 0)
        BREVAN_MISSING_COMPONENT(std::string(tool) + " (packages exfatprogs, exfat-fuse, dosfstools, fusefat, fuse3, mount)");
  }
  if ((c.needs & kBindfs) && (access("/dev/fuse", R_OK | W_OK) != 0 || access("/usr/bin/bindfs", X_OK) != 0))
    BREVAN_MISSING_COMPONENT("/dev/fuse and /usr/bin/bindfs (packages fuse3, bindfs)");
  if (c.needs & (kAcl | kFuse)) REQUIRE_WORKBOOK_READER();
  World w;
  c.body(w);
}

// Row 1: a device node or a pipe at the path, or a link to one.
void DeviceOrPipe(World& w) {
  ASSERT_EQ(mknod(w.spare.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(symlink(w.spare.Path("null").c_str(), w.Output("device.xlsx").c_str()), 0);
  ASSERT_EQ(mkfifo(w.Output("pipe.xlsx").c_str(), 0644), 0);
  for (bool overwrite : {true, false}) {
    for (const std::string name : {"device.xlsx", "pipe.xlsx"}) {
      BrevanRun run = w.Run(w.Output(name), overwrite);
      EXPECT_EQ(run.status, 1) << name << ": " << run.err;
      EXPECT_EQ(LastLine(run.err), NotARegularFile(w.Output(name))) << name;
    }
  }
  EXPECT_EQ(Describe(w.spare.Path("null")), "device 1,3");
  EXPECT_EQ(Describe(w.Output("device.xlsx")), "link to " + w.spare.Path("null"));
  EXPECT_EQ(Describe(w.Output("pipe.xlsx")), "pipe");
  EXPECT_EQ(FolderNames(w.out.path()), (std::set<std::string>{"device.xlsx", "pipe.xlsx"}));
}

// Row 7: an output path given in bytes that are not UTF-8 (Windows-1251):
// the file is written under exactly those bytes, and a file of the UTF-8
// spelling beside it is neither replaced nor taken for it.
void LegacyBytesOutput(World& w) {
  const std::string name = "\xCE\xF2\xF7\xB8\xF2.xlsx";  // «Отчёт.xlsx» in Windows-1251
  const std::string legacy = w.Output(name);
  BrevanRun created = w.Run(legacy, false);
  EXPECT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, legacy + ": 300 строк за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{name});
  w.out.Write("Отчёт.xlsx", "the UTF-8 spelling's own file\n");
  for (bool overwrite : {true, false}) {
    BrevanRun again = w.Run(legacy, overwrite);
    EXPECT_EQ(again.status, overwrite ? 0 : 1) << again.err;
    if (!overwrite) {
      EXPECT_EQ(LastLine(again.err), "brevan export: " + legacy + " уже существует (--overwrite заменит его)");
    }
  }
  EXPECT_EQ(w.out.Read("Отчёт.xlsx"), "the UTF-8 spelling's own file\n");
  EXPECT_EQ(TempFolder::ReadFile(legacy).substr(0, 2), "PK");
  EXPECT_EQ(FolderNames(w.out.path()), (std::set<std::string>{name, "Отчёт.xlsx"}));
  // And the other way round: a new file of the UTF-8 spelling beside a
  // Windows-1251 one.
  ASSERT_EQ(unlink(w.Output("Отчёт.xlsx").c_str()), 0);
  BrevanRun spelled = w.Run(w.Output("Отчёт.xlsx"), false);
  EXPECT_EQ(spelled.status, 0) << spelled.err;
  EXPECT_EQ(TempFolder::ReadFile(w.Output("Отчёт.xlsx")).substr(0, 2), "PK");
}

// Row 8: /dev/stdout (here a pipe) and /dev/null as the output: no
// "/dev/stdout.xlsx", nothing replaced.
void StandardOutput(World& w) {
  for (const std::string output : {"/dev/stdout", "/dev/null"}) {
    BrevanRun run = w.Run(output, true, {"bash", "-c", "\"$@\" | cat; exit ${PIPESTATUS[0]}", "bash"});
    EXPECT_EQ(run.status, 1) << output << ": " << run.err;
    EXPECT_EQ(LastLine(run.err), NotARegularFile(output));
    EXPECT_EQ(Describe(output + ".xlsx"), "nothing") << output;
    unlink((output + ".xlsx").c_str());
  }
  EXPECT_EQ(Describe("/dev/null"), "device 1,3");
}

// Row 2: in a sticky folder writable by everyone, another user's link to a
// root-only file elsewhere is not followed; links of the user and of the
// folder's owner still are.
void LinkPlantedInAStickyFolder(World& w) {
  std::string sticky = w.out.Path("shared");
  ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  w.spare.Write("secret", "root only\n");
  ASSERT_EQ(chmod(w.spare.Path("secret").c_str(), 0600), 0);
  std::vector<std::string> plant = AsUser(Nobody());
  for (const std::string& a : {std::string("ln"), std::string("-s"), w.spare.Path("secret"), sticky + "/report.xlsx"})
    plant.push_back(a);
  ChildProcess planting(plant, w.out.path(), {});
  ASSERT_EQ(planting.Wait(kSeconds).status, 0);
  BrevanRun run = w.Run(sticky + "/report.xlsx", true);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(LastLine(run.err), AccessDenied(sticky + "/report.xlsx"));
  EXPECT_EQ(Describe(w.spare.Path("secret")), "file of uid 0, mode 384: root only\n");
  EXPECT_EQ(HiddenNames(w.spare.path()), std::set<std::string>());
  // The user's own link there is followed, as the kernel follows it.
  ASSERT_EQ(symlink(w.spare.Path("own.xlsx").c_str(), (sticky + "/own.xlsx").c_str()), 0);
  BrevanRun own = w.Run(sticky + "/own.xlsx", true);
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(TempFolder::ReadFile(w.spare.Path("own.xlsx")).substr(0, 2), "PK");
}

// Row 4: a folder this user may write does not make another user's file in
// it this user's; a file of another user that this user may write is
// replaced, as cp would write it.
void AnotherUsersFile(World& w) {
  ASSERT_EQ(chmod(w.out.path().c_str(), 0777), 0);
  w.out.Write("report.xlsx", "root's report\n");
  ASSERT_EQ(chmod(w.Output().c_str(), 0644), 0);
  BrevanRun run = w.Run(w.Output(), true, AsUser(Nobody()));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(LastLine(run.err), AccessDenied(w.Output()));
  EXPECT_EQ(Describe(w.Output()), "file of uid 0, mode 420: root's report\n");
  EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});

  ASSERT_EQ(chmod(w.Output().c_str(), 0666), 0);
  BrevanRun shared = w.Run(w.Output(), true, AsUser(Nobody()));
  EXPECT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(TempFolder::ReadFile(w.Output()).substr(0, 2), "PK");
}

// Row 3: the replaced report keeps its ACL and user attributes; when the
// ACL cannot go over, the new file is narrower, never wider; an ACL that the
// folder's default would give it is not taken where the older had none.
void AccessControlLists(World& w) {
  const std::string path = w.Output();
  w.out.Write("report.xlsx", "the older report\n");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(Succeeds("setfacl -m u:nobody:r " + path));
  ASSERT_TRUE(Succeeds("setfattr -n user.checked -v by-the-accountant " + path));
  const std::string acl = Output("getfacl -c " + path), attributes = Output("getfattr -d -m '^user\\.' " + path);
  ASSERT_NE(acl.find("user:nobody:r--"), std::string::npos) << acl;
  BrevanRun run = w.Run(path, true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Cells(path).count("A301"), 1u);
  EXPECT_EQ(Output("getfacl -c " + path), acl);
  EXPECT_EQ(Output("getfattr -d -m '^user\\.' " + path), attributes);

  // The file system refuses the ACL: nobody and the group keep out.
  BrevanRun refused = w.Run(path, true, Traced({"fsetxattr:error=EOPNOTSUPP"}));
  ASSERT_EQ(refused.status, 0) << refused.err;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Output("getfacl -c " + path).find("nobody"), std::string::npos) << Output("getfacl -c " + path);

  // The folder's default ACL lets nobody read new files; the older report,
  // without an ACL, kept nobody out, and so does the new one.
  ASSERT_TRUE(Succeeds("setfacl -d -m u:nobody:r " + w.out.path()));
  w.out.Write("plain.xlsx", "the older report\n");
  ASSERT_TRUE(Succeeds("setfacl -b " + w.Output("plain.xlsx")));
  ASSERT_EQ(chmod(w.Output("plain.xlsx").c_str(), 0640), 0);
  BrevanRun plain = w.Run(w.Output("plain.xlsx"), true);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Output("getfacl -c " + w.Output("plain.xlsx")), "user::rw-\ngroup::r--\nother::---\n\n");
}

// The pid of a program that `parent` started (strace's tracee); 0 while
// there is none.
pid_t ChildOf(pid_t parent) {
  std::string children = TempFolder::ReadFile("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                                              "/children");
  return static_cast<pid_t>(std::atol(children.c_str()));
}

// A thread of `pid` is in (or held at the entry of) the system call.
bool InSystemCall(pid_t pid, long call) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const std::string& task : FolderNames(tasks)) {
    std::string now = TempFolder::ReadFile(tasks + "/" + task + "/syscall");
    if (!now.empty() && std::atol(now.c_str()) == call && now.find(' ') != std::string::npos) return true;
  }
  return false;
}

// Row 5: Ctrl+C or SIGTERM while the new workbook, written whole, is
// flushed to a slow disk (its fsync held for 20 s): the run ends within
// about a second, the older report as it was.
void SignalWhileFlushed(World& w) {
  for (int signo : {SIGINT, SIGTERM}) {
    w.out.Write("report.xlsx", "the older report\n");
    // The run's own thread alone is traced, so that the signal lands on
    // another one.
    ChildProcess child(w.Command(w.Output(), true, Traced({"fsync:delay_enter=20000000:when=1"}, false)),
                       w.out.path(), {"TZ=Europe/Moscow"});
    pid_t brevan = 0;
    const auto start = std::chrono::steady_clock::now();
    while (child.Running() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60) &&
           !((brevan = ChildOf(child.pid())) && InSystemCall(brevan, SYS_fsync)))
      usleep(10000);
    ASSERT_NE(brevan, 0) << "brevan never came to its fsync";
    const auto sent = std::chrono::steady_clock::now();
    kill(brevan, signo);
    // brevan's own word that it ends, not strace's end: strace lets the
    // process go only once its hold of the call is over.
    const std::string errors = "/proc/" + std::to_string(brevan) + "/fd/2";
    while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(30) &&
           TempFolder::ReadFile(errors).find("прервано") == std::string::npos)
      usleep(10000);
    const auto took = std::chrono::steady_clock::now() - sent;
    BrevanRun run = child.Wait(kSeconds);
    EXPECT_EQ(run.status, 128 + signo) << run.err;
    EXPECT_LT(took, std::chrono::seconds(10)) << "the run waited for the disk";
    // strace may add a line of its own about the held call.
    EXPECT_EQ(run.err.compare(0, 32, "brevan export: прервано\n"), 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>{"report.xlsx"});
    EXPECT_EQ(w.out.Read("report.xlsx"), "the older report\n");
  }
}

// Row 6: sticks without links and without a rename that refuses: a new
// report, one refused without --overwrite, one replaced; nothing hidden
// stays, and a kill before the report is in place leaves nothing at its
// name.
void Stick(World& w, const std::string& kind) {
  FuseStick stick(kind, w.spare);
  ASSERT_TRUE(stick.mounted()) << kind;
  const std::string path = stick.Path("report.xlsx");
  BrevanRun created = w.Run(path, false);
  EXPECT_EQ(created.status, 0) << kind << ": " << created.err;
  EXPECT_EQ(created.out, path + ": 300 строк за 01.03.2024–31.03.2024\n");
  EXPECT_EQ(Cells(path).count("A301"), 1u) << kind;
  BrevanRun again = w.Run(path, false);
  EXPECT_EQ(again.status, 1) << kind;
  EXPECT_EQ(LastLine(again.err), "brevan export: " + path + " уже существует (--overwrite заменит его)");
  BrevanRun replaced = w.Run(path, true);
  EXPECT_EQ(replaced.status, 0) << kind << ": " << replaced.err;
  EXPECT_EQ(Cells(path).count("A301"), 1u) << kind;
  EXPECT_EQ(FolderNames(stick.path()), std::set<std::string>{"report.xlsx"}) << kind;

  const std::string fresh = stick.Path("fresh.xlsx");
  BrevanRun killed = w.Run(fresh, false, Traced({"fsync:signal=KILL:when=1"}));
  EXPECT_EQ(killed.status, 137) << kind << ": " << killed.err;
  EXPECT_EQ(Describe(fresh), "nothing") << kind;
  BrevanRun next = w.Run(fresh, false);
  EXPECT_EQ(next.status, 0) << kind << ": " << next.err;
  EXPECT_EQ(Cells(fresh).count("A301"), 1u) << kind;
  EXPECT_EQ(FolderNames(stick.path()), (std::set<std::string>{"fresh.xlsx", "report.xlsx"})) << kind;
}

// Row 9: every file the program reads as its settings, where it reads it
// (a relative XDG_CONFIG_HOME counts for nothing), and the Firebird database
// file that kesto.ini names by a local path.
void SettingsFiles(World& w) {
  const std::string home = w.spare.Path("home"), settings = home + "/.config/brevan";
  ASSERT_TRUE(Succeeds("mkdir -p " + settings + " " + w.out.Path("cfg/brevan")));
  w.spare.Write("shop.fdb", "the shop's Firebird database\n");
  w.shop.Write("kesto.ini", "[General]\r\nNETWORK MODE=0\r\nFIREBIRD DATABASE=" + w.spare.Path("shop.fdb") + "\r\n");
  w.spare.Write("machine.ini", "[General]\n");
  // Through env(1): a variable added to this process's environment would
  // stand behind this process's own HOME.
  const std::vector<std::string> environment = {"env", "HOME=" + home, "XDG_CONFIG_HOME=cfg",
                                                "BREVAN_TEST_SYSTEM_SETTINGS=" + w.spare.Path("machine.ini")};
  std::vector<std::string> outputs = {w.spare.Path("shop.fdb"), w.spare.Path("machine.ini"), w.shop.Path("kesto.ini")};
  for (const char* name : {"brevan.ini", "export1c.ini", "save-dialog.ini"}) {
    std::ofstream(settings + "/" + name) << "[General]\n";
    outputs.push_back(settings + "/" + name);
  }
  for (const std::string& output : outputs) {
    const std::string before = TempFolder::ReadFile(output);
    BrevanRun run = w.Run(output, true, environment);
    EXPECT_EQ(run.status, 1) << output << ": " << run.err;
    EXPECT_EQ(LastLine(run.err), std::string(kSave) + "файл \"" + output +
                                     "\" — это файл программы магазина или её настроек, отчёт не записывается "
                                     "поверх него");
    EXPECT_TRUE(TempFolder::ReadFile(output) == before) << output;
  }
  // The relative setting names no settings folder: a file there is a
  // report like any other.
  w.out.Write("cfg/brevan/brevan.ini", "[General]\n");
  BrevanRun other = w.Run(w.Output("cfg/brevan/brevan.ini"), true, environment);
  EXPECT_EQ(other.status, 0) << other.err;
}

// The shop folder seen through bindfs (in the foreground, so that its
// daemon can be stopped and let go again); the daemon let go and the
// mount gone at the end, before any folder is removed.
class StoppableMount {
 public:
  StoppableMount(const std::string& folder, const std::string& mount)
      : m_mount(mount), m_daemon({"bindfs", "-f", folder, mount}, "/", {}) {
    for (int i = 0; i < 500 && !m_mounted; ++i) {
      struct stat inner, outer;
      m_mounted = stat(mount.c_str(), &inner) == 0 && stat((mount + "/..").c_str(), &outer) == 0 &&
                  inner.st_dev != outer.st_dev;
      if (!m_mounted) usleep(10000);
    }
  }
  ~StoppableMount() {
    m_daemon.Signal(SIGCONT);
    if (m_mounted) Succeeds("fusermount -u " + m_mount + " || umount -l " + m_mount);
  }
  bool mounted() const { return m_mounted; }
  void Stop() { m_daemon.Signal(SIGSTOP); }

 private:
  std::string m_mount;
  ChildProcess m_daemon;
  bool m_mounted = false;
};

// A thread of `pid` waits for an answer of a FUSE file system.
bool HeldInTheKernel(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const std::string& task : FolderNames(tasks))
    if (TempFolder::ReadFile(tasks + "/" + task + "/wchan") == "request_wait_answer") return true;
  return false;
}

// Row 10: the shop folder on a FUSE file system that stops answering (its
// daemon stopped): the run's thread is held in the file system, and the
// first Ctrl+C or SIGTERM still ends the run within about a second,
// nothing at the output path.
void ShopThatStopsAnswering(World& w) {
  for (int signo : {SIGINT, SIGTERM}) {
    std::string mount = w.spare.Path("shop-" + std::to_string(signo));
    ASSERT_EQ(mkdir(mount.c_str(), 0755), 0);
    StoppableMount shop(w.shop.path(), mount);
    ASSERT_TRUE(shop.mounted()) << "bindfs did not mount " << mount;
    shop.Stop();
    std::vector<std::string> argv = {BREVAN_EXECUTABLE, "export", "purchases", "--from", "2024-03-01",
                                     "--to", "2024-03-31", "--folder", mount, "--output", w.Output()};
    ChildProcess child(argv, w.out.path(), {"TZ=Europe/Moscow"});
    const auto start = std::chrono::steady_clock::now();
    while (child.Running() && !HeldInTheKernel(child.pid()) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      usleep(10000);
    ASSERT_TRUE(child.Running()) << "the run ended before the file system held it";
    ASSERT_TRUE(HeldInTheKernel(child.pid())) << "the run was never held in the file system";
    const auto sent = std::chrono::steady_clock::now();
    child.Signal(signo);
    while (child.Running() && std::chrono::steady_clock::now() - sent < std::chrono::seconds(10)) usleep(10000);
    const bool ended = !child.Running();
    const auto took = std::chrono::steady_clock::now() - sent;
    BrevanRun run = child.Wait(ended ? kSeconds : 0);
    EXPECT_TRUE(ended) << "still running 10 s after the signal";
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(run.status, 128 + signo) << run.err;
    EXPECT_EQ(LastLine(run.err), "brevan export: прервано");
    EXPECT_EQ(FolderNames(w.out.path()), std::set<std::string>());
  }
}

const RuleCase kCases[] = {
    {"Row1DeviceNodeOrPipeAtThePath", kRoot, DeviceOrPipe},
    {"Row2AnotherUsersLinkInAStickyFolder", kRoot, LinkPlantedInAStickyFolder},
    {"Row3AclAndUserAttributesKept", kAcl | kStrace, AccessControlLists},
    {"Row4AnotherUsersFileInAWritableFolder", kRoot, AnotherUsersFile},
    {"Row5SignalWhileTheWorkbookIsFlushed", kStrace, SignalWhileFlushed},
    {"Row6ExFatStick", kRoot | kFuse | kStrace, [](World& w) { Stick(w, "exfat"); }},
    {"Row6FatStick", kRoot | kFuse | kStrace, [](World& w) { Stick(w, "fat"); }},
    {"Row7OutputPathInBytesThatAreNotUtf8", 0, LegacyBytesOutput},
    {"Row8StandardOutputAsTheOutput", 0, StandardOutput},
    {"Row9EverySettingsFileAndTheFirebirdDatabase", 0, SettingsFiles},
    {"Row10ShopFolderThatStopsAnswering", kRoot | kBindfs, ShopThatStopsAnswering},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceRulesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
