/*
 * Checks the text that TEVCopyText makes from the phone and address trees for its copy and dial
 * commands. Each test builds a fresh Trees fixture, points at a node through phone() or addr(),
 * and compares the result with the exact string, CRLF line ends included. The model index handed
 * in decides the scope: a top node stands for its whole branch, a deeper index for one phone or
 * one address. An invalid index yields std::nullopt, while a valid node with nothing to copy
 * yields an empty string.
 */
#include "ExtendedViewText.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

// The items are created without an owner. Ownership passes to the model or parent item when the
// list goes to appendRow, so a row that is not appended would leak.
QList<QStandardItem *> row(const QStringList &aTexts)
{
  QList<QStandardItem *> items;
  for (const QString &t : aTexts)
    items << new QStandardItem(t);
  return items;
}

// The trees as the filler builds them: the contact's own node, then the
// company's.
struct Trees
{
  // Phone rows have five columns: description, formatted number, then the three parts that
  // DialParts returns. Address rows have two: label and value.
  QStandardItemModel Phones, Addresses;
  Trees()
  {
    Phones.appendRow(row({"Contact Phones", "", "", "", ""}));
    Phones.appendRow(row({"Organization", "", "", "", ""}));
    // item(0) is the column 0 item of the first top row. Children hang under column 0, which is
    // why the index helpers below use column 0 for each parent.
    Phones.item(0)->appendRow(row({"Mobile", "+1 (212) 555-0101", "1", "212", "555-0101"}));
    Phones.item(1)->appendRow(row({"Main", "(555) 010-2000", "", "555", "010-2000"}));
    Phones.item(1)->appendRow(row({"Fax", "(555) 010-2099", "", "555", "010-2099"}));

    Addresses.appendRow(row({"Contact Address", ""}));
    Addresses.appendRow(row({"Organization", ""}));
    address(Addresses.item(0), "Home", {"Elm 1", "Building B"}, "Springfield", "OR", "97477", "", "", "");
    address(Addresses.item(1), "Main Office", {"100 Harbour Road"}, "Springfield", "OR", "97477", "USA",
            "info@example.com", "www.example.com");
    address(Addresses.item(1), "Depot", {"7 Dock Lane"}, "Portland", "", "", "", "depot@example.com", "");
    // An address with nothing to format is left out of the address copies.
    address(Addresses.item(1), "Empty", {""}, "", "", "", "", "", "");
  }
  // Adds one address node whose children stand in a fixed order: 0 Address, 1 City, 2 State, 3
  // Postal Code, 4 Country, 5 Email, 6 Web Site. Tests pass these row numbers to addr(), so a
  // change of order changes what they point at.
  static void address(QStandardItem *aTop, const char *aDesc, const QStringList &aStreet, const char *aCity,
                      const char *aState, const char *aZip, const char *aCountry, const char *aEmail, const char *aURL)
  {
    QList<QStandardItem *> node = row({aDesc, ""});
    aTop->appendRow(node);
    // value(0) gives an empty string for an empty list, where at(0) would assert.
    QList<QStandardItem *> street = row({"Address", aStreet.value(0)});
    node.first()->appendRow(street);
    // Street lines after the first become children of the Address row with an empty label, one
    // level deeper than the other fields.
    for (int i = 1; i < aStreet.size(); ++i)
      street.first()->appendRow(row({"", aStreet.at(i)}));
    node.first()->appendRow(row({"City", aCity}));
    node.first()->appendRow(row({"State", aState}));
    node.first()->appendRow(row({"Postal Code", aZip}));
    node.first()->appendRow(row({"Country", aCountry}));
    node.first()->appendRow(row({"Email", aEmail}));
    node.first()->appendRow(row({"Web Site", aURL}));
  }
  // Without aRow this is the top node itself; otherwise it is the phone at that row beneath it.
  QModelIndex phone(int aTop, int aRow = -1) const
  {
    const QModelIndex top = Phones.index(aTop, 0);
    return aRow < 0 ? top : Phones.index(aRow, 0, top);
  }
  // Descends as far as the arguments ask. The field step takes column 1, the value cell, so the
  // tests also cover a focus that is not in column 0; such an index has no children of its own
  // here.
  QModelIndex addr(int aTop, int aAddress = -1, int aField = -1) const
  {
    QModelIndex i = Addresses.index(aTop, 0);
    if (aAddress >= 0)
      i = Addresses.index(aAddress, 0, i);
    if (aField >= 0)
      i = Addresses.index(aField, 1, i);
    return i;
  }
};

TEST(ExtendedViewCopy, PhoneCommandsCopyTheFocusedNodesPhones)
{
  Trees t;
  // The top node gives its phones with descriptions, and the contact's own Mobile stays out. A
  // single phone, as in the next check, gives the bare number.
  EXPECT_EQ(TEVCopyText::CopyPhones(t.Phones, t.phone(1)),
            QStringLiteral("Main: (555) 010-2000\r\nFax: (555) 010-2099"));
  EXPECT_EQ(TEVCopyText::CopyPhones(t.Phones, t.phone(1, 1)), QStringLiteral("(555) 010-2099"));
  EXPECT_EQ(TEVCopyText::CopyPhones(t.Phones, QModelIndex()), std::nullopt);
  // The focus is on Main alone, yet the list covers its sibling Fax too.
  EXPECT_EQ(TEVCopyText::CopyPhoneList(t.Phones, t.phone(1, 0)),
            QStringLiteral("Main: (555) 010-2000\r\nFax: (555) 010-2099"));
  EXPECT_EQ(TEVCopyText::CopyAllPhones(t.Phones),
            QStringLiteral("Mobile: +1 (212) 555-0101\r\nMain: (555) 010-2000\r\nFax: (555) 010-2099"));
  EXPECT_EQ(TEVCopyText::DialParts(t.Phones, t.phone(0, 0)),
            (QStringList{QStringLiteral("1"), QStringLiteral("212"), QStringLiteral("555-0101")}));
  // A heading row has empty part cells, so the result still has three entries, all empty.
  // QString() compares equal to an empty string.
  EXPECT_EQ(TEVCopyText::DialParts(t.Phones, t.phone(0)), (QStringList{QString(), QString(), QString()}));
}

TEST(ExtendedViewCopy, AddressCommandsCopyTheFocusedNodesAddresses)
{
  Trees t;
  // The company node: its addresses with their descriptions, a blank line
  // between them.
  EXPECT_EQ(TEVCopyText::CopyAddress(t.Addresses, t.addr(1)),
            QStringLiteral("Main Office\r\n100 Harbour Road\r\nSpringfield, OR 97477\r\nUSA\r\n\r\n"
                           "Depot\r\n7 Dock Lane\r\nPortland"));
  // An address, a field row of it, or a further street line: that address
  // alone, its street lines kept together.
  const QString home = QStringLiteral("Elm 1\r\nBuilding B\r\nSpringfield, OR 97477");
  EXPECT_EQ(TEVCopyText::CopyAddress(t.Addresses, t.addr(0, 0)), home);
  EXPECT_EQ(TEVCopyText::CopyAddress(t.Addresses, t.addr(0, 0, 3)), home);
  // Walks from Home to its Address row, then to the value cell of that row's first child, which is
  // "Building B".
  EXPECT_EQ(TEVCopyText::CopyAddress(t.Addresses, t.Addresses.index(0, 1, t.Addresses.index(0, 0, t.addr(0, 0)))), home);
  EXPECT_EQ(TEVCopyText::CopyAddress(t.Addresses, QModelIndex()), std::nullopt);

  EXPECT_EQ(TEVCopyText::CopyField(t.Addresses, t.addr(1), TEVCopyText::afEmail),
            QStringLiteral("info@example.com\r\ndepot@example.com"));
  // Depot has an email but no web site. The field is empty rather than std::nullopt, because the
  // index itself is valid.
  EXPECT_EQ(TEVCopyText::CopyField(t.Addresses, t.addr(1, 1, 2), TEVCopyText::afURL), QString());
  EXPECT_EQ(TEVCopyText::CopyField(t.Addresses, t.addr(0, 0), TEVCopyText::afEmail), QString());
  EXPECT_EQ(TEVCopyText::CopyAllFields(t.Addresses, TEVCopyText::afEmail),
            QStringLiteral("info@example.com\r\ndepot@example.com"));
  EXPECT_EQ(TEVCopyText::CopyAllFields(t.Addresses, TEVCopyText::afURL), QStringLiteral("www.example.com"));
  // Home carries its description here, unlike in the single address copy above.
  EXPECT_EQ(TEVCopyText::CopyAllAddresses(t.Addresses),
            QStringLiteral("Home\r\n") + home +
                QStringLiteral("\r\n\r\nMain Office\r\n100 Harbour Road\r\nSpringfield, OR 97477\r\nUSA\r\n\r\n"
                               "Depot\r\n7 Dock Lane\r\nPortland"));
}

} // namespace
