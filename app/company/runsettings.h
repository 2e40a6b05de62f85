#pragma once
// The billing settings of the organisation record (cnev) that the running program reads
// from public memvars instead of the record: start-up loads them, and the company form
// refreshes them on its own workstation after every save. Other workstations take a saved
// change at their next start.

#include <optional>
#include <string>

namespace dorvanw::company {

// Opens cnev (shared) in the next free work area and stands on its one record; a table
// without a record gets a blank one first, added under the table's lock so that two
// workstations never add two.
void openCompanyRecord();

// The organisation's name of the installation into the current cnev record when its
// CEGNEV is empty (the first start of a new data directory): the name belongs to the
// installation, and the company form only shows it. An empty name writes nothing. True
// when the name was written.
bool fillOrganisationName(const std::string& name);

// Sets pub_tulaj, pub_toki, pub_csakez, pub_direct, pub_gulardut, pub_bank, pub_kedvkell,
// pub_rezsi, pub_tkod and pub_szlaw from the current record of the selected work area
// (cnev). pub_bank takes the given bank file kind, or BANKTIP as stored (padded to 4) when
// none is given.
void loadRunSettings(const std::optional<std::string>& bank = std::nullopt);

// The main window's title after a save: program, version, four blanks and the owner's
// name centred in 50 characters (a longer name cut to its first 50).
std::string refreshedTitle();

// The refresh after the company form's save: the memvars from the record just written
// (bank: the kind just written) and the main window retitled.
void CEGFRISSIT(const std::string& bank);

}  // namespace dorvanw::company
