// How the printed lists fall onto pages: the table's rows per page and
// which records (and Group members) each page holds.
#pragma once

#include <vector>

#include "win/types.h"

// A table row: a record's own row (member 0), or one member of the Group
// on One Touch record `record` (its member word).
struct PlanRow {
  int record;
  WORD member;
};

// The table's rows with the title row on a page `height` pixels high at
// `dpiY`, with the title and body line heights: what is left below the
// heading and half an inch top and bottom, in body lines, rounded down to
// an even number. At least 2, so a page always holds one entry.
int TableRows(int height, int dpiY, int titleLine, int bodyLine);

// `records` records in table order, `perPage` to a page.
std::vector<std::vector<PlanRow>> PlanEntryPages(int records, int perPage);

// The Group list: for each One Touch record its row, and after the row of
// a Group one row per member in `members[record]` (only members that name
// a One Touch key or a Speed Dial number). A page that fills before a
// Group's members are all placed is followed by one that repeats the
// Group's row and goes on with the next member, so a member never stands
// without its Group on a page. The number of pages is the plan's size.
std::vector<std::vector<PlanRow>> PlanGroupPages(const std::vector<std::vector<WORD>>& members, int perPage);
