// How the printed lists fall onto pages.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "listprint/page_plan.h"

namespace {

TEST(ListPlan, TableRowsAreAnEvenNumberThatFitsBelowTheHeading) {
  struct Case {
    int height, dpiY, titleLine, bodyLine;
  };
  // A4 at 600 and 300 dpi, a page that gives an odd count, and a page too
  // small for any row.
  const Case cases[] = {{7016, 600, 196, 117}, {3508, 300, 98, 58}, {1000, 100, 50, 40}, {300, 100, 50, 40}};
  for (const Case& c : cases) {
    const int rows = TableRows(c.height, c.dpiY, c.titleLine, c.bodyLine);
    const int space = c.height - c.dpiY - c.titleLine - 2 * c.bodyLine;
    EXPECT_EQ(rows % 2, 0);
    EXPECT_GE(rows, 2);
    if (space >= 2 * c.bodyLine) {
      EXPECT_LE(rows * c.bodyLine, space);
      EXPECT_GT((rows + 2) * c.bodyLine, space);  // one row fewer only when the count is odd
    }
  }
  EXPECT_EQ(TableRows(1000, 100, 50, 40), 18);  // 19 rows fit: one fewer
}

TEST(ListPlan, EntryListsHoldEveryRecordOnceInOrder) {
  for (const int records : {27, 100}) {
    for (const int perPage : {1, 26, 27, 49, 120}) {
      const auto pages = PlanEntryPages(records, perPage);
      EXPECT_EQ(static_cast<int>(pages.size()), (records + perPage - 1) / perPage);
      int next = 0;
      for (const auto& page : pages) {
        EXPECT_LE(static_cast<int>(page.size()), perPage);
        for (const PlanRow& row : page) EXPECT_EQ(row.record, next++);
      }
      EXPECT_EQ(next, records);
    }
  }
}

// Checks a Group plan: every record row and every member once, in order,
// no page over its rows, and every page that starts with a member row
// starts with its Group's repeated row instead.
void CheckGroupPlan(const std::vector<std::vector<WORD>>& members, int perPage) {
  SCOPED_TRACE(perPage);
  const auto pages = PlanGroupPages(members, perPage);
  int record = -1;
  size_t member = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    ASSERT_FALSE(pages[p].empty());
    EXPECT_LE(static_cast<int>(pages[p].size()), perPage);
    for (size_t i = 0; i < pages[p].size(); ++i) {
      const PlanRow& row = pages[p][i];
      if (row.member == 0) {
        if (i == 0 && p > 0 && pages[p].size() > 1 && pages[p][1].member != 0 && row.record == record) continue;
        EXPECT_EQ(row.record, record + 1);
        record = row.record;
        member = 0;
        continue;
      }
      EXPECT_EQ(row.record, record);
      ASSERT_LT(member, members[static_cast<size_t>(record)].size());
      EXPECT_EQ(row.member, members[static_cast<size_t>(record)][member++]);
      if (i == 0) ADD_FAILURE() << "page " << p + 1 << " starts with a member row";
    }
  }
  EXPECT_EQ(record, static_cast<int>(members.size()) - 1);
}

TEST(ListPlan, GroupMembersContinueUnderTheirGroupsRepeatedRow) {
  std::vector<std::vector<WORD>> members(27);
  for (int k = 0; k < 50; ++k) members[0].push_back(static_cast<WORD>(0x2000 | (k + 1)));
  members[5] = {0x4001, 0x4002, 0x2003};
  members[26] = {0x4002};
  for (const int perPage : {2, 3, 9, 49}) CheckGroupPlan(members, perPage);

  // A Group whose row is the last of a page: all its members on the next.
  std::vector<std::vector<WORD>> last(4);
  last[2] = {0x4001, 0x4002};
  const auto pages = PlanGroupPages(last, 3);
  ASSERT_EQ(pages.size(), 3u);  // the last record's row follows on a page of its own
  EXPECT_EQ(pages[0].back().record, 2);
  EXPECT_EQ(pages[0].back().member, 0);
  EXPECT_EQ(pages[1][0].record, 2);
  EXPECT_EQ(pages[1][0].member, 0);
  EXPECT_EQ(pages[1][1].member, 0x4001);
  EXPECT_EQ(pages[1][2].member, 0x4002);
}

}  // namespace
