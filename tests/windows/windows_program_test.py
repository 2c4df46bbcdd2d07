"""The Windows program (brevan.exe of scripts/build --windows) under wine,
beside the Linux build: the same shop gives the same workbooks part for
part, and the faults that only Windows shows stay fixed.

Run by CTest, one case a test; the environment names the programs:
BREVAN_WINDOWS_PROGRAM, BREVAN_LINUX_PROGRAM, BREVAN_MAKE_SAMPLE_SHOP,
BREVAN_WINE_PREFIX, BREVAN_RUN_UNDER_WINE.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

import openpyxl

WINDOWS = os.environ.get("BREVAN_WINDOWS_PROGRAM", "")
LINUX = os.environ.get("BREVAN_LINUX_PROGRAM", "")
MAKE_SHOP = os.environ.get("BREVAN_MAKE_SAMPLE_SHOP", "")
PREFIX = os.environ.get("BREVAN_WINE_PREFIX", "")
WRAPPER = os.environ.get("BREVAN_RUN_UNDER_WINE", "")

REPORTS = {"purchases": "Закупки.xlsx", "sales": "Продажи.xlsx", "expenses": "Прочие расходы.xlsx"}
PERIOD = ["--from", "2024-01-01", "--to", "2024-12-31"]
# The only part that differs between two runs: the moment of the save.
TIME_STAMPED = {"docProps/core.xml"}
# What a 64-bit Windows has of its own; nothing else may be needed.
SYSTEM_LIBRARIES = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "shell32.dll", "user32.dll",
                    "version.dll"}


def run_windows(args, cwd=None, env=None, program=None):
    return subprocess.run([WRAPPER, PREFIX, program or WINDOWS] + args, cwd=cwd, env=env, capture_output=True,
                          timeout=300)


def run_linux(args, cwd=None, env=None):
    return subprocess.run([LINUX] + args, cwd=cwd, env=env, capture_output=True, timeout=300)


def text(stream):
    """A console stream of the Windows program as Linux writes it: the C
    library's text mode ends each line with CR LF there."""
    return stream.decode("utf-8").replace("\r\n", "\n")


def environment(zone):
    env = dict(os.environ)
    env["TZ"] = zone
    return env


class WindowsProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for name, value in [("BREVAN_WINDOWS_PROGRAM", WINDOWS), ("BREVAN_LINUX_PROGRAM", LINUX),
                            ("BREVAN_MAKE_SAMPLE_SHOP", MAKE_SHOP), ("BREVAN_WINE_PREFIX", PREFIX),
                            ("BREVAN_RUN_UNDER_WINE", WRAPPER)]:
            if not value:
                raise RuntimeError(name + " is not set")
        if not shutil.which("wine"):
            raise RuntimeError("wine is not installed (scripts/packages.txt lists it)")
        cls.work = tempfile.mkdtemp(prefix="brevan-windows-")
        cls.shop = os.path.join(cls.work, "shop")
        subprocess.run([MAKE_SHOP, cls.shop], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.out = tempfile.mkdtemp(dir=self.work)

    def export(self, run, report, folder, output, *more, env=None, cwd=None):
        args = ["export", report] + PERIOD + ["--folder", folder, "--output", output] + list(more)
        return run(args, env=env, cwd=cwd)

    def assertSamePackages(self, linux_path, windows_path):
        with zipfile.ZipFile(linux_path) as a, zipfile.ZipFile(windows_path) as b:
            self.assertEqual(a.namelist(), b.namelist())
            for name in a.namelist():
                if name not in TIME_STAMPED:
                    self.assertEqual(a.read(name), b.read(name), name)
        # Read back as an accountant's program reads it, not by our writer.
        linux_rows = list(openpyxl.load_workbook(linux_path).active.iter_rows(values_only=True))
        windows_rows = list(openpyxl.load_workbook(windows_path).active.iter_rows(values_only=True))
        self.assertEqual(linux_rows, windows_rows)
        self.assertGreater(len(windows_rows), 1)

    def assertNothingHiddenIn(self, folder):
        self.assertEqual([n for n in os.listdir(folder) if n.startswith(".~brevan-")], [])

    def test_reports_equal_the_linux_builds_part_for_part(self):
        # The day bounds come from the system's time zone on Windows (wine
        # gives it from TZ), from TZ on Linux: the same days in both zones.
        for zone in ["Europe/Moscow", "America/New_York"]:
            for report, name in REPORTS.items():
                with self.subTest(zone=zone, report=report):
                    linux = os.path.join(self.out, zone.replace("/", "-") + "-linux-" + name)
                    windows = os.path.join(self.out, zone.replace("/", "-") + "-windows-" + name)
                    a = self.export(run_linux, report, self.shop, linux, env=environment(zone))
                    b = self.export(run_windows, report, self.shop, windows, env=environment(zone))
                    self.assertEqual(a.returncode, 0, a.stderr.decode())
                    self.assertEqual(b.returncode, 0, b.stderr.decode())
                    self.assertEqual(text(b.stdout), a.stdout.decode().replace("-linux-", "-windows-"))
                    self.assertSamePackages(linux, windows)
        self.assertNothingHiddenIn(self.out)

    def test_reports_of_a_20000_document_shop_equal_the_linux_builds(self):
        shop = os.path.join(self.work, "large-shop")
        subprocess.run([MAKE_SHOP, shop, "20000"], check=True, capture_output=True)
        for report, name in REPORTS.items():
            with self.subTest(report=report):
                linux = os.path.join(self.out, "linux-" + name)
                windows = os.path.join(self.out, "windows-" + name)
                a = self.export(run_linux, report, shop, linux)
                b = self.export(run_windows, report, shop, windows)
                self.assertEqual(a.returncode, 0, a.stderr.decode())
                self.assertEqual(b.returncode, 0, b.stderr.decode())
                self.assertSamePackages(linux, windows)

    def test_ctrl_c_and_a_kill_during_the_run_leave_nothing(self):
        # Wine hands the process's SIGINT to the console control handler as
        # Ctrl+C. A run long enough to be stopped half-way: its rows spool
        # into hidden files of the output folder that the system removes
        # when the process ends however it ends.
        shop = os.path.join(self.work, "very-large-shop")
        subprocess.run([MAKE_SHOP, shop, "150000"], check=True, capture_output=True)
        output = os.path.join(self.out, "sales.xlsx")
        for sig, status in [(signal.SIGINT, 130), (signal.SIGKILL, -signal.SIGKILL)]:
            with self.subTest(signal=sig.name):
                run = subprocess.Popen([WRAPPER, PREFIX, WINDOWS, "export", "sales"] + PERIOD +
                                       ["--folder", shop, "--output", output],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                # Stopped once its rows spool, well after its handlers are in
                # place.
                deadline = time.monotonic() + 120
                while (not [n for n in os.listdir(self.out) if n.startswith(".~brevan-")] and run.poll() is None
                       and time.monotonic() < deadline):
                    time.sleep(0.05)
                self.assertIsNone(run.poll(), "the run ended before it could be stopped")
                run.send_signal(sig)
                out, err = run.communicate(timeout=60)
                self.assertEqual(run.returncode, status, text(err))
                if sig == signal.SIGINT:
                    self.assertEqual(text(err), "brevan export: прервано\n")
                # The wine server closes a killed process's files a moment
                # after it ends.
                deadline = time.monotonic() + 10
                while os.listdir(self.out) and time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertEqual(os.listdir(self.out), [])

    def test_cyrillic_shop_folder_and_report_name(self):
        shop = os.path.join(self.work, "Магазин «Ёлка» №1")
        os.makedirs(shop, exist_ok=True)
        shutil.copy(os.path.join(self.shop, "kesto.db"), shop)
        linux = os.path.join(self.out, "linux.xlsx")
        windows = os.path.join(self.out, "Отчёт за год.xlsx")
        self.assertEqual(self.export(run_linux, "sales", shop, linux).returncode, 0)
        b = self.export(run_windows, "sales", shop, windows)
        self.assertEqual(b.returncode, 0, b.stderr.decode())
        self.assertIn(windows, text(b.stdout))
        self.assertSamePackages(linux, windows)

    def test_shop_folder_named_by_drive_letter(self):
        # Wine's drive Z: is the Linux root: Z:\tmp\... is the same folder.
        drive_path = "Z:" + self.shop.replace("/", "\\")
        linux = os.path.join(self.out, "linux.xlsx")
        windows = os.path.join(self.out, "windows.xlsx")
        self.assertEqual(self.export(run_linux, "purchases", self.shop, linux).returncode, 0)
        b = self.export(run_windows, "purchases", drive_path, windows)
        self.assertEqual(b.returncode, 0, b.stderr.decode())
        self.assertSamePackages(linux, windows)

    def test_shop_folder_is_the_programs_own_when_none_is_named(self):
        shop = os.path.join(self.work, "program-in-shop")
        os.makedirs(shop, exist_ok=True)
        shutil.copy(os.path.join(self.shop, "kesto.db"), shop)
        program = os.path.join(shop, "brevan.exe")
        shutil.copy(WINDOWS, program)
        output = os.path.join(self.out, "expenses.xlsx")
        b = run_windows(["export", "expenses"] + PERIOD + ["--output", output], cwd=self.out, program=program)
        self.assertEqual(b.returncode, 0, b.stderr.decode())
        self.assertTrue(os.path.isfile(output))

    def test_existing_report_is_refused_then_replaced_when_asked(self):
        output = os.path.join(self.out, "report.xlsx")
        with open(output, "wb") as f:
            f.write(b"older report")
        refused = self.export(run_windows, "expenses", self.shop, output)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("--overwrite", text(refused.stderr))
        with open(output, "rb") as f:
            self.assertEqual(f.read(), b"older report")
        # The file identity comes from the volume and file index: the
        # C library's st_ino, always 0 there, took every file for the shop's.
        replaced = self.export(run_windows, "expenses", self.shop, output, "--overwrite")
        self.assertEqual(replaced.returncode, 0, replaced.stderr.decode())
        self.assertTrue(zipfile.is_zipfile(output))
        self.assertNothingHiddenIn(self.out)

    def test_result_line_names_the_file_with_the_systems_separator(self):
        os.makedirs(os.path.join(self.out, "reports"))
        b = run_windows(["export", "expenses"] + PERIOD + ["--folder", self.shop, "--output", "reports/"],
                        cwd=self.out)
        self.assertEqual(b.returncode, 0, b.stderr.decode())
        line = text(b.stdout)
        expected = "Z:" + os.path.join(self.out, "reports", REPORTS["expenses"]).replace("/", "\\")
        self.assertTrue(line.startswith(expected + ": "), line)

    def test_firebird_shop_without_a_client_names_the_library(self):
        shop = os.path.join(self.work, "firebird-shop")
        os.makedirs(shop, exist_ok=True)
        with open(os.path.join(shop, "kesto.ini"), "wb") as f:
            f.write(b"[General]\r\nNETWORK MODE=1\r\nFIREBIRD SERVER ADDRESS=127.0.0.1\r\n")
        b = self.export(run_windows, "sales", shop, os.path.join(self.out, "sales.xlsx"))
        self.assertEqual(b.returncode, 1)
        message = text(b.stderr)
        self.assertIn("Не удалось подключиться к базе данных: ", message)
        self.assertIn("fbclient.dll", message)
        self.assertIn("установите клиент Firebird", message)
        self.assertEqual(os.listdir(self.out), [])

    def test_folder_named_kesto_ini_ends_as_on_linux(self):
        shop = os.path.join(self.work, "ini-folder-shop")
        os.makedirs(os.path.join(shop, "kesto.ini"), exist_ok=True)
        shutil.copy(os.path.join(self.shop, "kesto.db"), shop)
        a = self.export(run_linux, "purchases", shop, os.path.join(self.out, "linux.xlsx"))
        b = self.export(run_windows, "purchases", shop, os.path.join(self.out, "windows.xlsx"))
        self.assertEqual(b.returncode, a.returncode, text(b.stderr))
        self.assertNotEqual(a.returncode, 0)
        # The same message; Windows joins the file's name with its own
        # separator.
        expected = a.stderr.decode().replace(shop + "/kesto.ini", shop + "\\kesto.ini")
        self.assertEqual(text(b.stderr), expected)

    def test_program_needs_only_the_systems_own_libraries(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", WINDOWS], check=True, capture_output=True,
                              text=True).stdout
        needed = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
        self.assertTrue(needed)
        self.assertEqual(needed - SYSTEM_LIBRARIES, set())

    def test_version_comes_from_the_version_resource(self):
        a = run_linux(["--version"])
        b = run_windows(["--version"])
        self.assertEqual(b.returncode, 0)
        self.assertEqual(text(b.stdout), a.stdout.decode())


if __name__ == "__main__":
    unittest.main()
