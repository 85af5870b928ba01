#include "core/errors.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

ErrorArgs sampleArgs() {
  ErrorArgs a;
  a.field = "Herd Number";
  a.message = "'Structured','Free Format'";
  a.file = "ADATA01A";
  a.key = "ADAMD:ANIMNUMBK";
  a.errorText = "Access Denied";
  a.errorCode = 5;
  a.error = "Access Denied";
  a.fileErrorCode = 32;
  a.fileError = "Sharing violation";
  return a;
}

}  // namespace

TEST(ErrorManager, EveryMessageWithItsDetailsPutIn) {
  ErrorManager em;
  const ErrorArgs a = sampleArgs();
  struct Case {
    int number;
    std::string_view title, text;
  };
  const Case cases[] = {
      {2, "Access Denied", "Could not get write access to ADATA01A so trying read-only."},
      {7, "Record Was Not Updated", "This record was changed by another station."},
      {11, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
      {12, "File Creation Error", "Error: (Access Denied) creating ADATA01A."},
      {15, "Duplicate Key Error",
       "Adding this record creates a duplicate entry for the key: 'Structured','Free Format'"},
      {18, "Field contents error", "The value of Herd Number must be found in the 'Structured','Free Format' file."},
      {19, "Value Error", "The value of Herd Number must be in the list : 'Structured','Free Format'."},
      {20, "Range Error", "The value of Herd Number must be in range 'Structured','Free Format'."},
      {21, "Range Error", "The value of Herd Number must be lower than 'Structured','Free Format'."},
      {26, "Invalid File",
       "ADATA01A has an invalid File structure.\nError: 5 - Access Denied\nFileError: 32 - Sharing violation\n"},
      {27, "Transaction cancelled", "Error: (Access Denied) attempting to frame the transaction on ADATA01A."},
      {29, "File Access Error", "File ADATA01A could not be opened.  Error: Access Denied."},
      {31, "Record was not updated",
       "An error (Access Denied) was experienced when making changes to the ADATA01A file."},
      {33, "Invalid Key", "ADATA01A key file is invalid. Key must be rebuilt."},
      {36, "Referential Integrity Delete Error",
       "This record is referenced from the file ADATA01A. This record cannot be deleted while these references exist."},
      {37, "Referential Integrity Update Error",
       "This record is referenced from the file ADATA01A. Linking field(s) have been restricted from change and have "
       "been reset to original values."},
      {38, "Auto Increment Error",
       "Attempts to automatically number this record have failed.\nFile: ADATA01A\nKey: ADAMD:ANIMNUMBK\nError: "
       "Access Denied.\nTry Again?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(em.title(c.number), c.title) << c.number;
    EXPECT_EQ(em.text(c.number, a), c.text) << c.number;
  }
  EXPECT_EQ(em.title(99), "");
  EXPECT_EQ(em.text(99, a), "");
}

TEST(ErrorManager, RangeMessagesAsTheFieldRulesUseThem) {
  ErrorManager em;
  ErrorArgs a;
  a.field = "Lactation Number";
  a.message = "0 .. 9999";
  EXPECT_EQ(em.text(20, a), "The value of Lactation Number must be in range 0 .. 9999.");
  a.message = "366";
  EXPECT_EQ(em.text(21, a), "The value of Lactation Number must be lower than 366.");
}

TEST(ErrorManager, SubstitutionTakesTheLongestNameAndLeavesDetailsAlone) {
  ErrorArgs a;
  a.file = "F|%Key";
  a.key = "K";
  a.fileError = "FE";
  a.fileErrorCode = 3;
  EXPECT_EQ(ErrorManager::substitute("%FileErrorCode/%FileError/%File|%Unknown 100%", a), "3/FE/F|%Key\n%Unknown 100%");
}

TEST(ErrorManager, LevelsButtonsAndAnswers) {
  ErrorManager em;
  auto rec = std::make_shared<RecordingPresenter>();
  em.setPresenter(rec);
  const ErrorArgs a = sampleArgs();

  EXPECT_EQ(em.throwMessage(19, a), Level::Notify);
  ShownMessage m = rec->last();
  EXPECT_EQ(m.number, 19);
  EXPECT_EQ(m.title, "Value Error");
  EXPECT_EQ(m.icon, Icon::Exclamation);
  EXPECT_EQ(m.buttons, (std::vector<std::string>{"OK"}));

  // Confirm Delete: Yes/No with No as the default
  EXPECT_EQ(em.throwMessage(11, a), Level::Cancel);
  m = rec->last();
  EXPECT_EQ(m.icon, Icon::Question);
  EXPECT_EQ(m.buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(m.defaultButton, 2);
  rec->queueAnswer(1);
  EXPECT_EQ(em.throwMessage(11, a), Level::Benign);

  // Auto Increment Error asks to try again, Yes by default
  EXPECT_EQ(em.throwMessage(38, a), Level::Benign);
  rec->queueAnswer(2);
  EXPECT_EQ(em.throwMessage(38, a), Level::Cancel);

  EXPECT_EQ(em.throwMessage(29, a), Level::Fatal);
  EXPECT_EQ(rec->last().icon, Icon::Error);

  EXPECT_EQ(em.throwMessage(4711, a), Level::Program);
  EXPECT_EQ(rec->last().text, "Unknown message 4711.");
  EXPECT_EQ(rec->count(), 7u);
}

TEST(ErrorManager, MessageBoxesGoThroughTheSamePresenter) {
  auto rec = std::make_shared<RecordingPresenter>();
  globalErrors().setPresenter(rec);
  warning("The Month Value (13) must be in the Range 1-12");
  rec->queueAnswer(2);
  const int answer = messageBox("Error Creating Folder", "Unable to Create Folder:|/tmp/x 100%", Icon::Exclamation,
                                {"Yes", "No", "Cancel"}, 3);
  EXPECT_EQ(answer, 2);
  const auto all = rec->messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].title, "Warning...");
  EXPECT_EQ(all[0].text, "The Month Value (13) must be in the Range 1-12");
  EXPECT_EQ(all[0].icon, Icon::Exclamation);
  EXPECT_EQ(all[0].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(all[0].number, 0);
  EXPECT_EQ(all[1].text, "Unable to Create Folder:\n/tmp/x 100%");
  EXPECT_EQ(all[1].defaultButton, 3);
  globalErrors().setPresenter(nullptr);
}

TEST(ErrorManager, AnAnswerOutsideTheButtonsCountsAsTheDefault) {
  ErrorManager em;
  auto rec = std::make_shared<RecordingPresenter>();
  em.setPresenter(rec);
  rec->queueAnswer(7);
  EXPECT_EQ(em.messageBox("T", "x", Icon::Question, {"Yes", "No"}, 2), 2);
  rec->setDefaultAnswer(1);
  EXPECT_EQ(em.messageBox("T", "x", Icon::Question, {"Yes", "No"}, 2), 1);
}

TEST(ErrorManager, ObserverSeesEveryMessageAndAnswer) {
  ErrorManager em;
  em.setPresenter(std::make_shared<RecordingPresenter>());
  std::vector<std::pair<int, int>> seen;
  em.setObserver([&](const ShownMessage& m, int answer) { seen.emplace_back(m.number, answer); });
  em.throwMessage(7, {});
  em.throwMessage(11, {});
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{7, 1}, {11, 2}}));
}

TEST(ErrorManager, MessagesCanBeAddedAndReplaced) {
  ErrorManager em;
  auto rec = std::make_shared<RecordingPresenter>();
  em.setPresenter(rec);
  em.defineMessage({56, Level::Notify, "Transaction Active", "A transaction is already active on %File."});
  ErrorArgs a;
  a.file = "GDATA00A";
  em.throwMessage(56, a);
  EXPECT_EQ(rec->last().text, "A transaction is already active on GDATA00A.");
  em.defineMessage({57, Level::Benign, "Quiet", "not shown"});
  EXPECT_EQ(em.throwMessage(57, a), Level::Benign);
  EXPECT_EQ(rec->count(), 1u);
}
