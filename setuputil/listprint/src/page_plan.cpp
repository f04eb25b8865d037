#include "listprint/page_plan.h"

int TableRows(int height, int dpiY, int titleLine, int bodyLine) {
  if (bodyLine <= 0) return 2;
  int rows = (height - dpiY - titleLine - 2 * bodyLine) / bodyLine;
  rows -= rows % 2;
  return rows < 2 ? 2 : rows;
}

std::vector<std::vector<PlanRow>> PlanEntryPages(int records, int perPage) {
  if (perPage < 1) perPage = 1;
  std::vector<std::vector<PlanRow>> pages;
  for (int r = 0; r < records; ++r) {
    if (r % perPage == 0) pages.emplace_back();
    pages.back().push_back(PlanRow{r, 0});
  }
  return pages;
}

std::vector<std::vector<PlanRow>> PlanGroupPages(const std::vector<std::vector<WORD>>& members, int perPage) {
  if (perPage < 1) perPage = 1;
  std::vector<std::vector<PlanRow>> pages;
  auto place = [&](PlanRow row) {
    if (pages.empty() || static_cast<int>(pages.back().size()) == perPage) {
      pages.emplace_back();
      // A member continues under its Group's repeated row; with one row to
      // a page there is no room for both, and the member stands alone.
      if (row.member != 0 && perPage > 1) pages.back().push_back(PlanRow{row.record, 0});
    }
    pages.back().push_back(row);
  };
  for (int record = 0; record < static_cast<int>(members.size()); ++record) {
    place(PlanRow{record, 0});
    for (const WORD word : members[static_cast<size_t>(record)]) place(PlanRow{record, word});
  }
  return pages;
}
