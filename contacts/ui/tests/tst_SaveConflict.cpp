// The save-conflict dialog names each field as the contact window does:
// by the open database's word for it where the database keeps one.

#include "SaveConflict.h"

#include "Records.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {

TEST(SaveConflictCaptions, AFieldTheDatabaseRenamedShowsItsWordAndTheOthersTheirBuiltInOnes)
{
  const struct
  {
    const char *Table, *Column;
    int Word;
    const char *BuiltIn, *Renamed;
  } cases[] = {
      {"QV_NAME", "NA_MNAME", 2103, "Name: Middle Name", "Name: Second Given Name"},
      {"QV_NAME", "NA_GENERATION", 2105, "Name: Generational Qualifier", "Name: Second Given Name"},
      {"QV_NAME_LINK", "NL_NA_KEY", 2002, "Name: Organization", "Name: Second Given Name"},
      {"qv_address", "ad_zip", 2304, "Address: Postal Code", "Address: Second Given Name"},
      {"QV_PHONE", "PH_EXTENSION", 2204, "Phone: Ext", "Phone: Second Given Name"},
      {"QV_NAME", "NA_COMMENTS", 0, "Name: Comments", "Name: Comments"},
  };
  const auto restore = qScopeGuard([] { QVClearRecords(); });
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Column);
    const QString table = QLatin1String(c.Table), column = QLatin1String(c.Column);
    QVClearRecords();
    EXPECT_EQ(TfrmSaveConflict::FieldCaption(table, column), QLatin1String(c.BuiltIn)) << "no word loaded";
    if (c.Word)
      QVRecords().SetDBWord(c.Word, QStringLiteral("Second Given Name"));
    // Another field's word changes nothing here.
    QVRecords().SetDBWord(2101, QStringLiteral("Form of Address"));
    EXPECT_EQ(TfrmSaveConflict::FieldCaption(table, column), QLatin1String(c.Renamed));
  }
}

} // namespace
