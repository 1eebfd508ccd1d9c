/*
 * Builds copy texts by reading the cells of the phone and address trees, without changing them.
 * The depth of the focused node decides how much is taken: a top node stands for everything under
 * it, a deeper node for its own phone row or address. For addresses, valuesOf first sorts the
 * field rows by label; formatted and fieldOf then make the text of one address, addressesOf and
 * fieldsOf that of a top node, and the CopyAll methods join these over the whole tree.
 */
#include "ExtendedViewText.h"

#include "CU.h"
#include "QVExecuteEV.h"
#include "Records.h"

#include <QStandardItemModel>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Counts the steps up to the root: -1 for an invalid index, 0 for a top node, 1 for its child.
int depthOf(QModelIndex aIndex)
{
  int depth = -1;
  for (; aIndex.isValid(); aIndex = aIndex.parent())
    ++depth;
  return depth;
}

// The node of aIndex at a depth (0 top node, 1 its child, ...), always in
// column 0.
QModelIndex ancestorAt(QModelIndex aIndex, int aDepth)
{
  // The focus may be in another column, but child rows hang on column 0, so the index moves there
  // first. A node already above aDepth is returned as it is; a field row at depth 2 asked for
  // depth 1 climbs once.
  aIndex = aIndex.siblingAtColumn(0);
  while (aIndex.isValid() && depthOf(aIndex) > aDepth)
    aIndex = aIndex.parent();
  return aIndex;
}

// A row or column that does not exist gives an empty text.
QString cell(const QStandardItemModel &aTree, const QModelIndex &aParent, int aRow, int aColumn)
{
  return aTree.index(aRow, aColumn, aParent).data().toString();
}

// One line per phone row, such as "Home: 555 0100"; empty when the node has no rows.
QString phoneLines(const QStandardItemModel &aTree, const QModelIndex &aTop)
{
  QStringList lines;
  for (int r = 0; r < aTree.rowCount(aTop); ++r)
    lines << cell(aTree, aTop, r, evpcDesc) + QStringLiteral(": ") + cell(aTree, aTop, r, evpcNumber);
  return lines.join(kCRLF);
}

// The values of an address node's field rows by the configured labels
// (compared exactly); the street's further lines come back under it.
struct TAddressValues
{
  QString Street, City, State, Zip, Country, Email, URL;
};

// The rows carry no field id, so the label is the sole link: the tree must have been filled with
// the same configured words, or the value is left out. If a label occurs twice, the later row
// wins; if two fields share one word, the earlier branch takes both rows.
TAddressValues valuesOf(const QStandardItemModel &aTree, const QModelIndex &aAddress)
{
  const TQVRecords &w = QVRecords();
  TAddressValues v;
  for (int r = 0; r < aTree.rowCount(aAddress); ++r) {
    const QString label = cell(aTree, aAddress, r, evacDesc), value = cell(aTree, aAddress, r, evacField);
    if (label == w.DBWordOr(2301, "Address")) {
      // The row's own value is the first street line and its child rows follow: "1 Main St" with a
      // child "Suite 4" gives two lines.
      QStringList lines{value};
      const QModelIndex street = aTree.index(r, 0, aAddress);
      for (int l = 0; l < aTree.rowCount(street); ++l)
        lines << cell(aTree, street, l, evacField);
      v.Street = lines.join(kCRLF);
    } else if (label == w.DBWordOr(2302, "City")) {
      v.City = value;
    } else if (label == w.DBWordOr(2303, "State")) {
      v.State = value;
    } else if (label == w.DBWordOr(2304, "Postal Code")) {
      v.Zip = value;
    } else if (label == w.DBWordOr(2305, "Country")) {
      v.Country = value;
    } else if (label == w.DBWordOr(2306, "Email")) {
      v.Email = value;
    } else if (label == w.DBWordOr(2307, "Web Site")) {
      v.URL = value;
    }
  }
  return v;
}

// Email and web site are not part of the formatted address; fieldOf delivers those.
QString formatted(const QStandardItemModel &aTree, const QModelIndex &aAddress)
{
  const TAddressValues v = valuesOf(aTree, aAddress);
  return TCU::FormatAddress(v.Street, v.City, v.State, v.Zip, v.Country);
}

QString fieldOf(const QStandardItemModel &aTree, const QModelIndex &aAddress, TEVCopyText::TAddrField aField)
{
  const TAddressValues v = valuesOf(aTree, aAddress);
  return aField == TEVCopyText::afEmail ? v.Email : v.URL;
}

// Each address is headed by its node's text. Empty addresses are skipped, so no heading stands
// alone, and a blank line separates the blocks.
QString addressesOf(const QStandardItemModel &aTree, const QModelIndex &aTop)
{
  QStringList blocks;
  for (int r = 0; r < aTree.rowCount(aTop); ++r) {
    const QModelIndex address = aTree.index(r, 0, aTop);
    const QString text = formatted(aTree, address);
    if (!text.isEmpty())
      blocks << address.data().toString() + kCRLF + text;
  }
  return blocks.join(kCRLF + kCRLF);
}

// Addresses without the value are left out, so the list has no blank lines.
QString fieldsOf(const QStandardItemModel &aTree, const QModelIndex &aTop, TEVCopyText::TAddrField aField)
{
  QStringList lines;
  for (int r = 0; r < aTree.rowCount(aTop); ++r) {
    const QString value = fieldOf(aTree, aTree.index(r, 0, aTop), aField);
    if (!value.isEmpty())
      lines << value;
  }
  return lines.join(kCRLF);
}

} // namespace

// A top node gives all its phone rows, a phone row just the number without its description. Deeper
// nodes give an empty text, which is a result, unlike std::nullopt.
std::optional<QString> TEVCopyText::CopyPhones(const QStandardItemModel &aTree, const QModelIndex &aFocused)
{
  if (!aFocused.isValid())
    return std::nullopt;
  switch (depthOf(aFocused)) {
  case 0:
    return phoneLines(aTree, aFocused.siblingAtColumn(0));
  case 1:
    return aFocused.siblingAtColumn(evpcNumber).data().toString();
  default:
    return QString();
  }
}

// Takes the whole list of the top node whichever row below it has the focus.
QString TEVCopyText::CopyPhoneList(const QStandardItemModel &aTree, const QModelIndex &aFocused)
{
  const QModelIndex top = ancestorAt(aFocused, 0);
  return top.isValid() ? phoneLines(aTree, top) : QString();
}

// Top nodes without phone rows are skipped, since an empty block would leave a blank line in the
// joined text.
QString TEVCopyText::CopyAllPhones(const QStandardItemModel &aTree)
{
  QStringList blocks;
  for (int r = 0; r < aTree.rowCount(); ++r)
    if (aTree.rowCount(aTree.index(r, 0)) > 0)
      blocks << phoneLines(aTree, aTree.index(r, 0));
  return blocks.join(kCRLF);
}

// A top node gives its addresses with their headings; from a deeper node the search climbs to the
// address node and gives that one address without a heading.
std::optional<QString> TEVCopyText::CopyAddress(const QStandardItemModel &aTree, const QModelIndex &aFocused)
{
  if (!aFocused.isValid())
    return std::nullopt;
  const int depth = depthOf(aFocused);
  if (depth == 0)
    return addressesOf(aTree, aFocused.siblingAtColumn(0));
  // An address node, one of its field rows, or a further street line.
  if (depth <= 3)
    return formatted(aTree, ancestorAt(aFocused, 1));
  return QString();
}

// Follows the same depths as CopyAddress, but an address lacking the field gives an empty text.
std::optional<QString> TEVCopyText::CopyField(const QStandardItemModel &aTree, const QModelIndex &aFocused,
                                              TAddrField aField)
{
  if (!aFocused.isValid())
    return std::nullopt;
  const int depth = depthOf(aFocused);
  if (depth == 0)
    return fieldsOf(aTree, aFocused.siblingAtColumn(0), aField);
  if (depth <= 3)
    return fieldOf(aTree, ancestorAt(aFocused, 1), aField);
  return QString();
}

QString TEVCopyText::CopyAllAddresses(const QStandardItemModel &aTree)
{
  QStringList blocks;
  for (int r = 0; r < aTree.rowCount(); ++r) {
    const QString text = addressesOf(aTree, aTree.index(r, 0));
    if (!text.isEmpty())
      blocks << text;
  }
  return blocks.join(kCRLF + kCRLF);
}

QString TEVCopyText::CopyAllFields(const QStandardItemModel &aTree, TAddrField aField)
{
  QStringList lines;
  for (int r = 0; r < aTree.rowCount(); ++r) {
    const QString text = fieldsOf(aTree, aTree.index(r, 0), aField);
    if (!text.isEmpty())
      lines << text;
  }
  return lines.join(kCRLF);
}

// The result has three entries in each case, so callers may read positions 0 to 2 without checking
// the size.
QStringList TEVCopyText::DialParts(const QStandardItemModel &aTree, const QModelIndex &aFocused)
{
  Q_UNUSED(aTree);
  if (!aFocused.isValid() || depthOf(aFocused) != 1)
    return {QString(), QString(), QString()};
  return {aFocused.siblingAtColumn(evpcCountryCode).data().toString(),
          aFocused.siblingAtColumn(evpcAreaCode).data().toString(),
          aFocused.siblingAtColumn(evpcPhone).data().toString()};
}
