/*
 * Runs TVZRegistry against an in-memory hive. The fixture installs the hive as the current user's
 * before a test and removes it afterwards, because the setting is static and would outlive the
 * test. Values go in either straight through the hive or through the registry object, and are read
 * back through the registry object. The tests fix when a read gives its default and when it raises
 * ERegistryException.
 */
#include "VZRegistry.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <optional>

namespace {

const QString kKey = QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Test");

class VZRegistryTest : public ::testing::Test
{
protected:
  void SetUp() override { QVRegistryHives::SetCurrentUser(fHive); }
  void TearDown() override { QVRegistryHives::SetCurrentUser(nullptr); }

  // Writes past TVZRegistry, so a case can store any type or length. A failed ASSERT leaves only
  // this helper; the calling test runs on.
  void store(const TQVRegValue &aValue)
  {
    ASSERT_TRUE(fHive->Change([&](TQVRegKey &aRoot) {
      return aRoot.FindOrCreate(QVRegSplitPath(kKey))->SetValue(aValue);
    }));
  }

  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
};

QByteArray dateBytes(double aValue)
{
  // The platform's date-time as stored: the IEEE double, little endian.
  quint64 bits = 0;
  // Copying the bits avoids reading a double through an integer pointer, which the language leaves
  // undefined.
  std::memcpy(&bits, &aValue, sizeof bits);
  QByteArray out(8, '\0');
  qToLittleEndian(bits, out.data());
  return out;
}

enum class Read
{
  Bool,
  Integer,
  String,
  DateTime,
};

struct TypedReadCase
{
  const char *Name;
  std::optional<TQVRegValue> Stored; // nothing stored when empty
  Read Kind;
  QVariant Default;
  QVariant Expected; // invalid: the read raises the registry error
};

QVariant readDef(TVZRegistry &aReg, Read aKind, const QVariant &aDefault)
{
  switch (aKind) {
  case Read::Bool:
    return aReg.ReadBoolDef("V", aDefault.toBool());
  case Read::Integer:
    return aReg.ReadIntegerDef("V", aDefault.toInt());
  case Read::String:
    return aReg.ReadStringDef("V", aDefault.toString());
  case Read::DateTime:
    return aReg.ReadDateTimeDef("V", aDefault.toDouble());
  }
  return {};
}

TEST_F(VZRegistryTest, TypedReadsGiveTheStoredValueOrTheDefault)
{
  // Where a usable value is stored, the default differs from it, so the result shows which one
  // came back: DWORD 5 with default false must give true. 0xFFFFFFFF reads as the signed -1. A
  // DWORD of two bytes gives the default, as does a date of four. Only the string read raises on a
  // wrong type.
  const TypedReadCase cases[] = {
      {"BoolDWord1", TQVRegValue::FromDWord("V", 1), Read::Bool, false, true},
      {"BoolDWord0", TQVRegValue::FromDWord("V", 0), Read::Bool, true, false},
      {"BoolDWord5ReadsTrue", TQVRegValue::FromDWord("V", 5), Read::Bool, false, true},
      {"BoolStoredAsStringGivesDefault", TQVRegValue::FromString("V", "1"), Read::Bool, false, false},
      {"BoolStoredAsTrueTextGivesDefault", TQVRegValue::FromString("V", "TRUE"), Read::Bool, false, false},
      {"BoolMissing", std::nullopt, Read::Bool, true, true},
      {"BoolBinaryGivesDefault", TQVRegValue::FromBinary("V", QByteArray(4, '\1')), Read::Bool, false, false},
      {"Integer", TQVRegValue::FromDWord("V", 42), Read::Integer, 7, 42},
      {"IntegerNegative", TQVRegValue::FromDWord("V", 0xFFFFFFFF), Read::Integer, 7, -1},
      {"IntegerAsStringGivesDefault", TQVRegValue::FromString("V", "42"), Read::Integer, 7, 7},
      {"IntegerMissing", std::nullopt, Read::Integer, -1, -1},
      {"IntegerShortDWordGivesDefault", TQVRegValue{"V", 4, QByteArray(2, '\1')}, Read::Integer, 3, 3},
      {"String", TQVRegValue::FromString("V", "Sales"), Read::String, "x", "Sales"},
      {"StringEmptyGivesDefault", TQVRegValue::FromString("V", ""), Read::String, "x", "x"},
      {"StringMissing", std::nullopt, Read::String, "Name", "Name"},
      {"ExpandStringReadsAsString", TQVRegValue::FromString("V", "%X%", TQVRegType::ExpandString), Read::String,
       "x", "%X%"},
      {"StringStoredAsDWordRaises", TQVRegValue::FromDWord("V", 1), Read::String, "x", QVariant()},
      {"DateTime", TQVRegValue::FromBinary("V", dateBytes(46000.5)), Read::DateTime, 1.0, 46000.5},
      {"DateTimeMissing", std::nullopt, Read::DateTime, 2.25, 2.25},
      {"DateTimeAsDWordGivesDefault", TQVRegValue::FromDWord("V", 3), Read::DateTime, 2.25, 2.25},
      {"DateTimeShortBinaryGivesDefault", TQVRegValue::FromBinary("V", "1234"), Read::DateTime, 2.25, 2.25},
  };
  for (const TypedReadCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // A new hive for each case keeps an earlier "V" out of the "missing" cases. It must be
    // registered again, since the fixture registered the old one.
    fHive = std::make_shared<TQVMemoryHive>();
    QVRegistryHives::SetCurrentUser(fHive);
    if (c.Stored)
      store(*c.Stored);
    TVZRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    if (!c.Expected.isValid()) {
      EXPECT_THROW(readDef(reg, c.Kind, c.Default), ERegistryException);
      continue;
    }
    EXPECT_EQ(readDef(reg, c.Kind, c.Default), c.Expected);
    // Reads never create values.
    EXPECT_EQ(reg.ValueExists("V"), c.Stored.has_value());
  }
}

TEST_F(VZRegistryTest, WriteValueNamesWritesOneEmptyValuePerItem)
{
  TVZRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteValueNames(nullptr);
  const QStringList none;
  reg.WriteValueNames(&none);
  QStringList names;
  reg.GetValueNames(names);
  EXPECT_TRUE(names.isEmpty());
  const QStringList props{"Birthday", "Region", "Account No."};
  reg.WriteValueNames(&props);
  reg.GetValueNames(names);
  EXPECT_EQ(names, props);
  EXPECT_EQ(reg.ReadString("Region"), "");
  EXPECT_EQ(reg.GetDataType("Region"), rdString);
}

TEST_F(VZRegistryTest, WritesRaiseWhenTheStoreRefusesThem)
{
  TVZRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  // Failing starts only once the key is open, so the exception belongs to WriteString. The read
  // below still answers with its default and does not raise.
  fHive->SetFailing(true);
  EXPECT_THROW(reg.WriteString("A", "b"), ERegistryException);
  EXPECT_EQ(reg.ReadIntegerDef("A", 9), 9);
}

TEST_F(VZRegistryTest, MimeStringsAreStoredAsPlainBase64OfTheAnsiBytes)
{
  TVZRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  const QString text = QString::fromUtf8("Caf\u00e9 \u20ac 100");
  reg.WriteMimeString("M", text);
  // In Windows-1252 the text is ten bytes, with 0xE9 for the accented letter and 0x80 for the euro
  // sign; ten bytes make sixteen Base64 characters, two of them padding.
  EXPECT_EQ(reg.ReadString("M"), "Q2Fm6SCAIDEwMA==");
  EXPECT_EQ(reg.ReadMimeStringDef("M", ""), text);
  // Values from older writers: foreign characters are skipped, "=" ends.
  reg.WriteString("Old", "QU\r\nJD=RUY=");
  // Without the line break the text starts "QUJD", which decodes to "ABC". The "=" stops decoding
  // there; reading on through "RUY" would add "EF".
  EXPECT_EQ(reg.ReadMimeStringDef("Old", ""), "ABC");
  // The default is given in its stored form.
  EXPECT_EQ(reg.ReadMimeStringDef("Missing", "QUJD"), "ABC");
  EXPECT_EQ(reg.ReadMimeStringDef("Missing", ""), "");
}

TEST_F(VZRegistryTest, PairListsAreTheValuesOfOneKey)
{
  TVZRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.ReadDblStrList(nullptr);
  reg.WriteDblStrList(nullptr);
  TDblStrList list;
  list.L2 << "kept";
  // Reading a key that has no values leaves L2 as it was, so "kept" survives.
  reg.ReadDblStrList(&list);
  EXPECT_TRUE(list.L1.isEmpty());
  EXPECT_EQ(list.L2, QStringList{"kept"});

  TDblStrList out;
  out.Add("17", "Smith, Anna");
  out.Add("4", "");
  out.Add("23", "Vezmund Ltd");
  reg.WriteDblStrList(&out);
  reg.WriteString("", "the default");
  TDblStrList in;
  reg.ReadDblStrList(&in);
  // L1 holds the value names and L2 their data, in the order written. The key's unnamed value is
  // listed too, under an empty name.
  EXPECT_EQ(in.L1, (QStringList{"17", "4", "23", ""}));
  EXPECT_EQ(in.L2, (QStringList{"Smith, Anna", "", "Vezmund Ltd", "the default"}));

  reg.WriteInteger("Count", 3);
  TDblStrList mixed;
  EXPECT_THROW(reg.ReadDblStrList(&mixed), ERegistryException);
}

} // namespace
