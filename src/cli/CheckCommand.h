// `torvex-cli check`: reads each file with a structural reader of the whole nesting and reports
// what a merge of them would lose or break.
//
// Problems (each one counts towards "N problems found" and makes the exit status 1):
//   - a file that cannot be read, or is not an Oblivion file (a later game's, Morrowind's, or no
//     plugin at all): it cannot be merged;
//   - a structure that breaks (the first place, with its byte offset and what was expected there);
//   - a header whose declared count of records and groups differs from the records and groups
//     present (not judged when the structure breaks, since the rest was not read);
//   - FormIDs whose mod index names no master and is not the file's own (one per mod index);
//   - references in the records' subrecords (found with the record schema) whose mod index names
//     no master, or that carry the file's own index but no record of the file has that FormID
//     (one per record type, subrecord and problem); compressed records that do not inflate;
//   - a FormID on two or more records, an editor ID on two or more records of one type, a
//     top-level group label that appears twice (one each);
//   - records that a merge of their top-level group would leave out, as the loaders make the
//     group's record objects (one per group and kind: nested children of worlds, cells or topics,
//     records of the group's type the word walk does not find, records of another type, and
//     every record of a group the file browser shows no node for);
//   - with several files: a FormID, or an editor ID of one record type, defined in more than one
//     file (one each; they collide in the merge); a master named by the files that records refer
//     to (a merged file names no masters, so those records point elsewhere); a file whose own
//     records carry a mod index of 01 or above (they point nowhere in a merged file).
// Everything else is information: the format, a sound structure, the header's version, counts
// and next object ID, the masters a file names, the number of references, its groups and
// compressed records, and masters that no record refers to.
//
// Editor IDs and other file text are compared as the file's bytes and shown decoded from
// Windows-1252.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Writes the report to out: in text, one block per file, then one for the files together when
// there are several, and a last line "N problems found" or "no problems found"; with json, one
// JSON object per line for each file, then one for the files together. Returns the exit status:
// 0 when nothing was found, 1 when a problem was found or a file could not be read, 2 when no
// file was given.
int RunCheck(const std::vector<std::string>& files, bool json, std::ostream& out);
