/*
 * Checks that a dictionary placed in the user's data folder is listed, and loaded once its name is
 * stored in the settings. The test copies the system's English files under another name, so it
 * needs those installed, and then switches one data module back to the default name.
 */
#include "../../foundation/tests/QVSettingsFixture.h"
#include "QVDataModule.h"
#include "QVRegRdr.h"
#include "QVSpellChecker.h"
#include "QVSpellDictionaries.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

class QVSpellDictionaryChoice : public QVSettingsFixture
{
protected:
  void TearDown() override
  {
    // QFile::copy does not overwrite, so files left behind would make the next run fail.
    QFile::remove(own() + QStringLiteral("/xx_YY.dic"));
    QFile::remove(own() + QStringLiteral("/xx_YY.aff"));
    QVSettingsFixture::TearDown();
  }
  static QString own()
  {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/hunspell");
  }
};

TEST_F(QVSpellDictionaryChoice, TheChosenInstalledDictionaryIsLoaded)
{
  // A user's own dictionary under the data folder, offered and loaded by
  // the name the options store.
  ASSERT_TRUE(QDir().mkpath(own()));
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/hunspell/en_US.dic"), own() + QStringLiteral("/xx_YY.dic")));
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/hunspell/en_US.aff"), own() + QStringLiteral("/xx_YY.aff")));
  EXPECT_TRUE(TQVSpellDictionaries::Installed().contains(QStringLiteral("xx_YY.dic")));

  // The stored name differs in case from the file xx_YY.dic. It must still match, and the paths
  // must come back as spelled on disk.
  TQVRegRdr().SetSpellDictionaryName(QStringLiteral("xx_yy.dic"));
  TQVDatamod datamod;
  ASSERT_TRUE(datamod.LoadDictionary());
  EXPECT_EQ(datamod.SpellChecker()->DicFile(), own() + QStringLiteral("/xx_YY.dic"));
  EXPECT_EQ(datamod.SpellChecker()->AffFile(), own() + QStringLiteral("/xx_YY.aff"));

  // The old default still finds the English dictionary.
  TQVRegRdr().SetSpellDictionaryName(QStringLiteral("en_us.dic"));
  ASSERT_TRUE(datamod.LoadDictionary());
  EXPECT_TRUE(QFileInfo(datamod.SpellChecker()->DicFile()).fileName().startsWith(QStringLiteral("en_"),
                                                                                  Qt::CaseInsensitive));
}

} // namespace
