/*
 * Checks which log messages and reports reach the message box once the handler is installed; a
 * hook records each box as caption, text and button value instead of showing it.
 */
#include "QVWindows.h"

#include "CustomMsg.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

TEST(QVMessageBoxHandler, ErrorsAndReportsAreShownOtherMessagesAreNot)
{
  QStringList shown;
  SetCustomMessageHook([&shown](const QString &aCaption, const QString &aMsg, int aButtons) {
    shown << aCaption + QLatin1Char('|') + aMsg + QLatin1Char('|') + QString::number(aButtons);
    return int(mrOk);
  });
  QVInstallMessageBoxHandler();
  qWarning("a warning stays in the error output");
  qInfo("so does information");
  qCritical("The file could not be read");
  TWinUtils::ShowMessage(QStringLiteral("A report"));
  // These settings outlive the test, and the message hook refers to the local list, so they are
  // reset here.
  qInstallMessageHandler(nullptr);
  TWinUtils::SetMessageHandler({});
  SetCustomMessageHook({});
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Error|The file could not be read|4"),
                                QStringLiteral("Error|A report|4")}));
}
