#pragma once
// The one-time data upgrade steps: a database made by an older version of the program
// gets, once, the rows and repairs that later versions rely on (articles, system
// constants, main-menu items, index-catalogue rows, code-table seeds, letter texts,
// corrections). A step runs when the table check has noted its data-version code in
// pub_spec, which happens only at the first start of a version that adds the field.

namespace dorvanw::datadict {

// SPECTEV(): runs the step of every code in pub_spec, in the order V04..V13, V16..V20.
// Needs the directory settings, pub_spec, p_valtozat and inifi (the INI file's path).
// Reports nothing; returns 0. Leaves no table open.
int SPECTEV();

// A new data directory has no letter texts yet (the steps that bring them run only on an
// older one): while szov is empty, the reminder's and the balance letter's texts are put
// in, and each letter's address window gets its usual place where the INI has none.
void seedLetterTexts();

// Nor has a new data directory the system constants the steps add (51, 52, 53, 55, 60,
// 70): each one missing by its number is added, as the steps leave it, so that a new
// directory has every constant an upgraded one has. Looked at by every start after the
// steps, which on older data have added them already.
void seedStepConstants();

}  // namespace dorvanw::datadict
