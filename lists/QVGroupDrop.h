#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;

// How adding a set of contacts to a group went.
struct TQVGroupAddResult
{
  int Added = 0;
  // Contacts the membership helper refused (the user may not modify them;
  // each refusal is in the security log).
  int Refused = 0;
  // Contacts whose statement failed, and the database's error texts.
  int Failed = 0;
  QStringList Errors;
};

// Adds each contact to the group through the membership helper, in the
// given order, and goes on after a refusal.
TQVGroupAddResult QVAddContactsToGroup(TQVDBDataFiller *aDataFiller, const QList<int> &aNAKeys, int aGRKey);

// What the user is told when contacts were not added; empty when every
// contact was. aUserName is the directory name of the current user.
QString QVGroupAddRefusalText(const TQVGroupAddResult &aResult, const QString &aUserName, const QString &aGroupName);

// What the user is told when the database failed while contacts were added
// to (aAdding) or removed from a group; empty without failures. Each
// distinct error text is given once.
QString QVGroupChangeErrorText(int aFailed, const QStringList &aErrors, const QString &aGroupName, bool aAdding);
