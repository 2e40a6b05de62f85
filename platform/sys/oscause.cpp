/*
 * Turns operating-system error codes and exceptions into Hungarian text for the user. A code is
 * looked up in one constant table by failureCause, and failureText puts the file's name in front
 * of that sentence. Failed writes have wordings of their own, a cause and a remedy, chosen through
 * the same small code tests that callers can use. Functions that take an osCode expect a
 * translated code, while failureCauseOfErrno and heldFolderCause take an errno value. A separate
 * text filter removes the program's hidden work folders from messages. Nothing is remembered
 * between calls.
 */
#include "platform/sys/oscause.h"

#include <cctype>
#include <cerrno>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/heldfolder.h"

namespace platform::sys {

namespace {

// One int carries two ranges: plain codes such as these, and errno values kept as 10000 + errno.
// The offset keeps them apart: EISDIR is 21 on Linux, the same number as kNotReady, but travels as
// 10021.
constexpr int kTooManyFiles = 4;
constexpr int kNoMemory = 8;
constexpr int kNoDevice = 15;
constexpr int kNotSameDevice = 17;
constexpr int kWriteProtected = 19;
constexpr int kNotReady = 21;
constexpr int kDeviceFailure = 31;
constexpr int kNotEmpty = 145;
constexpr int kNameTooLong = 206;
// A folder under a file's name keeps the system's own code: it is no refused permission.
constexpr int kIsAFolder = 10000 + EISDIR;

// Searched from the top, and the first entry with the code wins, so a second entry for one code
// would never be reached. The texts carry no closing full stop because callers put them inside
// longer messages.
const struct {
  int code;
  const char* text;
} kCauses[] = {
    {os::FileNotFound, "a fájl nem található"},
    {os::PathNotFound, "az útvonal nem található"},
    {kTooManyFiles, "túl sok a megnyitott fájl"},
    {kNoMemory, "nincs elég memória a művelethez"},
    {kNoDevice, "az eszköz vagy a meghajtó nem érhető el"},
    {10000 + ETIMEDOUT, "a hálózati megosztás (vagy az eszköz) nem válaszolt időben"},
    {10000 + ENOTCONN, "megszakadt a kapcsolat a hálózati megosztással"},
    {10000 + ECONNABORTED, "megszakadt a kapcsolat a hálózati megosztással"},
    {10000 + EOPNOTSUPP, "a mappa fájlrendszere nem támogatja a műveletet (egyes hálózati ügyfelek például nem "
                         "őrzik meg egy új mappa tulajdonosát és jogait, így abban a program nem tarthat saját munkamappát)"},
    {os::AccessDenied, "nincs jogosultság a művelethez (a fájl vagy a mappa csak olvasható, zárolt, vagy más felhasználóé)"},
    {kNotSameDevice, "a két hely nem ugyanazon a lemezen van"},
    {kWriteProtected, "az adathordozó írásvédett (csak olvasható)"},
    {kNotReady, "az eszköz nem áll készen"},
    {kDeviceFailure, "írási vagy olvasási hiba a lemezen"},
    {os::SharingViolation, "a fájlt egy másik program vagy munkahely használja"},
    {os::LockViolation, "a fájl egy részét egy másik munkahely zárolja"},
    {os::FileExists, "már van ilyen nevű fájl"},
    {os::DiskFull, "betelt a lemez, nincs rajta elég szabad hely"},
    {kNotEmpty, "a mappa nem üres"},
    {kNameTooLong, "túl hosszú a fájl neve"},
    {kIsAFolder, "a fájl helyén egy mappa áll (a program ezen a néven fájlt vár)"},
    {os::NotRegularFile, "a fájl helyén hivatkozás (link) vagy különleges fájl áll, amelyet a program nem nyit meg"},
    {10000 + EFBIG, "a fájl sokkal nagyobb, mint amekkora ez a fájl lehet (nem a program írta így: valaki más tartalmat "
                    "tett a helyére), ezért a program nem olvassa be"},
    {10000 + EOWNERDEAD,
     "egy másik gépen induló munkahely ezt a munkahelyet már nem dolgozónak ítélte (a jelzése egy ideig nem változott: "
     "ez a gép vagy a program állt), és azóta az dolgozik az adatokkal, ezért ez a munkahely semmit sem ír többé az "
     "adatmappába. Teendő: lépjen ki a programból ezen a gépen, és a másik munkahely kilépése után indítsa újra; amit "
     "a program nem írt ki, azt akkor végezze el újra"},
    {10000 + ENOPKG,
     "a rendszeren nincs /proc fájlrendszer, amely nélkül a program a közös mappában nem tart munkamappát (más felhasználó "
     "kicserélhetné a nevét). Teendő: a /proc csatolása (mount -t proc proc /proc), vagy a program indítása olyan "
     "környezetben, ahol elérhető"},
};

// Shared by diskFullMessage, which starts with it, and toldDiskFull, which recognises a message by
// it. It must begin with a one-byte letter, since failedWriteCause overwrites the first byte to
// get a lower-case start.
constexpr const char* kDiskFullHead = "Betelt a lemez: nincs elég szabad hely a(z) ";

// A space goes before a digit when the count of digits still to come, itself included, divides by
// three. For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving "1 234 567"; the i
// > 0 test keeps "123" from starting with a space.
std::string groupedDigits(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string failureCause(int osCode) {
  if (osCode == 0) return {};
  for (const auto& c : kCauses)
    if (c.code == osCode) return c.text;
  // The offset is taken off so that the user sees the system's own number: an unlisted 10071 is
  // shown as 71.
  return "az operációs rendszer hibát jelzett (" + std::to_string(osCode > 10000 ? osCode - 10000 : osCode) + ")";
}

std::string failureCauseOfErrno(int err) { return failureCause(platform::osCodeFromErrno(err)); }

// The cast gives null for other exception types; these, and runtime errors without an OS code,
// keep their own what() text.
std::string failureText(const std::exception& e) {
  const auto* re = dynamic_cast<const platform::RuntimeError*>(&e);
  if (!re || re->error().osCode == 0) return e.what();
  const std::string& file = re->error().fileName;
  // A full disk in the words of every task: the folder that has no room.
  if (isDiskFull(re->error().osCode) && !file.empty()) return diskFullMessage(file.substr(0, file.find_last_of('/') + 1));
  // A full disk with no file name also arrives here and gets the table's sentence, as there is no
  // folder to name.
  const std::string cause = failureCause(re->error().osCode);
  return file.empty() ? cause : file + ": " + cause;
}

// Compares raw errno values and the marks of the held-folder and checked I/O code, so a translated
// OS code must not be passed. An empty result means that the error is none of these three and the
// caller needs another wording.
std::string heldFolderCause(int err) {
  if (err == io::kNotRegular)
    return "a mappa helyén hivatkozás (link) vagy más áll, nem a mappa, amelyet a program használ (a hivatkozást nem "
           "követi)";
  if (err == kFolderMoved) return "a mappa neve közben egy másik mappához vezet, nem ahhoz, amelyben a munka elkezdődött";
  if (err == ENOENT) return "a mappát közben átnevezték vagy eltávolították";
  return {};
}

bool isDiskFull(int osCode) { return osCode == os::DiskFull; }

bool isNotRegular(int osCode) { return osCode == os::NotRegularFile; }

bool isAFolder(int osCode) { return osCode == kIsAFolder; }

namespace {
// A path component the program makes as a hidden work folder: "." then a kind of lower-case
// letters and "-" (".visszatoltes-", ".dorvanw-archivum-"), then the six characters of its
// fresh name.
std::size_t workFolderEnd(const std::string& text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != '.') return std::string::npos;
  std::size_t i = at + 1;
  // The last dash counts, because a kind may hold dashes itself and the fresh name may begin with
  // lower-case letters that this loop also runs over. In ".dorvanw-archivum-ab3XyZ" the scan stops
  // at "3", and the six characters are counted again from after the second dash.
  std::size_t lastDash = std::string::npos;
  while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || text[i] == '-' || text[i] == '_')) {
    if (text[i] == '-') lastDash = i;
    ++i;
  }
  // Without a dash, or with nothing between the dot and the dash (".-abcdef"), it is an ordinary
  // hidden name.
  if (lastDash == std::string::npos || lastDash == at + 1) return std::string::npos;
  std::size_t j = lastDash + 1;
  while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
  // Exactly six letters or digits must be followed by "/" or the end of the text, so
  // ".visszatoltes-Ab12Cd.txt" is left alone.
  if (j - lastDash - 1 != 6 || (j < text.size() && text[j] != '/')) return std::string::npos;
  return j;
}
// The program's own files of a work folder: its list (and the list while written), its lock,
// the old files' second names and the new ones' while they are written.
bool ownWorkFile(const std::string& name) {
  return name == "lista" || name == "lista.uj" || name == ".zar" || name == "uj" || name.rfind("regi-", 0) == 0 ||
         name.ends_with(".uj");
}
}  // namespace

// "/adat/.visszatoltes-Ab12Cd/lista: hiba" becomes "/adat/: hiba", while
// "/adat/.visszatoltes-Ab12Cd/cikk.dbf" becomes "/adat/cikk.dbf": the user's own file keeps its
// name and appears to stand in the outer folder.
std::string withoutWorkFolders(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The test looks at the input, not at the output, so a work folder directly inside a removed
    // one is found as well.
    const std::size_t end = i > 0 && text[i - 1] == '/' ? workFolderEnd(text, i) : std::string::npos;
    if (end == std::string::npos) {
      out += text[i++];
      continue;
    }
    // Past the folder's name and its "/": a name of its own goes with it.
    std::size_t next = end < text.size() ? end + 1 : end;
    std::size_t nameEnd = next;
    while (nameEnd < text.size() && std::string_view(" :;,()\r\n\"'/").find(text[nameEnd]) == std::string_view::npos)
      ++nameEnd;
    // A dot does not end the name above, since "lista.uj" holds one. Dots at the end belong to the
    // sentence: they are dropped for the comparison only and stay in the output.
    std::string name = text.substr(next, nameEnd - next);
    while (!name.empty() && name.back() == '.') name.pop_back();
    if (!name.empty() && ownWorkFile(name)) next += name.size();
    i = next;
  }
  return out;
}

bool isRefused(int osCode) { return osCode == os::AccessDenied || osCode == kWriteProtected; }

// The free space is told only together with the needed amount; given alone it is ignored. With
// 1048576 and 2048 the brackets say "1 048 576" needed and "2 048" free.
std::string diskFullMessage(const std::string& folder, std::optional<std::uint64_t> needed,
                            std::optional<std::uint64_t> free) {
  std::string m = std::string(kDiskFullHead) + folder + " mappában";
  if (needed)
    m += " (a művelethez legalább " + groupedDigits(*needed) + " bájt kell" +
         (free ? ", most " + groupedDigits(*free) + " bájt szabad" : std::string()) + ")";
  return m;
}

// Matches only at the very start, so the lower-case form made by failedWriteCause is not
// recognised.
bool toldDiskFull(const std::string& text) { return text.rfind(kDiskFullHead, 0) == 0; }

// Gives a clause for the inside of a sentence, with "?" standing for an unknown file.
std::string failedWriteCause(const std::string& file, int osCode) {
  const std::string f = file.empty() ? std::string("?") : file;
  if (isDiskFull(osCode)) {
    // A full disk concerns the folder, so the file's name is cut off after the last "/"; a name
    // without one is used whole.
    const std::size_t slash = f.find_last_of('/');
    std::string m = diskFullMessage(slash == std::string::npos ? f : f.substr(0, slash + 1));
    m[0] = 'b';  // "Betelt" inside the sentence
    return m;
  }
  if (isRefused(osCode)) return "nincs írási jog (" + f + ")";
  if (isAFolder(osCode)) return "a(z) " + f + " helyén egy mappa áll (a program ezen a néven fájlt vár)";
  if (isNotRegular(osCode)) return "a(z) " + f + " helyén hivatkozás (link) vagy különleges fájl áll, amelyet a program nem nyit meg";
  return "írási hiba (" + f + ")";
}

// Each result is only the opening of a sentence, and the caller must add what to do next. Codes
// without a case of their own get the disk-fault wording at the end.
std::string failedWriteRemedy(int osCode) {
  if (isDiskFull(osCode)) return "Szabadítson fel helyet a lemezen, majd";
  if (osCode == 10000 + EOPNOTSUPP)
    return "Csatolja a mappát a rendszermag hálózati ügyfelével (NFSv4 vagy SMB3, mount -t nfs4 vagy mount -t cifs), "
           "majd";
  if (osCode == 10000 + ETIMEDOUT || osCode == 10000 + ENOTCONN || osCode == 10000 + ECONNABORTED)
    return "Amint a hálózati megosztás ismét elérhető,";
  if (isRefused(osCode)) return "Az írási jog megadása után";
  if (isAFolder(osCode)) return "A mappa áthelyezése (vagy átnevezése) után, hogy a fájl a helyére kerülhessen,";
  if (isNotRegular(osCode)) return "A hivatkozás vagy különleges fájl eltávolítása után (a program ilyet nem készít)";
  return "A lemez hibájának elhárítása után";
}

}  // namespace platform::sys
