#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <optional>

class QStandardItemModel;

// The copy commands of the extended view's phone and address trees: the
// text each puts on the clipboard for the focused node, lines separated by
// CR LF. std::nullopt means the command does nothing (nothing focused).
class TEVCopyText
{
public:
  TEVCopyText() = delete;

  // Phone tree (top nodes, phone rows under them).
  static std::optional<QString> CopyPhones(const QStandardItemModel &aTree, const QModelIndex &aFocused);
  static QString CopyPhoneList(const QStandardItemModel &aTree, const QModelIndex &aFocused);
  static QString CopyAllPhones(const QStandardItemModel &aTree);

  // Address tree (top nodes, address nodes, field rows).
  enum TAddrField { afEmail, afURL };
  static std::optional<QString> CopyAddress(const QStandardItemModel &aTree, const QModelIndex &aFocused);
  static std::optional<QString> CopyField(const QStandardItemModel &aTree, const QModelIndex &aFocused,
                                          TAddrField aField);
  static QString CopyAllAddresses(const QStandardItemModel &aTree);
  static QString CopyAllFields(const QStandardItemModel &aTree, TAddrField aField);

  // The dial parts of a phone row (country code, area code, number);
  // empty on a top node.
  static QStringList DialParts(const QStandardItemModel &aTree, const QModelIndex &aFocused);
};
