/*
 * Checks the Windows-style calls of platform::sys on a POSIX system: registry, files, drives,
 * mutexes and the calling of DLL functions by name. The first tests call the C++ functions
 * directly; the last reaches several of the same functions through sys::DllCall, with arguments
 * and results in one vector of Value. Files live in a TempDir that goes when the test ends. The
 * registry store file and the drive map are process-wide settings, so a test that points them at
 * its folder sets them back before it returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/core/error.h"
#include "platform/sys/dll.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/registry.h"
#include "platform/sys/winapi.h"
#include "eventwait.h"
#include "testdir.h"

namespace sys = platform::sys;
namespace win = platform::sys::win;
namespace reg = platform::sys::reg;
using platform::Value;
using testutil::TempDir;

// Walks one key through its life: absent, created, filled, read through a second handle, listed
// and emptied. The order matters, since the counts and lists further down rest on exactly the
// values set here.
TEST(Registry, IniBackedStoreWithTheRegistryStatusCodes) {
  TempDir t;
  // Nothing has made the cfg folder, so the calls below must work from a store whose folder does
  // not exist yet.
  reg::setStoreFile(t / "cfg/registry.ini");
  reg::HKEY k = 0, missing = 0;
  EXPECT_EQ(reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, "Software\\Vendor\\App", 0, 0x2003F, missing),
            reg::ERROR_FILE_NOT_FOUND);
  std::uint32_t disp = 0;
  ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, "Software\\Vendor\\App", k, &disp), 0);
  // Disposition 1 is Windows' "created new key"; opening a key that was already there would report
  // 2.
  EXPECT_EQ(disp, 1u);
  // The explicit length keeps the NUL in the string: seven characters and one NUL make the 8 bytes
  // that the size query reports later.
  EXPECT_EQ(reg::RegSetValueExA(k, "Path", reg::REG_SZ, std::string("C:\\ADAT\0", 8)), 0);
  EXPECT_EQ(reg::RegSetValueExA(k, "Count", reg::REG_DWORD, reg::dwordBytes(0x01020304)), 0);
  EXPECT_EQ(reg::RegSetValueExA(k, "List", reg::REG_MULTI_SZ, std::string("a\0bc\0\0", 6)), 0);
  EXPECT_EQ(reg::RegSetValueExA(k, "", reg::REG_BINARY, std::string("\x00\xff", 2)), 0);
  // A REG_DWORD must be four bytes. The refused value leaves no trace, which is why four values,
  // not five, are counted below.
  EXPECT_EQ(reg::RegSetValueExA(k, "Bad", reg::REG_DWORD, "xy"), reg::ERROR_INVALID_PARAMETER);
  reg::HKEY sub = 0;
  // This child key is what makes the later attempt to delete its parent fail.
  ASSERT_EQ(reg::RegCreateKeyExA(k, "Sub", sub, &disp), 0);
  reg::RegCloseKey(sub);
  reg::RegCloseKey(k);
  EXPECT_EQ(reg::RegCloseKey(k), reg::ERROR_INVALID_HANDLE);

  // Read back through a new handle (the file is the store).
  ASSERT_EQ(reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, "software\\VENDOR\\app", 0, 1, k), 0);
  std::uint32_t type = 0, size = 0;
  std::string data;
  // Without a data buffer the call only reports type and size. The name is also matched without
  // regard to case: "path" finds "Path".
  ASSERT_EQ(reg::RegQueryValueExA(k, "path", &type, nullptr, &size), 0);
  EXPECT_EQ(type, reg::REG_SZ);
  EXPECT_EQ(size, 8u);  // text + one NUL
  // The size goes in as the room available and comes out as the room needed: 3 is too little for 8
  // bytes, so the call fails but sets size to 8, and the same variable then serves the successful
  // retry.
  size = 3;
  EXPECT_EQ(reg::RegQueryValueExA(k, "Path", &type, &data, &size), reg::ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  ASSERT_EQ(reg::RegQueryValueExA(k, "Path", &type, &data, &size), 0);
  EXPECT_EQ(data, std::string("C:\\ADAT\0", 8));
  ASSERT_EQ(reg::RegQueryValueExA(k, "List", &type, &data, nullptr), 0);
  EXPECT_EQ(data, std::string("a\0bc\0\0\0", 7));  // stored length + 1: three NULs at the end
  ASSERT_EQ(reg::RegQueryValueExA(k, "Count", &type, &data, nullptr), 0);
  EXPECT_EQ(reg::dwordOf(data), 0x01020304u);
  EXPECT_EQ(reg::RegQueryValueExA(k, "Nope", &type, &data, nullptr), reg::ERROR_FILE_NOT_FOUND);

  reg::KeyInfo info;
  ASSERT_EQ(reg::RegQueryInfoKeyA(k, info), 0);
  EXPECT_EQ(info.subKeys, 1u);
  EXPECT_EQ(info.values, 4u);
  // The longest value name is "Count", five characters; the value with the empty name counts as a
  // value too.
  EXPECT_EQ(info.maxValueNameLen, 5u);
  EXPECT_GT(info.lastWriteTime, 130000000000000000ULL);  // after 2012 in FILETIME units
  std::string name;
  std::vector<std::string> names;
  // Any non-zero status ends the loop. The names come back in the order they were set, not sorted.
  for (std::uint32_t i = 0; reg::RegEnumValueA(k, i, name) == 0; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Path", "Count", "List", ""}));
  EXPECT_EQ(reg::RegEnumKeyA(k, 0, name), 0);
  EXPECT_EQ(name, "Sub");
  EXPECT_EQ(reg::RegEnumKeyA(k, 1, name), reg::ERROR_NO_MORE_ITEMS);

  // A key that still has a subkey cannot be deleted; the subkey has to go first, as the next line
  // does.
  EXPECT_EQ(reg::RegDeleteKeyA(reg::HKEY_CURRENT_USER, "Software\\Vendor\\App"), reg::ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg::RegDeleteKeyA(k, "Sub"), 0);
  EXPECT_EQ(reg::RegDeleteValueA(k, "Count"), 0);
  EXPECT_EQ(reg::RegDeleteValueA(k, "Count"), reg::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg::RegEnumKeyA(k, 0, name), reg::ERROR_NO_MORE_ITEMS);
  reg::RegCloseKey(k);
  EXPECT_EQ(reg::RegQueryValueExA(12345, "x", nullptr, nullptr, nullptr), reg::ERROR_INVALID_HANDLE);

  // A store edited by hand: values that do not read are no values, and nothing breaks.
  t.write("kezi.ini",
          "[HKEY_CURRENT_USER\\Kezi]\r\nJo=4:04030201\r\nBetu=abc:00\r\nNagy=99999999999999999999:00\r\n"
          "Paratlan=1:414\r\nNemhex=1:zz\r\nUres=\r\n");
  reg::setStoreFile(t / "kezi.ini");
  ASSERT_EQ(reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, "Kezi", 0, 1, k), 0);
  // An entry is the type number, a colon and the bytes in hex. 4:04030201 is a REG_DWORD stored
  // low byte first, 04 03 02 01, hence 0x01020304.
  ASSERT_EQ(reg::RegQueryValueExA(k, "Jo", &type, &data, nullptr), 0);
  EXPECT_EQ(reg::dwordOf(data), 0x01020304u);
  // In turn: a type that is no number, a type too large for 32 bits, an odd count of hex digits,
  // digits that are not hex, and nothing at all.
  for (const char* bad : {"Betu", "Nagy", "Paratlan", "Nemhex", "Ures"})
    EXPECT_EQ(reg::RegQueryValueExA(k, bad, &type, &data, nullptr), reg::ERROR_FILE_NOT_FOUND) << bad;
  // Starts at 99 so that the 0 expected below proves the call wrote it. Enumeration still lists an
  // unreadable entry, with type 0 and no data, although a query by name does not find it.
  std::uint32_t badType = 99;
  ASSERT_EQ(reg::RegEnumValueA(k, 1, name, &badType, &data), 0);
  EXPECT_EQ(name, "Betu");
  EXPECT_EQ(badType, 0u);
  EXPECT_EQ(data, "");
  ASSERT_EQ(reg::RegQueryInfoKeyA(k, info), 0);
  // All six lines count as values, but only "Jo" has data, so the greatest length is its 4 bytes.
  EXPECT_EQ(info.values, 6u);
  EXPECT_EQ(info.maxValueLen, 4u);
  reg::RegCloseKey(k);
  // The store path is taken off the temporary folder before t removes that folder.
  reg::setStoreFile("");
}

TEST(WinApi, FilesAndMoves) {
  TempDir t;
  t.write("a.txt", "A");
  t.write("b.txt", "B");
  // Without the replace flag an existing target refuses the move, and "B.TXT" counts as existing
  // because names are matched without regard to case.
  EXPECT_FALSE(win::MoveFileExA(t / "a.txt", t / "B.TXT", 0));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(win::MoveFileExA(t / "a.txt", t / "c.txt", 4));  // no "at the next reboot"
  EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(t.exists("a.txt"));
  // Flag 1 allows replacing the target. The source is found as a.txt though it is spelled in
  // capitals.
  EXPECT_TRUE(win::MoveFileExA(t / "A.TXT", t / "b.txt", 1));
  EXPECT_EQ(t.read("b.txt"), "A");
  EXPECT_FALSE(t.exists("a.txt"));
  EXPECT_FALSE(win::MoveFileExA(t / "a.txt", t / "d.txt", 1));
  EXPECT_EQ(win::GetLastError(), 2u);
  // The last argument means "fail if the target exists", so the first copy succeeds and the
  // identical second one is refused.
  EXPECT_TRUE(win::CopyFileA(t / "b.txt", t / "e.txt", true));
  EXPECT_FALSE(win::CopyFileA(t / "b.txt", t / "e.txt", true));
  EXPECT_TRUE(win::CreateDirectoryA(t / "Uj"));
  EXPECT_FALSE(win::CreateDirectoryA(t / "uj"));
  EXPECT_EQ(win::GetLastError(), 183u);

  // Only three characters of the prefix are used, in lower case: "Szla" gives "szl". With no
  // number passed, the call picks a name and creates the file.
  std::string tmp = win::GetTempFileNameA(t.path(), "Szla");
  EXPECT_EQ(platform::path::fileName(tmp).substr(0, 3), "szl");
  EXPECT_TRUE(sys::FILE(tmp));
  // A given number goes into the name in hex, so 0x1f after "abc" makes abc1f.tmp.
  EXPECT_EQ(win::GetTempFileNameA(t.path(), "abc", 0x1f), t / "abc1f.tmp");
}

TEST(WinApi, ProgramTimeAndRefusals) {
  EXPECT_EQ(win::GetModuleHandleA(""), win::kOwnModule);
  EXPECT_EQ(win::GetModuleHandleA("USER32.DLL"), 0u);
  EXPECT_EQ(win::GetModuleFileNameA(win::kOwnModule), sys::programFile());
  EXPECT_EQ(win::LoadLibraryA("SOCMAPI.DLL"), 0u);
  EXPECT_LE(win::GetComputerNameA().size(), 15u);
  EXPECT_FALSE(win::GetUserNameA().empty());
  // rfind with position 0 finds a match only at the start, so this tests that the text begins with
  // "Linux ".
  EXPECT_EQ(win::osVersionText().rfind("Linux ", 0), 0u);
  EXPECT_FALSE(win::ExitWindowsEx(0, 0));
  EXPECT_NE(win::mciSendStringA("open \"x.avi\" alias movie"), 0u);
  EXPECT_NE(win::WNetConnectionDialog(0, 1), 0u);
  EXPECT_TRUE(win::OPENAPI());
  EXPECT_EQ(win::LoadStringA(0, 4711), "");
  win::registerResourceString(4711, "Mentés");
  EXPECT_EQ(win::LoadStringA(0, 4711), "Mentés");

  win::SYSTEMTIME st;
  // 2024-02-29 13:45:30.250 UTC
  ASSERT_TRUE(win::FileTimeToSystemTime(win::fileTimeOf(1709214330, 250000000), st));
  // The time was given as seconds since 1970 plus nanoseconds, so 250000000 must come out as 250
  // milliseconds. The leap day also checks the calendar arithmetic.
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 2);
  EXPECT_EQ(st.wDay, 29);
  EXPECT_EQ(st.wDayOfWeek, 4);  // Thursday
  EXPECT_EQ(st.wHour, 13);
  EXPECT_EQ(st.wMinute, 45);
  EXPECT_EQ(st.wSecond, 30);
  EXPECT_EQ(st.wMilliseconds, 250);
  // Red is the low byte, green the second and blue the third: 1 + 512 + 196608 = 197121.
  EXPECT_EQ(win::RGB(1, 2, 3), 1u + 256u * 2 + 65536u * 3);
  EXPECT_EQ(win::GetBValue(win::RGB(1, 2, 3)), 3);

  TempDir t;
  // By the Windows convention a result above 32 is success and a smaller one an error code; 2 is
  // "file not found".
  EXPECT_EQ(win::ShellExecuteA(0, "open", t / "nincs.txt", "", "", 5), 2);
  // The script writes each argument it got, followed by "|", to a file named out beside itself, so
  // the way the parameters were split can be read back.
  t.write("run.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/out\"\n");
  // A written file has no execute permission, and the script needs it to be started as a program.
  chmod((t / "run.sh").c_str(), 0755);
  // The quotes hold "a b" together as one argument, and the semicolon arrives as plain text
  // instead of ending a shell command.
  EXPECT_GT(win::ShellExecuteA(0, "open", t / "run.sh", "\"a b\" c;d", "", 5), 32);
  // The program runs on its own: its file is awaited whole, however long it takes.
  testwait::until([&] { return t.read("out") == "a b|c;d|"; },
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  EXPECT_EQ(t.read("out"), "a b|c;d|");
  std::string exe;
  EXPECT_GT(win::FindExecutableA(t / "run.sh", "", exe), 32);
  // 31 is Windows' code for a file with no program associated; out is plain data without execute
  // permission.
  EXPECT_EQ(win::FindExecutableA(t / "out", "", exe), 31);
}

TEST(WinApi, DrivesThroughTheDriveMap) {
  TempDir t;
  // D leads to a real folder and G to one that does not exist, so a mapped letter can be told from
  // a usable one. C: is listed below although this map does not name it.
  platform::path::setDriveMap({{"D", t.path()}, {"G", "/nonexistent-dorvan/"}});
  auto drives = win::GETDRIVES();
  ASSERT_GE(drives.size(), 3u);
  EXPECT_EQ(drives[0].name, "C:");
  EXPECT_EQ(drives[1].name, "D:");
  EXPECT_EQ(drives[2].name, "G:");
  // Type 1 means the drive has no root: G for lack of its folder, and Q below because no letter
  // maps it.
  EXPECT_EQ(drives[2].type, 1);
  EXPECT_EQ(win::GetDriveTypeA("Q:\\"), 1);
  EXPECT_EQ(win::GetDriveTypeA("G:\\"), 1);
  EXPECT_GE(win::GetDriveTypeA("D:\\"), 2);
  // The roots Windows would list: existing letter drives only, as "X:\".
  EXPECT_EQ(win::GetLogicalDriveStringsA(), (std::vector<std::string>{"C:\\", "D:\\"}));
  // Each root ends in a NUL and one more NUL ends the list: 4 + 4 + 1 = 9 bytes.
  const std::string buffer("C:\\\0D:\\\0\0", 9);
  EXPECT_EQ(win::logicalDriveStringsBuffer(), buffer);
  // By name, in Windows' buffer protocol: too small a buffer learns the size it needs.
  std::vector<Value> small{Value(4), Value(std::string(4, ' '))};
  // The needed size, 9, counts the final NUL, while the successful call below returns 8 without
  // it. The buffer that is too small stays as it was.
  EXPECT_EQ(sys::DllCall(Value("KERNEL32"), sys::DLL_STDCALL, "GetLogicalDriveStringsA", small).num(), 9);
  EXPECT_EQ(small[1].text(), std::string(4, ' '));
  std::vector<Value> big{Value(1024), Value(std::string(1025, ' '))};
  EXPECT_EQ(sys::DllCall(Value("KERNEL32"), sys::DLL_STDCALL, "GetLogicalDriveStringsA", big).num(), 8);
  EXPECT_EQ(big[1].text(), buffer);
  // Starts non-empty so that the check below shows the failing call cleared it.
  std::string remote = "x";
  EXPECT_EQ(win::WNetGetConnectionA("Q:", remote), win::ERROR_NOT_CONNECTED);
  EXPECT_EQ(remote, "");
  platform::path::setDriveMap({});
}

// A child process holds the mutex while the parent tries the same name, then ends without closing
// it. The pipes order the steps: up tells the parent that the child has the mutex, down keeps the
// child alive until the parent has looked.
TEST(WinApi, NamedMutexAcrossProcesses) {
  // The process id keeps test runs going on at the same time from sharing a name.
  const std::string name = "DorvanTest" + std::to_string(getpid());
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(up[0]);
    // If the child kept its copy of this write end, its read below would never see the end of the
    // pipe and it would not exit.
    close(down[1]);
    auto h = win::CreateMutexA(name);
    char c = (h && win::GetLastError() == 0) ? 'y' : 'n';
    (void)!write(up[1], &c, 1);
    (void)!read(down[0], &c, 1);
    // Leaves without running the test framework's exit code in the child. The handle is not closed
    // first, so the end of the process is what must free the name.
    _exit(0);
  }
  // With the parent's copy closed, a child that dies early ends the read below with 0 bytes
  // instead of blocking it.
  close(up[1]);
  close(down[0]);
  char c = 'n';
  ASSERT_EQ(read(up[0], &c, 1), 1);
  close(up[0]);
  EXPECT_EQ(c, 'y');
  auto h = win::CreateMutexA(name);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(win::GetLastError(), 183u);  // "already exists": another copy runs
  // Given up before the child ends, so that the parent's own handle cannot keep the name in use
  // for the last check.
  win::CloseHandle(h);
  // Closing the pipe ends the child's read; waiting for the child makes sure it is gone before the
  // name is tried again.
  close(down[1]);
  waitpid(pid, nullptr, 0);
  h = win::CreateMutexA(name);
  EXPECT_EQ(win::GetLastError(), 0u);
  EXPECT_TRUE(win::CloseHandle(h));
  EXPECT_FALSE(win::CloseHandle(h));
}

TEST(DllCall, BuiltInStandInsOnlyAndErrorsForTheRest) {
  EXPECT_EQ(sys::DllLoad("NOSUCH.DLL"), 0u);
  EXPECT_EQ(sys::DllLoad("hhctrl.ocx"), 0u);
  std::uintptr_t k = sys::DllLoad("kernel32.dll");
  ASSERT_NE(k, 0u);
  std::vector<Value> args{Value(1024), Value(std::string(1024, ' '))};
  // Function names are matched without regard to case, and an unknown one already throws here,
  // before any call is made.
  auto tpl = sys::DllPrepareCall(k, sys::DLL_STDCALL, "GETTEMPPATHA");
  Value n = sys::DllExecuteCall(tpl, args);
  // The buffer argument is changed in place and ends up as just the path, without the blanks it
  // was filled with; the result is the length of that text.
  EXPECT_EQ(args[1].text(), sys::GETTEMPPATH());
  EXPECT_EQ(n.num(), static_cast<double>(sys::GETTEMPPATH().size()));
  EXPECT_THROW(sys::DllPrepareCall(k, sys::DLL_STDCALL, "WriteProcessMemory"), platform::RuntimeError);
  EXPECT_TRUE(sys::DllUnload(k));
  EXPECT_THROW(sys::DllPrepareCall(k, sys::DLL_STDCALL, "GetTempPathA"), platform::RuntimeError);

  std::vector<Value> none;
  EXPECT_THROW(sys::DllCall(Value("EVIL.DLL"), sys::DLL_STDCALL, "Anything", none), platform::RuntimeError);
  EXPECT_EQ(sys::DllCall(Value("SocMapi.Dll"), sys::DLL_STDCALL, "SocMapiInit", none).num(), 0);

  // The GUI layer adds its stand-ins the same way.
  sys::registerDllFunction("USER32", "GetSystemMetrics", [](std::vector<Value>& a) {
    return Value(a[0].num() == 4 ? 19 : 0);
  });
  std::vector<Value> metric{Value(4)};
  EXPECT_EQ(sys::DllCall(Value("user32"), sys::DLL_STDCALL, "getsystemmetrics", metric).num(), 19);

  // Structures as byte strings: FILETIME in, SYSTEMTIME out (2024-02-29 13:45:30.250 UTC).
  const std::uint64_t ft = win::fileTimeOf(1709214330, 250000000);
  std::string ftBytes;
  // Low byte first, as a FILETIME lies in memory on Windows.
  for (int i = 0; i < 8; ++i) ftBytes += static_cast<char>((ft >> (8 * i)) & 0xFF);
  std::vector<Value> times{Value(ftBytes), Value(std::string(16, '\0'))};
  ASSERT_EQ(sys::DllCall(Value("KERNEL32"), sys::DLL_STDCALL, "FileTimeToSystemTime", times).num(), 1);
  // Eight 16-bit numbers, low byte first: E8 07 is 2024, then month 2, weekday 4, day 29, 13:45:30
  // and FA 00 for 250 milliseconds. The length is given because the text contains NULs.
  EXPECT_EQ(times[1].text(), std::string("\xE8\x07\x02\0\x04\0\x1D\0\x0D\0\x2D\0\x1E\0\xFA\0", 16));
  // Two bytes cannot be a FILETIME, so the call answers 0 and does not throw.
  std::vector<Value> shortTime{Value("xy"), Value("")};
  EXPECT_EQ(sys::DllCall(Value("KERNEL32"), sys::DLL_STDCALL, "FileTimeToSystemTime", shortTime).num(), 0);

  // The registry by name, handles and results by reference; HKEY_CURRENT_USER as the
  // signed 32-bit number a caller holds.
  TempDir t;
  reg::setStoreFile(t / "registry.ini");
  // 0x80000001 read as a signed 32-bit number is -2147483647.
  const Value hkcu(-2147483647.0);
  std::vector<Value> create{hkcu, Value("Software\\DorvanW"), Value(0), Value(""), Value(0), Value(0x2003F), Value(0),
                            Value(0), Value(0)};
  ASSERT_EQ(sys::DllCall(Value("advapi32"), sys::DLL_STDCALL, "RegCreateKeyExA", create).num(), 0);
  // The call puts the new handle into slot 7 and the disposition into slot 8; 1 again means newly
  // created.
  const Value key = create[7];
  EXPECT_EQ(create[8].num(), 1);
  // A REG_DWORD may be passed as a number instead of four bytes; 258 is read back from the bytes
  // below.
  std::vector<Value> set{key, Value("Szam"), Value(0), Value(4), Value(258), Value(4)};
  EXPECT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegSetValueExA", set).num(), 0);
  std::vector<Value> query{key, Value("szam"), Value(0), Value(0), Value(std::string(4, ' ')), Value(4)};
  ASSERT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegQueryValueExA", query).num(), 0);
  EXPECT_EQ(query[3].num(), 4);
  EXPECT_EQ(reg::dwordOf(query[4].text()), 258u);
  // One byte of room is too little for four, so slot 5 comes back as the size needed.
  std::vector<Value> small{key, Value("Szam"), Value(0), Value(0), Value(" "), Value(1)};
  EXPECT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegQueryValueExA", small).num(), reg::ERROR_MORE_DATA);
  EXPECT_EQ(small[5].num(), 4);
  std::vector<Value> enumv{key, Value(0), Value(""), Value(0), Value(0), Value(0), Value(""), Value(0)};
  ASSERT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegEnumValueA", enumv).num(), 0);
  EXPECT_EQ(enumv[2].text(), "Szam");
  // The key has a single value, at index 0, so index 1 is past the end.
  enumv[1] = Value(1);
  EXPECT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegEnumValueA", enumv).num(), reg::ERROR_NO_MORE_ITEMS);
  std::vector<Value> info(12, Value(0));
  info[0] = key;
  ASSERT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegQueryInfoKeyA", info).num(), 0);
  // Slot 7 holds the number of values, and slot 11 the last write time as the 8 bytes of a
  // FILETIME.
  EXPECT_EQ(info[7].num(), 1);
  EXPECT_EQ(info[11].text().size(), 8u);
  std::vector<Value> del{key, Value("Szam")};
  EXPECT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegDeleteValueA", del).num(), 0);
  std::vector<Value> close{key};
  EXPECT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegCloseKey", close).num(), 0);
  // The same handle a second time is refused, just as in the direct calls.
  EXPECT_EQ(sys::DllCall(Value("ADVAPI32"), sys::DLL_STDCALL, "RegCloseKey", close).num(), reg::ERROR_INVALID_HANDLE);
  reg::setStoreFile("");

  // Texts into buffers of a given size; refusals answer as failures.
  win::registerResourceString(4712, "Hosszú szöveg");
  // The size counts the closing NUL: 6 leaves five bytes of text, "Hossz".
  std::vector<Value> str{Value(0), Value(4712), Value(""), Value(6)};
  EXPECT_EQ(sys::DllCall(Value("USER32"), sys::DLL_STDCALL, "LoadStringA", str).num(), 5);
  EXPECT_EQ(str[2].text(), "Hossz");
  str[3] = Value(7);  // "ú" would not fit whole
  // Seven leaves six bytes; "Hossz" takes five and "ú" needs two in UTF-8, so the text is cut
  // before the letter and not inside it.
  EXPECT_EQ(sys::DllCall(Value("USER32"), sys::DLL_STDCALL, "LoadStringA", str).num(), 5);
  EXPECT_EQ(str[2].text(), "Hossz");
  std::vector<Value> tmp{Value(t.path()), Value("abc"), Value(0), Value("")};
  EXPECT_NE(sys::DllCall(Value("KERNEL32"), sys::DLL_STDCALL, "GetTempFileNameA", tmp).num(), 0);
  EXPECT_TRUE(sys::FILE(tmp[3].text()));
  // A missing folder is reported as 0, not by an exception.
  std::vector<Value> noDir{Value(t / "nincs"), Value("abc"), Value(0), Value("")};
  EXPECT_EQ(sys::DllCall(Value("KERNEL32"), sys::DLL_STDCALL, "GetTempFileNameA", noDir).num(), 0);
  std::vector<Value> clip{Value("")};
  EXPECT_EQ(sys::DllCall(Value("USER32"), sys::DLL_STDCALL, "ClipCursor", clip).num(), 0);
}
