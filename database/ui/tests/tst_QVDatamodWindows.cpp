/*
 * Checks which kind of message box the data module's windows ask for. A prompter that only records
 * takes the place of the real one, so ShowError and ShowMessage return at once and their text and
 * kind can be compared in call order.
 */
#include "QVDatamodWindows.h"
#include "QVPrompts.h"

#include <gtest/gtest.h>

namespace {

// Keeps the kind of every box shown.
class TKindPrompter : public TQVPrompter
{
public:
  // Registers itself for its own lifetime; the destructor unregisters it so that no pointer to a
  // dead prompter stays behind.
  TKindPrompter() { QVSetPrompter(this); }
  ~TKindPrompter() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &, int) override
  {
    Shown << std::make_pair(aText, aType);
    return mrOk;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  QList<std::pair<QString, TQVMsgDlgType>> Shown;
};

TEST(QVDatamodWindows, FailuresShowTheErrorIconAndNoticesTheInformationIcon)
{
  TKindPrompter prompter;
  TQVDatamodWindows windows;
  windows.ShowError(QStringLiteral("Error executing main grid SQL: no such table"));
  windows.ShowMessage(QStringLiteral("You have no access to create Groups."));
  ASSERT_EQ(prompter.Shown.size(), 2);
  EXPECT_EQ(prompter.Shown[0].second, TQVMsgDlgType::mtError);
  EXPECT_EQ(prompter.Shown[0].first, QStringLiteral("Error executing main grid SQL: no such table"));
  EXPECT_EQ(prompter.Shown[1].second, TQVMsgDlgType::mtInformation);
}

} // namespace
