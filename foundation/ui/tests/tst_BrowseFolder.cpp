// The folder browser: the status line's shortened path, the preselection,
// the extra button, and Cancel keeping the folder.

#include "BrowseFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Folders behind the root are left out and replaced by three dots until the rest fits. The first
// path has 47 characters; keeping Documents would still give 38, so it goes as well and 28 remain.
// A path that already fits, such as the 13 characters of the third case, comes back unchanged.
TEST(BrowseFolder, ALongPathIsCutAtEitherSeparatorToAtMost35Characters)
{
  const struct
  {
    const char *Path, *Shown;
  } cases[] = {
      {"C:\\Users\\Public\\Documents\\Projects\\2009\\Reports", "C:\\...\\Projects\\2009\\Reports"},
      {"C:/Users/Public/Documents/Projects/2009/Reports", "C:/.../Projects/2009/Reports"},
      {"C:\\Short\\Path", "C:\\Short\\Path"},
      {"/averyveryverylongfoldername/anotherveryverylongname", "/.../anotherveryverylongname"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TBrowseFolder::ShortenPath(QString::fromUtf8(c.Path)).toStdString(), c.Shown) << c.Path;
  EXPECT_EQ(TBrowseFolder::ShortenPath(QStringLiteral("C:\\Users\\Public\\Documents\\Projects\\2009\\Reports")).size(),
            28);
}

TEST(BrowseFolder, TheDialogPreselectsAnExistingFolderCarriesTheButtonAndCancelKeepsTheFolder)
{
  QTemporaryDir dir;
  TBrowseFolder browse;
  // A negative width is not kept: -5 reads back as 75.
  browse.SetCustomButtonWidth(-5);
  EXPECT_EQ(browse.CustomButtonWidth(), 75);
  browse.Setdirectory(dir.path());
  browse.SetShowPathInStatusArea(true);
  browse.SetCustomButtonVisible(true);
  browse.SetCustomButtonType(btCheckBox);
  browse.SetCustomButtonCaption(QStringLiteral("Include subfolders"));
  QString opened;
  bool hasButton = false;
  // Execute blocks while the dialog is open, so the checks on it run in this callback, and the
  // timer's reject is what lets Execute return.
  browse.OnInitialized = [&](TBrowseFolder *aSender, QFileDialog *aDialog) {
    opened = aDialog->directory().absolutePath();
    hasButton = aSender->CustomButtonHandle() && aSender->CustomButtonHandle()->isVisibleTo(aDialog);
    // The picture is taken after 200 ms, before the reject at 300 ms.
    if (qEnvironmentVariableIsSet("QV_SHOT"))
      QTimer::singleShot(200, aDialog, [aDialog] { aDialog->grab().save(qEnvironmentVariable("QV_SHOT")); });
    QTimer::singleShot(300, aDialog, &QDialog::reject);
  };
  EXPECT_FALSE(browse.Execute());
  EXPECT_EQ(opened, QDir(dir.path()).absolutePath());
  EXPECT_TRUE(hasButton);
  EXPECT_EQ(browse.directory(), dir.path());
  // A folder that is gone opens without it; accepting gives the folder shown.
  browse.Setdirectory(dir.filePath(QStringLiteral("gone")));
  // The folder the dialog opened with is recorded before it is moved to the existing one.
  browse.OnInitialized = [&](TBrowseFolder *, QFileDialog *aDialog) {
    opened = aDialog->directory().absolutePath();
    aDialog->setDirectory(dir.path());
    QTimer::singleShot(0, aDialog, [aDialog] {
      aDialog->selectFile(aDialog->directory().absolutePath());
      // QFileDialog makes accept protected; through the QDialog base it can be called, and the
      // virtual call still runs the file dialog's own.
      static_cast<QDialog *>(aDialog)->accept();
    });
  };
  EXPECT_TRUE(browse.Execute());
  EXPECT_EQ(QDir(browse.directory()).absolutePath(), QDir(dir.path()).absolutePath());
  EXPECT_NE(opened, QDir(dir.filePath(QStringLiteral("gone"))).absolutePath());
}
