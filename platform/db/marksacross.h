#pragma once
// A task that commits many units in a row (a batch of bank items or of persons, each a unit
// with its synced commit) keeps its tables' in-flight marks set on the disk across those
// units and settles them once, at its end. Without it every synced commit writes the byte's
// clear (InFlightMark::settle), and the next unit's first change must wait for the disk to
// hold the byte set again: a sync per unit per table, a round trip each on a file server.
//
// While the scope lives on a thread, a synced commit by that thread clears the mark in
// memory only: the byte on the file keeps it set, synced and never cleared since, so the
// next unit's set writes nothing and waits for nothing. A kill or power cut between two
// units then leaves the byte set, and the next start's index check rebuilds those tables'
// indexes: a cost, never a loss. The byte is never clear on the disk while pages it covers
// are unsynced: the scope's end settles only the marks whose last clear came with a synced
// commit and that no set followed (so too when an exception leaves the scope); a mark set
// since keeps its byte for its writer's next commit or close. A close within the scope
// settles as it always does, after its own syncs. Scopes nest: the outermost one settles.
//
// A task ends the scope (end()) before its last unit's commit, which then settles its marks
// as a task of one unit does: a kill after that commit and before the unit's closing line
// leaves no mark, and the undo, not another workstation's open of a marked table, takes the
// unit back.

namespace platform::db {

class MarksAcrossUnits {
 public:
  MarksAcrossUnits();
  ~MarksAcrossUnits() { end(); }
  // Settles what the scope's units left set (see above); later commits settle at once.
  void end();
  MarksAcrossUnits(const MarksAcrossUnits&) = delete;
  MarksAcrossUnits& operator=(const MarksAcrossUnits&) = delete;

 private:
  bool outermost_ = false;
};

}  // namespace platform::db
