#pragma once
// Refusals that a menu item cures: the message as it stands, then the menu item that
// supplies what is missing, so that a new installation finds its way through its first
// month without the handbook. The paths are the captions of the installed menu.

#include <string>
#include <string_view>

#include "platform/core/memvar.h"

namespace dorvanw {

inline constexpr const char* kMenuCalendar = "Karbantartás / Naptár";
inline constexpr const char* kMenuFeeTypes = "Karbantartás / Térítési díj fajták";
inline constexpr const char* kMenuGroups = "Törzsadatok / Étkezőcsoportok karbantartása";
inline constexpr const char* kMenuMenus = "Törzsadatok / Menük törzs karbantartása";
inline constexpr const char* kMenuRates = "Törzsadatok / Térítési díjak";
inline constexpr const char* kMenuTakeOver = "Adatbázis / Átvétel";
inline constexpr const char* kMenuPaymentModes = "Törzsadatok / Fizetési módok";
inline constexpr const char* kMenuAddressees = "Törzsadatok / Számla címzettek";
inline constexpr const char* kMenuCompany = "Karbantartás / Cég adatok";
inline constexpr const char* kMenuBankData = "Befizetések és bank / Banki utalás alapadatai";
inline constexpr const char* kMenuBackup = "Adatbázis / Mentés";
inline constexpr const char* kMenuReindex = "Adatbázis / Újraindexelés";
inline constexpr const char* kMenuPersons = "Törzsadatok / Személyek törzsadatai";
inline constexpr const char* kMenuCharging = "Igények és számlázás / Terhelés véglegesítése";
inline constexpr const char* kMenuStorno = "Igények és számlázás / Sztornó számla";
inline constexpr const char* kMenuCorrectingInvoice = "Igények és számlázás / Helyesbítő számla";
inline constexpr const char* kMenuOrdersByPerson = "Igények és számlázás / Igények személyenként";
inline constexpr const char* kMenuInvoices = "Igények és számlázás / Számlák / Számlák nyomtatása";
inline constexpr const char* kMenuChequeInvoices = "Igények és számlázás / Számlák / Csekkes számlák nyomtatása";
inline constexpr const char* kMenuPayments = "Befizetések és bank / Befizetések karbantartása";
inline constexpr const char* kMenuBankFileCopy = "Befizetések és bank / Másolat készítés a Banki átadólemzről";
inline constexpr const char* kMenuBankReturn = "Befizetések és bank / Banki visszaigazolás átvétele";
inline constexpr const char* kMenuRejectedFate = "Befizetések és bank / Elutasított tételek további sorsa";
inline constexpr const char* kMenuDeskPayment = "Befizetések és bank / Befizetés számlákra";

// The message, an empty line and "Teendő: <menu path> menüpont".
inline std::string withMenuHint(std::string_view message, std::string_view menuPath) {
  return std::string(message) + "\r\rTeendő: " + std::string(menuPath) + " menüpont";
}

// For menus and groups, which come from this program's own form or, where the GULARD
// program keeps them (the firm's "Van GulardW rendszer", ticked on a new installation),
// only by the take-over: then the way out of GULARD is named too.
inline std::string withOwnOrTakeOverHint(std::string_view message, std::string_view ownMenuPath) {
  if (platform::memvarGet("pub_csakez").value_or(platform::Value(true)).logicalOr(true))
    return withMenuHint(message, ownMenuPath);
  return withMenuHint(message, kMenuTakeOver) + "\r(GULARD nélkül: " + kMenuCompany +
         " menüpont, a \"Van GulardW rendszer\" jelölés nélkül)";
}

}  // namespace dorvanw
