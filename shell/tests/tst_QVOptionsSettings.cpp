/*
 * Checks that options survive the way between the registry and TQVOptionsSettings: Load fills the
 * object through a TQVRegRdr, Value and SetValue work on what it holds, and Save writes it back.
 * Passwords are encoded on the way out and decoded on the way in. Nothing may be stored before
 * Save, which is how a cancelled dialog leaves the settings untouched. The remaining tests cover
 * TQVSpellDictionaries, which lists the dictionaries in given folders and matches a stored setting
 * to one of them.
 */
#include "QVOptionsSettings.h"

#include "../../foundation/tests/QVSettingsFixture.h"
#include "QVEncrypt.h"

#include <QDir>
#include <QFile>

namespace {

class QVOptionsSettingsTest : public QVSettingsFixture
{
protected:
  void SetUp() override
  {
    QVSettingsFixture::SetUp();
    // Options kept per database are stored under keys ending in this name, such as
    // Options\General\Sales.
    QVRecords().CurrentDBName = QStringLiteral("Sales");
  }
  // Looks in the hive itself instead of asking a reader, because a reader also answers with a
  // default when nothing is stored. A missing key gives false.
  bool stored(const QString &aKey, const QString &aValue)
  {
    const TQVRegKey *k = key(aKey);
    return k && k->Value(aValue);
  }
};

// A control and its option are tied together only by the Property text. The next test uses the
// result of Option without a null check and so relies on this one.
TEST_F(QVOptionsSettingsTest, EveryControlEditsACatalogueOption)
{
  for (const TQVOptionControl &c : TQVOptionsSettings::Controls()) {
    const TQVRegOption *o = TQVOptionsSettings::Option(QLatin1String(c.Property));
    ASSERT_NE(o, nullptr) << c.Property;
    EXPECT_FALSE(o->ReadOnly) << c.Property;
  }
}

TEST_F(QVOptionsSettingsTest, SaveOnFreshSettingsWritesEveryDefaultAndLoadAloneWritesNothing)
{
  TQVOptionsSettings settings;
  {
    TQVRegRdr rdr;
    // The second argument says whether GroupWise is available. With false, MMSendThroughGW would
    // be switched off and no longer equal its default below.
    settings.Load(rdr, true);
  }
  // A dialog closed with Cancel only loaded: no option may have been stored.
  for (const TQVOptionControl &c : TQVOptionsSettings::Controls()) {
    const TQVRegOption *o = TQVOptionsSettings::Option(QLatin1String(c.Property));
    EXPECT_FALSE(stored(o->Key, o->ValueName)) << c.Property;
  }
  EXPECT_FALSE(stored(QStringLiteral("Options\\General\\Sales"), QStringLiteral("MSG Default GF Mode")));
  EXPECT_FALSE(stored(QStringLiteral("Options\\Security\\Sales"), QStringLiteral("SecrQAGroup")));
  EXPECT_FALSE(stored(QStringLiteral("Options\\Contact Display"), QStringLiteral("CD Person Info Tab Order")));

  {
    TQVRegRdr rdr;
    settings.Save(rdr);
  }
  TQVRegRdr rdr;
  for (const TQVOptionControl &c : TQVOptionsSettings::Controls()) {
    const TQVRegOption *o = TQVOptionsSettings::Option(QLatin1String(c.Property));
    EXPECT_TRUE(stored(o->Key, o->ValueName)) << c.Property;
    // Read through the option's own getter, which returns a password as stored, so it is decoded
    // before it is compared with the plain default.
    QVariant back = o->Get(rdr);
    if (c.Style == TQVOptionControl::osPassword)
      back = TQVEncryption::DecodeString(back.toString());
    EXPECT_EQ(back, o->Default) << c.Property;
  }
  // These are checked by key and value name, since they are not looked up through Controls().
  const std::pair<const char *, const char *> perDb[] = {
      {"Options\\General\\Sales", "MSG Default GF Mode"}, {"Options\\General\\Sales", "MSG Default GF"},
      {"Options\\Security\\Sales", "SecrQAGroup"},         {"Options\\Security\\Sales", "SecrQAShowAgain"},
      {"Options\\Security\\Sales", "SecrEIGroup"},         {"Options\\Security\\Sales", "SecrEIShowAgain"},
      {"Options\\Contact Display", "CD Person Info Tab Order"},
      {"Options\\Contact Display", "CD Company Info Tab Visible"},
      {"Options\\Contact Display", "CD Name Fields Order"},
      {"Options\\Extended View", "EV Contact Info Order"},
      {"Options\\Extended View", "EV Opp Info Visible"}};
  for (const auto &[k, v] : perDb)
    EXPECT_TRUE(stored(QString::fromLatin1(k), QString::fromLatin1(v))) << k << " " << v;
  EXPECT_EQ(rdr.MSGDefaultGFMode(), dgfmNone);
  EXPECT_EQ(rdr.MSGDefaultGF(), -1);
  EXPECT_EQ(rdr.SecurityQAGroup(), -1);
  EXPECT_TRUE(rdr.SecurityEIShowAgain());
  // The expected order comes from the reader's own default, so the test need not repeat the list
  // of tabs.
  TDblStrList tabs;
  TQVRegRdr::GetCDPersInfoTabDefault(tabs);
  EXPECT_EQ(rdr.CDPersSavedInfoTab().L1, tabs.L1);
  EXPECT_EQ(rdr.CDPersSavedInfoTab().L2, tabs.L2);
}

TEST_F(QVOptionsSettingsTest, PasswordsStoredEncodedAndChannelNeedsGroupWise)
{
  TQVOptionsSettings settings;
  TQVRegRdr rdr;
  settings.Load(rdr, false);
  EXPECT_FALSE(settings.Value(QStringLiteral("MMSendThroughGW")).toBool()); // default true, but no GroupWise
  // SetValue takes the plain text; encoding happens on the way to the registry.
  settings.SetValue(QStringLiteral("MSDEPassword"), QStringLiteral("s3cret"));
  settings.SetValue(QStringLiteral("MMSMTPPassword"), QStringLiteral("mail pw"));
  settings.DefaultGFMode = dgfmFilter;
  settings.DefaultGF = 7;
  settings.Save(rdr);

  // The value forced off by Load is also what Save writes.
  EXPECT_FALSE(rdr.MMSendThroughGW());
  EXPECT_NE(rdr.MSDEPassword(), QStringLiteral("s3cret"));
  EXPECT_NE(rdr.MMSMTPPassword(), QStringLiteral("mail pw"));
  // A second object can only get these values from the registry, which proves that decoding
  // reverses the encoding.
  TQVOptionsSettings again;
  again.Load(rdr, true);
  EXPECT_EQ(again.Value(QStringLiteral("MSDEPassword")).toString(), QStringLiteral("s3cret"));
  EXPECT_EQ(again.Value(QStringLiteral("MMSMTPPassword")).toString(), QStringLiteral("mail pw"));
  EXPECT_EQ(again.DefaultGFMode, dgfmFilter);
  EXPECT_EQ(again.DefaultGF, 7);
}

TEST(QVSpellDictionaries, InstalledDictionariesAndTheDefaultSetting)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Empty files are enough, because the list is built from file names and not from their content.
  auto touch = [&](const char *name) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  for (const char *name : {"en_US.dic", "en_US.aff", "de_DE.dic", "de_DE.aff", "fr_FR.dic", "EN_US.DCT"})
    touch(name);
  const QStringList installed = TQVSpellDictionaries::Installed({dir.path()});
  // fr_FR has no affix file, and old ".DCT" files are no Hunspell dictionaries.
  EXPECT_EQ(installed, (QStringList{"de_DE.dic", "en_US.dic"}));

  // The number is the expected position in the list above: de_DE is 0, en_US is 1, and -1 means no
  // match. Case and folder are ignored, so "/old/path/en_us.dic" gives 1. Without an exact match
  // the language decides: en_GB falls back to en_US and de_AT, even without its extension, to
  // de_DE. No French dictionary is installed, so fr_FR gives -1.
  const std::pair<const char *, int> cases[] = {
      {"en_us.dic", 1}, {"EN_US.DIC", 1}, {"de_DE.dic", 0}, {"en_GB.dic", 1}, {"de_AT", 0},
      {"fr_FR.dic", -1}, {"", -1},        {"/old/path/en_us.dic", 1}};
  for (const auto &[setting, index] : cases)
    EXPECT_EQ(TQVSpellDictionaries::IndexOfSetting(installed, QString::fromLatin1(setting)), index) << setting;
  EXPECT_EQ(TQVSpellDictionaries::DisplayName(QStringLiteral("en_US.dic")), QStringLiteral("en_US"));
  // The path carries the name as it is spelled on disk, which matters where file names are
  // case-sensitive.
  EXPECT_EQ(TQVSpellDictionaries::PathOf(QStringLiteral("EN_us.dic"), {dir.path()}), dir.filePath("en_US.dic"));
}

TEST(QVSpellDictionaries, TheMachinesEnglishDictionaryIsOffered)
{
  // Without an argument, Installed searches its default folders.
  const QStringList installed = TQVSpellDictionaries::Installed();
  const int i = TQVSpellDictionaries::IndexOfSetting(installed, QStringLiteral("en_us.dic"));
  // Must stop the test on -1, as the index is used right below.
  ASSERT_GE(i, 0) << "hunspell-en-us is a build dependency";
  EXPECT_TRUE(installed[i].startsWith(QStringLiteral("en"), Qt::CaseInsensitive));
}

} // namespace
