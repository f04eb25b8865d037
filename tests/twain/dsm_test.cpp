// The source manager: its own states, the sources it finds in the sources
// folder and the files it passes over, and what it answers without one.
#include <filesystem>

#include "twain_fixture.h"
#include "copy_value.h"

namespace {

// Calls the manager with no destination identity, so every request is about the manager itself.
class TwainManager : public TwainTest {
 protected:
  TW_UINT16 Manage(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DSM_Entry(&app_, nullptr, DG_CONTROL, dat, msg, data);
  }
  // The manager's condition code is read through DAT_STATUS with no destination; that call itself
  // must succeed.
  TW_UINT16 ManagerCondition() {
    TW_STATUS status{};
    EXPECT_EQ(Manage(DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  void OpenManager() {
    ASSERT_EQ(Manage(DAT_PARENT, MSG_OPENDSM, &window_), TWRC_SUCCESS);
    managerOpen_ = true;
  }
};

TEST_F(TwainManager, ListsTheSourcesOfTheFolderOneLevelDeep) {
  // A second copy one folder down, and files that are not sources.
  std::filesystem::create_directories(Path("TWAIN_32/other"));
  std::filesystem::copy_file(Path("TWAIN_32/mfpscan.ds"), Path("TWAIN_32/other/copy.ds"));
  std::filesystem::copy_file(Path("TWAIN_32/mfpscan.res"), Path("TWAIN_32/other/copy.res"));
  // broken.ds cannot be loaded and too_deep.ds is two levels down. Neither is listed, so exactly
  // two names appear.
  WriteFile(Path("TWAIN_32/broken.ds"), "not a module");
  WriteFile(Path("TWAIN_32/other/deeper/too_deep.ds"), "x");
  OpenManager();
  EXPECT_NE(mfptest::Copy(app_.Id), 0u) << "the manager names the application";
  TW_IDENTITY identity{};
  std::vector<std::string> names;
  // The loop runs GETFIRST, then GETNEXT until any non-success code. After the end, GETNEXT keeps
  // returning TWRC_ENDOFLIST.
  for (TW_UINT16 rc = Manage(DAT_IDENTITY, MSG_GETFIRST, &identity); rc == TWRC_SUCCESS;
       rc = Manage(DAT_IDENTITY, MSG_GETNEXT, &identity))
    names.push_back(identity.ProductName);
  EXPECT_EQ(names, (std::vector<std::string>{kProduct, kProduct}));
  EXPECT_EQ(Manage(DAT_IDENTITY, MSG_GETNEXT, &identity), TWRC_ENDOFLIST);

  // A second MSG_OPENDSM is out of sequence.
  EXPECT_EQ(Manage(DAT_PARENT, MSG_OPENDSM, &window_), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);

  // Opened by name; the manager assigns the source its id.
  source_ = TW_IDENTITY{};
  // Only the product name is given; the manager finds the source by that name and fills in its Id.
  std::strcpy(source_.ProductName, kProduct);
  ASSERT_EQ(Manage(DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
  sourceOpen_ = true;
  EXPECT_NE(mfptest::Copy(source_.Id), 0u);
  EXPECT_NE(mfptest::Copy(source_.Id),mfptest::Copy(app_.Id));
  EXPECT_EQ(Manage(DAT_PARENT, MSG_CLOSEDSM, &window_), TWRC_FAILURE) << "a source is open";
  EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
  TW_IDENTITY stranger = source_;
  stranger.Id = 999;
  TW_STATUS status{};
  // Id 999 matches no open source, so the request fails with TWCC_BADDEST.
  EXPECT_EQ(DSM_Entry(&app_, &stranger, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
}

TEST_F(TwainManager, WithoutSourcesNothingOpens) {
  // With the sources folder removed, the default, the open and the user selection all fail.
  std::filesystem::remove_all(Path("TWAIN_32"));
  OpenManager();
  TW_IDENTITY identity{};
  EXPECT_EQ(Manage(DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_ENDOFLIST);
  EXPECT_EQ(Manage(DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_NODS);
  EXPECT_EQ(Manage(DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_NODS);
  std::strcpy(identity.ProductName, "Another Scanner");
  EXPECT_EQ(Manage(DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_FAILURE);
}

}  // namespace
